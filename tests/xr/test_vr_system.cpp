// The XR facade around the Pico system and around a togglable system, the key input and the user
// rig queries.
#include <gtest/gtest.h>

#include "content/AppDeviceInfoModel.hpp"
#include "engine/Application.hpp"
#include "engine/SceneManager.hpp"
#include "tests/xr/XRTestSupport.hpp"
#include "xr/UserRigManager.hpp"
#include "xr/input/KeyInput.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;
using OrvantaTest::LogCapture;
using Engine::LogType;
using Engine::Platform::PicoSdk;

// Being a component, this listener goes when its game object is destroyed, which the
// dropped-listener test relies on. It keeps each value in order of arrival, so a test can check
// how often it was told as well as what.
class RecordingListener : public Engine::Component, public IVRModeChangedListener {
 public:
  void OnVRModeChanged(bool enable) override { heard.push_back(enable); }
  std::vector<bool> heard;
};

TEST(PicoSystem, IsAHighQualityHeadsetWithTheStereoViewAlwaysOn) {
  AppWorld world;
  EXPECT_EQ(VRSystemManager::xrSystem(), XRSystemType::PicoVR);
  EXPECT_EQ(VRSystemManager::xrHeadDevice(), XRHeadDeviceType::PicoHead);
  EXPECT_EQ(VRSystemManager::xrControllerDevice(), XRControllerDeviceType::PicoController);
  EXPECT_TRUE(VRSystemManager::isHighQuality());
  // Not togglable with the view on: this pair is why a later request for off still ends with the
  // view on.
  EXPECT_FALSE(VRSystemManager::isVRTogglable());
  EXPECT_EQ(VRSystemManager::suggestQualityLevel(), 3);
  EXPECT_TRUE(VRSystemManager::vrViewEnabled());
  EXPECT_EQ(VRSystemManager::vrSystem().vrRuntimeInfo().ToString(),
            "System=PicoVR, Head=PicoHead, Controller=PicoController");
}

TEST(PicoSystem, ASwitchKeepsTheViewButStillTellsEveryoneNextFrame) {
  AppWorld world;
  LogCapture log;
  auto* listener = Engine::GameObject::Create("Listener")->AddComponent<RecordingListener>();
  VRSystemManager::AddVRModeChangeListener(listener);
  EXPECT_EQ(listener->heard, (std::vector<bool>{true})) << "told the current view at once";
  int nodeEvents = 0, overrides = 0;
  // Both counters are subscribed after the listener is added, so they count just what the switch
  // itself raises.
  VRSystemManager::onNodeChangedEvent().Subscribe([&] { ++nodeEvents; });
  VRSystemManager::onBackOverrideRequested().Subscribe([&](bool) { ++overrides; });

  // The request for off is turned back to on and both steps are logged. The node event fires
  // inside this call, while the listener hears nothing until the next frame.
  VRSystemManager::SwitchVRView(false);
  EXPECT_TRUE(VRSystemManager::vrViewEnabled());
  EXPECT_EQ(log.Count(LogType::Log, "VRSystemManager try SwitchVRView to False"), 1);
  EXPECT_EQ(log.Count(LogType::Log, "VRSystemManager isVRTogglable is false, so SwitchVRView is True"), 1);
  EXPECT_EQ(nodeEvents, 1);
  EXPECT_EQ(listener->heard.size(), 1u);
  world.host.Step();
  // The second true arrives although the view did not change: listeners are told once per switch,
  // not once per change of value.
  EXPECT_EQ(listener->heard, (std::vector<bool>{true, true}));
  EXPECT_EQ(overrides, 0) << "no back-key override on a system that cannot switch";
}

TEST(PicoSystem, DestroyedListenersAreDropped) {
  AppWorld world;
  auto* gone = Engine::GameObject::Create("Gone")->AddComponent<RecordingListener>();
  auto* kept = Engine::GameObject::Create("Kept")->AddComponent<RecordingListener>();
  VRSystemManager::AddVRModeChangeListener(gone);
  VRSystemManager::AddVRModeChangeListener(kept);
  Engine::Object::Destroy(gone->gameObject());
  // This frame lets the destruction run its course, so the switch below meets a listener whose
  // object is already gone.
  world.host.Step();
  VRSystemManager::SwitchVRView(true);
  world.host.Step(2);
  // One entry comes from being added and one from the switch. Only kept is read here, because gone
  // was destroyed with its object and its pointer must not be used.
  EXPECT_EQ(kept->heard.size(), 2u);
}

