// The interactive widgets as the user sees them: a button lit up by the ray on it and pressed, a
// toggle's check mark after a click, and a dropdown's open list drawn over the widgets below it.
#include "RenderTestSupport.hpp"
#include "engine/input/GraphicRaycaster.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/PointerEvents.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/UIDrawList.hpp"
#include "engine/ui/Widgets.hpp"

namespace OrvantaTest {
namespace {

using Engine::Color;
using Engine::Vector2;
using Engine::Vector3;
namespace UI = Engine::UI;

// A world canvas of 100 x 100 units, 1 m wide and 1 m ahead, seen with a square 90-degree view:
// canvas x and y from -50 to 50 span the middle half of the picture.
class PointerPictureTest : public RenderTest {
 protected:
  static constexpr int kSize = 256;

  void SetUp() override {
    RenderTest::SetUp();
    Context()->Resize(kSize, kSize);
    AddCamera(90.f)->backgroundColor = Color::black();
    Engine::GameObject* go = UI::CreateUIObject("Canvas");
    go->AddComponent<Engine::Canvas>()->SetRenderMode(Engine::RenderMode::WorldSpace);
    go->AddComponent<UI::GraphicRaycaster>();
    canvas = go->transformAs<Engine::RectTransform>();
    canvas->anchorMin = canvas->anchorMax = canvas->pivot = {0.5f, 0.5f};
    canvas->sizeDelta = {100.f, 100.f};
    canvas->SetLocalScale(Vector3(0.01f));
    canvas->SetLocalPosition({0.f, 0.f, 1.f});
  }

  UI::Image* Box(const char* name, Engine::Transform* parent, Vector2 size, Vector2 at, Color color) {
    auto* rect = UI::CreateUIObject(name, parent)->transformAs<Engine::RectTransform>();
    rect->sizeDelta = size;
    rect->SetAnchoredPosition(at);
    auto* image = rect->gameObject()->AddComponent<UI::Image>();
    image->color = color;
    return image;
  }
  // A frame of the ray towards canvas point p, then the picture.
  void PointAndDraw(Vector2 p, bool pressed) {
    UI::LayoutPass::Run();
    UI::PointerFrame f;
    f.hasRay = true;
    f.ray = Engine::Ray({0, 0, 0}, {p.x * 0.01f, p.y * 0.01f, 1.f});
    f.pressed = pressed;
    pointer.Process(f);
    host.Step();
    DrawUI();
  }
  void DrawUI() {
    std::vector<Engine::UICanvasDrawList> canvases;
    Engine::BuildUIDrawLists(canvases);
    Draw(canvases);
  }
  // The picture at canvas point p.
  Rgba At(Vector2 p) const { return Probe((p.x / 100.f * 0.5f + 0.5f), (p.y / 100.f * 0.5f + 0.5f)); }

  Engine::RectTransform* canvas = nullptr;
  UI::PointerInputModule pointer;
};

TEST_F(PointerPictureTest, ButtonLightsUpUnderTheRayAndDarkensWhilePressed) {
  UI::Image* image = Box("Button", canvas, {60.f, 30.f}, {0.f, 0.f}, {0.5f, 0.5f, 0.5f, 1.f});
  auto* button = image->gameObject()->AddComponent<UI::Button>();
  button->colors.highlightedColor = {2.f, 0.4f, 0.4f, 1.f};  // tints multiply: grey becomes red
  button->colors.pressedColor = {0.4f, 0.4f, 0.4f, 1.f};
  button->colors.fadeDuration = 0.f;
  int clicks = 0;
  button->onClick.Subscribe([&] { ++clicks; });

  PointAndDraw({0.f, 40.f}, false);  // beside the button
  EXPECT_TRUE(Near(At({0, 0}), {128, 128, 128, 255}, 3));
  PointAndDraw({0.f, 0.f}, false);
  EXPECT_TRUE(Near(At({0, 0}), {255, 51, 51, 255}, 3));
  EXPECT_TRUE(Near(At({0, 40}), {0, 0, 0, 255}, 3)) << "the tint stays on the button";
  PointAndDraw({0.f, 0.f}, true);
  EXPECT_TRUE(Near(At({0, 0}), {51, 51, 51, 255}, 3));
  PointAndDraw({0.f, 0.f}, false);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(Near(At({0, 0}), {255, 51, 51, 255}, 3));
}

TEST_F(PointerPictureTest, ToggleShowsItsCheckMarkAndTheDropdownListCoversWhatLiesBelow) {
  UI::Image* toggleBg = Box("Toggle", canvas, {20.f, 20.f}, {-30.f, 30.f}, {0.3f, 0.3f, 0.3f, 1.f});
  UI::Image* check = Box("Check", toggleBg->transform(), {10.f, 10.f}, {0.f, 0.f}, {0.f, 1.f, 0.f, 1.f});
  check->raycastTarget = false;
  auto* toggle = toggleBg->gameObject()->AddComponent<UI::Toggle>();
  toggle->graphic = check;
  toggle->toggleTransition = UI::Toggle::ToggleTransition::None;

  UI::Image* ddBg = Box("Dropdown", canvas, {60.f, 12.f}, {10.f, 0.f}, {0.4f, 0.4f, 0.4f, 1.f});
  auto* dd = ddBg->gameObject()->AddComponent<UI::Dropdown>();
  dd->AddOptions(std::vector<std::string>{"One", "Two", "Three"});
  dd->itemHeight = 12.f;
  dd->listPadding = 3.f;
  dd->listColor = {0.f, 0.f, 1.f, 1.f};
  dd->itemColor = {1.f, 1.f, 0.f, 1.f};
  Box("Below", canvas, {100.f, 30.f}, {0.f, -30.f}, {1.f, 0.f, 0.f, 1.f});

  PointAndDraw({-30.f, 30.f}, false);
  EXPECT_TRUE(Near(At({-30, 30}), {77, 77, 77, 255}, 3)) << "off: no check mark";
  PointAndDraw({-30.f, 30.f}, true);
  PointAndDraw({-30.f, 30.f}, false);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(Near(At({-30, 30}), {0, 255, 0, 255}, 3));

  EXPECT_TRUE(Near(At({10, -30}), {255, 0, 0, 255}, 3));
  PointAndDraw({10.f, 0.f}, true);
  PointAndDraw({10.f, 0.f}, false);
  ASSERT_TRUE(dd->IsExpanded());
  // The list hangs from the dropdown's bottom edge (y -6) over x -20 .. 40; inside its padding of
  // 3 the third item spans y -33 .. -44, its label starting at x -5.
  EXPECT_TRUE(Near(At({-15, -38.5f}), {255, 255, 0, 255}, 3));
  EXPECT_TRUE(Near(At({38.5f, -30}), {0, 0, 255, 255}, 3)) << "the list's padding";
  EXPECT_TRUE(Near(At({45, -30}), {255, 0, 0, 255}, 3)) << "beside the list";
}

}  // namespace
}  // namespace OrvantaTest
