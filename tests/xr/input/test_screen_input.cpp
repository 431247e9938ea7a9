// Screen input: mouse and touch sequences against ray targets (click below the drag threshold, no
// click above it), UI in front of the targets, and the raw clicks and drags with the edge bands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.hpp"
#include "engine/input/GraphicRaycaster.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/ScriptedInput.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/xr/XRTestSupport.hpp"
#include "xr/input/ScreenInput.hpp"

using namespace Orvanta;
using namespace OrvantaTest;
using Engine::Vector2;
using Engine::Vector3;

namespace {

using Events = std::vector<std::string>;

// A camera at the origin looking along +z (60 degrees of vertical view) over the device's screen of
// 1832 x 1920 pixels; targets are 1 m boxes 5 m away (about 330 pixels wide).
struct ScreenScene {
  // The dpi goes into the profile before the device component is added, so a threshold derived
  // from it belongs to the case under test.
  explicit ScreenScene(float dpi = 538.f) {
    Engine::Application::profile().dpi = dpi;
    camera = Keep(Engine::GameObject::Create("Camera"));
    device = camera->AddComponent<ScreenInputDevice>();
    device->SwitchEventCamera(camera->transform(), 60.f);
  }
  // A reference whose object is already gone gives null and is skipped. DestroyImmediate removes
  // the rest at once, without waiting for a frame.
  ~ScreenScene() {
    for (auto& ref : objects)
      if (auto* go = ref.Get()) Engine::Object::DestroyImmediate(go);
  }
  Engine::GameObject* Keep(Engine::GameObject* go) {
    objects.emplace_back(go);
    return go;
  }
  // The subscriptions append to the scene's one event list, so the order across targets can be
  // checked too. They hold `this`, so the scene has to outlive the events. Callers leave block at
  // false, and a ray also reaches a target standing behind another.
  RayInputReaction* Target(const std::string& name, Vector3 at, bool block = false) {
    auto* go = Keep(Engine::GameObject::Create(name));
    go->transform()->SetPosition(at);
    go->AddComponent<Engine::BoxCollider>();
    auto* r = go->AddComponent<RayInputReaction>();
    r->blockRay = block;
    const std::string n = name;
    r->onRayInEvent.Subscribe([this, n] { events.push_back(n + " in"); });
    r->onRayOutEvent.Subscribe([this, n] { events.push_back(n + " out"); });
    r->onRayDownEvent.Subscribe([this, n] { events.push_back(n + " down"); });
    r->onRayUpEvent.Subscribe([this, n] { events.push_back(n + " up"); });
    r->onConfirmEvent.Subscribe([this, n] { events.push_back(n + " confirm"); });
    r->onBindEvent.Subscribe([this, n] { events.push_back(n + " bind"); });
    return r;
  }
  RawScreenInputReaction* RawReceiver() {
    auto* raw = Keep(Engine::GameObject::Create("Raw"))->AddComponent<RawScreenInputReaction>();
    raw->onRawClickEvent.Subscribe([this](Vector2 p) { rawClicks.push_back(p); });
    raw->onRawDragEvent.Subscribe([this](Vector2 d) { rawDrags.push_back(d); });
    device->BindReaction(raw);
    return raw;
  }
  // Drops the events that contain the given text anywhere. The caller passes " in" with the space
  // because "in" is also part of "bind": the bare word would drop "Near bind" too.
  Events Without(const std::string& part) const {
    Events out;
    for (const auto& e : events)
      if (e.find(part) == std::string::npos) out.push_back(e);
    return out;
  }
  std::vector<Engine::Ref<Engine::GameObject>> objects;
  Engine::GameObject* camera;
  ScreenInputDevice* device;
  Events events;
  std::vector<Vector2> rawClicks, rawDrags;
};

const Vector2 kCentre(916, 960);
const Vector3 kAhead(0, 0, 5);

}  // namespace

