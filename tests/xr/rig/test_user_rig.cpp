// The persistent user rig: the camera per head device, the choice of gaze or controller on node and
// settings changes, the pose copy, the camera behaviours, and the desktop's mouse on the Pico and
// no-VR profiles.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "appstate/DataContainer.hpp"
#include "engine/Application.hpp"
#include "engine/input/ScriptedInput.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/platform/PicoDesktopInput.hpp"
#include "engine/platform/PicoSdk.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/xr/XRTestSupport.hpp"
#include "xr/NoVRMainCameraBehaviour.hpp"
#include "xr/UserRigManager.hpp"
#include "xr/VRSystemManager.hpp"
#include "xr/rig/CameraBehaviours.hpp"
#include "xr/rig/ControllerTemplates.hpp"
#include "xr/rig/RigTemplates.hpp"
#include "xr/tracking/Rotations.hpp"

using namespace Orvanta;
using namespace OrvantaTest;
using Engine::Platform::PicoSdk;
using Engine::Vector3;
using Engine::XR::XRNode;
namespace R = Orvanta::Rotations;

namespace {

// Signed gives a value around zero, so a turn to the left reads as a negative number, as the mouse
// and drag tests expect, and not as one near 360.
float HeadingOf(const Engine::Quaternion& q) { return R::Signed(R::Heading(R::Forward(q))); }
float PitchOf(const Engine::Quaternion& q) { return R::Pitch(R::Forward(q)); }

// A headset whose hands the test connects one by one.
class HandsSystem : public VRSystemBase {
 public:
  // Changing a flag tells no one; a test has to call TriggerNodeChangedEvent afterwards, or change
  // the controller setting, for the rig to choose again.
  bool left = false, right = false;
  void Initialize_RuntimeInfo() override {
    AppVRRuntimeInfo info(XRSystemType::PicoVR, false, true, true, 3, false);
    info.xrHeadDevice = XRHeadDeviceType::PicoHead;
    info.xrController = XRControllerDeviceType::PicoController;
    info.engineXRSystem = false;
    vrRuntimeInfo_ = info;
  }
  // A node other than LeftHand answers with the right hand's flag, whatever it is.
  bool IsControllerConnected(XRNode node) override { return node == XRNode::LeftHand ? left : right; }
};

struct RigWorld {
  // The system is installed before a rig exists, since the rig picks its camera from the running
  // system when it is created. `world` is a member and is already constructed by then.
  explicit RigWorld(std::unique_ptr<VRSystemBase> system) {
    VRSystemManager::ResetForTests(std::move(system));
  }
  explicit RigWorld(const std::string& systemName) : RigWorld(VRSystemManager::CreateSystem(systemName)) {}
  // Separate from the constructor so that a test can first set the screen size, the dpi or a
  // connected controller. The accessors below read `rig`, so Create, or an assignment to `rig`,
  // has to come first.
  UserRigManager* Create() {
    rig = UserRigManager::CreateRigObject();
    return rig;
  }
  CameraContainer* container() const { return rig->activeCameraInstance.Get(); }
  Engine::Transform* head() const { return container()->GetHeadTrackerTransform(); }
  RayInputDevice* gaze() const { return container()->GetCustomBehaviour()->gazeInput.Get(); }
  // Looks at the whole hierarchy, so an inactive parent counts too, while the two hand checks
  // below read the controller's own flag. Those dereference an instance, so they suit a system for
  // which the rig made controllers, such as Pico.
  bool gazeActive() const { return gaze()->gameObject()->activeInHierarchy(); }
  bool rightActive() const { return rig->rightHandControllerInstance->gameObject()->activeSelf(); }
  bool leftActive() const { return rig->leftHandControllerInstance->gameObject()->activeSelf(); }
  RayInputReaction* Target(const std::string& name, Vector3 at) {
    auto* go = Engine::GameObject::Create(name);
    go->transform()->SetPosition(at);
    go->AddComponent<Engine::BoxCollider>();
    return go->AddComponent<RayInputReaction>();
  }

  AppWorld world;
  UserRigManager* rig = nullptr;
};

}  // namespace

