// Hand controllers made from their templates: the pose of the Pico stand-in, the trigger as
// "Confirm" on a ray target, the cursor's auto-hide fade, "Back", grabbing with a layout of its own,
// and the define asset's choice of template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appstate/NavigationManager.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/platform/PicoSdk.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/xr/XRTestSupport.hpp"
#include "xr/rig/ControllerInput.hpp"
#include "xr/rig/ControllerTemplates.hpp"
#include "xr/tracking/Rotations.hpp"

using namespace Orvanta;
using namespace OrvantaTest;
using Engine::Platform::PicoSdk;
using Engine::Vector3;
using Engine::XR::XRNode;

namespace {

// `world` is declared before `controller`, so it exists when the constructor body registers the
// templates and instantiates one by its name. No frame has run by then; a test steps the world
// before it reads what frames produce.
struct ControllerWorld {
  ControllerWorld() {
    ControllerTemplates::Register();
    Engine::GameObject* go = Engine::Templates::Instantiate(ControllerTemplates::PICO_CONTROLLER);
    controller = go->GetComponent<PicoControllerInput>();
  }
  // Presses and releases a key of controller 0 over two frames.
  void Click(int keyCode) {
    PicoSdk::SetControllerKey(0, keyCode, true);
    // This frame has to lie between the two key changes: set and cleared within one frame, the key
    // would look untouched and no click would arise.
    world.host.Step();
    PicoSdk::SetControllerKey(0, keyCode, false);
    world.host.Step();
  }
  RayInputReaction* Target(const std::string& name, Vector3 at) {
    auto* go = Engine::GameObject::Create(name);
    go->transform()->SetPosition(at);
    go->AddComponent<Engine::BoxCollider>();
    return go->AddComponent<RayInputReaction>();
  }
  // Gives null when there is no cursor yet or it is of another type; step the world first, as the
  // callers do.
  ControllerRayCursor* cursor() const { return dynamic_cast<ControllerRayCursor*>(controller->cursorInstance.Get()); }

  AppWorld world;
  PicoControllerInput* controller = nullptr;
};

}  // namespace

TEST(PicoController, FollowsTheStandInsPoseAndAThreeDofControllerStaysAtItsRoot) {
  ControllerWorld w;
  w.world.host.Step();
  const Engine::Quaternion pose = Rotations::Euler(-10, 35, 0);
  PicoSdk::SetControllerPose(0, {0.2f, -0.3f, 0.1f}, pose);
  w.world.host.Step();
  EXPECT_EQ(w.controller->transform()->localPosition(), Vector3(0.2f, -0.3f, 0.1f));
  // Rotations are compared by the angle between them and not by exact components, because they
  // pass through float arithmetic.
  EXPECT_LT(Rotations::Angle(w.controller->transform()->localRotation(), pose), 1e-3f);
  ASSERT_NE(w.controller->inputProcessor(), nullptr);
  EXPECT_EQ(w.controller->controllerKeyInput->inputProcessor(), w.controller->inputProcessor());
  EXPECT_EQ(w.controller->controllerVisual->controllerVariety, 0) << "the SDK's visual parts show controller 0";
  ASSERT_TRUE(w.controller->nearEyesHiddenGroup.IsAlive());
  EXPECT_TRUE(w.controller->nearEyesHiddenGroup->activeSelf()) << "in the hand its shapes show";
  PicoSdk::SetControllerPose(0, {0, 0, 0.05f}, pose);  // at the eyes, as the desktop's mouse points
  w.world.host.Step();
  EXPECT_FALSE(w.controller->nearEyesHiddenGroup->activeSelf()) << "from inside they would cover the view";
  EXPECT_TRUE(w.controller->defaultObjectGroup->activeSelf());

  // Built with three degrees of freedom.
  Engine::GameObject* go = Engine::GameObject::Create("ThreeDof");
  // The object stays inactive during the setup, so that is6Dof and rootPosition are in place when
  // the component first wakes. The position 5 cm ahead that was set above is then ignored, while
  // the rotation of that pose still arrives.
  go->SetActive(false);
  auto* threeDof = go->AddComponent<PicoControllerInput>();
  threeDof->is6Dof = false;
  threeDof->rootPosition = {0.1f, -0.4f, 0.2f};
  go->SetActive(true);
  w.world.host.Step(2);
  EXPECT_EQ(go->transform()->localPosition(), Vector3(0.1f, -0.4f, 0.2f));
  EXPECT_LT(Rotations::Angle(go->transform()->localRotation(), pose), 1e-3f) << "it still rotates";
}

