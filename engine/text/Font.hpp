#pragma once
// Fonts (FreeType faces) and their glyph atlases. A font rasterises glyphs on first use, per pixel
// size, into one shared atlas: a single-channel texture that grows (doubling one side at a time)
// when it is full, up to a largest size; a full atlas at its largest size is cleared and refilled
// with what the next layouts ask for. Layouts keep atlas pixel positions and compare the atlas
// epoch, which changes whenever positions or the atlas size change.
//
//   FontPtr font = Font::Default();          // DejaVu Sans, or null (logged once) when missing
//   GlyphInfo g = font->GetGlyph(U'A', 14);   // metrics in pixels, position in the atlas
//
// Everything here runs on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Texture.hpp"
#include "engine/render/Material.hpp"

namespace Engine {

// One glyph at one pixel size. Bearings are from the pen position on the baseline to the bitmap's
// left and top edges (y up); the atlas position is the bitmap's bottom-left pixel.
struct GlyphInfo {
  float advance = 0.f;
  int bearingX = 0, bearingY = 0;
  int width = 0, height = 0;
  int atlasX = 0, atlasY = 0;
  bool placed = false;  // has a bitmap in the atlas (spaces and glyphs that did not fit have none)
};

// Vertical metrics of a face at one pixel size, in pixels (descender negative).
struct FontMetrics {
  float ascender = 0.f;
  float descender = 0.f;
  float lineHeight = 0.f;
};

class GlyphAtlas {
 public:
  GlyphAtlas(int initialSize, int maxSize, const std::string& name);

  const TexturePtr& texture() const { return texture_; }
  // The material texts draw with: shader "UI/Text", "_MainTex" this atlas, alpha blended.
  const MaterialPtr& material() const { return material_; }
  // Changes whenever existing glyphs move in UV space: the atlas grew or was cleared.
  std::uint64_t epoch() const { return epoch_; }
  int maxSize() const { return maxSize_; }
  // Counts epoch changes of every atlas (so a caller can tell that some text needs new UVs).
  static std::uint64_t changesOfAll() { return allChanges_; }

  // Finds room for a w x h bitmap (growing the atlas if needed). False when it cannot fit even in
  // an empty atlas of the largest size, or when the atlas is full at that size.
  bool Reserve(int w, int h, int& x, int& y);
  // Copies a top-down bitmap of w x h bytes (rows pitch bytes apart) to (x, y), bottom-left.
  void Blit(int x, int y, int w, int h, const std::uint8_t* topDownRows, int pitch);
  // Forgets every glyph; the texture keeps its size.
  void Clear();

 private:
  struct Shelf {
    int y = 0, height = 0, cursor = 0;
  };
  bool Grow();

  TexturePtr texture_;
  MaterialPtr material_;
  std::vector<Shelf> shelves_;
  int top_ = 0;  // first free row above the shelves
  int maxSize_;
  std::uint64_t epoch_ = 0;
  static inline std::uint64_t allChanges_ = 0;
};

struct FontOptions {
  int initialAtlasSize = 256;
  int maxAtlasSize = 2048;  // also capped by the device's largest texture size
};

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Opens a font file. A file that is missing or not a font logs one error (once per path, however
  // often it is asked for) and gives null.
  static std::shared_ptr<Font> Load(const std::string& path, const FontOptions& options = {});
  // The UI's font, DejaVu Sans from the system's fonts, loaded on first use; null when missing.
  static std::shared_ptr<Font> Default();
  // Where Default() looks (tests point it elsewhere); the loaded default is dropped.
  static void SetDefaultPath(std::string path);
  static const std::string& DefaultPath();

  const std::string& path() const { return path_; }
  const std::string& familyName() const { return family_; }
  FontMetrics GetMetrics(int pixelSize);
  // Metrics and atlas place of a code point at a pixel size, rasterised into the atlas on first use.
  // Code points the font lacks use its missing-glyph box.
  GlyphInfo GetGlyph(char32_t codePoint, int pixelSize);
  // Horizontal kerning between two code points, in pixels (0 for faces without kerning).
  float Kerning(char32_t left, char32_t right, int pixelSize);
  GlyphAtlas& atlas() { return atlas_; }
  const GlyphAtlas& atlas() const { return atlas_; }

  static constexpr int kMinPixelSize = 1;
  static constexpr int kMaxPixelSize = 512;

 private:
  struct Face;
  Font(std::string path, std::unique_ptr<Face> face, const FontOptions& options);
  bool SelectSize(int pixelSize);

  std::string path_;
  std::string family_;
  std::unique_ptr<Face> face_;
  GlyphAtlas atlas_;
  std::unordered_map<std::uint64_t, GlyphInfo> glyphs_;
  int selectedSize_ = -1;
};
using FontPtr = std::shared_ptr<Font>;

}  // namespace Engine