TEST(UserRig, EachHeadDeviceGetsItsCameraTemplate) {
  const CameraDefineAsset define = RigTemplates::DefaultCameraDefine();
  struct Case {
    XRHeadDeviceType head;
    const char* expected;
  };
  const Case cases[] = {
      {XRHeadDeviceType::None, RigTemplates::NO_VR_CAMERA},
      {XRHeadDeviceType::Cardboard, RigTemplates::CARDBOARD_CAMERA},
      {XRHeadDeviceType::PicoHead, RigTemplates::PICO_VR_CAMERA},
      {XRHeadDeviceType::SimpleGyroCam, RigTemplates::SIMPLE_GYRO_CAMERA},
      {XRHeadDeviceType::WaveVR, RigTemplates::WAVE_VR_CAMERA},
      {XRHeadDeviceType::smartphoneGyro, RigTemplates::SMARTPHONE_GYRO_CAMERA},
      {XRHeadDeviceType::quendalCardboardCam, RigTemplates::QUENDAL_CARDBOARD_CAMERA},
      {XRHeadDeviceType::Daydream, RigTemplates::ENGINE_XR_CAMERA},
      {XRHeadDeviceType::Unknown, RigTemplates::ENGINE_XR_CAMERA},
      {XRHeadDeviceType::OculusQuest, RigTemplates::ENGINE_XR_CAMERA},
  };
  for (const Case& c : cases) EXPECT_EQ(define.GetCameraContainerTemplate(c.head), c.expected);
}

TEST(UserRig, CreatesTheCameraOfTheRunningSystemAndASecondRigDestroysItself) {
  struct Case {
    const char* system;
    const char* camera;
    std::function<bool(CustomMainCameraBehaviour*)> isBehaviour;
  };
  const Case cases[] = {
      {"PicoVR", RigTemplates::PICO_VR_CAMERA, [](auto* b) { return dynamic_cast<PicoCameraBehaviour*>(b) != nullptr; }},
      {"NoneVR", RigTemplates::NO_VR_CAMERA, [](auto* b) { return dynamic_cast<NoVRMainCameraBehaviour*>(b) != nullptr; }},
      {"GoogleVR", RigTemplates::CARDBOARD_CAMERA, [](auto* b) { return dynamic_cast<CardboardMainCameraBehaviour*>(b) != nullptr; }},
      {"SimpleGyroMono", RigTemplates::SMARTPHONE_GYRO_CAMERA, [](auto* b) { return dynamic_cast<SmartphoneMainCameraBehaviour*>(b) != nullptr; }},
      {"WaveVR", RigTemplates::WAVE_VR_CAMERA, [](auto* b) { return dynamic_cast<WaveCameraBehaviour*>(b) != nullptr; }},
  };
  for (const Case& c : cases) {
    RigWorld w(c.system);
    UserRigManager* rig = w.Create();
    ASSERT_EQ(UserRigManager::instance(), rig) << c.system;
    ASSERT_NE(w.container(), nullptr) << c.system;
    EXPECT_EQ(w.container()->gameObject()->name, c.camera);
    EXPECT_TRUE(c.isBehaviour(UserRigManager::GetActiveCameraBehaviour())) << c.system;
    Engine::Camera* camera = UserRigManager::GetActiveCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->gameObject()->tag, UserRigManager::MAIN_CAMERA_TAG);
    EXPECT_EQ(Engine::GameObject::Find("StubCamera"), nullptr) << "the placeholder goes";
    EXPECT_NE(Engine::GameObject::Find(RigTemplates::EVENT_SYSTEM), nullptr);
    EXPECT_TRUE(rig->gameObject()->persistent());
    // Controller instances depend on the system: of the five cases, Pico has them for both hands
    // and the others have none.
    const bool pico = std::string(c.system) == "PicoVR";
    EXPECT_EQ(rig->rightHandControllerInstance.IsAlive(), pico) << c.system;
    EXPECT_EQ(rig->leftHandControllerInstance.IsAlive(), pico) << "the group's first template serves the left hand";

    // A rig in a later scene.
    Engine::GameObject* second = Engine::Templates::Instantiate(RigTemplates::USER_RIG);
    Engine::Ref<Engine::GameObject> secondRef(second);
    // The second rig's removal shows after a frame, so the reference is checked then; a raw
    // pointer could not tell whether the object is gone.
    w.world.host.Step();
    EXPECT_FALSE(secondRef.IsAlive());
    EXPECT_EQ(UserRigManager::instance(), rig);
    EXPECT_EQ(Engine::ComponentRegistry<Engine::Camera>::items().size(), 1u) << "it created no camera";
  }
}