TEST(PicoSystem, ProximitySensorAndControllerDriveFocusAndNodeChanges) {
  AppWorld world;
  // The hooks go in before the AppManager exists, so they are in place for its first frame.
  VRSystemManager::InstallAppHooks();
  Engine::GameObject::Create("AppManager")->AddComponent<AppManager>(AppManager::EditorData{});
  world.host.Step();  // its first frame refreshes the view
  std::vector<bool> focus;
  AppManager::onAppFocusEvent.Subscribe([&](bool f) { focus.push_back(f); });
  int nodeEvents = 0;
  VRSystemManager::onNodeChangedEvent().Subscribe([&] { ++nodeEvents; });

  // Three frames with the sensor far give a single false: focus is reported when it changes, not
  // in each frame. Near then gives the single true.
  PicoSdk::SetPSensorState(PicoSdk::ProximityFar);
  world.host.Step(3);
  PicoSdk::SetPSensorState(PicoSdk::ProximityNear);
  world.host.Step();
  EXPECT_EQ(focus, (std::vector<bool>{false, true}));
  // One node event for each of the two focus changes.
  EXPECT_EQ(nodeEvents, 2);

  EXPECT_FALSE(VRSystemManager::vrSystem().IsControllerConnected(XRNode::RightHand));
  // The connection raises its node event inside this call, with no frame needed, which brings the
  // count from 2 to 3.
  PicoSdk::SetControllerConnectionState(0, PicoSdk::ControllerConnected);
  EXPECT_TRUE(VRSystemManager::vrSystem().IsControllerConnected(XRNode::RightHand));
  EXPECT_EQ(nodeEvents, 3);
  // The event is static and its handler holds the local focus vector by reference, so it is
  // cleared before that vector goes out of scope.
  AppManager::onAppFocusEvent.Clear();
}

// A system whose stereo view the user may switch, as the cardboard systems are.
class TogglableSystem : public VRSystemBase {
 public:
  // The vector stays owned by the caller. This class only appends to it, so it must be alive
  // whenever SwitchStereoView runs.
  explicit TogglableSystem(std::vector<bool>* stereoCalls) : stereoCalls_(stereoCalls) {}
  // The tests below rest on three results of this record: the view starts off, it can be switched,
  // and the suggested quality level is 2.
  void Initialize_RuntimeInfo() override {
    vrRuntimeInfo_ = AppVRRuntimeInfo(XRSystemType::quendalCardboardVR, true, false, false, 2, false);
  }
  // Records the call instead of changing a display. The facade makes this call a frame after its
  // own view flag has changed.
  void SwitchStereoView(bool enable) override { stereoCalls_->push_back(enable); }

 private:
  std::vector<bool>* stereoCalls_;
};

class TogglableFacade : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the world is up when the togglable system is put
  // in. The subscription follows the reset, so it is made on the facade that already runs this
  // system.
  TogglableFacade() {
    VRSystemManager::ResetForTests(std::make_unique<TogglableSystem>(&stereoCalls));
    VRSystemManager::onBackOverrideRequested().Subscribe([this](bool on) { overrides.push_back(on); });
  }
  AppWorld world;
  std::vector<bool> stereoCalls;
  std::vector<bool> overrides;
};

TEST_F(TogglableFacade, SwitchingOnAsksForTheBackOverrideAndOffRemovesIt) {
  EXPECT_FALSE(VRSystemManager::vrViewEnabled());
  VRSystemManager::SwitchVRView(true);
  EXPECT_TRUE(VRSystemManager::vrViewEnabled());
  // The facade's flag is already true here but the system has not been called, which shows that
  // the two steps are a frame apart.
  EXPECT_TRUE(stereoCalls.empty());
  world.host.Step();
  EXPECT_EQ(stereoCalls, (std::vector<bool>{true}));
  VRSystemManager::DisableVRView();
  world.host.Step();
  EXPECT_EQ(stereoCalls, (std::vector<bool>{true, false}));
  // The requests mirror the view: true when it went on, false when it went off. On the Pico the
  // same event stays silent.
  EXPECT_EQ(overrides, (std::vector<bool>{true, false}));
  // The view is off at this point, and a call without an argument brings it back on.
  VRSystemManager::SwitchVRView();
  EXPECT_TRUE(VRSystemManager::vrViewEnabled());
}