TEST(PicoController, TheTriggerConfirmsTheRayTargetAndTheAppButtonGoesBack) {
  ControllerWorld w;
  RayInputReaction* target = w.Target("Button", {0, 0, 3});
  RayInputReaction* other = w.Target("Other", {3, 0, 3});
  int confirmed = 0, otherConfirmed = 0;
  target->onConfirmEvent.Subscribe([&] { ++confirmed; });
  other->onConfirmEvent.Subscribe([&] { ++otherConfirmed; });
  w.world.host.Step();
  EXPECT_EQ(w.controller->controllerKeyInput->keyActionDict().at("TRIGGER"), "Confirm");
  w.Click(PicoSdk::KeyTrigger);
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(otherConfirmed, 0);
  EXPECT_EQ(w.controller->controllerGazeInput->activeTopReaction(), target);

  // Pointing at the other target: the trigger clicks that one.
  PicoSdk::SetControllerPose(0, {0, 0, 0}, Rotations::LookRotation({1, 0, 1}));
  // The turned pose gets a frame of its own, so that the ray rests on the other target before the
  // trigger goes down.
  w.world.host.Step();
  w.Click(PicoSdk::KeyTrigger);
  EXPECT_EQ(otherConfirmed, 1);
  EXPECT_EQ(confirmed, 1);

  int backs = 0;
  NavigationManager::SetOverrideBackAction({"test", [&] { ++backs; }});
  w.Click(PicoSdk::KeyApp);
  EXPECT_EQ(backs, 1) << "the app's back handling";
}

TEST(PicoController, WithAutoHideTheCursorShowsOnlyNearARayTarget) {
  ControllerWorld w;
  w.world.host.Step();
  ControllerRayCursor* cursor = w.cursor();
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(w.controller->controllerGazeInput->cursor(), cursor);
  EXPECT_FLOAT_EQ(cursor->cursorAlpha(), 1.f);

  w.controller->SetAutoHideCursor(true);
  // The alpha falls by a tenth a frame: after 29 frames it is 0.9^29 = 0.047, after 30 it is
  // 0.042, and after 31 it is 0.038, which is under 0.04 and becomes exactly 0. That is why the
  // later check can compare for equality.
  w.world.host.Step(29);
  EXPECT_GT(cursor->cursorAlpha(), 0.04f) << "0.9 to the 29th is still above 0.04";
  w.world.host.Step(2);
  EXPECT_EQ(cursor->cursorAlpha(), 0.f) << "within 0.04 it snaps to the target";

  // A target near the ray (within 0.6 m): the cursor fades in.
  Engine::GameObject* near = w.Target("Near", {0.4f, 0, 4})->gameObject();
  w.world.host.Step(40);
  EXPECT_EQ(cursor->cursorAlpha(), 1.f);
  Engine::Object::Destroy(near);
  w.world.host.Step(40);
  EXPECT_EQ(cursor->cursorAlpha(), 0.f) << "and out again when none is near";

  w.controller->SetAutoHideCursor(false);
  w.world.host.Step(40);
  EXPECT_EQ(cursor->cursorAlpha(), 1.f) << "switching auto-hide off shows it again";
  // Called directly while auto-hide is off, it must leave the alpha at 1; the forty frames give a
  // wrongly started fade time to show.
  cursor->CursorDistancing();
  w.world.host.Step(40);
  EXPECT_EQ(cursor->cursorAlpha(), 1.f) << "without auto-hide it stays";
}