TEST(ScreenInput, AMouseClickBelowTheThresholdConfirmsAndADragAtOrAboveItDoesNot) {
  struct Case {
    const char* what;
    float dpi;
    float dragPixels;
    bool click;
  };
  // 0.15 inch: 80.7 pixels at 538 dpi; 14.4 at the 96 dpi that stands in for an unknown dpi.
  const std::vector<Case> cases = {
      {"a still click", 538.f, 0, true},       {"a small wobble", 538.f, 80, true},
      {"a drag", 538.f, 81, false},            {"no dpi: a small wobble", 0.f, 14, true},
      {"no dpi: a drag", 0.f, 15, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppWorld world;
    ScreenScene scene(c.dpi);
    scene.Target("A", kAhead);
    Engine::ScriptedInput script;
    script.MoveMouse(1, kCentre);
    // The drag is centred on the target: 81 pixels reach 40.5 to each side, well inside a box
    // about 330 pixels wide. The pointer thus stays on A, and the distance moved decides whether a
    // click follows.
    if (c.dragPixels == 0)
      script.Click(3, kCentre);
    else
      script.Drag(3, kCentre - Vector2(c.dragPixels / 2, 0), kCentre + Vector2(c.dragPixels / 2, 0), 4);
    world.host.Step(10);
    const Events clicked = {"A in", "A down", "A up", "A confirm", "A bind"};
    const Events dragged = {"A in", "A down", "A up"};
    EXPECT_EQ(scene.events, c.click ? clicked : dragged);
  }
}

TEST(ScreenInput, AMouseMovedExactlyTheThresholdDoesNotClickAndOverlappingTargetsAllClick) {
  AppWorld world;
  ScreenScene scene;
  // This replaces the value derived from the dpi, so the drag of 40 pixels below lands exactly on
  // the limit and must count as a drag.
  scene.device->pixelDragThreshold = 40;
  scene.Target("Near", {0, 0, 4});
  scene.Target("Far", kAhead);
  Engine::ScriptedInput script;
  script.Drag(2, kCentre, kCentre + Vector2(40, 0), 4);
  script.Click(10, kCentre);
  world.host.Step(12);
  EXPECT_EQ(scene.Without(" in"), (Events{"Near down", "Far down", "Near up", "Far up",  // the drag
                                         "Near down", "Far down", "Near up", "Near confirm", "Near bind", "Far up",
                                         "Far confirm", "Far bind"}));
  EXPECT_EQ(scene.device->bindedRayReaction().Snapshot().at(0)->gameObject()->name, "Far");
}

TEST(ScreenInput, UIInFrontOfTheTargetsHidesThemAndSuppressesThePress) {
  AppWorld world;
  ScreenScene scene;
  scene.Target("A", kAhead);
  scene.Keep(Engine::GameObject::Create("EventSystem"))->AddComponent<UIEventSystem>();
  Engine::GameObject* canvas = scene.Keep(Engine::UI::CreateUIObject("Overlay"));
  canvas->AddComponent<Engine::Canvas>();
  canvas->AddComponent<Engine::UI::GraphicRaycaster>();
  Engine::GameObject* panel = Engine::UI::CreateUIObject("Panel", canvas->transform());
  panel->transformAs<Engine::RectTransform>()->Stretch();
  panel->AddComponent<Engine::UI::Image>();
  // The overlay starts hidden so that A is entered first; otherwise there would be no hovered
  // target for the UI to take over.
  canvas->SetActive(false);
  Engine::ScriptedInput script;
  script.MoveMouse(1, kCentre);
  world.host.Step(2);
  EXPECT_EQ(scene.events, (Events{"A in"}));
  canvas->SetActive(true);
  script.Click(4, kCentre);
  world.host.Step(4);
  // The click leaves no "A down" because the panel covers the centre by then. A still gets "up"
  // and "out", so it is not left in a hovered state.
  EXPECT_EQ(scene.events, (Events{"A in", "A up", "A out"}));
  EXPECT_TRUE(scene.device->IsPointOverInteractableUI(kCentre));
}

TEST(ScreenInput, TouchTapsClickAndAFingerSlidingOntoAnotherTargetClicksNeither) {
  AppWorld world;
  Engine::Input::SetMouseAsTouch(true);  // the phone profile: the mouse is a finger
  ScreenScene scene;
  auto* a = scene.Target("A", kAhead);
  scene.Target("B", {1.2f, 0, 5});
  // With 60 degrees of view the focal length is 960 / tan 30 = 1663 pixels, so B, 1.2 m sideways
  // and 5 m ahead, appears 1663 * 1.2 / 5 = 399 pixels right of the centre.
  const Vector2 onB = kCentre + Vector2(400, 0);
  Engine::ScriptedInput script;
  script.Click(2, kCentre);
  world.host.Step(4);
  // A finger has no hover: "in" comes with the touch and "out" with its end. Unlike with the
  // mouse, "confirm" and "bind" come before "up".
  EXPECT_EQ(scene.events, (Events{"A in", "A down", "A confirm", "A bind", "A up", "A out"}));
  EXPECT_EQ(a->activeRayCount(), 0);
  scene.events.clear();
  // One step carries the finger from A to B between two frames. B is entered and pressed before A
  // is released, and neither confirms.
  script.Drag(6, kCentre, onB, 1);
  world.host.Step(4);
  EXPECT_EQ(scene.events, (Events{"A in", "A down", "B in", "B down", "A up", "A out", "B up", "B out"}));
}

TEST(ScreenInput, RawClicksOnlyInTheCentreAreaAndAwayFromTargets) {
  AppWorld world;
  ScreenScene scene;
  // 10 % of 1832 is 183.2, kept as 183, and 20 % of 1920 is 384, so the centre area runs from
  // (183, 384) to (1649, 1536).
  scene.device->SetScreenEdge(0.1f, 0.2f);
  EXPECT_EQ(scene.device->minCenterAreaPoint(), Vector2(183, 384));
  EXPECT_EQ(scene.device->maxCenterAreaPoint(), Vector2(1832 - 183, 1920 - 384));
  scene.Target("A", {-1.5f, 0, 5});
  scene.RawReceiver();
  // x is 91.6, left of the border at 183 and beside the target, so the edge band alone rejects
  // this click. The click on the target lies within the centre area and fails because of the
  // target.
  const Vector2 inBand(1832 * 0.05f, 960);
  const Vector2 free(1200, 960);
  const Vector2 onTarget(916 - 500, 960);
  Engine::ScriptedInput script;
  script.Click(2, inBand).Click(5, free).Click(8, onTarget).Click(11, Vector2(183, 960));
  world.host.Step(14);
  EXPECT_EQ(scene.rawClicks, (std::vector<Vector2>{free}));
  EXPECT_FALSE(scene.device->IsPointAtScreenArea({-1, 960}));
  EXPECT_FALSE(scene.device->IsPointAtScreenArea({183, 960}));  // the border is outside
}

TEST(ScreenInput, RawDragsStartOnceTheMovementPassesTheThreshold) {
  AppWorld world;
  ScreenScene scene;
  scene.RawReceiver();
  Engine::ScriptedInput script;
  // 10 pixels a frame; without an event system the threshold is 20 pixels.
  script.Drag(2, {1000, 1000}, {1050, 1000}, 5);
  world.host.Step(9);
  // The distance travelled is 10, 20, 30, 40 and 50 pixels. The last three exceed 20 and are
  // reported as plain steps of 10; the first 20 pixels are not made up for.
  EXPECT_EQ(scene.rawDrags, (std::vector<Vector2>{{10, 0}, {10, 0}, {10, 0}}));
  EXPECT_TRUE(scene.rawClicks.empty());

  // With an event system set to 0.06 inch at 96 dpi: 5 pixels.
  scene.rawDrags.clear();
  Engine::Application::profile().dpi = 0;
  auto* es = scene.Keep(Engine::GameObject::Create("EventSystem"));
  es->AddComponent<UIEventSystem>();
  es->AddComponent<EventSystemThresholdSetter>();
  world.host.Step();
  // 0.06 * 96 is 5.76, cut to 5. The first step of 6 pixels already exceeds it, so both steps of
  // the next drag are reported.
  EXPECT_EQ(UIEventSystem::current()->pixelDragThreshold, 5);
  script.Drag(12, {1000, 1000}, {1012, 1000}, 2);
  world.host.Step(5);
  EXPECT_EQ(scene.rawDrags, (std::vector<Vector2>{{6, 0}, {6, 0}}));
}

TEST(ScreenInput, ASecondDeviceIsLoggedAndBecomesTheInstance) {
  AppWorld world;
  // The log is captured from before the first device, so the count of 1 also shows that the first
  // one was made without the error.
  LogCapture log;
  ScreenScene first;
  ScreenScene second;
  EXPECT_EQ(ScreenInputDevice::instance(), second.device);
  EXPECT_EQ(log.Count(Engine::LogType::Error, "More than one ScreenInputDevice is initiated!"), 1);
}
