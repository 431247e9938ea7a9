#pragma once
// Textures are data in the engine: 8-bit pixels of one, two or four channels, row 0 at the bottom
// (the engine's convention). The renderer uploads a texture again when its revision changes: code
// that edits pixels() calls MarkChanged() when it is done.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.hpp"

namespace Engine {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

// Channels per pixel: one (a single plane, such as a video frame's luma, or a glyph atlas), two
// (interleaved chroma of NV12 frames) or four (RGBA).
enum class TextureFormat { R8 = 1, RG8 = 2, RGBA8 = 4 };

class Texture2D {
 public:
  Texture2D() = default;
  Texture2D(int w, int h, TextureFormat format = TextureFormat::RGBA8)
      : width_(w), height_(h), format_(format), pixels_(static_cast<size_t>(w) * h * channels(), 0) {}

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  int channels() const { return static_cast<int>(format_); }
  // Counts changes of size or content; the renderer compares it with what it uploaded.
  std::uint64_t revision() const { return revision_; }
  void MarkChanged() { ++revision_; }
  std::string name;
  bool readable = true;
  // Sampling, as the renderer applies it; with mipChain it builds the mip levels from the pixels.
  FilterMode filterMode = FilterMode::Bilinear;
  int anisoLevel = 1;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  bool mipChain = false;

  std::vector<std::uint8_t>& pixels() { return pixels_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  void Resize(int w, int h) { Resize(w, h, format_); }
  void Resize(int w, int h, TextureFormat format) {
    width_ = w;
    height_ = h;
    format_ = format;
    pixels_.assign(static_cast<size_t>(w) * h * channels(), 0);
    MarkChanged();
  }
  // One channel reads as grey with full alpha; two as red and green.
  Color GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    const int n = channels();
    const std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * n];
    if (n == 1) return {p[0] / 255.f, p[0] / 255.f, p[0] / 255.f, 1.f};
    if (n == 2) return {p[0] / 255.f, p[1] / 255.f, 0.f, 1.f};
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
  }
  void SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const int n = channels();
    std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * n];
    auto cv = [](float f) { return static_cast<std::uint8_t>(Math::Clamp01(f) * 255.f + 0.5f); };
    const std::uint8_t v[4] = {cv(c.r), cv(c.g), cv(c.b), cv(c.a)};
    for (int i = 0; i < n; ++i) p[i] = v[i];
  }

 private:
  int width_ = 0, height_ = 0;
  TextureFormat format_ = TextureFormat::RGBA8;
  std::uint64_t revision_ = 0;
  std::vector<std::uint8_t> pixels_;
};
using TexturePtr = std::shared_ptr<Texture2D>;

}  // namespace Engine
