// Text: UTF-8 decoding, layout measures, alignment and wrapping, the glyph atlas, missing fonts and
// text meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Log.hpp"
#include "engine/TestHost.hpp"
#include "engine/text/Font.hpp"
#include "engine/text/TextLayout.hpp"
#include "engine/text/TextMesh.hpp"
#include "engine/text/Utf8.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UIDrawList.hpp"
#include "engine/ui/Widgets.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/TestFiles.hpp"
#include "tests/support/TestFiles.hpp"

using namespace Engine;

namespace {

// A missing font records a failure but the null pointer is still returned, because EXPECT does not
// end the function. Callers therefore follow with ASSERT_TRUE(font), which leaves the test before
// the font is used.
FontPtr DefaultFontOrFail() {
  FontPtr font = Font::Default();
  EXPECT_NE(font, nullptr) << "DejaVu Sans is expected at " << Font::DefaultPath() << " (fonts-dejavu-core)";
  return font;
}

// Whatever is not passed in keeps the defaults of TextSettings, so a test that needs another
// overflow mode changes it on the returned copy.
TextSettings Settings(FontPtr font, Rect rect, TextAnchor alignment = TextAnchor::UpperLeft, int size = 20) {
  TextSettings s;
  s.font = std::move(font);
  s.fontSize = size;
  s.alignment = alignment;
  s.rect = rect;
  return s;
}

// The slack widens the outer rect on all four sides, so float rounding at a shared edge does not
// count as sticking out.
bool Inside(const Rect& inner, const Rect& outer, float slack = 0.01f) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.x + inner.width <= outer.x + outer.width + slack &&
         inner.y + inner.height <= outer.y + outer.height + slack;
}

// Restores the default font path when a test pointed it elsewhere.
struct DefaultFontPath {
  // The path is read when the object is constructed, so it has to be declared before the test
  // calls SetDefaultPath. The destructor also runs when an ASSERT leaves the test early, so later
  // tests get the old path back.
  std::string saved = Font::DefaultPath();
  ~DefaultFontPath() { Font::SetDefaultPath(saved); }
};

}  // namespace

// The rule checked is one U+FFFD for each bad byte, not one for each bad sequence: the surrogate
// ED A0 80 gives three and the truncated E2 82 gives two. Valid bytes around a bad one still
// decode normally.
TEST(Utf8, DecodesAndReplacesEachBadByte) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
  };
  // Some literals are split after an escape because \x takes in every hex digit that follows:
  // "\x80b" would be read as one oversized value instead of the byte 80 and the letter b.
  const Case cases[] = {
      {"ascii", "Ab", U"Ab"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600"},
      {"stray continuation", "a\x80" "b", U"a\uFFFDb"},
      {"truncated at the end", "a\xE2\x82", U"a\uFFFD\uFFFD"},
      {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"invalid lead byte", "\xFF" "z", U"\uFFFDz"},
  };
  for (const Case& c : cases) {
    std::vector<char32_t> out;
    Utf8::Decode(c.bytes, out);
    EXPECT_EQ(std::u32string(out.begin(), out.end()), c.expected) << c.name;
  }
}

TEST(TextLayout, MeasuresGrowWithTextAndEmptyTextMeasuresNothing) {
  FontPtr font = DefaultFontOrFail();
  ASSERT_TRUE(font);
  // At 1000 units wide, neither string wraps at size 20, so the two differ in width but share a
  // height of one line.
  const Rect wide{-500, -50, 1000, 100};
  TextLayout shortText, longText, empty;
  shortText.Update("Hi", Settings(font, wide));
  longText.Update("Hi there", Settings(font, wide));
  empty.Update("", Settings(font, wide));

  EXPECT_GT(shortText.preferredWidth(), 0.f);
  EXPECT_GT(longText.preferredWidth(), shortText.preferredWidth());
  EXPECT_GT(longText.bounds().width, shortText.bounds().width);
  EXPECT_EQ(longText.lineCount(), 1);
  EXPECT_NEAR(longText.preferredHeight(), shortText.preferredHeight(), 0.01f) << "one line each";
  EXPECT_GT(shortText.preferredHeight(), 15.f);
  // The bounds must enclose the quad of each glyph, which also covers glyphs that reach outside
  // their own advance.
  for (const TextGlyph& g : longText.glyphs()) EXPECT_TRUE(Inside(g.quad, longText.bounds()));

  EXPECT_EQ(empty.preferredWidth(), 0.f);
  EXPECT_EQ(empty.preferredHeight(), 0.f);
  EXPECT_EQ(empty.bounds(), Rect{});
  EXPECT_TRUE(empty.glyphs().empty());

  // A bigger font measures bigger.
  TextLayout big;
  big.Update("Hi", Settings(font, wide, TextAnchor::UpperLeft, 40));
  // Doubling the font size is only required to give 1.6 times the measure, which leaves room for
  // metrics that do not scale exactly.
  EXPECT_GT(big.preferredWidth(), shortText.preferredWidth() * 1.6f);
  EXPECT_GT(big.preferredHeight(), shortText.preferredHeight() * 1.6f);
}