TEST(PicoController, TheCursorSitsInFrontOfTheHitAndKeepsItsSizeForTheEyes) {
  ControllerWorld w;
  w.Target("Wall", {0, 0, 3});
  PicoSdk::SetControllerPose(0, {0, 0, 1}, Rotations::Identity());  // a metre ahead of the eyes
  w.world.host.Step(3);
  Engine::Transform* end = w.cursor()->rayEndCursor.Get();
  // The box's near face is at z 2.5: 1.5 m from the controller.
  EXPECT_NEAR(end->localPosition().z, 1.45f, 1e-3);
  // The controller is 1 m ahead of the eyes and the cursor 1.45 m beyond it, and 0.04 * 2.45 gives
  // a scale of 0.098. Growing with the distance from the eyes, not from the hand, keeps its
  // apparent size the same.
  EXPECT_NEAR(end->localScale().x, 0.04f * 2.45f, 1e-3) << "2.45 m from the user's eyes";
}

// Three ways to end a grab share one setup and one set of final checks, so the controller must
// come back to the same state after each: its own visuals, its own layout, and no binding to the
// object's reaction.
TEST(PicoController, AGrabbedObjectTakesTheButtonsUntilItIsReleasedDestroyedOrTheControllerGoes) {
  enum class End { Release, DestroyObject, DisableController };
  for (const End end : {End::Release, End::DestroyObject, End::DisableController}) {
    ControllerWorld w;
    Engine::GameObject* held = Engine::GameObject::Create("Cup");
    held->SetActive(false);
    auto* collider = held->AddComponent<Engine::SphereCollider>();
    auto* grabReaction = held->AddComponent<GrabInputReaction>();
    auto* ownKeys = held->AddComponent<KeyInputReaction>();
    grabReaction->overrideKeyInput = true;
    // The object's layout sends the trigger to "Pour" and keeps "Grab" on the touchpad, the key
    // whose release ends the grab in the first case.
    grabReaction->newKeyInputDictText = R"({"TRIGGER": "Pour", "TOUCHPAD": "Grab"})";
    grabReaction->newKeyReaction = ownKeys;
    held->SetActive(true);
    int poured = 0, confirmedByController = 0;
    ownKeys->AddClickEvent("Pour", [&] { ++poured; });
    w.controller->controllerKeyReaction->AddClickEvent("Confirm", [&] { ++confirmedByController; });
    w.world.host.Step();
    // `auto` makes a copy here, not a reference, so the saved layout is untouched by the grab and
    // can be compared at the end.
    const auto defaultLayout = w.controller->controllerKeyInput->keyActionDict();

    // The contact is reported by hand instead of through physics; it makes the cup the candidate
    // that the touchpad press then takes.
    w.controller->controllerGrabInput->OnContactEnter(collider);
    PicoSdk::SetControllerKey(0, PicoSdk::KeyTouchpad, true);  // held down: holding on
    w.world.host.Step();
    EXPECT_TRUE(grabReaction->isGrabing());
    EXPECT_TRUE(w.controller->isReplaced());
    EXPECT_FALSE(w.controller->defaultObjectGroup->activeSelf()) << "the controller's own visuals hide";
    EXPECT_EQ(w.controller->controllerKeyInput->keyActionDict().at("TRIGGER"), "Pour");
    w.Click(PicoSdk::KeyTrigger);
    EXPECT_EQ(poured, 1);
    EXPECT_EQ(confirmedByController, 0) << "the trigger is the object's now";

    switch (end) {
      case End::Release:
        PicoSdk::SetControllerKey(0, PicoSdk::KeyTouchpad, false);
        w.world.host.Step();
        EXPECT_FALSE(grabReaction->isGrabing());
        break;
      case End::DestroyObject:
        Engine::Object::Destroy(held);
        // The touchpad is still down during these two frames, so the controller has to notice the
        // loss of the object by itself and not through a key release.
        w.world.host.Step(2);
        PicoSdk::SetControllerKey(0, PicoSdk::KeyTouchpad, false);
        break;
      case End::DisableController:
        // Disabling must end the grab within the call, since the check comes before the next
        // frame. The key is let go before the controller returns, so that it does not come back
        // with the touchpad held.
        w.controller->gameObject()->SetActive(false);
        EXPECT_FALSE(grabReaction->isGrabing()) << "let go at once";
        PicoSdk::SetControllerKey(0, PicoSdk::KeyTouchpad, false);
        w.world.host.Step();
        w.controller->gameObject()->SetActive(true);
        break;
    }
    w.world.host.Step();
    EXPECT_FALSE(w.controller->isReplaced());
    EXPECT_TRUE(w.controller->defaultObjectGroup->activeSelf());
    EXPECT_EQ(w.controller->controllerKeyInput->keyActionDict(), defaultLayout);
    EXPECT_FALSE(w.controller->controllerKeyInput->bindedKeyReactionSet().Contains(ownKeys));
    w.Click(PicoSdk::KeyTrigger);
    EXPECT_EQ(poured, 1);
    EXPECT_EQ(confirmedByController, 1) << "the trigger confirms again";
  }
}