TEST_F(TogglableFacade, OnceInstalledTheDeviceDescriptionAndTheApplicationObjectAskTheRunningSystem) {
  // The hooks come before both the device model and the AppManager are built, since each of them
  // asks the running system while it is being set up.
  VRSystemManager::InstallAppHooks();
  Orvanta::AppDeviceInfoModel device;
  const auto& profile = Engine::Application::profile();
  EXPECT_EQ(device.devicePlatform, "Android quendalCardboardVR");
  EXPECT_EQ(device.GetUserReadablePlatform(), profile.deviceModel);
  EXPECT_NE(device.GetFullString().find(" _ quendalCardboardVR _ "), std::string::npos) << device.GetFullString();
  Engine::GameObject::Create("AppManager")->AddComponent<AppManager>(AppManager::EditorData{});
  // The 2 comes from the fixture's runtime record. The Pico system would give 3, so a wrong source
  // would show.
  EXPECT_EQ(AppManager::qualityLevel(), 2) << "the system's suggested level, not the Pico's or a phone's";
}

TEST_F(TogglableFacade, RefreshWaitsForTheProjectDefaultsBeforeTakingTheStartView) {
  DataContainer& data = DataContainer::instance();
  // The user settings have not received the project defaults yet, so this call keeps the current
  // view and leaves a wait behind.
  VRSystemManager::RefreshVRView();
  world.host.Step();
  // Even while waiting, the refresh passes the current view, off, to the system on the next frame.
  EXPECT_EQ(stereoCalls, (std::vector<bool>{false}));

  data.userSettingData->SetVrModeEnableAtStart(true);  // a change before the defaults: ignored
  world.host.Step();
  EXPECT_FALSE(VRSystemManager::vrViewEnabled());

  auto hub = HubSettingModel::CreateDefault();
  hub->defaultUserSettingData->SetVrModeEnableAtStart(true);
  // These two calls put the project defaults into the user settings, which ends the wait. The
  // start view of true is taken within them, before a frame passes.
  data.SetHubSetting(hub, false);
  data.ResetUserSettingToDefault();
  EXPECT_TRUE(VRSystemManager::vrViewEnabled());
  data.userSettingData->SetVrModeEnableAtStart(false);  // the wait has ended: no second switch
  EXPECT_TRUE(VRSystemManager::vrViewEnabled());
}

TEST_F(TogglableFacade, RefreshTakesTheStartViewAtOnceWhenTheDefaultsAreApplied) {
  DataContainer& data = DataContainer::instance();
  // The mark that the defaults are applied and the start view are set inside one editing span, so
  // both are in place before the refresh reads them.
  data.userSettingData->SetEditing(true);
  data.userSettingData->SetHubValueInited(true);
  data.userSettingData->SetVrModeEnableAtStart(true);
  data.userSettingData->SetEditing(false);
  // With the defaults marked as applied there is nothing to wait for, so the view is on as soon as
  // the call returns.
  VRSystemManager::RefreshVRView();
  EXPECT_TRUE(VRSystemManager::vrViewEnabled());
}

// ---- key input ----

class KeyInputTest : public ::testing::Test {
 protected:
  // A key takes two steps to reach a callback: the device maps the key name to an action name, and
  // the bound reaction runs what is registered for that action. All callbacks write to one list,
  // so the order between the kinds of event can be checked too.
  KeyInputTest() {
    Engine::GameObject* obj = Engine::GameObject::Create("Input");
    device = obj->AddComponent<KeyInputDevice>();
    reaction = obj->AddComponent<KeyInputReaction>();
    device->BindReaction(reaction);
    device->AddKeyAction("Escape", "back");
    reaction->AddKeyDownUpEvent("back", [this] { events.push_back("down"); }, [this] { events.push_back("up"); });
    reaction->AddClickEvent("back", [this] { events.push_back("click"); });
    reaction->AddKeyHoldEvent("back", [this] { events.push_back("hold"); });
  }
  AppWorld world;
  KeyInputDevice* device;
  KeyInputReaction* reaction;
  std::vector<std::string> events;
};

TEST_F(KeyInputTest, DownAndHoldThenHoldThenUpAndClick) {
  PicoSdk::SetKey("Escape", true);
  world.host.Step();
  // The first frame of a press delivers down and also a first hold.
  EXPECT_EQ(events, (std::vector<std::string>{"down", "hold"}));
  world.host.Step();
  PicoSdk::SetKey("Escape", false);
  world.host.Step();
  // The release frame adds up and then click, but no further hold.
  EXPECT_EQ(events, (std::vector<std::string>{"down", "hold", "hold", "up", "click"}));
  // The key was down for two frames of 1/60 s, so about 0.0333 s. The time can still be read after
  // the release.
  EXPECT_NEAR(device->HeldTime("Escape"), 2.0 / 60.0, 1e-4);
}

