/*
 * Checks which UI graphics a ray or a screen point hits, and in what order. WorldMenu builds a
 * small scene in front of the origin, a test may change it, and the names of the hits are compared
 * as an ordered list, front first. The scene lives in the engine, so each test makes a TestHost
 * before the menu. The last test adds screen overlays and also uses the global Input state, which
 * it resets before and after.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Application.hpp"
#include "engine/TestHost.hpp"
#include "engine/input/GraphicRaycaster.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"

using namespace Engine;
using namespace Engine::UI;

namespace {

RectTransform* RectOf(GameObject* go) { return go->transformAs<RectTransform>(); }

// The Image is what a ray can hit: an object without one, such as the menu's Group, does not turn
// up in the results.
GameObject* ImageUnder(const std::string& name, Transform* parent, Vector2 size, Vector2 at = {0, 0}) {
  GameObject* go = CreateUIObject(name, parent);
  RectOf(go)->SetSizeDelta(size);
  RectOf(go)->SetAnchoredPosition(at);
  go->AddComponent<Image>();
  return go;
}

// A world canvas of 400 x 300 units at a scale of 0.01 (4 x 3 metres), centred at z = 10, facing
// the origin: a panel over all of it, and inside a group a button and its label.
struct WorldMenu {
  GameObject* canvas;
  GameObject* panel;
  GameObject* group;
  GameObject* button;
  GameObject* label;
  GameObject* innerGroup;

  // Builds Canvas > (Panel, Group > Button > Inner > Label). Parents and earlier siblings are
  // drawn first, so the drawing order is Panel, Button, Label, and hits come in the reverse order.
  WorldMenu() {
    canvas = CreateUIObject("Canvas");
    canvas->AddComponent<Canvas>()->SetRenderMode(RenderMode::WorldSpace);
    canvas->AddComponent<GraphicRaycaster>();
    RectTransform* rt = RectOf(canvas);
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta({400, 300});
    rt->SetLocalScale({0.01f, 0.01f, 0.01f});
    rt->SetLocalPosition({0, 0, 10});
    panel = ImageUnder("Panel", rt, {400, 300});
    group = CreateUIObject("Group", rt);
    // Filling the canvas keeps the group's centre on the canvas centre, so the button lies on the
    // central ray.
    RectOf(group)->Stretch();
    group->AddComponent<CanvasGroup>();
    button = ImageUnder("Button", group->transform(), {100, 50});
    innerGroup = CreateUIObject("Inner", button->transform());
    RectOf(innerGroup)->Stretch();
    innerGroup->AddComponent<CanvasGroup>();
    label = ImageUnder("Label", innerGroup->transform(), {80, 30});
  }
};

// Keeps the order of the hits, so a comparison also checks front to back.
std::vector<std::string> Names(const std::vector<GraphicHit>& hits) {
  std::vector<std::string> out;
  for (auto& h : hits) out.push_back(h.graphic->gameObject()->name);
  return out;
}

// Runs from the origin along +z and meets the canvas centre at a distance of 10.
const Ray kAtCentre({0, 0, 0}, {0, 0, 1});

}  // namespace

TEST(GraphicRaycaster, WorldCanvasHitsFrontToBackWithPointAndDistance) {
  TestHost host;
  WorldMenu menu;
  std::vector<GraphicHit> hits;
  ASSERT_EQ(GraphicRaycaster::RaycastAll(kAtCentre, 100.f, hits), 3);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"Label", "Button", "Panel"})) << "drawn later comes first";
  for (auto& h : hits) {
    EXPECT_NEAR(h.distance, 10.f, 1e-4f);
    EXPECT_NEAR(glm::length(h.worldPosition - Vector3(0, 0, 10)), 0.f, 1e-4f);
  }
  // Off the button (0.6 m right is 60 units: outside its 50), only the panel; off the canvas nothing.
  EXPECT_EQ(GraphicRaycaster::RaycastAll(Ray({0.6f, 0, 0}, {0, 0, 1}), 100.f, hits), 1);
  // 0.6 m at a scale of 0.01 is 60 units. That hits[0] is now the panel shows that each call
  // replaces the list instead of adding to it.
  EXPECT_NEAR(hits[0].localPosition.x, 60.f, 1e-3f);
  // 2.1 m is 210 units, past the canvas's half width of 200.
  EXPECT_EQ(GraphicRaycaster::RaycastAll(Ray({2.1f, 0, 0}, {0, 0, 1}), 100.f, hits), 0);
  EXPECT_EQ(GraphicRaycaster::RaycastAll(kAtCentre, 9.f, hits), 0) << "beyond the ray's length";
  // From behind, the canvas shows its back.
  const Ray fromBehind({0, 0, 20}, {0, 0, -1});
  EXPECT_EQ(GraphicRaycaster::RaycastAll(fromBehind, 100.f, hits), 0);
  // Facing is a setting of the raycaster: with it off, the same ray from behind hits all three
  // graphics again.
  menu.canvas->GetComponent<GraphicRaycaster>()->ignoreReversedGraphics = false;
  EXPECT_EQ(GraphicRaycaster::RaycastAll(fromBehind, 100.f, hits), 3);
}

TEST(GraphicRaycaster, CanvasGroupsInactiveObjectsAndRaycastTargets) {
  struct Case {
    const char* name;
    std::function<void(WorldMenu&)> change;
    std::vector<std::string> expected;
  };
  auto group = [](GameObject* go) { return go->GetComponent<CanvasGroup>(); };
  const std::vector<Case> cases = {
      {"group not blocking", [&](WorldMenu& m) { group(m.group)->blocksRaycasts = false; }, {"Panel"}},
      {"inner group ignores its parents",
       [&](WorldMenu& m) {
         // On its own this would remove both Button and Label. The inner group then stops
         // listening to the groups above it, which brings back the Label; the Button lies outside
         // the inner group and stays unhittable.
         group(m.group)->blocksRaycasts = false;
         group(m.innerGroup)->ignoreParentGroups = true;
       },
       {"Label", "Panel"}},
      {"inner group ignores its parents but does not block itself",
       [&](WorldMenu& m) {
         group(m.innerGroup)->ignoreParentGroups = true;
         // Ignoring the parents does not switch off the group's own setting, so the Label is lost.
         // The Button is above this group and is not affected.
         group(m.innerGroup)->blocksRaycasts = false;
       },
       {"Button", "Panel"}},
      {"disabled group has no say",
       [&](WorldMenu& m) {
         group(m.group)->blocksRaycasts = false;
         // A disabled group keeps its blocksRaycasts value, but it is not consulted.
         group(m.group)->SetEnabled(false);
       },
       {"Label", "Button", "Panel"}},
      {"group above the canvas",
       [&](WorldMenu& m) {
         GameObject* holder = GameObject::Create("Holder");
         // Groups take effect across the canvas boundary, so one on a parent of the canvas
         // silences everything in it.
         holder->AddComponent<CanvasGroup>()->blocksRaycasts = false;
         m.canvas->transform()->SetParent(holder->transform());
       },
       {}},
      {"inactive button hides its label too", [&](WorldMenu& m) { m.button->SetActive(false); }, {"Panel"}},
      {"not a raycast target", [&](WorldMenu& m) { m.button->GetComponent<Image>()->raycastTarget = false; },
       {"Label", "Panel"}},
      {"disabled graphic", [&](WorldMenu& m) { m.panel->GetComponent<Image>()->SetEnabled(false); }, {"Label", "Button"}},
      {"disabled raycaster", [&](WorldMenu& m) { m.canvas->GetComponent<GraphicRaycaster>()->SetEnabled(false); }, {}},
      {"nested canvas with its own raycaster is reported once",
       [&](WorldMenu& m) {
         // Button and Label now lie under two canvases that both have a raycaster, and each may
         // still appear only once, in the same order.
         m.button->AddComponent<Canvas>()->SetRenderMode(RenderMode::WorldSpace);
         m.button->AddComponent<GraphicRaycaster>();
       },
       {"Label", "Button", "Panel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Host and menu are rebuilt for every case, so a change made by one does not reach the next.
    TestHost host;
    WorldMenu menu;
    c.change(menu);
    std::vector<GraphicHit> hits;
    GraphicRaycaster::RaycastAll(kAtCentre, 100.f, hits);
    EXPECT_EQ(Names(hits), c.expected);
  }
}

TEST(GraphicRaycaster, ScreenOverlaysComeBeforeWorldCanvases) {
  TestHost host;
  Input::ResetForTests();
  WorldMenu menu;
  // Two overlays over the device's screen; the higher sorting order is in front.
  auto overlay = [](const std::string& name, int order) {
    GameObject* go = CreateUIObject(name);
    auto* canvas = go->AddComponent<Canvas>();
    canvas->sortingOrder = order;
    go->AddComponent<GraphicRaycaster>();
    return go;
  };
  const DeviceProfile& device = Application::profile();
  const Vector2 screen(static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight));
  GameObject* hud = overlay("Hud", 5);
  GameObject* back = overlay("Back", 1);
  // A badge in the hud's lower left corner, a sheet over the whole of the other overlay.
  GameObject* badge = ImageUnder("Badge", hud->transform(), {100, 100});
  // With both anchors and the pivot at zero, the badge covers 0 to 100 on both axes, measured from
  // the corner of the screen.
  RectOf(badge)->SetAnchorMin({0, 0});
  RectOf(badge)->SetAnchorMax({0, 0});
  RectOf(badge)->SetPivot({0, 0});
  GameObject* sheet = ImageUnder("Sheet", back->transform(), {0, 0});
  RectOf(sheet)->Stretch();

  std::vector<GraphicHit> hits;
  // The screen point tests the overlays and the ray tests the world canvases. Badge (order 5)
  // comes before Sheet (order 1), and every overlay hit comes before the world hits, whatever
  // their distance.
  GraphicRaycaster::RaycastAll(Vector2(50, 50), hits, &kAtCentre, 100.f);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"Badge", "Sheet", "Label", "Button", "Panel"}));
  ASSERT_FALSE(hits.empty());
  EXPECT_TRUE(hits[0].overlay);
  // Local positions are measured from the pivot, here the badge's lower left corner, so x equals
  // the screen's 50.
  EXPECT_NEAR(hits[0].localPosition.x, 50.f, 1e-3f);
  // The screen point is in the Input's pixels: on a window of half the device's size, (50, 50) is
  // (100, 100) of the device's screen, outside the badge.
  Input::PushEvent(InputEvent::ScreenResize(screen * 0.5f));
  // The resize is only queued here; the step below has to run before the raycast can see the new
  // size.
  host.Step();
  // Doubled, this is 100.2, just past the badge's edge at 100. Without a ray the world canvases
  // take no part, which leaves the Sheet alone.
  GraphicRaycaster::RaycastAll(Vector2(50.1f, 50.1f), hits);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"Sheet"}));
  // Input is shared by the whole process, so the smaller window would otherwise carry over into
  // later tests.
  Input::ResetForTests();
}
