// Real UI widgets through the UI's draw lists and the renderer: a world-canvas text lands inside
// its measured bounds, and canvas-group alpha fades what lies below the group (0 draws nothing).
#include "RenderTestSupport.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UIDrawList.hpp"
#include "engine/ui/Widgets.hpp"

namespace OrvantaTest {
namespace {

using Engine::Color;
using Engine::Vector2;
using Engine::Vector3;

class WidgetPictureTest : public RenderTest {
 protected:
  static constexpr int kSize = 256;

  void SetUp() override {
    RenderTest::SetUp();
    Context()->Resize(kSize, kSize);
    AddCamera(90.f)->backgroundColor = Color::black();
  }

  // A world canvas of 100 x 100 units, 1 m wide, centred 1 m ahead: with the square 90-degree
  // view, canvas x and y from -50 to 50 span the middle half of the picture.
  Engine::Transform* WorldCanvas() {
    Engine::GameObject* go = Engine::UI::CreateUIObject("Canvas");
    go->AddComponent<Engine::Canvas>()->SetRenderMode(Engine::RenderMode::WorldSpace);
    auto* rect = go->transformAs<Engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};  // created as a screen canvas: pivot at a corner
    rect->sizeDelta = {100.f, 100.f};
    rect->SetLocalScale(Vector3(0.01f));
    rect->SetLocalPosition({0.f, 0.f, 1.f});
    return rect;
  }
  static Engine::RectTransform* Widget(const char* name, Engine::Transform* parent, Vector2 size, Vector2 position = {}) {
    auto* rect = Engine::UI::CreateUIObject(name, parent)->transformAs<Engine::RectTransform>();
    rect->sizeDelta = size;
    rect->anchoredPosition = position;
    return rect;
  }
  void DrawUI() {
    std::vector<Engine::UICanvasDrawList> canvases;
    Engine::BuildUIDrawLists(canvases);
    Draw(canvases);
  }
  // Canvas units of the test canvas to picture pixels (see WorldCanvas).
  static float ToPixels(float canvasUnits) { return (canvasUnits / 100.f * 0.5f + 0.5f) * kSize; }
  bool Lit(int x, int y) const {
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return p[0] + p[1] + p[2] > 3 * 40;
  }
};

struct TextCase {
  Engine::TextAnchor alignment;
  Vector2 position;  // of the text's rect in the canvas
};
class WorldTextPicture : public WidgetPictureTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(WorldTextPicture, DrawsInsideItsMeasuredBounds) {
  const TextCase& c = GetParam();
  Engine::RectTransform* rect = Widget("Text", WorldCanvas(), {70.f, 50.f}, c.position);
  auto* text = rect->gameObject()->AddComponent<Engine::UI::Text>();
  text->text = "Hgjy";
  text->fontSize = 18;
  text->alignment = c.alignment;
  DrawUI();
  const Engine::Rect bounds = text->textBounds();
  ASSERT_GT(bounds.width, 0.f);
  // The text's rect is centred at its position (pivot in the middle): bounds are relative to it.
  const float x0 = ToPixels(c.position.x + bounds.x), x1 = ToPixels(c.position.x + bounds.x + bounds.width);
  const float y0 = ToPixels(c.position.y + bounds.y), y1 = ToPixels(c.position.y + bounds.y + bounds.height);
  int inside = 0, outside = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (!Lit(x, y)) continue;
      const bool in = x >= x0 - 1.5f && x <= x1 + 1.5f && y >= y0 - 1.5f && y <= y1 + 1.5f;
      (in ? inside : outside)++;
    }
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
  // The glyphs reach the bounds' left and right edges (the bounds are tight, not the rect).
  bool leftEdge = false, rightEdge = false;
  for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y)
    for (int dx = -1; dx <= 2; ++dx) {
      leftEdge |= Lit(static_cast<int>(x0) + dx, y);
      rightEdge |= Lit(static_cast<int>(x1) - dx, y);
    }
  EXPECT_TRUE(leftEdge);
  EXPECT_TRUE(rightEdge);
}

INSTANTIATE_TEST_SUITE_P(Alignments, WorldTextPicture,
                         ::testing::Values(TextCase{Engine::TextAnchor::MiddleCenter, {0, 0}},
                                           TextCase{Engine::TextAnchor::UpperLeft, {-5, 10}},
                                           TextCase{Engine::TextAnchor::LowerRight, {8, -12}}));

struct GroupCase {
  float alpha;
  int red;  // of the red image over black, blended
};
class GroupAlphaPicture : public WidgetPictureTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupAlphaPicture, FadesItsSubtreeAndZeroDrawsNothing) {
  const GroupCase& c = GetParam();
  Engine::Transform* canvas = WorldCanvas();
  Engine::RectTransform* group = Widget("Group", canvas, {60.f, 60.f});
  group->gameObject()->AddComponent<Engine::CanvasGroup>()->alpha = c.alpha;
  // The image sits one level below the group, with a text beside it.
  Engine::RectTransform* image = Widget("Image", Widget("Panel", group, {60.f, 60.f}), {40.f, 40.f});
  image->gameObject()->AddComponent<Engine::UI::Image>()->color = {1.f, 0.f, 0.f, 1.f};
  auto* label = Widget("Label", group, {60.f, 20.f}, {0.f, 25.f})->gameObject()->AddComponent<Engine::UI::Text>();
  label->text = "faded";
  label->fontSize = 12;
  // A sibling outside the group keeps its own alpha.
  Widget("Outside", canvas, {10.f, 10.f}, {40.f, -40.f})->gameObject()->AddComponent<Engine::UI::Image>()->color = {0.f, 1.f, 0.f, 1.f};
  DrawUI();
  EXPECT_TRUE(Near(Probe(0.5f, 0.5f), {c.red, 0, 0, 255}, 3));
  EXPECT_TRUE(Near(Probe(ToPixels(40.f) / kSize, ToPixels(-40.f) / kSize), {0, 255, 0, 255}, 3));
  if (c.alpha > 0.f) return;
  int lit = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) lit += Lit(x, y) && !(x > ToPixels(30.f) && y < ToPixels(-30.f));
  EXPECT_EQ(lit, 0) << "nothing of the faded group is drawn";
}

INSTANTIATE_TEST_SUITE_P(Alphas, GroupAlphaPicture,
                         ::testing::Values(GroupCase{1.f, 255}, GroupCase{0.5f, 128}, GroupCase{0.f, 0}));

}  // namespace
}  // namespace OrvantaTest
