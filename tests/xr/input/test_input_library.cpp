// The input library's core: device ids, key layouts and their dispatch, axes and grabbing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Time.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/platform/PicoSdk.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/xr/XRTestSupport.hpp"
#include "xr/input/AxisGrabInput.hpp"
#include "xr/input/KeyInput.hpp"

using namespace Orvanta;
using namespace OrvantaTest;
using Engine::Platform::PicoSdk;

namespace {

// Builds the key chain that the KeyInput tests drive from outside: PicoSdk::SetKey changes a key,
// host.Step runs frames, the device turns the key into an action by its layout, and the bound
// reaction calls the listeners, which write into events. The axis and grab tests further down
// build their own objects instead. A rig needs a live AppWorld before it, and since its listeners
// hold its address, it must not be copied or moved once Record has run.
struct KeyRig {
  KeyRig() {
    Engine::GameObject* obj = Engine::GameObject::Create("Keys");
    device = obj->AddComponent<KeyInputDevice>();
    reaction = obj->AddComponent<KeyInputReaction>();
    device->BindReaction(reaction);
  }
  // Records "<what> <action>" for down, up, click and hold of the action on the reaction.
  void Record(KeyInputReaction* r, const std::string& action, const std::string& who = "") {
    const std::string p = who.empty() ? "" : who + ":";
    // The lambdas take p and action by value, as both may be gone when a key is pressed later;
    // only the rig is held by address.
    r->AddKeyDownUpEvent(action, [this, p, action] { events.push_back(p + "down " + action); },
                         [this, p, action] { events.push_back(p + "up " + action); });
    r->AddClickEvent(action, [this, p, action] { events.push_back(p + "click " + action); });
    r->AddKeyHoldEvent(action, [this, p, action] { events.push_back(p + "hold " + action); });
  }
  KeyInputDevice* device;
  KeyInputReaction* reaction;
  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

}  // namespace

TEST(InputDevices, IdsAreHandedOutInOrderAndNeverReused) {
  // The ids below start at 0, so the test counts on a new AppWorld starting the count afresh,
  // whatever devices earlier tests made.
  AppWorld world;
  LogCapture log;
  auto* a = Engine::GameObject::Create("A")->AddComponent<KeyInputDevice>();
  auto* b = Engine::GameObject::Create("B")->AddComponent<KeyInputDevice>();
  EXPECT_EQ(a->deviceID(), 0);
  EXPECT_EQ(b->deviceID(), 1);
  // Immediate, so that id 0 is already free when C is made; C gets 2 all the same.
  Engine::Object::DestroyImmediate(a->gameObject());
  auto* c = Engine::GameObject::Create("C")->AddComponent<KeyInputDevice>();
  EXPECT_EQ(c->deviceID(), 2);
  EXPECT_EQ(DeviceManager::GetDeviceById(1), b);
  EXPECT_EQ(DeviceManager::GetDeviceById(0), nullptr);
  EXPECT_EQ(log.Count(Engine::LogType::Error,
                      "DeviceManager.GetDeviceById() this device is null! Maybe already destoryed? id=0"),
            1);
}

TEST(KeyInput, AKeyHeldLongStillClicksAndTwoKeysOfOneActionReportSeparately) {
  AppWorld world;
  KeyRig rig;
  rig.device->AddKeyAction("Escape", "Back");
  rig.device->AddKeyAction("Backspace", "Back");
  rig.Record(rig.reaction, "Back");
  PicoSdk::SetKey("Escape", true);
  world.host.Step(120);  // 2 s
  // Both changes fall into one frame: Escape goes up as Backspace goes down, and both stand for
  // Back. Were the state kept by action, Back would just stay held, with neither an up nor a
  // click.
  PicoSdk::SetKey("Escape", false);
  PicoSdk::SetKey("Backspace", true);
  rig.events.clear();
  world.host.Step();
  EXPECT_EQ(rig.events, (Events{"up Back", "click Back", "down Back", "hold Back"}));
  // Read one frame after the release: the held time keeps the length of the last hold and is not
  // set back to 0 by the up.
  EXPECT_NEAR(rig.device->HeldTime("Escape"), 2.0, 1e-3);
}

TEST(KeyInput, ChangesMadeDuringTheDispatchTakeEffectAfterIt) {
  AppWorld world;
  KeyRig rig;
  rig.device->AddKeyAction("Escape", "Back");
  auto* second = rig.device->gameObject()->AddComponent<KeyInputReaction>();
  rig.Record(rig.reaction, "Back", "first");
  // Both reactions record both actions, so a mix of old and new would show up as "first:hold Grab"
  // or "second:hold Back".
  rig.Record(rig.reaction, "Grab", "first");
  rig.Record(second, "Back", "second");
  rig.Record(second, "Grab", "second");
  // The grab override: on the key's down the layout is replaced and another reaction takes over.
  rig.reaction->AddKeyDownUpEvent("Back", [&] {
    rig.device->ClearAllKeys();
    rig.device->AddKeyAction("Escape", "Grab");
    rig.device->UnbindReaction(rig.reaction);
    rig.device->BindReaction(second);
  }, nullptr);
  PicoSdk::SetKey("Escape", true);
  world.host.Step();
  // The frame ends with the layout and the reaction it began with: Back's hold still reaches the
  // first reaction after the clearing and unbinding.
  EXPECT_EQ(rig.events, (Events{"first:down Back", "first:hold Back"}));
  rig.events.clear();
  world.host.Step();
  // Hold only: Escape was already down when Grab took it over, so the new reaction never gets a
  // down for this press.
  EXPECT_EQ(rig.events, (Events{"second:hold Grab"}));
}

TEST(KeyInput, KeyNamesMatchIgnoringCaseAndAnUnknownNameIsNoKey) {
  AppWorld world;
  LogCapture log;
  KeyRig rig;
  rig.device->AddKeyAction("escape", "Back");
  rig.device->AddKeyAction("TRIGGER", "Confirm");
  rig.Record(rig.reaction, "Back");
  rig.Record(rig.reaction, "Confirm");
  PicoSdk::SetKey("Escape", true);
  // Set as pressed, so the missing Confirm events come from the name lookup and not from an idle
  // key.
  PicoSdk::SetKey("TRIGGER", true);
  world.host.Step(3);
  EXPECT_EQ(rig.events, (Events{"down Back", "hold Back", "hold Back", "hold Back"}));
  // Looked up (down, up, hold) on every frame, logged every time.
  EXPECT_EQ(log.Count(Engine::LogType::Error,
                      "EngineKeyInputProcessor.GetKeyCodeFromStr(): keyName is not defined in KeyCode. keyName=TRIGGER"),
            9);
}

TEST(KeyInput, DefaultLayoutFillsOnlyAnEmptyLayoutAndRestoreBringsItBack) {
  AppWorld world;
  KeyRig rig;
  rig.device->AddKeyAction("A", "Grab");
  rig.device->SetDefaultKeyAction({{"Escape", "Back"}});
  EXPECT_EQ(rig.device->keyActionDict(), (KeyInputDevice::KeyActionMap{{"A", "Grab"}}));
  // Replaces the whole layout and does not merge: A with Grab is gone afterwards.
  rig.device->RestoreDefaultKeyAction();
  EXPECT_EQ(rig.device->keyActionDict(), (KeyInputDevice::KeyActionMap{{"Escape", "Back"}}));

  KeyRig fresh;
  fresh.device->SetDefaultKeyAction({{"Escape", "Back"}});
  EXPECT_EQ(fresh.device->keyActionDict(), (KeyInputDevice::KeyActionMap{{"Escape", "Back"}}));
}

TEST(KeyInput, DestroyedReactionsAreDroppedAndAThrowingListenerIsLoggedAndKept) {
  AppWorld world;
  LogCapture log;
  KeyRig rig;
  rig.device->AddKeyAction("Escape", "Back");
  auto* other = Engine::GameObject::Create("Other")->AddComponent<KeyInputReaction>();
  int otherCalls = 0, calls = 0;
  other->AddClickEvent("Back", [&] { ++otherCalls; });
  rig.device->BindReaction(other);
  rig.reaction->AddClickEvent("Back", [&] {
    ++calls;
    throw std::runtime_error("listener failed");
  });
  Engine::Object::Destroy(other->gameObject());
  // Each round is a press frame and a release frame, the click coming with the release. The second
  // round shows that the throw did not cost the listener its place.
  for (int i = 0; i < 2; ++i) {
    PicoSdk::SetKey("Escape", true);
    world.host.Step();
    PicoSdk::SetKey("Escape", false);
    world.host.Step();
  }
  EXPECT_EQ(otherCalls, 0);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(log.Count(Engine::LogType::Exception, "listener failed"), 2);
  // The destroyed one leaves the bound set at the next refresh (enable, disable, scene change).
  EXPECT_EQ(rig.device->bindedKeyReactionSet().Size(), 2u);
  // Size counts entries, not live reactions: it stays at 2 until this call drops the dead one, so
  // it must not be taken for the number of listeners.
  rig.device->RefreshAllReaction();
  EXPECT_EQ(rig.device->bindedKeyReactionSet().Size(), 1u);
}

TEST(KeyInput, EditorListsOfUnequalLengthAreLoggedAndFilledWithEmptyLists) {
  AppWorld world;
  LogCapture log;
  int clicks = 0;
  // Entries belong together by index: action i goes with click entry i. Here two actions meet a
  // single click entry, and no other list is filled.
  KeyInputReaction::EditorLists lists;
  lists.keyActionList = {"Back", "Confirm"};
  lists.keyClickEventList = {[&] { ++clicks; }};
  auto* obj = Engine::GameObject::Create("Keys");
  auto* device = obj->AddComponent<KeyInputDevice>();
  auto* reaction = obj->AddComponent<KeyInputReaction>(std::move(lists));
  device->BindReaction(reaction);
  device->AddKeyAction("Escape", "Back");
  device->AddKeyAction("A", "Confirm");
  EXPECT_EQ(log.Count(Engine::LogType::Error, "list count are not the same. Check the settings."), 1);
  PicoSdk::SetKey("Escape", true);
  PicoSdk::SetKey("A", true);
  world.host.Step();
  PicoSdk::SetKey("Escape", false);
  PicoSdk::SetKey("A", false);
  world.host.Step();
  // The one click is Back's, at index 0. Confirm at index 1 was pressed and released too, but its
  // list was filled in empty.
  EXPECT_EQ(clicks, 1);
}

TEST(KeyInput, AutoBindFindsTheDeviceOnTheSourceObject) {
  AppWorld world;
  auto* source = Engine::GameObject::Create("Source");
  auto* device = source->AddComponent<KeyInputDevice>();
  device->AddKeyAction("Escape", "Back");
  auto* reaction = Engine::GameObject::Create("Consumer")->AddComponent<KeyInputReaction>();
  // Set after AddComponent, so the reaction can read it only later; nothing in this test calls
  // BindReaction.
  reaction->autoBindSource = source;
  int clicks = 0;
  reaction->AddClickEvent("Back", [&] { ++clicks; });
  // Leaves a frame for the binding to be made before the key goes down.
  world.host.Step();
  PicoSdk::SetKey("Escape", true);
  world.host.Step();
  PicoSdk::SetKey("Escape", false);
  world.host.Step();
  EXPECT_EQ(clicks, 1);
}

// ---- axes ----

TEST(AxisInput, ValuesAreReportedOnChangeAndTheActionFiresOncePerRiseAboveTheThreshold) {
  AppWorld world;
  auto* obj = Engine::GameObject::Create("Axes");
  auto* device = obj->AddComponent<AxisInputDevice>();
  auto* reaction = obj->AddComponent<AxisInputReaction>();
  device->BindReaction(reaction);
  device->AddAxisAction(3, "Throttle");
  float value = 0;
  std::string readName;
  device->SetAxisReader([&](const std::string& name) {
    readName = name;
    return value;
  });
  std::vector<float> changes;
  int triggers = 0;
  reaction->AddAxisValueChangeEvent("Throttle", [&](float v) { changes.push_back(v); });
  reaction->AddAxisActionEvent("Throttle", [&] { ++triggers; });
  // Each value lasts one frame. The repeated 0.2 is no change, so six frames give five reports.
  // The action fires once in the first climb to 0.3 and once more in the climb after the fall to
  // 0.1; firing on every change would give five.
  for (float v : {0.2f, 0.2f, 0.3f, 0.25f, 0.1f, 0.3f}) {
    value = v;
    world.host.Step();
  }
  EXPECT_EQ(readName, "InputAxis_3");
  EXPECT_EQ(changes, (std::vector<float>{0.2f, 0.3f, 0.25f, 0.1f, 0.3f}));
  EXPECT_EQ(triggers, 2);
  const auto items = InputManagerAxesItem::GetAllInputAxesItems();
  // ASSERT, since front() and back() below need a list that is not empty.
  ASSERT_EQ(items.size(), 28u);
  EXPECT_EQ(items.front().name, "InputAxis_1");
  EXPECT_EQ(items.back().axis, 27);
}

// ---- grabbing ----

TEST(GrabInput, TheGrabKeyHoldsTheTouchedObjectAndReleasesItWithTheHandsVelocity) {
  AppWorld world;
  auto* hand = Engine::GameObject::Create("Hand");
  hand->transform()->SetPosition({1, 2, 3});
  auto* grab = hand->AddComponent<GrabInputDevice>();
  auto* keys = hand->AddComponent<KeyInputDevice>();
  auto* keyReaction = hand->AddComponent<KeyInputReaction>();
  keys->BindReaction(keyReaction);
  keys->AddKeyAction("G", InputConstant::Key_Grab);
  grab->SetGrabButton(keyReaction);

  // The reaction is what makes a collider grabbable; the wall gets none, so touching it detects
  // nothing.
  auto makeObject = [](const char* name, bool grabbable) {
    auto* go = Engine::GameObject::Create(name);
    auto* collider = go->AddComponent<Engine::BoxCollider>();
    if (grabbable) {
      go->AddComponent<GrabBody>();
      go->AddComponent<GrabInputReaction>();
    }
    return collider;
  };
  auto* cup = makeObject("Cup", true);
  auto* ball = makeObject("Ball", true);
  auto* wall = makeObject("Wall", false);
  auto* ballReaction = ball->GetComponent<GrabInputReaction>();
  ballReaction->overrideKeyInput = true;
  ballReaction->newKeyInputDictText = R"({"T":"Confirm"})";
  std::vector<std::string> replaced;
  grab->replaceControllerEvent.Subscribe([&](bool grabbing, Engine::GameObject* go, const std::string& layout,
                                             KeyInputReaction*) {
    replaced.push_back(std::string(grabbing ? "on " : "off ") + go->name + " " + layout);
  });
  world.host.Step();

  grab->OnContactEnter(cup);
  grab->OnContactEnter(ball);  // a second touch replaces the first
  EXPECT_EQ(grab->grabDetected(), ballReaction);
  // Touching something that cannot be grabbed clears the detected object and does not keep the
  // ball, which is why the ball is touched again before the grab.
  grab->OnContactEnter(wall);
  EXPECT_EQ(grab->grabDetected(), nullptr);
  grab->OnContactEnter(ball);

  PicoSdk::SetKey("G", true);
  world.host.Step(2);
  EXPECT_TRUE(ballReaction->isGrabing());
  EXPECT_EQ(ball->transform()->position(), Engine::Vector3(1, 2, 3));
  // Given before the key goes up, as the release hands these values to the body: linear first,
  // angular second.
  grab->SetVelocity({0, 1, 0}, {0, 0, 2});
  PicoSdk::SetKey("G", false);
  world.host.Step();
  EXPECT_FALSE(ballReaction->isGrabing());
  EXPECT_EQ(ball->GetComponent<GrabBody>()->velocity, Engine::Vector3(0, 1, 0));
  EXPECT_EQ(ball->GetComponent<GrabBody>()->angularVelocity, Engine::Vector3(0, 0, 2));
  // One event for the grab and one for the release; the release still carries the ball's layout
  // text, not an empty one.
  EXPECT_EQ(replaced, (std::vector<std::string>{R"(on Ball {"T":"Confirm"})", R"(off Ball {"T":"Confirm"})"}));

  // A body released without a velocity set stays at rest.
  grab->OnContactEnter(cup);
  // Set to zero by hand, so the ball's throw cannot carry over to the cup.
  grab->SetVelocity({0, 0, 0}, {0, 0, 0});
  grab->GrabInputDown();
  grab->GrabInputUp();
  EXPECT_EQ(cup->GetComponent<GrabBody>()->velocity, Engine::Vector3(0, 0, 0));
}

TEST(KeyInput, PicoControllerKeysByNameAndAnUnknownNameIsNoKeyRatherThanTheTrigger) {
  AppWorld world;
  LogCapture log;
  KeyRig rig;
  rig.device->SetInputProcessor(std::make_unique<PicoKeyInputProcessor>());
  rig.device->AddKeyAction("TRIGGER", "Confirm");
  rig.device->AddKeyAction("APP", "Back");
  rig.device->AddKeyAction("Trigger", "Grab");  // not a Pico name (names are exact)
  rig.Record(rig.reaction, "Confirm");
  rig.Record(rig.reaction, "Back");
  rig.Record(rig.reaction, "Grab");
  PicoSdk::SetControllerKey(0, PicoSdk::KeyTrigger, true);
  world.host.Step();
  PicoSdk::SetControllerKey(0, PicoSdk::KeyTrigger, false);
  PicoSdk::SetControllerKey(0, PicoSdk::KeyApp, true);
  world.host.Step();
  // Two frames: trigger down and held, then trigger up with its click while APP goes down. Grab
  // never shows, so the unknown name was not taken for the trigger.
  EXPECT_EQ(rig.events, (Events{"down Confirm", "hold Confirm", "up Confirm", "click Confirm", "down Back", "hold Back"}));
  // Two frames with three lookups each, for down, up and hold: 2 * 3 = 6.
  EXPECT_EQ(log.Count(Engine::LogType::Error, "PicoInputProcessor.GetKeyEnum() keyName not recognised. keyName=Trigger"), 6);
}