TEST(TextLayout, WrapsInsideTheRectWidthAndLineFeedsBreak) {
  FontPtr font = DefaultFontOrFail();
  ASSERT_TRUE(font);
  const std::string text = "the quick brown fox jumps over the lazy dog";
  const Rect narrow{-60, -200, 120, 400};
  TextLayout wrapped, unwrapped;
  wrapped.Update(text, Settings(font, narrow));
  // Only the horizontal overflow mode differs from the wrapped layout, so differences in line
  // count and height come from wrapping alone.
  TextSettings overflow = Settings(font, narrow);
  overflow.horizontalOverflow = HorizontalWrapMode::Overflow;
  unwrapped.Update(text, overflow);

  EXPECT_EQ(unwrapped.lineCount(), 1);
  EXPECT_GT(unwrapped.bounds().width, narrow.width);
  EXPECT_GE(wrapped.lineCount(), 3);
  // Three or more lines should be clearly taller than one. The factor 2.5 instead of 3 allows for
  // a line pitch that differs from the height of a single line.
  EXPECT_GT(wrapped.preferredHeight(), unwrapped.preferredHeight() * 2.5f);
  EXPECT_NEAR(wrapped.preferredWidth(), unwrapped.preferredWidth(), 0.01f) << "the unwrapped width either way";
  for (const TextLine& line : wrapped.lines()) EXPECT_LE(line.width, narrow.width + 0.01f);
  // The tested box takes x and width from the text but y and height from the rect itself, so the
  // vertical part always passes and only the left and right sides are checked.
  EXPECT_TRUE(Inside({wrapped.bounds().x, narrow.y, wrapped.bounds().width, narrow.height}, narrow, 1.f))
      << "no glyph reaches past the rect's sides";
  // Breaks fall at spaces: the first line ends with a whole word.
  EXPECT_EQ(wrapped.lines()[0].codePointCount, static_cast<int>(std::string("the quick").size()));

  // A word longer than the width breaks inside the word.
  TextLayout longWord;
  // With no space to break at, the 26 letters can keep to a width of 50 only if the layout splits
  // between letters.
  longWord.Update("abcdefghijklmnopqrstuvwxyz", Settings(font, {0, 0, 50, 300}));
  EXPECT_GE(longWord.lineCount(), 3);
  for (const TextLine& line : longWord.lines()) EXPECT_LE(line.width, 50.01f);

  TextLayout feeds;
  // Three line feeds give four lines: "a", "b", an empty one and "c". The empty line between two
  // feeds counts too.
  feeds.Update("a\nb\n\nc", Settings(font, narrow));
  EXPECT_EQ(feeds.lineCount(), 4);

  // Truncating drops the lines that do not fit.
  TextSettings truncate = Settings(font, {-60, -15, 120, 30});
  // The rect is 30 high. The measures test above requires a line at size 20 to be taller than 15,
  // so a second line would not fit and one remains.
  truncate.verticalOverflow = VerticalWrapMode::Truncate;
  TextLayout cut;
  cut.Update(text, truncate);
  EXPECT_EQ(cut.lineCount(), 1);
}