TEST(UserRig, TheNoVRCameraShows67DegreesAt16To9) {
  RigWorld w("NoneVR");
  Engine::Input::PushEvent(Engine::InputEvent::ScreenResize({1600, 900}));
  // The resize event is handled in this frame, before the rig exists, so the camera can work out
  // its field of view from 1600 x 900 from the start.
  w.world.host.Step();
  w.Create();
  w.world.host.Step();
  EXPECT_EQ(UserRigManager::GetActiveCamera()->fieldOfView, 67.f);
  EXPECT_EQ(UserRigManager::GetActiveCameraBehaviour()->cameraFieldOfView(), 67);
  auto* behaviour = dynamic_cast<NoVRMainCameraBehaviour*>(UserRigManager::GetActiveCameraBehaviour());
  ASSERT_NE(behaviour->screenInput.Get(), nullptr);
  EXPECT_EQ(behaviour->screenInput->minCenterAreaPoint(), Engine::Vector2(160, 180)) << "edges of 10 % and 20 %";
  EXPECT_TRUE(w.gazeActive()) << "no controller: the head";
}

TEST(UserRig, ChoosesTheRightHandThenTheLeftThenTheHeadAsControllersComeAndGo) {
  auto owned = std::make_unique<HandsSystem>();
  HandsSystem* system = owned.get();
  system->left = system->right = true;
  RigWorld w(std::move(owned));
  LogCapture log;
  w.Create();
  w.world.host.Step();
  EXPECT_EQ(w.rig->usedControllerNode, XRNode::RightHand) << "the right hand wins";
  EXPECT_TRUE(w.rightActive());
  EXPECT_FALSE(w.leftActive());
  EXPECT_FALSE(w.gazeActive());

  system->right = false;
  // The event runs the rig's choice at once, so the checks follow without a frame in between.
  system->TriggerNodeChangedEvent();
  EXPECT_EQ(w.rig->usedControllerNode, XRNode::LeftHand);
  EXPECT_TRUE(w.leftActive());
  EXPECT_FALSE(w.rightActive());
  EXPECT_EQ(log.Count(Engine::LogType::Log, "UserRigManager.RefreshInputStatus() controller node changed, node=LeftHand"), 1);

  system->left = false;
  system->TriggerNodeChangedEvent();
  EXPECT_EQ(w.rig->usedControllerNode, XRNode::Head);
  EXPECT_TRUE(w.gazeActive()) << "the camera behaviour activates its gaze";
  EXPECT_FALSE(w.leftActive());

  system->left = system->right = true;
  // The setting triggers a new choice by itself, and it outranks the hands: both are connected
  // again, yet the head stays chosen, even after another node event.
  DataContainer::instance().userSettingData->SetEnableController(false);
  EXPECT_EQ(w.rig->usedControllerNode, XRNode::Head) << "controllers switched off in the settings";
  system->TriggerNodeChangedEvent();
  EXPECT_EQ(w.rig->usedControllerNode, XRNode::Head);
  DataContainer::instance().userSettingData->SetEnableController(true);
  EXPECT_EQ(w.rig->usedControllerNode, XRNode::RightHand);

  // Nothing changes: nothing is logged; a second after the first frame the choice is applied again.
  const int before = log.Count(Engine::LogType::Log, "controller node changed");
  system->TriggerNodeChangedEvent();
  EXPECT_EQ(log.Count(Engine::LogType::Log, "controller node changed"), before);
  // At 60 frames a second, 61 steps lie past the one-second mark. The repeated choice logs once
  // although the node is the same, hence before + 1.
  w.world.host.Step(61);
  EXPECT_EQ(log.Count(Engine::LogType::Log, "controller node changed"), before + 1);
}

TEST(UserRig, AHandWithoutAControllerTemplateLeavesTheGaze) {
  auto owned = std::make_unique<HandsSystem>();
  owned->left = owned->right = true;
  RigWorld w(std::move(owned));
  // CreateRigObject is not used here, so the templates are registered by hand. The rig object
  // stays inactive until cameraDefine is set, since the rig makes its camera from it.
  RigTemplates::Register();
  Engine::GameObject* go = Engine::GameObject::Create("UserRig");
  go->SetActive(false);
  auto* rig = go->AddComponent<UserRigManager>();
  rig->cameraDefine = RigTemplates::DefaultCameraDefine();  // no controller define
  go->SetActive(true);
  w.rig = rig;
  w.world.host.Step();
  // Both hands are connected, but without a controller define there is no instance to use, so the
  // choice falls back to the head.
  EXPECT_EQ(rig->usedControllerNode, XRNode::Head);
  EXPECT_TRUE(w.gazeActive());
}

