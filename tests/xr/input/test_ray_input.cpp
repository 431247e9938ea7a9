// Ray input: the top target among stacked targets, the order of the events along scripted ray
// paths, the confirm key, the gaze countdown with its re-arming, and the gaze cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/ScriptedInput.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/platform/PicoDesktopInput.hpp"
#include "engine/platform/PicoSdk.hpp"
#include "tests/xr/XRTestSupport.hpp"
#include "xr/input/EyeGazeRayCursor.hpp"
#include "xr/input/RayInput.hpp"

using namespace Orvanta;
using namespace OrvantaTest;
using Engine::Vector3;

namespace {

using Events = std::vector<std::string>;

// Checks ray input by placing box targets in a scene, turning the origin's ray onto them and
// comparing the strings that targets and cursor wrote. Flags holds a target's ray settings, which
// RayScene::Target copies into the reaction; designated initialisers must name block, high and low
// in this order. Some tests step whole frames, others call the device, the reaction or the cursor
// directly, and the last two drive the same path from a scripted mouse. Wherever there is a scene,
// the AppWorld is declared before it, so the scene is taken down while the world still stands.
struct Flags {
  bool block = false, high = false, low = false;
};

// Writes every event of the targets and calls of the cursor into one list.
class RecordingCursor : public RayCursorBase {
 public:
  // Null keeps the cursor silent, which leaves only the targets' events in a scene's list. When
  // set, it points into the RayScene that also destroys the cursor's object.
  Events* log = nullptr;
  void Note(const std::string& what) { if (log) log->push_back("cursor " + what); }
  static std::string NameOf(RayInputReaction* t) { return t ? t->gameObject()->name : "none"; }
  void EnableCursor() override { Note("enable"); }
  void DisableCursor() override { Note("disable"); }
  void CursorApproaching() override { Note("approaching"); }
  void CursorDistancing() override { Note("distancing"); }
  void CursorEnter(RayInputReaction* t, const Vector3&, bool) override { Note("enter " + NameOf(t)); }
  void CursorStay(RayInputReaction* t, const Vector3&, bool) override { Note("stay " + NameOf(t)); }
  void CursorExit(RayInputReaction* t) override { Note("exit " + NameOf(t)); }
  void CursorDown() override { Note("down"); }
  void CursorUp() override { Note("up"); }
  void StartGazeClickDelay() override { Note("countdown default"); }
  void StartGazeClickDelay(int ms) override { Note("countdown " + std::to_string(ms)); }
  void StopGazeClickDelay() override { Note("countdown stop"); }
};

struct RayScene {
  RayScene() { origin = Keep(Engine::GameObject::Create("Head")); }
  // The objects record into this scene's list: they go with it.
  ~RayScene() {
    // Members outlive the destructor's body, so events that targets send while they are destroyed
    // still find the list. An object that is already gone gives null here and is skipped.
    for (auto& ref : objects)
      if (auto* go = ref.Get()) Engine::Object::DestroyImmediate(go);
  }
  Engine::GameObject* Keep(Engine::GameObject* go) {
    objects.emplace_back(go);
    return go;
  }
  RayInputReaction* Target(const std::string& name, Vector3 at, Flags f = {}) {
    auto* go = Keep(Engine::GameObject::Create(name));
    go->transform()->SetPosition(at);
    go->AddComponent<Engine::BoxCollider>();
    auto* r = go->AddComponent<RayInputReaction>();
    r->blockRay = f.block;
    r->highPriority = f.high;
    r->lowPriority = f.low;
    Record(r);
    return r;
  }
  void Record(RayInputReaction* r) {
    const std::string n = r->gameObject()->name;
    r->onRayInEvent.Subscribe([this, n] { events.push_back(n + " in"); });
    r->onRayOutEvent.Subscribe([this, n] { events.push_back(n + " out"); });
    r->onRayStayEvent.Subscribe([this, n](Vector3) { events.push_back(n + " stay"); });
    r->onRayDownEvent.Subscribe([this, n] { events.push_back(n + " down"); });
    r->onRayUpEvent.Subscribe([this, n] { events.push_back(n + " up"); });
    r->onConfirmEvent.Subscribe([this, n] { events.push_back(n + " confirm"); });
    r->onBindEvent.Subscribe([this, n] { events.push_back(n + " bind"); });
    r->onUnbindEvent.Subscribe([this, n] { events.push_back(n + " unbind"); });
  }
  RayInputDevice* Device(RayCursorBase* cursor) {
    device = origin->AddComponent<RayInputDevice>(cursor);
    return device;
  }
  // Turns the ray towards a point.
  void LookAt(Vector3 p) { origin->transform()->LookAt(p); }
  // Only the events that contain the text.
  Events Only(const std::string& part) const {
    Events out;
    // A plain substring search: "bind" finds "B unbind" as well, and "down" finds "cursor
    // countdown stop", so the text has to be picked with care.
    for (const auto& e : events)
      if (e.find(part) != std::string::npos) out.push_back(e);
    return out;
  }
  std::vector<Engine::Ref<Engine::GameObject>> objects;
  Engine::GameObject* origin;
  RayInputDevice* device = nullptr;
  Events events;
};

std::string NameOf(const RayInputReaction* r) { return r ? r->gameObject()->name : "none"; }

// Keeps the order of the snapshot, so a comparison with {"near", "mid"} also checks that the
// nearest comes first.
std::vector<std::string> Names(const RayTargetSet& set) {
  std::vector<std::string> out;
  for (auto* r : set.Snapshot()) out.push_back(NameOf(r));
  return out;
}

}  // namespace