TEST(TextLayout, AlignmentPlacesTheLinesInTheRect) {
  FontPtr font = DefaultFontOrFail();
  ASSERT_TRUE(font);
  const Rect r{-100, -50, 200, 100};
  // Each call uses a new layout, so no result depends on the anchor tried before it. The rect is
  // centred on the origin, which lets the centred cases be compared with 0.
  auto boundsFor = [&](TextAnchor a) {
    TextLayout l;
    l.Update("Word", Settings(font, r, a));
    return l.bounds();
  };
  const Rect ul = boundsFor(TextAnchor::UpperLeft), uc = boundsFor(TextAnchor::UpperCenter);
  const Rect ur = boundsFor(TextAnchor::UpperRight), mc = boundsFor(TextAnchor::MiddleCenter);
  const Rect lr = boundsFor(TextAnchor::LowerRight);
  EXPECT_NEAR(ul.x, r.x, 3.f) << "left edge";
  EXPECT_NEAR(ur.x + ur.width, r.x + r.width, 3.f) << "right edge";
  EXPECT_NEAR(uc.x + uc.width * 0.5f, 0.f, 3.f) << "centred";
  EXPECT_NEAR(ul.width, ur.width, 0.01f);
  EXPECT_NEAR(ul.y, uc.y, 0.01f) << "same row";
  // Y grows upwards, so the top of the rect is at 50 and the top of the glyphs must lie between 42
  // and 50. The gap is allowed because the letters need not fill the line up to its ascent.
  EXPECT_GT(ul.y + ul.height, r.y + r.height - 8.f);
  EXPECT_LE(ul.y + ul.height, r.y + r.height + 0.01f) << "hangs from the top";
  EXPECT_LT(mc.y, ul.y);
  EXPECT_NEAR(mc.y + mc.height * 0.5f, 0.f, 5.f) << "vertically about the middle";
  EXPECT_LT(lr.y, mc.y);
  EXPECT_GE(lr.y, r.y - 0.01f);
}

TEST(TextLayout, InvalidUtf8DrawsReplacementGlyphsAndLayoutsAreCached) {
  FontPtr font = DefaultFontOrFail();
  ASSERT_TRUE(font);
  const TextSettings s = Settings(font, {0, 0, 400, 100});
  TextLayout bad, replaced;
  // The single bad byte FF decodes to one U+FFFD, and EF BF BD is the UTF-8 form of that same
  // character. Both strings therefore lay out as three glyphs of equal width.
  bad.Update("A\xFF" "B", s);
  replaced.Update("A\xEF\xBF\xBD" "B", s);
  EXPECT_EQ(bad.glyphs().size(), 3u);
  EXPECT_NEAR(bad.preferredWidth(), replaced.preferredWidth(), 0.01f);

  const std::uint64_t v = bad.version();
  // Update returns whether the layout was made again, and the version rises only with it, so a
  // user of the layout can compare versions to learn whether its copy is stale.
  EXPECT_FALSE(bad.Update("A\xFF" "B", s)) << "same text and settings: nothing to do";
  EXPECT_EQ(bad.version(), v);
  TextSettings moved = s;
  // The short text fits in 300 as well as in 400, yet the layout is redone: the settings are
  // compared, not the outcome.
  moved.rect.width = 300;
  EXPECT_TRUE(bad.Update("A\xFF" "B", moved));
  EXPECT_GT(bad.version(), v);
}