TEST(PicoController, ALayoutThatDoesNotParseLogsAndLeavesTheLayoutEmpty) {
  AppWorld world;
  LogCapture log;
  Engine::GameObject* go = Engine::GameObject::Create("Broken");
  go->SetActive(false);
  auto* keys = go->AddComponent<KeyInputDevice>();
  auto* controller = go->AddComponent<VRControllerInputCombinerBase>();
  controller->controllerKeyInput = keys;
  // The JSON ends after the colon, so parsing fails. The text and the key device are set before
  // the object is activated, so that both are there when the layout is read.
  controller->buttonActionLayoutText = R"({"TRIGGER": )";
  go->SetActive(true);
  world.host.Step();
  EXPECT_TRUE(keys->keyActionDict().empty());
  EXPECT_EQ(log.Count(Engine::LogType::Error, "the key layout of Broken cannot be read"), 1);
}

TEST(ControllerDefine, TheGroupOfTheControllerAndSystemGivesTheNodesTemplateOrItsFirst) {
  NodeControllerDefineAsset define = ControllerTemplates::DefaultControllerDefine();
  // This group names the same controller under another system and stands first in the list. A
  // lookup that compared the controller alone would stop here and give "Wrong".
  define.controllerGroupList.insert(define.controllerGroupList.begin(),
                                    {.xrSystemType = XRSystemType::Oculus,
                                     .controllerType = XRControllerDeviceType::PicoController,
                                     .nodeList = {XRNode::LeftHand},
                                     .nodeObjectList = {"Wrong"}});
  // nodeList and nodeObjectList run in parallel: the right hand is at index 1 and gets
  // "WaveRight".
  define.controllerGroupList.push_back({.xrSystemType = XRSystemType::WaveVR,
                                        .controllerType = XRControllerDeviceType::WaveVRGenericController,
                                        .nodeList = {XRNode::LeftHand, XRNode::RightHand},
                                        .nodeObjectList = {"WaveLeft", "WaveRight"}});
  define.controllerGroupList.push_back({.xrSystemType = XRSystemType::OpenVR,
                                        .controllerType = XRControllerDeviceType::SteamVRGenericController});
  struct Case {
    XRNode node;
    XRControllerDeviceType controller;
    XRSystemType system;
    std::string expected;
  };
  const Case cases[] = {
      {XRNode::RightHand, XRControllerDeviceType::PicoController, XRSystemType::PicoVR, ControllerTemplates::PICO_CONTROLLER},
      {XRNode::LeftHand, XRControllerDeviceType::PicoController, XRSystemType::PicoVR, ControllerTemplates::PICO_CONTROLLER},
      {XRNode::LeftHand, XRControllerDeviceType::WaveVRGenericController, XRSystemType::WaveVR, "WaveLeft"},
      {XRNode::RightHand, XRControllerDeviceType::WaveVRGenericController, XRSystemType::WaveVR, "WaveRight"},
      {XRNode::RightHand, XRControllerDeviceType::PicoController, XRSystemType::WaveVR, ""},
      {XRNode::RightHand, XRControllerDeviceType::SteamVRGenericController, XRSystemType::OpenVR, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(define.GetControllerTemplate(c.node, c.controller, c.system), c.expected) << c.expected;

  WaveVREmbedControllerAsset wave;
  wave.predefinedControllerObject = {"Focus3Left", "Focus3Right", "FocusPlus"};
  EXPECT_EQ(wave.GetTemplate("Focus3R"), "Focus3Right");
  // "Focus" fits all three names, and the first in the list wins; a name that fits none gives an
  // empty string.
  EXPECT_EQ(wave.GetTemplate("Focus"), "Focus3Left");
  EXPECT_EQ(wave.GetTemplate("Cosmos"), "");
}