TEST_F(KeyInputTest, APausedDeviceAndAnUnmappedKeyDeliverNothing) {
  device->SetInputPause(true);
  PicoSdk::SetKey("Escape", true);
  world.host.Step();
  EXPECT_TRUE(events.empty());
  device->SetInputPause(false);
  device->AddKeyAction("Escape", "other");  // a second mapping replaces the first
  // The release now belongs to the action "other", for which the reaction has no callbacks, so
  // neither up nor click arrives.
  PicoSdk::SetKey("Escape", false);
  world.host.Step();
  EXPECT_TRUE(events.empty());
}

// ---- user rig ----

class RecordingCamera : public CustomMainCameraBehaviour {
 public:
  void SetVisualElementVisible(bool visible) override { calls.push_back(visible ? "camera shown" : "camera hidden"); }
  std::vector<std::string> calls;
};

class RecordingController : public VRControllerInputCombinerBase {
 public:
  void SetShowController(bool show) override { calls->push_back(show ? "controller shown" : "controller hidden"); }
  // Must be set before SetShowController runs, which uses it without a null check. The rig test
  // points it at the camera's list, so controller and camera calls land in one list and their
  // order shows.
  std::vector<std::string>* calls = nullptr;
};

TEST(UserRig, QueriesCopeWithoutARig) {
  AppWorld world;
  LogCapture log;
  EXPECT_EQ(UserRigManager::GetUserCenterPosition(), Engine::Vector3(0, 0, 0));
  EXPECT_EQ(UserRigManager::GetActiveCameraBehaviour(), nullptr);
  EXPECT_EQ(UserRigManager::GetActiveCameraQuaternion(), Engine::Math::Identity());
  UserRigManager::ShowVisualObjects(true);
  UserRigManager::RotateUserHorizontal(30);
  UserRigManager::ResetUserRotation(true, true);
  // Without a rig the calls do nothing and stay silent. Even the turn by 30, which is logged when
  // a rig exists, leaves no line.
  EXPECT_TRUE(log.lines.empty());
}

TEST(UserRig, TurnsResetsAndShowsItsVisualObjects) {
  AppWorld world;
  LogCapture log;
  Engine::GameObject* rigObject = Engine::GameObject::Create("UserRig");
  auto* rig = rigObject->AddComponent<UserRigManager>();
  auto* camera = Engine::GameObject::Create("Camera", rigObject->transform())->AddComponent<RecordingCamera>();
  auto* container = camera->gameObject()->AddComponent<CameraContainer>();
  // The rig finds the behaviour through the container: the rig holds the container and the
  // container holds the behaviour, so both links are needed.
  container->customBehaviour = camera;
  rig->activeCameraInstance = container;
  auto* right = Engine::GameObject::Create("Right", rigObject->transform())->AddComponent<RecordingController>();
  right->calls = &camera->calls;
  rig->rightHandControllerInstance = right;
  world.host.Step();
  EXPECT_EQ(UserRigManager::GetActiveCameraBehaviour(), camera);
  EXPECT_TRUE(rig->useController()) << "the user settings' enableController, true by default";

  UserRigManager::ShowVisualObjects(false);
  // The shared list shows the order: the controller is hidden before the camera's visual element.
  EXPECT_EQ(camera->calls, (std::vector<std::string>{"controller hidden", "camera hidden"}));

  UserRigManager::RotateUserHorizontal(0);
  // A turn by zero degrees is dropped before the log line is written.
  EXPECT_EQ(log.Count(LogType::Log, "UserRigManager.RotateUserHorizontal()"), 0);
  // Pitch and roll are given values other than zero so the reset can be seen to clear the 90
  // degrees of yaw and leave the 10 and the 5 alone.
  rigObject->transform()->SetLocalEulerAngles({10, 90, 5});
  UserRigManager::ResetUserRotation(true, false);
  const Engine::Vector3 euler = rigObject->transform()->localEulerAngles();
  EXPECT_NEAR(euler.x, 10, 1e-3);
  // A full turn counts as no turn: a yaw of 360 gives (360 + 360) mod 360 = 0.
  EXPECT_NEAR(std::fmod(euler.y + 360.f, 360.f), 0, 1e-3);
  EXPECT_NEAR(euler.z, 5, 1e-3);
  UserRigManager::RotateUserHorizontal(45);
  EXPECT_EQ(log.Count(LogType::Log, "UserRigManager.RotateUserHorizontal(), Rotate requested, angle=45"), 1);

  // The rig reads this setting on request, so the change shows without a frame in between.
  DataContainer::instance().userSettingData->SetEnableController(false);
  EXPECT_FALSE(rig->useController());
  Engine::Object::Destroy(rigObject);
  world.host.Step();
  // Once its object is gone the rig is no longer handed out as the instance, so the static queries
  // are back in their case without a rig.
  EXPECT_EQ(UserRigManager::instance(), nullptr);
}

}  // namespace