TEST(UserRig, CopiesTheHeadAndHandPosesEveryFrame) {
  RigWorld w("PicoVR");
  PicoSdk::SetControllerConnectionState(0, PicoSdk::ControllerConnected);
  w.Create();
  const Engine::Quaternion head = R::Euler(-20, 40, 0), hand = R::Euler(10, -30, 0);
  PicoSdk::SetHeadPose({0, 0, 0}, head);
  PicoSdk::SetControllerPose(0, {0.2f, -0.3f, 0.4f}, hand);
  // One frame must suffice: the SDK's pose has to reach the camera and the controller before the
  // rig copies it to its own transforms. If the copy ran earlier, they would lag a frame behind.
  w.world.host.Step();
  EXPECT_LT(R::Angle(w.head()->localRotation(), head), 1e-3f) << "the SDK turns the head";
  EXPECT_LT(R::Angle(w.rig->headTransform->localRotation(), head), 1e-3f);
  EXPECT_LT(R::Angle(w.rig->rightHandTransform->localRotation(), hand), 1e-3f);
  EXPECT_EQ(w.rig->rightHandTransform->localPosition(), Vector3(0.2f, -0.3f, 0.4f));
  EXPECT_LT(R::Angle(UserRigManager::GetActiveCameraQuaternion(), head), 1e-3f);
  ASSERT_TRUE(w.rig->rightHandControllerInstance->cursorInstance.IsAlive());
  EXPECT_TRUE(w.rig->rightHandControllerInstance->cursorInstance->autoHideCursor)
      << "the rig's auto-hide reaches the cursor the controller makes before its first frame";

  // With the update switched off, the rig's head transform has to keep the old rotation while the
  // SDK reports identity.
  w.rig->debugDisableUpdate = true;
  PicoSdk::SetHeadPose({0, 0, 0}, R::Identity());
  w.world.host.Step();
  EXPECT_LT(R::Angle(w.rig->headTransform->localRotation(), head), 1e-3f) << "the copy stopped";
}

TEST(UserRig, ADestroyedRigHearsNothingMore) {
  auto owned = std::make_unique<HandsSystem>();
  HandsSystem* system = owned.get();
  RigWorld w(std::move(owned));
  LogCapture log;
  w.Create();
  w.world.host.Step();
  Engine::Object::Destroy(w.rig->gameObject());
  w.world.host.Step();
  EXPECT_EQ(UserRigManager::instance(), nullptr);
  // The count is taken after the rig is gone. A node event, a settings change and 90 frames, more
  // than the second after which the choice is repeated, then cover the ways in which a live rig
  // reacts in the tests above.
  const int before = log.Count(Engine::LogType::Log, "controller node changed");
  system->right = true;
  system->TriggerNodeChangedEvent();
  DataContainer::instance().userSettingData->SetEnableController(false);
  w.world.host.Step(90);
  EXPECT_EQ(log.Count(Engine::LogType::Log, "controller node changed"), before);
  EXPECT_EQ(log.Count(Engine::LogType::Exception, ""), 0);
}

TEST(UserRig, OnThePicoProfileTheMouseTurnsTheViewAndTheControllerPointsWhereTheMouseIs) {
  RigWorld w("PicoVR");
  Engine::Input::PushEvent(Engine::InputEvent::ScreenResize({1280, 720}));
  // Attached before the rig is created, so that controller 0 is connected when the rig first
  // chooses.
  Engine::Platform::PicoDesktopInput::Attach({});
  w.Create();
  RayInputReaction* ahead = w.Target("Ahead", {0, 0, 5});
  RayInputReaction* right = w.Target("Right", {5, 0, 5});
  Engine::ScriptedInput script;
  script.MoveMouse(1, {640, 360});
  w.world.host.Step(3);
  EXPECT_EQ(w.rig->usedControllerNode, XRNode::RightHand) << "the desktop connects controller 0";
  // The desktop input has to work with the camera's vertical field of view; with another value the
  // controller's ray would miss the spot under the mouse.
  EXPECT_EQ(Engine::Platform::PicoDesktopInput::settings().verticalFovDegrees, UserRigManager::GetActiveCamera()->fieldOfView);
  RayInputDevice* ray = w.rig->rightHandControllerInstance->controllerGazeInput.Get();
  EXPECT_EQ(ray->activeTopReaction(), ahead);

  // The mouse over the right target (45 degrees right): the ray follows it, the head stays.
  const float fov = UserRigManager::GetActiveCamera()->fieldOfView;
  // A direction 45 degrees to the right lies as many pixels from the centre as the focal length
  // has, 360 / tan(fov / 2), because tan 45 is 1. With a view of 90 degrees that would be 360
  // pixels, so x = 1000.
  const float x = 640 + 360 / std::tan(fov * 0.5f * Engine::Math::Deg2Rad);
  script.MoveMouse(4, {x, 360});
  w.world.host.Step(3);
  EXPECT_EQ(ray->activeTopReaction(), right);
  EXPECT_NEAR(HeadingOf(w.head()->rotation()), 0, 1e-3);

  // Alt held: moving the mouse left by 100 pixels turns the view left.
  script.KeyDown(7, Engine::KeyCode::LeftAlt).MoveMouse(8, {x - 100, 360}).KeyUp(9, Engine::KeyCode::LeftAlt);
  w.world.host.Step(4);
  // The height of 720 pixels stands for the vertical field of view, so 100 pixels turn by 100 /
  // 720 of it, 12.5 degrees with a view of 90; moving left gives the minus.
  EXPECT_NEAR(HeadingOf(w.head()->rotation()), -100 * fov / 720, 0.05);
  EXPECT_LT(R::Angle(w.rig->headTransform->localRotation(), w.head()->localRotation()), 1e-3f);
  Engine::Platform::PicoDesktopInput::Detach();
}

