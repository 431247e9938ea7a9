#pragma once
// Textures are data in the engine: RGBA8 pixels, row 0 at the bottom (the engine's convention).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.hpp"

namespace Engine {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

class Texture2D {
 public:
  Texture2D() = default;
  Texture2D(int w, int h) : width_(w), height_(h), pixels_(static_cast<size_t>(w) * h * 4, 0) {}

  int width() const { return width_; }
  int height() const { return height_; }
  std::string name;
  bool readable = true;
  // Sampling, as the renderer applies it; with mipChain it builds the mip levels from the pixels.
  FilterMode filterMode = FilterMode::Bilinear;
  int anisoLevel = 1;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  bool mipChain = false;

  std::vector<std::uint8_t>& pixels() { return pixels_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  void Resize(int w, int h) {
    width_ = w;
    height_ = h;
    pixels_.assign(static_cast<size_t>(w) * h * 4, 0);
  }
  Color GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    const std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
  }
  void SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    auto cv = [](float f) { return static_cast<std::uint8_t>(Math::Clamp01(f) * 255.f + 0.5f); };
    p[0] = cv(c.r); p[1] = cv(c.g); p[2] = cv(c.b); p[3] = cv(c.a);
  }

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> pixels_;
};
using TexturePtr = std::shared_ptr<Texture2D>;

}  // namespace Engine