TEST(GlyphAtlas, GrowsWhenFullKeepsPlacedGlyphsAndStartsOverAtItsLargestSize) {
  // The small start of 32 and the cap of 128 let a few letters force growth and a longer string
  // force a restart.
  FontPtr font = Font::Load(Font::DefaultPath(), {.initialAtlasSize = 32, .maxAtlasSize = 128});
  ASSERT_TRUE(font);
  // The texture pointer is fetched once and read to the end of the test, so growing and starting
  // over have to happen inside the same texture object.
  const TexturePtr atlas = font->atlas().texture();
  EXPECT_EQ(atlas->format(), TextureFormat::R8);
  EXPECT_EQ(atlas->width(), 32);

  const GlyphInfo a = font->GetGlyph(U'A', 20);
  ASSERT_TRUE(a.placed);
  // The glyph's pixels as first placed.
  auto pixelsOf = [&](const GlyphInfo& g) {
    // Rows are addressed with the atlas width at the time of the call. Growth changes the row
    // length, so a width remembered from before would read the wrong pixels afterwards.
    std::vector<std::uint8_t> px;
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        px.push_back(atlas->pixels()[static_cast<size_t>(g.atlasY + y) * atlas->width() + g.atlasX + x]);
    return px;
  };
  const std::vector<std::uint8_t> before = pixelsOf(a);
  // At least one strongly covered pixel is required, otherwise the later comparison could pass on
  // two blank images.
  EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](std::uint8_t v) { return v > 128; }));

  // Both counters are saved before the atlas grows: the revision must rise and the epoch must
  // change, which tells holders of old glyph positions that these no longer apply.
  const std::uint64_t revision = atlas->revision();
  const std::uint64_t epoch = font->atlas().epoch();
  TextLayout layout;
  layout.Update("BCDEFGHIJKLMNOP", Settings(font, {0, 0, 2000, 100}));
  EXPECT_GT(atlas->width() * atlas->height(), 32 * 32) << "grew";
  EXPECT_GT(atlas->revision(), revision);
  EXPECT_NE(font->atlas().epoch(), epoch);
  // The glyph is looked up again instead of reusing the old record, so the test compares pixels
  // and does not demand the same place in the atlas.
  EXPECT_EQ(pixelsOf(font->GetGlyph(U'A', 20)), before) << "placed glyphs keep their pixels when it grows";
  EXPECT_EQ(layout.glyphs().size(), 15u);

  // Far more than fits in 128 x 128: the atlas starts over; the last layout's glyphs are there.
  TextLayout many;
  many.Update("abcdefghijklmnopqrstuvwxyz0123456789", Settings(font, {0, 0, 4000, 100}, TextAnchor::UpperLeft, 40));
  EXPECT_EQ(atlas->width(), 128);
  EXPECT_EQ(atlas->height(), 128);
  TextLayout last;
  last.Update("xy", Settings(font, {0, 0, 4000, 100}, TextAnchor::UpperLeft, 40));
  ASSERT_EQ(last.glyphs().size(), 2u);
  for (const TextGlyph& g : last.glyphs()) {
    EXPECT_LE(g.atlasX + g.width, 128);
    EXPECT_LE(g.atlasY + g.height, 128);
  }
  // Text and settings equal those of the first call, so a true result shows that the check in
  // Update also takes the state of the atlas into account.
  EXPECT_TRUE(layout.Update("BCDEFGHIJKLMNOP", Settings(font, {0, 0, 2000, 100})))
      << "a layout made before the atlas started over is made again";
}

TEST(Font, MissingFontLogsOnceAndItsTextsDrawNothing) {
  TestHost host;
  DefaultFontPath restore;
  OrvantaTest::LogCapture log;
  Font::SetDefaultPath("/nonexistent/fonts/NoSuchFont.ttf");

  GameObject* canvasObject = UI::CreateUIObject("Canvas");
  canvasObject->AddComponent<Canvas>();
  // No font is assigned, so the text falls back on the default path, which now names a file that
  // does not exist.
  auto* text = UI::CreateUIObject("Text", canvasObject->transform())->AddComponent<UI::Text>();
  text->text = "Hello";
  auto* image = UI::CreateUIObject("Image", canvasObject->transform())->AddComponent<UI::Image>();

  std::vector<UICanvasDrawList> lists;
  // Three frames would log three errors if the failed load were not remembered.
  for (int frame = 0; frame < 3; ++frame) {
    BuildUIDrawLists(lists);
    host.Step();
  }
  EXPECT_EQ(text->preferredWidth(), 0.f);
  EXPECT_EQ(text->textBounds(), Rect{});
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(lists[0].items.size(), 1u) << "the text is skipped, the rest of the canvas draws";
  EXPECT_EQ(lists[0].items[0].graphic, image);
  EXPECT_EQ(log.Count(LogType::Error, "NoSuchFont.ttf"), 1);
  // A direct load of the same path returns null and adds no second error, so the failure is shared
  // between drawing and loading.
  EXPECT_EQ(Font::Load("/nonexistent/fonts/NoSuchFont.ttf"), nullptr);
  EXPECT_EQ(log.Count(LogType::Error, "NoSuchFont.ttf"), 1) << "once per path";

  // Not a font at all.
  OrvantaTest::TempFolder dir;
  // This file exists but cannot be parsed. As a different path, it gets one error of its own.
  const std::string notAFont = (dir / "garbage.ttf").string();
  OrvantaTest::WriteFile(notAFont, "not a font");
  EXPECT_EQ(Font::Load(notAFont), nullptr);
  EXPECT_EQ(log.Count(LogType::Error, "garbage.ttf"), 1);
}