TEST(UserRig, OnTheNoVRProfileADragToTheRightTurnsTheViewLeft) {
  RigWorld w("NoneVR");
  Engine::Application::profile().dpi = 400;
  Engine::Input::SetMouseAsTouch(true);
  Engine::Input::PushEvent(Engine::InputEvent::ScreenResize({1600, 900}));
  w.Create();
  w.world.host.Step(2);
  Engine::ScriptedInput script;
  script.Drag(3, {800, 450}, {1100, 450}, 10);  // 300 pixels: up to 15 degrees at 400 dpi
  w.world.host.Step(15);
  const float heading = HeadingOf(w.head()->rotation());
  // 300 pixels at 400 dpi are 0.75 inch, and 15 degrees for that is 20 degrees per inch. The
  // bounds accept a turn that falls somewhat short of this, but none beyond it.
  EXPECT_LT(heading, -10.f);
  EXPECT_GT(heading, -15.05f);
  EXPECT_NEAR(PitchOf(w.head()->rotation()), 0, 1e-3);
  script.Drag(20, {800, 450}, {800, 250}, 10);  // a drag down pitches the view up
  w.world.host.Step(15);
  // 200 pixels are half an inch, up to 10 degrees at the same rate, so 5 is a cautious lower
  // bound.
  EXPECT_GT(PitchOf(w.head()->rotation()), 5.f);
  Engine::Input::SetMouseAsTouch(false);
}

TEST(CameraBehaviours, TheCardboardViewSwitchFollowsTheDeviceInVRAndTouchOutsideIt) {
  RigWorld w("GoogleVR");
  LogCapture log;
  Engine::Input::PushEvent(Engine::InputEvent::ScreenResize({1600, 900}));
  w.Create();
  w.world.host.Step();
  auto* behaviour = dynamic_cast<CardboardMainCameraBehaviour*>(UserRigManager::GetActiveCameraBehaviour());
  ASSERT_NE(behaviour, nullptr);
  EXPECT_EQ(log.Count(Engine::LogType::Log, "CardboardMainCameraBehaviour: created"), 1);
  CombinedHeadTracker* tracker = behaviour->combinedTracker.Get();
  ASSERT_NE(tracker, nullptr);

  VRSystemManager::SwitchVRView(true);
  // In VR the tracker follows the hardware alone, and the gaze with its delayed click takes the
  // place of the screen input, which is disabled.
  w.world.host.Step(2);
  EXPECT_TRUE(tracker->hardwareHeadTrackOnly);
  EXPECT_TRUE(w.gazeActive());
  EXPECT_TRUE(w.gaze()->enableGazeDelayClick);
  EXPECT_FALSE(behaviour->screenInput->enabled());
  EXPECT_EQ(w.head()->localRotation(), R::Identity());

  // Off: the view is centred and gets the flat field of view; touch takes over.
  tracker->devicePose->SetLocalRotation(R::Euler(-10, 30, 0));
  // The turned device pose gets a frame to reach the head before VR ends; without it, the check
  // for a centred view would have nothing to undo.
  w.world.host.Step();
  VRSystemManager::SwitchVRView(false);
  w.world.host.Step(3);
  EXPECT_FALSE(tracker->hardwareHeadTrackOnly);
  EXPECT_FALSE(w.gazeActive());
  EXPECT_TRUE(behaviour->screenInput->enabled());
  EXPECT_EQ(UserRigManager::GetActiveCamera()->fieldOfView, 67.f);
  EXPECT_LT(R::Angle(R::Forward(w.head()->localRotation()), Vector3(0, 0, 1)), 0.05f) << "centred";
  // A direct request outside VR must not bring the gaze back beside the touch input.
  behaviour->SetGazeActive(true);
  EXPECT_FALSE(w.gazeActive()) << "the VR mode decides";
}