TEST(RayCast, PriorityAndBlockingChooseTheHitSetAndTheTop) {
  struct Case {
    const char* what;
    std::vector<Flags> flags;  // targets at z = 2, 4, 6 named near, mid, far
    // What the ray reaches: a blocker ends the set behind it, but a high-priority target gets in
    // even so.
    std::vector<std::string> set;
    // Chosen apart from the set: the nearest high-priority target, else the nearest that is not
    // low, else the farthest of the low ones. With a near target that both blocks and is low, the
    // set is {near} and yet the top is mid.
    std::string top;
  };
  const std::vector<Case> cases = {
      {"plain: all in, the nearest on top", {{}, {}, {}}, {"near", "mid", "far"}, "near"},
      {"a blocking near one hides the rest", {{.block = true}, {}}, {"near"}, "near"},
      {"a high-priority one behind a blocker is in and on top", {{.block = true}, {.high = true}}, {"near", "mid"}, "mid"},
      {"a low-priority one in front gives the top away", {{.low = true}, {}}, {"near", "mid"}, "mid"},
      {"all low priority: the farthest is on top", {{.low = true}, {.low = true}, {.low = true}}, {"near", "mid", "far"}, "far"},
      {"a blocking low one: the top is outside the hit set", {{.block = true, .low = true}, {}}, {"near"}, "mid"},
      {"the nearest high one wins", {{}, {.high = true}, {.high = true}}, {"near", "mid", "far"}, "mid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppWorld world;
    RayScene scene;
    const char* names[] = {"near", "mid", "far"};
    for (size_t i = 0; i < c.flags.size(); ++i) scene.Target(names[i], {0, 0, 2.f * (i + 1)}, c.flags[i]);
    RayTargetSet set;
    RayInputReaction* top = nullptr;
    Vector3 point;
    InputUtility::GetRaycastResult(Engine::Ray({0, 0, 0}, {0, 0, 1}), 100.f, Engine::Physics::DefaultRaycastLayers, set,
                                   top, point);
    EXPECT_EQ(Names(set), c.set);
    EXPECT_EQ(NameOf(top), c.top);
  }
}

TEST(RayCast, MoreThanSixteenTargetsOnTheRayAreAllHit) {
  AppWorld world;
  RayScene scene;
  // The boxes stand 1.5 apart from z = 2 to 2 + 1.5 * 19 = 30.5, well inside the ray's 100. A
  // buffer of 16 hits would lose four of them.
  for (int i = 0; i < 20; ++i) scene.Target("t" + std::to_string(i), {0, 0, 2.f + 1.5f * i});
  RayTargetSet set;
  InputUtility::GetRaycastResult(Engine::Ray({0, 0, 0}, {0, 0, 1}), 100.f, Engine::Physics::DefaultRaycastLayers, set);
  EXPECT_EQ(set.Size(), 20u);
}

TEST(RayDevice, TheTopBehindABlockerGetsTheCursorButNoRayIn) {
  AppWorld world;
  RayScene scene;
  auto* cursor = scene.origin->AddComponent<RecordingCursor>();
  cursor->log = &scene.events;
  scene.Device(cursor);
  scene.Target("near", {0, 0, 2}, {.block = true, .low = true});
  scene.Target("far", {0, 0, 4});
  // The first frame gives the enter and the in, the second the stay. The near target has the ray
  // but is not the top, so it gets an in and no stay.
  world.host.Step(2);
  EXPECT_EQ(NameOf(scene.device->activeTopReaction()), "far");
  // No ray is on it, so it reports no stay either.
  EXPECT_EQ(scene.events, (Events{"cursor exit none", "cursor enter far", "near in", "cursor stay far"}));
}

TEST(RayDevice, EnteringStayingAndLeavingInOrder) {
  AppWorld world;
  RayScene scene;
  auto* cursor = scene.origin->AddComponent<RecordingCursor>();
  cursor->log = &scene.events;
  scene.Device(cursor);
  scene.Target("A", {0, 0, 5});
  scene.Target("B", {3, 0, 5});
  scene.LookAt({0, 0, 5});
  world.host.Step(2);
  // Coming from no target is also reported to the cursor as an exit, with null as the target.
  EXPECT_EQ(scene.events, (Events{"cursor exit none", "cursor enter A", "A in", "cursor stay A", "A stay"}));
  scene.events.clear();
  scene.LookAt({3, 0, 5});
  world.host.Step();
  // The cursor hears first, then the new target's in, and only then the old one's up and out. The
  // up comes though nothing was pressed, so up listeners must allow for one without a down.
  EXPECT_EQ(scene.events, (Events{"cursor exit A", "cursor enter B", "B in", "A up", "A out"}));
  scene.events.clear();
  scene.LookAt({0, 0, -5});  // nothing
  world.host.Step();
  EXPECT_EQ(scene.events, (Events{"cursor exit B", "B up", "B out"}));
}

TEST(RayDevice, TheConfirmKeyClicksOnlyWhenTheTopStayedTheSame) {
  AppWorld world;
  RayScene scene;
  auto* cursor = scene.origin->AddComponent<RecordingCursor>();
  scene.Device(cursor);
  scene.Target("A", {0, 0, 5});
  scene.Target("B", {3, 0, 5});
  scene.LookAt({0, 0, 5});
  world.host.Step();
  scene.events.clear();
  // Pressed on A, released on B: no click.
  scene.device->GazeInputDown();
  scene.LookAt({3, 0, 5});
  world.host.Step();
  // B is the top by now, so it gets the up; the press was on A, and so no click is made.
  scene.device->GazeInputUp();
  EXPECT_EQ(scene.Only("down"), (Events{"A down"}));
  EXPECT_EQ(scene.Only(" up"), (Events{"A up", "B up"}));  // A's from the ray leaving it
  EXPECT_TRUE(scene.Only("confirm").empty());
  // Pressed and released on B: a click that binds B; again: no second bind.
  scene.events.clear();
  scene.device->GazeInputDown();
  scene.device->GazeInputUp();
  scene.device->GazeInputDown();
  scene.device->GazeInputUp();
  EXPECT_EQ(scene.Only("confirm"), (Events{"B confirm", "B confirm"}));
  // Two clicks but one bind. As "unbind" contains "bind", the single entry also shows that B was
  // not unbound in between.
  EXPECT_EQ(scene.Only("bind"), (Events{"B bind"}));
  // With duplicateBind the bound target hears every click; a click on another unbinds it.
  scene.device->activeTopReaction()->duplicateBind = true;
  scene.device->GazeClickConfirm();
  scene.LookAt({0, 0, 5});
  world.host.Step();
  scene.events.clear();
  // B is still bound from its own clicks. The new target confirms first, then the old one is
  // unbound, then the new one is bound.
  scene.device->GazeClickConfirm();
  EXPECT_EQ(scene.events, (Events{"A confirm", "B unbind", "A bind"}));
}

TEST(RayDevice, APausedDeviceSendsNothingButTheConfirmKeyStillPressesAndReleases) {
  AppWorld world;
  RayScene scene;
  scene.Device(scene.origin->AddComponent<RecordingCursor>());
  scene.Target("A", {0, 0, 5});
  world.host.Step();
  scene.device->SetInputPause(true);
  scene.events.clear();
  // The ray now misses A, but the pause keeps the device from noticing: no out is sent and A stays
  // the top. That is why the key below still reaches A.
  scene.LookAt({0, 0, -5});
  world.host.Step(3);
  EXPECT_TRUE(scene.events.empty());
  scene.device->GazeInputDown();
  scene.device->GazeInputUp();
  EXPECT_EQ(scene.events, (Events{"A down", "A up"}));  // no click while paused
}

TEST(RayReaction, TheLastRayDeviceIsTheMostRecentlyEnteredOneStillInside) {
  AppWorld world;
  auto* target = Engine::GameObject::Create("T")->AddComponent<RayInputReaction>();
  std::vector<Vector3> stays;
  target->onRayStayEvent.Subscribe([&](Vector3 p) { stays.push_back(p); });
  EXPECT_EQ(target->lasyRayDeviceId(), kNoInputDevice);
  // Entries are remembered in the order 0, 2, 1, so the last is 1. When 1 leaves, 2 is last again,
  // then 0, and when that goes the id is kNoInputDevice, which has to differ from 0 because 0 is a
  // valid id.
  target->RayIn(0);
  target->RayIn(2);
  target->RayIn(1);
  target->RayStay(2, {});  // only the last device reports
  EXPECT_TRUE(stays.empty());
  target->RayOut(1);
  EXPECT_EQ(target->lasyRayDeviceId(), 2);
  target->RayStay(2, {});
  EXPECT_EQ(stays.size(), 1u);
  target->RayOut(2);
  EXPECT_EQ(target->lasyRayDeviceId(), 0);
  target->RayOut(0);
  EXPECT_EQ(target->lasyRayDeviceId(), kNoInputDevice);
  EXPECT_EQ(target->activeRayCount(), 0);
  target->RayStay(0, {});  // device 0 is a real device, but it has left
  EXPECT_EQ(stays.size(), 1u);
}

// ---- gaze clicking ----

namespace {
// Uses the real gaze cursor, whose countdown confirms after its delay. The cursor sits on a child
// of the origin, so it turns with the ray and is destroyed along with it.
struct GazeScene : RayScene {
  explicit GazeScene(bool protection) {
    auto* cursorObject = Engine::GameObject::Create("Cursor", origin->transform());
    cursor = cursorObject->AddComponent<EyeGazeRayCursor>();
    Device(cursor);
    device->enableGazeClickProtection = protection;
    device->SetEnableGazeClick(true);
  }
  RayInputReaction* GazeTarget(const std::string& name, Vector3 at) {
    auto* t = Target(name, at);
    // Gaze clicking is off for a target unless this is set; plain Target leaves it off.
    t->gazeDelayClickConfirm = true;
    return t;
  }
  EyeGazeRayCursor* cursor;
};
}  // namespace

TEST(GazeClick, ARestingGazeClicksOnceAfterTheDelayAndLeavingCancels) {
  AppWorld world;  // no project setting: 2000 ms
  GazeScene scene(false);
  scene.GazeTarget("A", {0, 0, 5});
  scene.GazeTarget("B", {3, 0, 5});
  scene.LookAt({0, 0, 5});
  world.host.Step(120);  // the countdown starts in the first frame and runs 2 s from there
  EXPECT_TRUE(scene.Only("confirm").empty());
  // 119 of the 120 frames have counted, as the first only starts the countdown: 119 / 120 is about
  // 0.99. The next frame completes the 2 s.
  EXPECT_GT(scene.cursor->countdownProgress(), 0.95f);
  world.host.Step(1);
  EXPECT_EQ(scene.Only("confirm"), (Events{"A confirm"}));
  world.host.Step(300);  // resting on: no second click
  EXPECT_EQ(scene.Only("confirm"), (Events{"A confirm"}));

  // A dwell on B cut short by moving to A never clicks B, and A's new countdown starts from zero.
  scene.events.clear();
  scene.LookAt({3, 0, 5});
  world.host.Step(100);
  scene.LookAt({0, 0, 5});
  // B ran for 99 counted frames and A now for 99; a countdown carried over from B would have
  // clicked long ago. With 21 more, A's 120 are full.
  world.host.Step(100);
  EXPECT_TRUE(scene.Only("confirm").empty());
  world.host.Step(21);
  EXPECT_EQ(scene.Only("confirm"), (Events{"A confirm"}));
}

TEST(GazeClick, WithProtectionTheNextCountdownWaitsForAHeadTurnAndANewEntry) {
  AppWorld world;
  GazeScene scene(true);
  scene.GazeTarget("A", {0, 0, 5});
  scene.LookAt({0, 0, 5});
  world.host.Step(130);
  // Armed only after the head turned: nothing on the first entry.
  EXPECT_TRUE(scene.Only("confirm").empty());
  EXPECT_FALSE(scene.device->gazeDelayClickable());
  scene.LookAt({0, 0.2f, 5});  // about 2.3 degrees, still on A
  world.host.Step(2);
  EXPECT_TRUE(scene.device->gazeDelayClickable());
  world.host.Step(200);
  EXPECT_TRUE(scene.Only("confirm").empty());  // the countdown starts only on entering a target
  // Leaves A for a frame, since only a new entry starts the countdown. The device stays armed
  // meanwhile; the click that follows uses the arming up.
  scene.LookAt({0, 0, -5});
  world.host.Step();
  scene.LookAt({0, 0, 5});
  world.host.Step(121);
  EXPECT_EQ(scene.Only("confirm"), (Events{"A confirm"}));
  EXPECT_FALSE(scene.device->gazeDelayClickable());
  // A still head never re-arms it.
  world.host.Step(300);
  EXPECT_FALSE(scene.device->gazeDelayClickable());
  EXPECT_EQ(scene.Only("confirm"), (Events{"A confirm"}));
}

TEST(GazeClick, RepeatedArmingRunsOneReArmTask) {
  AppWorld world;
  GazeScene scene(true);
  world.host.Step();
  // Taken after a frame, so what the scene itself has started by then is already in the number. An
  // equal count afterwards means that the five calls added no task to it.
  const size_t before = Engine::Scheduler::Get().runningCount();
  for (int i = 0; i < 5; ++i) scene.device->SetGazeClickable(true);
  EXPECT_EQ(Engine::Scheduler::Get().runningCount(), before);
}

TEST(GazeClick, ACustomTimeGoesToTheCursorAndTheDefaultOtherwise) {
  AppWorld world;
  RayScene scene;
  auto* cursor = scene.origin->AddComponent<RecordingCursor>();
  cursor->log = &scene.events;
  scene.Device(cursor)->SetEnableGazeClick(true);
  auto* a = scene.Target("A", {0, 0, 5});
  a->gazeDelayClickConfirm = true;
  a->gazeDelayClickConfirmUseCustomTime = true;
  a->gazeDelayClickConfirmCustomTimeMS = 3000;
  scene.Target("B", {3, 0, 5})->gazeDelayClickConfirm = true;
  scene.Target("C", {-3, 0, 5});  // no gaze clicking
  // One frame on each target. Every change of target first stops the running countdown, then
  // starts a new one if the target asks for it: 3000 for A, the default for B, nothing for C.
  for (Vector3 at : {Vector3(0, 0, 5), Vector3(3, 0, 5), Vector3(-3, 0, 5)}) {
    scene.LookAt(at);
    world.host.Step();
  }
  EXPECT_EQ(scene.Only("countdown"), (Events{"cursor countdown stop", "cursor countdown 3000", "cursor countdown stop",
                                              "cursor countdown default", "cursor countdown stop"}));
}

TEST(GazeCursor, CountdownSpeedFollowsTheDelayAndAPlainTimerWaitsTheExactDelay) {
  struct Case {
    int ms;
    float speed;
  };
  // The speed is 2000 / ms: 1000 ms gives 2, 4000 ms gives 0.5. The 400 ms case is the exception,
  // where the speed stays 1 and does not become 5.
  for (const Case& c : {Case{400, 1.f}, Case{2000, 1.f}, Case{1000, 2.f}, Case{4000, 0.5f}, Case{1500, 2000.f / 1500.f}}) {
    AppWorld world;
    auto* cursor = Engine::GameObject::Create("Cursor")->AddComponent<EyeGazeRayCursor>();
    cursor->StartGazeClickDelay(c.ms);
    EXPECT_FLOAT_EQ(cursor->countdownSpeed(), c.speed) << c.ms;
  }
  // Without the countdown animation a timer of 1.5 s confirms; a stop cancels it.
  AppWorld world;
  auto* cursor = Engine::GameObject::Create("Cursor")->AddComponent<EyeGazeRayCursor>();
  cursor->hasCountdownAnimation = false;
  int confirms = 0;
  cursor->gazeClickConfirmEvent.Subscribe([&] { ++confirms; });
  cursor->StartGazeClickDelay(1500);
  // 1.5 s are 90 frames, so 89 must not confirm. The timer starts between frames here, so no frame
  // is spent on entering a target as in the scene tests.
  world.host.Step(89);
  EXPECT_EQ(confirms, 0);
  world.host.Step(1);
  EXPECT_EQ(confirms, 1);
  cursor->StartGazeClickDelay(1500);
  world.host.Step(45);
  cursor->StopGazeClickDelay();
  world.host.Step(100);
  EXPECT_EQ(confirms, 1);
}

TEST(GazeCursor, DistanceScaleAndFade) {
  AppWorld world;
  auto* cursor = Engine::GameObject::Create("Cursor")->AddComponent<EyeGazeRayCursor>();
  EXPECT_NEAR(cursor->transform()->localPosition().z, 4.95f, 1e-5);
  EXPECT_NEAR(cursor->transform()->localScale().x, 0.198f, 1e-5);
  EXPECT_TRUE(cursor->iconEnabled());
  cursor->CursorDistancing();  // auto-hide off: unchanged
  world.host.Step(5);
  EXPECT_FLOAT_EQ(cursor->cursorAlpha(), 1.f);
  cursor->SetCursorAutoHide(true);
  float last = 1.f;
  int frames = 0;
  while (cursor->cursorAlpha() > 0.f && frames < 100) {
    world.host.Step();
    EXPECT_LE(cursor->cursorAlpha(), last);
    last = cursor->cursorAlpha();
    ++frames;
  }
  // Exactly 0, which multiplying by 0.9 alone would not reach: once at 0.04 or less, after about
  // 31 frames (0.9 to the 31st is 0.038), the alpha drops to 0.
  EXPECT_EQ(cursor->cursorAlpha(), 0.f);
  EXPECT_GT(frames, 20);  // 0.9 per frame down to 0.04
  cursor->CursorApproaching();
  world.host.Step(100);
  EXPECT_EQ(cursor->cursorAlpha(), 1.f);
}

// The window's input, scripted: the mouse turns the head of the Pico stand-in, the gaze follows the
// head, and resting on the right button confirms it.
namespace {
// Copies the rotation alone: the head turns in place, and the ray's origin stays where it started.
class FollowHead : public Engine::Component {
 public:
  void OnFrame() override { transform()->SetRotation(Engine::Platform::PicoSdk::headRotation()); }
};
}  // namespace

TEST(GazeClick, ScriptedMouseTurnsTheHeadOntoAButtonWhichTheGazeConfirms) {
  AppWorld world;
  Engine::Platform::PicoDesktopInput::Attach({.verticalFovDegrees = 90.f, .degreesPerPixel = 0.1f});
  GazeScene scene(false);
  scene.origin->AddComponent<FollowHead>();
  scene.GazeTarget("Cancel", {-2, 0, 5});
  scene.GazeTarget("OK", {2, 0, 5});
  Engine::ScriptedInput script;
  // Right button drag of 218 pixels: about 21.8 degrees to the right, towards OK (21.8 degrees).
  script.MoveMouse(1, {500, 500}).ButtonDown(2, 1);
  for (int i = 0; i < 10; ++i) script.MoveMouse(3 + i, {500.f + 21.8f * (i + 1), 500});
  script.ButtonUp(14, 1);
  // The ray is on OK by about frame 12, and the countdown takes 120 more, to about frame 132; 139
  // leaves a few to spare.
  world.host.Step(14 + 125);
  // Undoes Attach by hand, as the scene does not; the checks below need only the recorded events
  // and the bound set.
  Engine::Platform::PicoDesktopInput::Detach();
  EXPECT_EQ(scene.Only("confirm"), (Events{"OK confirm"}));
  EXPECT_EQ(NameOf(scene.device->bindedReactionSet().Snapshot().at(0)), "OK");
}

// A person at the window points with the controller of the Pico stand-in (its ray goes through the
// mouse cursor) and clicks with the left button (the trigger, "Confirm").
namespace {
class FollowController : public Engine::Component {
 public:
  void OnFrame() override {
    transform()->SetPosition(Engine::Platform::PicoSdk::controllerPosition(0));
    transform()->SetRotation(Engine::Platform::PicoSdk::controllerRotation(0));
  }
};
}  // namespace

TEST(ControllerRay, AClickOfTheWindowsMouseOnAButtonConfirmsIt) {
  AppWorld world;
  Engine::Platform::PicoDesktopInput::Attach({.verticalFovDegrees = 60.f});
  RayScene scene;
  scene.origin->AddComponent<FollowController>();
  auto* keys = scene.origin->AddComponent<KeyInputDevice>();
  auto* keyReaction = scene.origin->AddComponent<KeyInputReaction>();
  keys->SetInputProcessor(std::make_unique<PicoKeyInputProcessor>());
  keys->AddKeyAction(PicoKeyInputProcessor::Key_Trigger, InputConstant::Key_Confirm);
  keys->BindReaction(keyReaction);
  // Closes the chain: mouse button, controller trigger, the Confirm action on keyReaction, and
  // from there the press and release of the ray device. Without it the ray would only point.
  scene.Device(scene.origin->AddComponent<RayCursorDefault>())->SetConfirmButtonClick(keyReaction);
  scene.Target("Cancel", {-1, 0, 5});
  scene.Target("OK", {1, 0, 5});
  // The screen is the device's 1832 x 1920; OK lies right of the centre, about 330 pixels.
  Engine::ScriptedInput script;
  // The view is 60 degrees high, so at distance 5 it spans 2 * 5 * tan(30) = 5.77 units over 1920
  // pixels, about 333 a unit, and OK is 1 unit to the right. The click begins in frame 4, which
  // leaves the ray time to reach OK first.
  script.MoveMouse(1, {916 + 330, 960}).Click(4, {916 + 330, 960});
  world.host.Step(8);
  Engine::Platform::PicoDesktopInput::Detach();
  EXPECT_EQ(scene.Only("confirm"), (Events{"OK confirm"}));
  EXPECT_EQ(scene.Only("down"), (Events{"OK down"}));
}