TEST(TextMesh, BoundsFollowTextAnchorAndWrapWidth) {
  TestHost host;
  FontPtr font = DefaultFontOrFail();
  ASSERT_TRUE(font);
  GameObject* go = GameObject::Create("Label");
  auto* label = go->AddComponent<TextMesh>();
  label->fontSize = 40;
  label->characterSize = 0.01f;
  EXPECT_EQ(label->bounds().size(), Vector3(0, 0, 0)) << "empty";

  label->text = "Start";
  // No frame runs between setting the text and reading the bounds, so the label has to rebuild on
  // demand when it is asked.
  const Bounds centred = label->bounds();
  EXPECT_GT(centred.size().x, 0.5f);
  EXPECT_LT(centred.size().x, 2.f);
  EXPECT_GT(centred.size().y, 0.2f);
  EXPECT_NEAR(centred.center.x, 0.f, 0.03f) << "middle-centre anchor: the block's centre at the origin";
  EXPECT_NEAR(label->preferredWidth(), centred.size().x, 0.1f);

  label->text = "Start the tour";
  EXPECT_GT(label->bounds().size().x, centred.size().x);

  label->anchor = TextAnchor::UpperLeft;
  // With the upper left anchor the block extends right and down from the origin, so its smallest x
  // and its largest y both lie near 0.
  const Bounds upperLeft = label->bounds();
  EXPECT_GE(upperLeft.min().x, -0.03f);
  EXPECT_LE(upperLeft.max().y, 0.01f);

  // "Start the tour" is wider than 1 unit here, so the limit forces a second line. The 1.02 below
  // allows a glyph to pass the edge slightly.
  label->rectWidth = 1.f;
  EXPECT_GE(label->lineCount(), 2);
  EXPECT_LE(label->bounds().max().x, 1.02f);

  // The mesh is what the bounds describe, on the atlas' material, and the object's filter shows it.
  const auto& mesh = label->mesh();
  EXPECT_EQ(mesh->bounds(), label->bounds());
  EXPECT_EQ(go->GetComponent<MeshFilter>()->sharedMesh, mesh);
  ASSERT_TRUE(label->material());
  EXPECT_EQ(label->material()->shader, "UI/Text");
  EXPECT_EQ(label->material()->GetTexture("_MainTex"), font->atlas().texture());

  // A new colour rewrites the colours only.
  const std::vector<Vector3> positions = mesh->vertices();
  // The positions were copied before this change, so they can be compared after the frame. An
  // alpha of 0.5 is 127.5 in eight bits and is expected to round to 128.
  label->color = {1, 0, 0, 0.5f};
  host.Step();
  EXPECT_EQ(mesh->vertices(), positions);
  ASSERT_FALSE(mesh->colors32().empty());
  EXPECT_EQ(mesh->colors32()[0], Color32(255, 0, 0, 128));
}

TEST(TextMesh, FollowsTheAtlasWhenUiTextsMakeItGrow) {
  TestHost host;
  // The atlas starts at 32 so that the label's single letter fits while the alphabet placed later
  // forces it to grow.
  FontPtr font = Font::Load(Font::DefaultPath(), {.initialAtlasSize = 32, .maxAtlasSize = 1024});
  ASSERT_TRUE(font);
  auto* label = GameObject::Create("Label")->AddComponent<TextMesh>();
  label->font = font;
  label->text = "i";
  const std::shared_ptr<Mesh> mesh = label->mesh();
  // A UV times the atlas width is a pixel column. Both factors are saved now because growth
  // changes each of them but should keep their product.
  const float u = mesh->uv().at(2).x;
  const int width = font->atlas().texture()->width();

  GameObject* canvasObject = UI::CreateUIObject("Canvas");
  canvasObject->AddComponent<Canvas>();
  auto* text = UI::CreateUIObject("Text", canvasObject->transform())->AddComponent<UI::Text>();
  text->font = font;
  text->fontSize = 30;
  text->text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::vector<UICanvasDrawList> lists;
  // Building the draw lists lays out the UI text, which places its glyphs and grows the shared
  // atlas. A column at pixel 16 has u = 0.5 in a width of 32 and 0.25 in a width of 64, so the
  // label must rewrite its UVs.
  BuildUIDrawLists(lists);
  ASSERT_GT(font->atlas().texture()->width(), width);
  EXPECT_NEAR(mesh->uv().at(2).x * font->atlas().texture()->width(), u * width, 0.01f)
      << "the label's glyph keeps its pixels at its new UVs, before the next frame";
}