TEST(CameraBehaviours, ThePlainGyroCameraOnAnOrdinaryPhoneKeepsAnIdentityRotation) {
  RigWorld w("NoneVR");
  // The model is set before the template is instantiated, because the choice of the processor
  // depends on it; an ordinary phone gets CameraProcessor_None.
  Engine::Application::profile().deviceModel = "Pixel 6";
  RigTemplates::Register();
  Engine::GameObject* go = Engine::Templates::Instantiate(RigTemplates::SIMPLE_GYRO_CAMERA);
  auto* behaviour = go->GetComponentInChildren<SimpleGyroCameraBehaviour>();
  ASSERT_NE(behaviour, nullptr);
  EXPECT_NE(dynamic_cast<CameraProcessor_None*>(behaviour->processor.get()), nullptr);
  // The rotation is set away from identity first, so the final check proves that identity is
  // written and is not just the start value.
  behaviour->transform()->SetLocalRotation(R::Euler(10, 20, 0));
  w.world.host.Step(3);
  EXPECT_EQ(behaviour->transform()->localRotation(), R::Identity());
}

TEST(CameraBehaviours, FocusAndPauseReachTheGazeAndTheFieldOfViewTheCamera) {
  RigWorld w("PicoVR");
  w.Create();
  w.world.host.Step();
  CustomMainCameraBehaviour* behaviour = UserRigManager::GetActiveCameraBehaviour();
  // Focus acts on the component's enabled flag and pause on a flag of its own; both take effect
  // within the call, so no frame is stepped.
  AppManager::onAppFocusEvent.Raise(false);
  EXPECT_FALSE(w.gaze()->enabled());
  AppManager::onAppFocusEvent.Raise(true);
  EXPECT_TRUE(w.gaze()->enabled());
  UserRigManager::SetInputPause(true);
  EXPECT_TRUE(w.gaze()->isPause());
  UserRigManager::SetInputPause(false);
  behaviour->SetCameraFOV(80);
  EXPECT_EQ(UserRigManager::GetActiveCamera()->fieldOfView, 80.f);
}

TEST(GazeCursor, TheVisualFollowsTheCountdownAndTheFade) {
  RigWorld w("NoneVR");
  w.Create();
  w.world.host.Step();
  auto* cursor = dynamic_cast<EyeGazeRayCursor*>(w.gaze()->cursor());
  ASSERT_NE(cursor, nullptr);
  auto* visual = cursor->gameObject()->GetComponent<EyeGazeCursorVisual>();
  ASSERT_NE(visual, nullptr);
  EXPECT_EQ(cursor->cursorAlpha(), 0.f) << "auto-hide switched on while the template was built hides it";
  EXPECT_EQ(visual->dot->propertyBlock().GetColor("_Color")->a, 0.f);
  // Auto-hide goes off first, so that it does not pull the alpha back to 0 while the visual fades
  // in.
  cursor->SetCursorAutoHide(false);
  cursor->SetCursorAlpha(1.f);
  w.world.host.Step(40);
  EXPECT_FLOAT_EQ(visual->dot->propertyBlock().GetColor("_Color")->a, 1.f);
  EXPECT_FALSE(visual->countdown->enabled());
  cursor->StartGazeClickDelay(2000);
  // Half of the 2000 ms has passed after 60 frames, so the countdown is scaled to 0.5. The
  // tolerance of 0.02 covers about two frames, one being 1 / 120 = 0.008.
  w.world.host.Step(60);  // one second of two
  EXPECT_TRUE(visual->countdown->enabled());
  EXPECT_NEAR(visual->countdown->transform()->localScale().x, 0.5f, 0.02f);
  cursor->SetCursorAlpha(0.f);
  w.world.host.Step(40);
  EXPECT_FLOAT_EQ(visual->dot->propertyBlock().GetColor("_Color")->a, 0.f);
}
