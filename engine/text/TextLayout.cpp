/*
 * Breaks text into lines, places its glyphs in a rectangle and turns them into textured quads.
 * Update() compares its input and the atlas epoch with the cached ones and runs Layout() when
 * something differs. Layout() measures code points, then breaks, truncates, aligns and positions,
 * each step reading what the earlier ones left. AppendQuads() uses the stored atlas positions, so
 * Update() must run before it once the atlas has been cleared.
 */
#include "engine/text/TextLayout.hpp"

#include <algorithm>
#include <cmath>

#include "engine/VertexHelper.hpp"
#include "engine/text/Utf8.hpp"

namespace Engine {

namespace {

constexpr float kFitSlack = 0.01f;  // units a line may exceed the width by (rounding of advances)

bool IsBreakSpace(char32_t cp) { return cp == U' ' || cp == U'\t'; }

// Both rely on the enum listing its values row by row: MiddleRight is 5, so 5 % 3 = 2 (right) and
// 5 / 3 = 1 (middle).
int HorizontalPart(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int VerticalPart(TextAnchor a) { return static_cast<int>(a) / 3; }    // 0 upper, 1 middle, 2 lower

}  // namespace

bool TextLayout::Update(std::string_view text, const TextSettings& settings) {
  const std::uint64_t epoch = settings.font ? settings.font->atlas().epoch() : 0;
  if (valid_ && settings == settings_ && epoch == atlasEpoch_ && text == text_) return false;
  text_.assign(text);
  settings_ = settings;
  // A full atlas is cleared while glyphs are added; the glyphs placed before that are gone, so
  // the text is laid out once more against the fresh atlas.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Growth changes the epoch too, so a pass that enlarged the atlas is also repeated. The limit
    // of two passes stops a text whose glyphs cannot share the atlas from looping.
    const std::uint64_t before = settings_.font ? settings_.font->atlas().epoch() : 0;
    Layout();
    atlasEpoch_ = settings_.font ? settings_.font->atlas().epoch() : 0;
    if (atlasEpoch_ == before) break;
  }
  valid_ = true;
  ++version_;
  return true;
}

void TextLayout::Layout() {
  codePoints_.clear();
  advances_.clear();
  glyphs_.clear();
  lines_.clear();
  preferredWidth_ = preferredHeight_ = 0.f;
  bounds_ = {};
  Font* font = settings_.font.get();
  if (!font || text_.empty()) return;

  const int px = std::clamp(settings_.fontSize, Font::kMinPixelSize, Font::kMaxPixelSize);
  const float scale = settings_.scale;
  const FontMetrics metrics = font->GetMetrics(px);
  const float ascender = metrics.ascender * scale;
  const float lineHeight = metrics.lineHeight * scale;
  const float lineAdvance = lineHeight * settings_.lineSpacing;

  Utf8::Decode(text_, codePoints_);
  const size_t n = codePoints_.size();
  advances_.resize(n, 0.f);
  for (size_t i = 0; i < n; ++i) {
    const char32_t cp = codePoints_[i];
    if (cp == U'\n' || cp == U'\r') continue;
    const char32_t shown = cp == U'\t' ? U' ' : cp;
    float adv = font->GetGlyph(shown, px).advance * scale;
    // Kerning is charged to the right-hand glyph: with advances of 10 and a kerning of -1, the
    // pair measures 10 + 9.
    if (i > 0 && codePoints_[i - 1] != U'\n') adv += font->Kerning(codePoints_[i - 1], shown, px) * scale;
    advances_[i] = adv;
  }

  // Width of [from, to) without trailing spaces.
  auto widthOf = [&](size_t from, size_t to) {
    while (to > from && IsBreakSpace(codePoints_[to - 1])) --to;
    float w = 0.f;
    for (size_t i = from; i < to; ++i) w += advances_[i];
    return w;
  };

  // The widest line when only line feeds break.
  {
    size_t start = 0;
    for (size_t i = 0; i <= n; ++i) {
      if (i == n || codePoints_[i] == U'\n') {
        preferredWidth_ = std::max(preferredWidth_, widthOf(start, i));
        start = i + 1;
      }
    }
  }

  // Line breaking.
  const bool wrap = settings_.horizontalOverflow == HorizontalWrapMode::Wrap && settings_.rect.width > 0.f;
  const float maxWidth = settings_.rect.width + kFitSlack;
  auto pushLine = [&](size_t from, size_t to) {
    TextLine line;
    line.firstCodePoint = static_cast<int>(from);
    line.codePointCount = static_cast<int>(to - from);
    line.width = widthOf(from, to);
    lines_.push_back(line);
  };
  // pen is the width since lineStart, and lastSpace the latest place to break, -1 for none. With
  // advances of 10 and a width of 50, "abc defg" overflows at e (50 + 10): "abc" becomes a line, d
  // moves down and pen restarts at 10.
  size_t lineStart = 0;
  float pen = 0.f;
  ptrdiff_t lastSpace = -1;
  for (size_t i = 0; i < n; ++i) {
    const char32_t cp = codePoints_[i];
    if (cp == U'\n') {
      pushLine(lineStart, i);
      lineStart = i + 1;
      pen = 0.f;
      lastSpace = -1;
      continue;
    }
    // Spaces cause no break and may hang past the edge. Requiring i > lineStart keeps at least one
    // code point on a line, so a glyph wider than the rectangle is still placed.
    if (wrap && !IsBreakSpace(cp) && i > lineStart && pen + advances_[i] > maxWidth) {
      if (lastSpace >= static_cast<ptrdiff_t>(lineStart)) {
        // Break at the last space; the word begun after it moves to the next line.
        pushLine(lineStart, static_cast<size_t>(lastSpace));
        lineStart = static_cast<size_t>(lastSpace) + 1;
        while (lineStart < i && IsBreakSpace(codePoints_[lineStart])) ++lineStart;
      } else {
        // One word wider than the line: break inside it.
        pushLine(lineStart, i);
        lineStart = i;
      }
      lastSpace = -1;
      pen = 0.f;
      for (size_t k = lineStart; k < i; ++k) pen += advances_[k];
      // With a width of 50, 45 units moved down plus a glyph of 10 do not fit, so that glyph
      // starts yet another line.
      if (i > lineStart && pen + advances_[i] > maxWidth) {
        // The moved part alone is still too wide: it becomes a line of its own.
        pushLine(lineStart, i);
        lineStart = i;
        pen = 0.f;
      }
    }
    if (IsBreakSpace(cp)) lastSpace = static_cast<ptrdiff_t>(i);
    pen += advances_[i];
  }
  // Runs even when nothing follows the last line feed, so a text ending in one gets an empty last
  // line.
  pushLine(lineStart, n);

  // Lines that do not fit are dropped when truncating.
  const float fullHeight = lineHeight;  // ascender to descender
  if (settings_.verticalOverflow == VerticalWrapMode::Truncate) {
    size_t keep = 0;
    while (keep < lines_.size() && keep * lineAdvance + fullHeight <= settings_.rect.height + kFitSlack) ++keep;
    lines_.resize(keep);
  }
  // Also guards the next line, where size() - 1 would wrap around for an empty list.
  if (lines_.empty()) return;
  // Line spacing counts between lines, not after the last: three lines of 16 at spacing 1.5 take 2
  // * 24 + 16 = 64.
  preferredHeight_ = (lines_.size() - 1) * lineAdvance + lineHeight;

  // Placement: the block of lines vertically, each line horizontally.
  const Rect& r = settings_.rect;
  // y grows upwards, so top is the block's upper edge: centred in a rectangle from 0 to 100, a
  // block 40 high starts at 70 and ends at 30.
  float top = r.y + r.height;
  switch (VerticalPart(settings_.alignment)) {
    case 1: top = r.y + (r.height + preferredHeight_) * 0.5f; break;
    case 2: top = r.y + preferredHeight_; break;
    default: break;
  }
  top = std::round(top / scale) * scale;  // baselines on whole pixels keep glyphs crisp
  float minX = 0.f, minY = 0.f, maxX = 0.f, maxY = 0.f;
  bool any = false;
  for (size_t li = 0; li < lines_.size(); ++li) {
    TextLine& line = lines_[li];
    line.baseline = top - ascender - li * lineAdvance;
    float x = r.x;
    switch (HorizontalPart(settings_.alignment)) {
      case 1: x = r.x + (r.width - line.width) * 0.5f; break;
      case 2: x = r.x + r.width - line.width; break;
      default: break;
    }
    x = std::round(x / scale) * scale;
    float penX = x;
    const size_t end = static_cast<size_t>(line.firstCodePoint + line.codePointCount);
    for (size_t i = static_cast<size_t>(line.firstCodePoint); i < end; ++i) {
      const char32_t cp = codePoints_[i];
      const GlyphInfo g = font->GetGlyph(cp == U'\t' ? U' ' : cp, px);
      // The stored advance minus the plain one is the kerning, applied before the glyph is placed.
      // The first code point skips it, having no left neighbour on this line.
      if (i > static_cast<size_t>(line.firstCodePoint)) penX += advances_[i] - g.advance * scale;  // kerning
      if (g.placed) {
        TextGlyph tg;
        // The quad starts at the bitmap's bottom: a bearingY of 10 and a height of 13 put it 3
        // pixels below the baseline.
        tg.quad = {penX + g.bearingX * scale, line.baseline + (g.bearingY - g.height) * scale, g.width * scale,
                   g.height * scale};
        tg.atlasX = g.atlasX;
        tg.atlasY = g.atlasY;
        tg.width = g.width;
        tg.height = g.height;
        tg.line = static_cast<int>(li);
        if (!any) {
          minX = tg.quad.x; minY = tg.quad.y; maxX = tg.quad.x + tg.quad.width; maxY = tg.quad.y + tg.quad.height;
          any = true;
        } else {
          minX = std::min(minX, tg.quad.x); minY = std::min(minY, tg.quad.y);
          maxX = std::max(maxX, tg.quad.x + tg.quad.width); maxY = std::max(maxY, tg.quad.y + tg.quad.height);
        }
        glyphs_.push_back(tg);
      }
      penX += g.advance * scale;
    }
  }
  if (any) bounds_ = {minX, minY, maxX - minX, maxY - minY};
}

void TextLayout::AppendQuads(VertexHelper& vh, Color32 color) const {
  if (!settings_.font || glyphs_.empty()) return;
  const TexturePtr& atlas = settings_.font->atlas().texture();
  // Dividing by the present size keeps UVs right after growth, since pixel positions hold: x = 64
  // is 0.25 in a 256-wide atlas and 0.125 in a 512-wide one.
  const float iw = 1.f / static_cast<float>(atlas->width());
  const float ih = 1.f / static_cast<float>(atlas->height());
  for (const TextGlyph& g : glyphs_) {
    const int base = vh.currentVertCount();
    const float x0 = g.quad.x, y0 = g.quad.y, x1 = g.quad.x + g.quad.width, y1 = g.quad.y + g.quad.height;
    const float u0 = g.atlasX * iw, v0 = g.atlasY * ih, u1 = (g.atlasX + g.width) * iw, v1 = (g.atlasY + g.height) * ih;
    vh.AddVert({x0, y0, 0}, color, {u0, v0});
    vh.AddVert({x0, y1, 0}, color, {u0, v1});
    vh.AddVert({x1, y1, 0}, color, {u1, v1});
    vh.AddVert({x1, y0, 0}, color, {u1, v0});
    // Both triangles wind clockwise with y up and share the diagonal from bottom-left to
    // top-right.
    vh.AddTriangle(base, base + 1, base + 2);
    vh.AddTriangle(base + 2, base + 3, base);
  }
}

}  // namespace Engine
