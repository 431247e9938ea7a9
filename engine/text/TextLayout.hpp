#pragma once
// Text layout: UTF-8 text broken into lines (at line feeds and, when wrapping, at spaces or inside
// words longer than the width), aligned inside a rectangle, with the measured sizes that code sizing
// backgrounds reads. Positions are in the rectangle's units (y up); one unit is `scale` pixels of
// the rasterised font size. The layout is cached: Update() lays out again only when the text, the
// settings or the glyph atlas changed.
//
//   TextLayout layout;
//   layout.Update("Hello world", {.font = Font::Default(), .fontSize = 20, .rect = {-50, -20, 100, 40}});
//   float w = layout.preferredWidth();   // the widest line without wrapping
//   layout.AppendQuads(vh, Color32::white());
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Mesh.hpp"
#include "engine/text/Font.hpp"

namespace Engine {
class VertexHelper;

// Where text sits in its rectangle: the vertical part places the block of lines, the horizontal
// part each line.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
// Wrap: lines break to stay inside the rectangle's width. Overflow: only line feeds break lines.
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
// Truncate: lines that do not fit in the rectangle's height are dropped. Overflow: all are kept.
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct TextSettings {
  FontPtr font;  // null: nothing is laid out
  int fontSize = 14;
  float lineSpacing = 1.f;  // multiple of the font's line height
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
  Rect rect{};          // the area the text is placed in; its width is the wrap width
  float scale = 1.f;    // units per pixel of the rasterised font size

  bool operator==(const TextSettings&) const = default;
};

struct TextGlyph {
  Rect quad;            // the glyph's bitmap, in rectangle units
  int atlasX = 0, atlasY = 0, width = 0, height = 0;  // its pixels in the atlas
  int line = 0;
};

struct TextLine {
  int firstCodePoint = 0, codePointCount = 0;  // into the decoded text, line feeds and break spaces excluded
  float width = 0.f;     // advance width without trailing spaces, in units
  float baseline = 0.f;  // y of the baseline
};

class TextLayout {
 public:
  // Lays the text out when it or the settings changed, or the atlas moved its glyphs. True when the
  // layout changed.
  bool Update(std::string_view text, const TextSettings& settings);
  // Forgets the cached layout (the next Update lays out again).
  void Invalidate() { valid_ = false; }

  const std::vector<TextGlyph>& glyphs() const { return glyphs_; }
  const std::vector<TextLine>& lines() const { return lines_; }
  int lineCount() const { return static_cast<int>(lines_.size()); }
  // The widest line when only line feeds break lines, and the height of the lines as laid out
  // (wrapped at the rectangle's width), in units; 0 for empty text or without a font.
  float preferredWidth() const { return preferredWidth_; }
  float preferredHeight() const { return preferredHeight_; }
  // The box around every glyph drawn, in units; an empty rectangle at the origin without glyphs.
  const Rect& bounds() const { return bounds_; }
  // Counts the layouts made.
  std::uint64_t version() const { return version_; }
  const TextSettings& settings() const { return settings_; }

  // Appends one quad per glyph (bottom-left, top-left, top-right, bottom-right), with UVs on the
  // font's atlas as it is now.
  void AppendQuads(VertexHelper& vh, Color32 color) const;

 private:
  void Layout();

  std::string text_;
  TextSettings settings_;
  std::uint64_t atlasEpoch_ = 0;
  bool valid_ = false;
  std::vector<char32_t> codePoints_;
  std::vector<float> advances_;  // per code point, kerning with the one before included
  std::vector<TextGlyph> glyphs_;
  std::vector<TextLine> lines_;
  float preferredWidth_ = 0.f, preferredHeight_ = 0.f;
  Rect bounds_{};
  std::uint64_t version_ = 0;
};

}  // namespace Engine
