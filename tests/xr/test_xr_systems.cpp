// Each headset family's capability record, the system the device profile chooses, node tracking
// and controller availability, the view switch reaching listeners, focus and pause relays, and the
// rig queries of the camera and the nodes.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "appstate/NavigationManager.hpp"
#include "engine/Application.hpp"
#include "engine/platform/PicoSdk.hpp"
#include "engine/platform/XRLayer.hpp"
#include "tests/xr/XRTestSupport.hpp"
#include "xr/UserRigManager.hpp"
#include "engine/input/Input.hpp"
#include "xr/NoVRMainCameraBehaviour.hpp"
#include "xr/VRSystemFamilies.hpp"

namespace {

using namespace Orvanta;
using Engine::LogType;
using Engine::RuntimePlatform;
using Engine::Platform::PicoSdk;
using Engine::XR::XRLayer;
using Engine::XR::XRNodeState;
using OrvantaTest::AppWorld;
using OrvantaTest::LogCapture;

// Builds the facade around the system the profile names, on the given platform and XR model.
void UseSystem(const std::string& name, RuntimePlatform platform = RuntimePlatform::Android,
               const std::string& xrModel = "Pico Neo 3") {
  // The profile is written before the reset, because the system built afterwards is chosen from
  // these fields. All three are set on each call, so nothing from an earlier call leaks into the
  // next.
  Engine::Application::profile().xrSystem = name;
  Engine::Application::profile().platform = platform;
  Engine::Application::profile().xrDeviceModel = xrModel;
  VRSystemManager::ResetForTests();
}

// One row of the table. The name labels the test, the next three fields are what UseSystem writes
// into the profile, and the rest is what the chosen system must report. Rows are filled by
// position, so a field moved here shifts the values in all of them.
struct RecordCase {
  const char* name;
  const char* system;
  RuntimePlatform platform;
  const char* xrModel;
  XRSystemType type;
  XRHeadDeviceType head;
  XRControllerDeviceType controller;
  bool engineXR, togglable, defaultEnable, highQuality, extraScreen;
  int quality;
  bool nativeText;
  // Read from the facade, whereas defaultEnable is read from the system's record. The two agree in
  // each row: the view starts as the record says.
  bool viewAtStart;
};

class CapabilityRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(CapabilityRecord, IsTheFamilysRow) {
  AppWorld world;
  const RecordCase& c = GetParam();
  UseSystem(c.system, c.platform, c.xrModel);
  // The reference is taken after UseSystem, since the reset replaces the system that holds the
  // record.
  const AppVRRuntimeInfo& info = VRSystemManager::vrSystem().vrRuntimeInfo();
  EXPECT_EQ(info.xrSystem, c.type);
  EXPECT_EQ(info.xrHeadDevice, c.head);
  EXPECT_EQ(info.xrController, c.controller);
  EXPECT_EQ(info.engineXRSystem, c.engineXR);
  EXPECT_EQ(info.xrTogglable, c.togglable);
  EXPECT_EQ(info.xrDefaultEnable, c.defaultEnable);
  EXPECT_EQ(info.xrHighQuality, c.highQuality);
  EXPECT_EQ(info.extraScreen, c.extraScreen);
  EXPECT_EQ(info.graphicQualityLevel, c.quality);
  EXPECT_EQ(info.nativeTextInput, c.nativeText);
  EXPECT_EQ(VRSystemManager::vrViewEnabled(), c.viewAtStart);
}

using RP = RuntimePlatform;
using H = XRHeadDeviceType;
using C = XRControllerDeviceType;
// Several rows differ in one input to pin down a rule. "Vive by Oculus" gives OculusRift, so
// Oculus wins when both names occur, and "vive" gives Unknown, so the match is case-sensitive.
// Oculus on Windows has an extra screen and quality 4, on Android no extra screen and 3. The gyro
// system reports a phone head on Android and none on Linux.
INSTANTIATE_TEST_SUITE_P(
    Families, CapabilityRecord,
    ::testing::Values(
        RecordCase{"Pico", "PicoVR", RP::Android, "Pico Neo 3", XRSystemType::PicoVR, H::PicoHead, C::PicoController,
                   false, false, true, true, false, 3, true, true},
        RecordCase{"GoogleVR", "GoogleVR", RP::Android, "", XRSystemType::GoogleVR, H::Cardboard, C::None, true, true,
                   false, false, false, 2, true, false},
        RecordCase{"Cardboard", "quendalCardboardVR", RP::Android, "", XRSystemType::quendalCardboardVR,
                   H::quendalCardboardCam, C::None, true, true, false, false, false, 2, true, false},
        RecordCase{"NoVR", "NoneVR", RP::Android, "", XRSystemType::NoneVR, H::None, C::None, true, false, false,
                   false, false, 1, true, false},
        RecordCase{"OculusAndroid", "Oculus", RP::Android, "Quest", XRSystemType::Oculus, H::None, C::None, true,
                   false, true, true, false, 3, false, true},
        RecordCase{"OculusWindows", "Oculus", RP::WindowsPlayer, "Rift", XRSystemType::Oculus, H::None, C::None,
                   true, false, true, true, true, 4, false, true},
        RecordCase{"OpenVRRift", "OpenVR", RP::WindowsPlayer, "Oculus Rift S", XRSystemType::OpenVR, H::OculusRift,
                   C::SteamVRGenericController, true, false, true, true, true, 4, false, true},
        RecordCase{"OpenVRBoth", "OpenVR", RP::WindowsPlayer, "Vive by Oculus", XRSystemType::OpenVR, H::OculusRift,
                   C::SteamVRGenericController, true, false, true, true, true, 4, false, true},
        RecordCase{"OpenVRVive", "OpenVR", RP::WindowsPlayer, "Vive Pro", XRSystemType::OpenVR, H::HTCVive,
                   C::SteamVRGenericController, true, false, true, true, true, 4, false, true},
        RecordCase{"OpenVRLowerCase", "OpenVR", RP::WindowsPlayer, "vive", XRSystemType::OpenVR, H::Unknown,
                   C::SteamVRGenericController, true, false, true, true, true, 4, false, true},
        RecordCase{"Wave", "WaveVR", RP::Android, "", XRSystemType::WaveVR, H::WaveVR, C::WaveVRGenericController,
                   false, false, true, true, false, 3, false, true},
        RecordCase{"GyroPhone", "SimpleGyroMono", RP::Android, "", XRSystemType::SimpleGyroMono, H::smartphoneGyro,
                   C::None, true, false, false, false, false, 2, false, false},
        RecordCase{"GyroDesktop", "SimpleGyroMono", RP::LinuxPlayer, "", XRSystemType::SimpleGyroMono, H::None,
                   C::None, true, false, false, false, false, 2, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemChoice, AnUnknownNameAndWindowsMixedRealityFallBackToPicoWithAnError) {
  // "picovr" differs from a known name only in case. It too ends up with the Pico, but through the
  // fallback, as the error line proves.
  for (const char* name : {"Hololens", "WindowsMR", "picovr"}) {
    // World and log are made anew for each name, so the expected count of one error does not add
    // up over the loop.
    AppWorld world;
    LogCapture log;
    UseSystem(name);
    EXPECT_EQ(VRSystemManager::xrSystem(), XRSystemType::PicoVR) << name;
    EXPECT_EQ(log.Count(LogType::Error, "VRSystemManager.CreateSystem(): no XR system named"), 1) << name;
  }
}

TEST(SystemChoice, TheBundledProfilesNameThePicoAndTheNoVRPhone) {
  AppWorld world;
  for (const auto& [file, type] : {std::pair{"device-profile.json", XRSystemType::PicoVR},
                                   std::pair{"device-profile-phone.json", XRSystemType::NoneVR}}) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/assets/" + file);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    // A profile that fails to apply ends the test here, because the checks below would otherwise
    // judge the fields left from before.
    ASSERT_TRUE(Engine::Application::ApplyProfileJson(text.str(), &error)) << file << ": " << error;
    // Applying a profile changes only the fields. The reset is needed for the facade to choose its
    // system from them.
    VRSystemManager::ResetForTests();
    EXPECT_EQ(VRSystemManager::xrSystem(), type) << file;
  }
  std::string error;
  // Sets a single field by its name. No reset follows, so only the profile is checked here, not
  // the running system.
  EXPECT_TRUE(Engine::Application::SetProfileField("xrSystem", "OpenVR", &error));
  EXPECT_EQ(Engine::Application::profile().xrSystem, "OpenVR");
}

TEST(SystemChoice, AMissingXRModelUnderOpenVRIsAnUnknownHeadWithAnError) {
  AppWorld world;
  LogCapture log;
  UseSystem("OpenVR", RP::WindowsPlayer, "");
  EXPECT_EQ(VRSystemManager::xrHeadDevice(), H::Unknown);
  // The error comes from building the runtime record, so asking for the head device is enough to
  // raise it.
  EXPECT_EQ(log.Count(LogType::Error, "VRSystemOpenVR.Initialize_RuntimeInfo()"), 1);
  EXPECT_EQ(VRSystemManager::GetAudioOutputDevice(), "");
}

TEST(SystemChoice, TetheredHeadsetsNameTheirAudioDeviceOnWindowsOnly) {
  AppWorld world;
  // The device name follows the head found in the XR model, so the two Windows cases use a
  // different model each. The editor on Windows counts as Windows.
  UseSystem("OpenVR", RP::WindowsPlayer, "HTC Vive");
  EXPECT_EQ(VRSystemManager::GetAudioOutputDevice(), "HTC VIVE USB Audio");
  UseSystem("OpenVR", RP::WindowsEditor, "Oculus Rift");
  EXPECT_EQ(VRSystemManager::GetAudioOutputDevice(), "Rift Audio");
  // The same Rift model as in the case before, with only the platform changed, so the different
  // answer can come only from the platform.
  UseSystem("OpenVR", RP::LinuxPlayer, "Oculus Rift");
  EXPECT_EQ(VRSystemManager::GetAudioOutputDevice(), "");
}

TEST(SystemChoice, AForcedGoogleVRPhoneIsNotTogglableAndStartsInTheVRView) {
  AppWorld world;
  LogCapture log;
  // Must be filled before UseSystem, since the list decides how the new system describes itself.
  // An entry need only be part of the device model: "Pixel" matches "Google Pixel 3".
  VRSystemGoogleVR::FORCE_VR_DEVICE_NAME_MODEL = {"Pixel"};
  Engine::Application::profile().deviceModel = "Google Pixel 3";
  UseSystem("GoogleVR");
  // The answer is taken while the list still holds the name. The list is static, so it is emptied
  // right afterwards, or later tests would meet a forced device.
  const bool togglable = VRSystemManager::isVRTogglable();
  VRSystemGoogleVR::FORCE_VR_DEVICE_NAME_MODEL.clear();
  EXPECT_FALSE(togglable);
  // Still on after the list was emptied: the choice was settled when the system was set up and is
  // not made again.
  EXPECT_TRUE(VRSystemManager::vrViewEnabled());
  EXPECT_EQ(log.Count(LogType::Log, "device is recognized as a valid VR Device!"), 1);
}

TEST(SystemChoice, ControllerKeywordsPerFamily) {
  VRSystemOculus oculus;
  oculus.Initialize_RuntimeInfo();
  EXPECT_EQ(oculus.GetControllerNameKeyword(XRNode::LeftHand), (std::vector<std::string>{"Oculus Tracked Remote"}));
  // This is a copy, so changing the controller has no effect on the system until the record is
  // handed back with SetVrRuntimeInfo.
  AppVRRuntimeInfo touch = oculus.vrRuntimeInfo();
  touch.xrController = C::OculusTouch;
  oculus.SetVrRuntimeInfo(touch);
  // With Touch controllers there are two keywords, the second naming the side. The remote above
  // has one keyword that does not tell the hands apart.
  EXPECT_EQ(oculus.GetControllerNameKeyword(XRNode::LeftHand), (std::vector<std::string>{"Oculus Touch", "Left"}));
  // Only the left hand asks for "Left" here. The head, which is no hand, gets the keywords of the
  // right one.
  EXPECT_EQ(oculus.GetControllerNameKeyword(XRNode::Head), (std::vector<std::string>{"Oculus Touch", "Right"}));
  VRSystemOpenVR openVR;
  EXPECT_EQ(openVR.GetControllerNameKeyword(XRNode::RightHand),
            (std::vector<std::string>{"OpenVR Controller", "Right"}));
  VRSystemGoogleVR google;
  EXPECT_EQ(google.GetControllerNameKeyword(XRNode::RightHand), (std::vector<std::string>{"Daydream"}));
  VRSystemWave wave;
  EXPECT_EQ(wave.GetControllerNameKeyword(XRNode::RightHand), (std::vector<std::string>{""}));
}

// ---- the view switch and its listeners ----

class Listener : public Engine::Component, public IVRModeChangedListener {
 public:
  // The value is stored before the throw, so heard also counts the calls that fail.
  void OnVRModeChanged(bool enable) override {
    heard.push_back(enable);
    if (throws) throw std::runtime_error("listener failed");
  }
  std::vector<bool> heard;
  bool throws = false;
};

// A listener that is no component. Its lifetime hangs on a shared_ptr, which lets the test
// register it through a weak_ptr.
struct SharedListener : IVRModeChangedListener {
  void OnVRModeChanged(bool enable) override { heard.push_back(enable); }
  std::vector<bool> heard;
};

TEST(ViewSwitch, ReachesListenersOneFrameLaterAndTheBackKeySwitchesItOff) {
  AppWorld world;
  UseSystem("quendalCardboardVR");
  // The navigation object has to exist before the switch, because the switch places its back
  // action there.
  NavigationManager::CallForInstance();
  auto* listener = Engine::GameObject::Create("Listener")->AddComponent<Listener>();
  VRSystemManager::AddVRModeChangeListener(listener);
  int nodeEvents = 0;
  VRSystemManager::onNodeChangedEvent().Subscribe([&] { ++nodeEvents; });

  VRSystemManager::SwitchVRView(true);
  EXPECT_EQ(listener->heard, (std::vector<bool>{false})) << "told at once when added, the switch not yet";
  EXPECT_EQ(nodeEvents, 1) << "the node change comes in the same frame";
  // The back action is in place in the same frame as the switch, ahead of the listeners.
  EXPECT_TRUE(NavigationManager::HasOverrideBackAction());
  world.host.Step();
  EXPECT_EQ(listener->heard, (std::vector<bool>{false, true}));

  // Runs the override placed by the switch, which turns the view off and takes the override away
  // again. The listener still hears of it a frame later.
  NavigationManager::DoBackClick();
  EXPECT_FALSE(VRSystemManager::vrViewEnabled());
  EXPECT_FALSE(NavigationManager::HasOverrideBackAction());
  world.host.Step();
  EXPECT_EQ(listener->heard, (std::vector<bool>{false, true, false}));

  // Another override in place is not removed by switching the view off.
  VRSystemManager::SwitchVRView(true);
  // Replaces the action that the switch has just placed. Switching off then finds an action that
  // is not its own and must leave it, or the dialog would lose its back key.
  NavigationManager::SetOverrideBackAction({"dialog", [] {}});
  VRSystemManager::SwitchVRView(false);
  EXPECT_TRUE(NavigationManager::HasOverrideBackAction());
}

TEST(ViewSwitch, DestroyedListenersAreDroppedAndFailingOnesKept) {
  AppWorld world;
  LogCapture log;
  UseSystem("quendalCardboardVR");
  auto* failing = Engine::GameObject::Create("Failing")->AddComponent<Listener>();
  // Set before the listener is added, so the first telling, made while adding it, already throws.
  // The exception must not leave that call, or the test would end there.
  failing->throws = true;
  auto* gone = Engine::GameObject::Create("Gone")->AddComponent<Listener>();
  auto shared = std::make_shared<SharedListener>();
  VRSystemManager::AddVRModeChangeListener(failing);
  VRSystemManager::AddVRModeChangeListener(gone);
  VRSystemManager::AddVRModeChangeListener(std::weak_ptr<IVRModeChangedListener>(shared));
  VRSystemManager::AddVRModeChangeListener(static_cast<IVRModeChangedListener*>(nullptr));
  // Three and not four: the null pointer is not taken into the list.
  EXPECT_EQ(VRSystemManager::vrModeChangedListenerCount(), 3u);

  // Nothing is removed from the list by hand. The next telling finds the destroyed listener and
  // drops it, which brings the count from 3 to 2.
  Engine::Object::Destroy(gone->gameObject());
  VRSystemManager::SwitchVRView(true);
  world.host.Step();
  EXPECT_EQ(VRSystemManager::vrModeChangedListenerCount(), 2u);
  // This listener was added after the failing one and is still told, so an exception does not stop
  // the round.
  EXPECT_EQ(shared->heard, (std::vector<bool>{false, true}));

  // Releases the last owner, so the weak pointer expires. The next round drops the entry and
  // leaves only the failing listener.
  shared.reset();
  VRSystemManager::SwitchVRView(false);
  world.host.Step();
  EXPECT_EQ(failing->heard, (std::vector<bool>{false, true, false})) << "a listener that throws stays";
  EXPECT_EQ(VRSystemManager::vrModeChangedListenerCount(), 1u);
  // The failing listener throws in both rounds after a switch, and before that once while being
  // added, hence a lower bound and not an exact count.
  EXPECT_GE(log.Count(LogType::Exception, "listener failed"), 2);
}

TEST(ViewSwitch, ASwitchScheduledBeforeAResetTellsNoOne) {
  AppWorld world;
  UseSystem("quendalCardboardVR");
  auto* listener = Engine::GameObject::Create("Listener")->AddComponent<Listener>();
  VRSystemManager::AddVRModeChangeListener(listener);
  VRSystemManager::SwitchVRView(true);
  // Comes between the switch and the frame in which listeners would be told. That pending round
  // must not reach anyone afterwards.
  VRSystemManager::ResetForTests();
  // One frame would be enough for a pending round to arrive. The second leaves room for a late
  // one.
  world.host.Step(2);
  // The single false is the view reported when the listener was added.
  EXPECT_EQ(listener->heard, (std::vector<bool>{false}));
}

// ---- node tracking ----

XRNodeState Node(XRNode kind, bool tracked, std::uint64_t id) {
  XRNodeState s;
  s.nodeType = kind;
  s.tracked = tracked;
  s.uniqueID = id;
  return s;
}

TEST(NodeTracking, LayerEventsUpdateTheNodeListAndControllerAvailability) {
  AppWorld world;
  LogCapture log;
  // Under OpenVR a hand's controller counts as available when its node is tracked and a joystick
  // with the family's keywords is present, so the test can vary the two conditions separately.
  UseSystem("OpenVR", RP::WindowsPlayer, "Vive");
  std::vector<std::pair<XRNode, bool>> exist;
  VRSystemManager::onVRNodeExistChangedEvent().Subscribe([&](XRNode n, bool e) { exist.emplace_back(n, e); });
  int nodeEvents = 0;
  VRSystemManager::onNodeChangedEvent().Subscribe([&] { ++nodeEvents; });
  // The name holds both keywords of the right hand, "OpenVR Controller" and "Right". No name holds
  // "Left", so the left hand stays without a joystick.
  XRLayer::SetJoystickNames({"OpenVR Controller(Vive. Controller MV) - Right"});

  XRLayer::AddNode(Node(XRNode::RightHand, true, 7));
  XRLayer::AddNode(Node(XRNode::LeftHand, false, 8));
  EXPECT_TRUE(VRSystemManager::IsControllerAvailable(XRNode::RightHand));
  EXPECT_FALSE(VRSystemManager::IsControllerAvailable(XRNode::LeftHand)) << "no left joystick";

  // Losing track changes the entry but keeps it in the list. Only RemoveNode takes it out, as the
  // sizes 2 and later 1 show.
  XRLayer::SetNodeTracked(XRNode::RightHand, false);
  ASSERT_EQ(VRSystemManager::xrNodeList().size(), 2u);
  EXPECT_FALSE(VRSystemManager::IsControllerAvailable(XRNode::RightHand)) << "entry kept, untracked";
  // RightHand was added first but is printed as Node1 after its update, so the place in the list
  // does not follow the order of adding.
  EXPECT_TRUE(log.Count(LogType::Log, "Node0 = LeftHand untracked 8") > 0);
  EXPECT_TRUE(log.Count(LogType::Log, "Node1 = RightHand untracked 7") > 0);
  XRLayer::SetNodeTracked(XRNode::RightHand, true);
  EXPECT_TRUE(VRSystemManager::IsControllerAvailable(XRNode::RightHand));
  XRLayer::RemoveNode(XRNode::RightHand);
  EXPECT_FALSE(VRSystemManager::IsControllerAvailable(XRNode::RightHand));
  EXPECT_EQ(VRSystemManager::xrNodeList().size(), 1u);

  // The number of lines is taken just before the event, because a node kind that is not watched
  // must leave no trace in the log.
  const int logged = static_cast<int>(log.lines.size());
  XRLayer::AddNode(Node(XRNode::GameController, true, 9));  // not watched
  EXPECT_EQ(static_cast<int>(log.lines.size()), logged);

  using P = std::pair<XRNode, bool>;
  // One entry per event on a watched node, carrying whether the node is now tracked: right added,
  // left added untracked, right lost, right found, right removed. The game controller adds none.
  EXPECT_EQ(exist, (std::vector<P>{P{XRNode::RightHand, true}, P{XRNode::LeftHand, false}, P{XRNode::RightHand, false},
                                   P{XRNode::RightHand, true}, P{XRNode::RightHand, false}}));
  // The general node event fires once for each of the same five changes.
  EXPECT_EQ(nodeEvents, 5);
  // Exactly one although RightHand became tracked twice: finding a known node again is not logged
  // as adding it.
  EXPECT_EQ(log.Count(LogType::Log, "VRSystemManager.OnXRNodeAdded() New node added, type=RightHand"), 1);
  EXPECT_EQ(log.Count(LogType::Log, "VRSystemManager.OnXRNodeLost() node track lost, type=RightHand"), 1);
  EXPECT_EQ(log.Count(LogType::Log, "VRSystemManager.OnXRNodeRemoved() node removed, type=RightHand"), 1);
}

TEST(NodeTracking, TheSimpleGyroWatchesNoNodeAndThePicoNeverReadsTheList) {
  AppWorld world;
  UseSystem("SimpleGyroMono");
  // The head itself is added, yet the list stays empty, so this system leaves out even the node it
  // might be expected to follow.
  XRLayer::AddNode(Node(XRNode::Head, true, 1));
  EXPECT_TRUE(VRSystemManager::xrNodeList().empty());

  UseSystem("PicoVR");
  PicoSdk::SetControllerConnectionState(0, PicoSdk::ControllerConnected);
  // The one connected controller answers for both hands.
  EXPECT_TRUE(VRSystemManager::IsControllerAvailable(XRNode::LeftHand));
  EXPECT_TRUE(VRSystemManager::IsControllerAvailable(XRNode::RightHand));
  // Availability came from the Pico SDK's connection state, so the facade had no need to fill its
  // node list.
  EXPECT_TRUE(VRSystemManager::xrNodeList().empty());
}

// ---- the Pico controller and focus ----

TEST(PicoController, ConnectDisconnectKeysAndProximity) {
  AppWorld world;
  UseSystem("PicoVR");
  VRSystemManager::InstallAppHooks();
  PicoSdk::SetPSensorState(PicoSdk::ProximityFar);  // taken off before the first frame
  Engine::GameObject::Create("AppManager")->AddComponent<AppManager>(AppManager::EditorData{});
  std::vector<bool> focus;
  AppManager::onAppFocusEvent.Subscribe([&](bool f) { focus.push_back(f); });
  int nodeEvents = 0;
  VRSystemManager::onNodeChangedEvent().Subscribe([&] { ++nodeEvents; });
  // Three frames with the headset off give one false, because only a change from the focused start
  // is reported.
  world.host.Step(3);
  EXPECT_EQ(focus, (std::vector<bool>{false})) << "reported once: the system starts focused";
  // The first frames raise node events of their own, so the checks below compare with this count
  // instead of a fixed number.
  const int afterRefresh = nodeEvents;
  PicoSdk::SetPSensorState(PicoSdk::ProximityNear);
  world.host.Step();
  EXPECT_EQ(focus, (std::vector<bool>{false, true}));
  EXPECT_EQ(nodeEvents, afterRefresh + 1) << "the rig re-chooses its input node on a focus change";

  PicoSdk::SetControllerConnectionState(0, PicoSdk::ControllerConnected);
  // The connection event comes straight from the SDK call, without a frame.
  EXPECT_EQ(nodeEvents, afterRefresh + 2);
  EXPECT_TRUE(VRSystemManager::IsControllerAvailable(XRNode::RightHand));
  PicoSdk::SetControllerKey(0, PicoSdk::KeyTrigger, true);
  // Key changes are seen as down or up only once a frame has run, so each change of the trigger is
  // followed by a step.
  world.host.Step();
  EXPECT_TRUE(PicoSdk::GetControllerKeyDown(0, PicoSdk::KeyTrigger));
  PicoSdk::SetControllerKey(0, PicoSdk::KeyTrigger, false);
  world.host.Step();
  EXPECT_TRUE(PicoSdk::GetControllerKeyUp(0, PicoSdk::KeyTrigger));
  // The disconnect raises one more node event at once. The left hand is asked here because the
  // same controller served both.
  PicoSdk::SetControllerConnectionState(0, 0);
  EXPECT_EQ(nodeEvents, afterRefresh + 3);
  EXPECT_FALSE(VRSystemManager::IsControllerAvailable(XRNode::LeftHand));
  // The handler refers to the local focus vector, and the event outlives this test because it is
  // static.
  AppManager::onAppFocusEvent.Clear();
}

// ---- the other families' platform hooks ----

TEST(Families, PauseTurnsIntoFocusOnTheCardboardAndGyroSystems) {
  // Each name gets its own world, AppManager and focus list, so that two entries are expected in
  // every round.
  for (const char* name : {"GoogleVR", "quendalCardboardVR", "SimpleGyroMono"}) {
    AppWorld world;
    UseSystem(name);
    VRSystemManager::InstallAppHooks();
    Engine::GameObject::Create("AppManager")->AddComponent<AppManager>(AppManager::EditorData{});
    std::vector<bool> focus;
    AppManager::onAppFocusEvent.Subscribe([&](bool f) { focus.push_back(f); });
    // The AppManager gets its first frame before the pause, so that start-up is over when the
    // pause arrives.
    world.host.Step();
    // Pausing is turned into a loss of focus and resuming into its return, both within these
    // calls. No frame runs before the check.
    Engine::Application::SetPaused(true);
    Engine::Application::SetPaused(false);
    EXPECT_EQ(focus, (std::vector<bool>{false, true})) << name;
    // Cleared inside the loop, because the vector the handler writes to ends with this round.
    AppManager::onAppFocusEvent.Clear();
  }
}

TEST(Families, TheCardboardViewerHoldsTheSleepLockAndNoVRRunsInTheBackground) {
  AppWorld world;
  VRSystemManager::InstallAppHooks();
  UseSystem("quendalCardboardVR");
  auto* app = Engine::GameObject::Create("AppManager")->AddComponent<AppManager>(AppManager::EditorData{});
  // The key is compared letter by letter, so it has to be spelled just as the system spells it.
  EXPECT_TRUE(app->preventSleepKeys().contains("VRSystemQuendalCardbord"));
  // Turned off first, so that the true below can come only from the NoVR system.
  Engine::Application::SetRunInBackground(false);
  UseSystem("NoneVR");
  // Called for its effect, not its result: asking for the system makes sure it has been built, and
  // setting it up turns on running in the background.
  VRSystemManager::vrSystem();
  EXPECT_TRUE(Engine::Application::runInBackground());
}

TEST(Families, GoogleVRLoadsTheDeviceOnTheFirstSwitchEvenWithXROn) {
  AppWorld world;
  UseSystem("GoogleVR");
  // With no actions set, the AppManager cannot ask the facade for a view change, so the calls on
  // google below are the only ones that drive the system.
  AppManager::xrActions = {};  // the application object below does not drive the facade
  // The cast is unchecked and holds because UseSystem named GoogleVR just above. The reference is
  // good until the next reset of the facade.
  auto& google = static_cast<VRSystemGoogleVR&>(VRSystemManager::vrSystem());
  google.SwitchStereoView(true);
  // The flag stays set, so the first load is still to come once an AppManager exists.
  EXPECT_TRUE(google.firstTimeLoad()) << "ignored without an application object";

  Engine::GameObject::Create("AppManager")->AddComponent<AppManager>(AppManager::EditorData{});
  // XR being on would normally mean there is nothing to do. The first load has to run all the
  // same, because the device has not been loaded yet.
  XRLayer::SetEnabled(true);
  int nodeEvents = 0;
  VRSystemManager::onNodeChangedEvent().Subscribe([&] { ++nodeEvents; });
  google.SwitchStereoView(true);
  // The flag is cleared when the load starts, not when it is finished, so it does not tell that
  // the device is ready.
  EXPECT_FALSE(google.firstTimeLoad());
  // The load is spread over frames: the device name is there after one, the recentering has
  // happened after four, and the node event comes in the fifth. The event is last, so whoever
  // hears it finds a recentered view.
  world.host.Step(1);
  EXPECT_EQ(XRLayer::loadedDeviceName(), "cardboard");
  world.host.Step(3);
  EXPECT_EQ(XRLayer::recenterCount(), 1);
  EXPECT_EQ(nodeEvents, 0);
  world.host.Step(1);
  EXPECT_EQ(nodeEvents, 1);

  google.SwitchStereoView(true);  // XR is on and the first load is done: nothing starts
  // Eight frames are more than the five that a full load took, so a second load would have shown
  // up by now.
  world.host.Step(8);
  EXPECT_EQ(XRLayer::recenterCount(), 1);
  EXPECT_EQ(nodeEvents, 1);

  google.SwitchStereoView(false);
  // Switching off also takes several frames. XR is off by the third, and the node event has
  // followed by the sixth.
  world.host.Step(3);
  EXPECT_FALSE(XRLayer::enabled());
  world.host.Step(3);
  EXPECT_EQ(nodeEvents, 2);
}

TEST(Families, ReorientationReachesTheFacadesListeners) {
  AppWorld world;
  LogCapture log;
  int heard = 0;
  VRSystemManager::onVRReorientationTriggerEvent().Subscribe([&] { ++heard; });
  // Triggered on the system but heard on the facade, which passes the event on within the same
  // call.
  VRSystemManager::vrSystem().TriggerReOrientation();
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(log.Count(LogType::Log, "VRSystemManager onVRReorientationTriggerEvent triggered.") > 0);
}

// ---- rig queries of the camera and the nodes ----

class StereoCamera : public CustomMainCameraBehaviour {
 public:
  // Each request is stored, so the test can tell a single call from a repeated one.
  void SwitchStereoContentMode(bool stereo) override { modes.push_back(stereo); }
  std::vector<bool> modes;
};

TEST(RigQueries, CameraAndNodesWithAndWithoutARig) {
  AppWorld world;
  EXPECT_EQ(UserRigManager::GetActiveCamera(), nullptr);
  EXPECT_EQ(UserRigManager::GetActiveCameraRotation(), Engine::Vector3(0, 0, 0));
  EXPECT_EQ(UserRigManager::GetNodeTransform(XRNode::Head), nullptr);
  // Has no effect without a rig and is not kept for later: the camera set up below hears only the
  // second request.
  UserRigManager::SetEnableStereoCamera(true);

  Engine::GameObject* rigObject = Engine::GameObject::Create("UserRig");
  auto* rig = rigObject->AddComponent<UserRigManager>();
  rig->headTransform = Engine::GameObject::Create("Head", rigObject->transform())->transform();
  rig->leftHandTransform = Engine::GameObject::Create("Left", rigObject->transform())->transform();
  rig->rightHandTransform = Engine::GameObject::Create("Right", rigObject->transform())->transform();
  // A rig alone is not enough. Until it has an active camera container, the rotation falls back to
  // identity.
  EXPECT_EQ(UserRigManager::GetActiveCameraQuaternion(), Engine::Math::Identity()) << "no camera container yet";

  Engine::GameObject* cameraObject = Engine::GameObject::Create("Camera", rigObject->transform());
  auto* container = cameraObject->AddComponent<CameraContainer>();
  auto* camera = cameraObject->AddComponent<Engine::Camera>();
  auto* behaviour = cameraObject->AddComponent<StereoCamera>();
  // The tracker hangs below the camera, which hangs below the rig, so its world rotation takes in
  // the rig's turn.
  Engine::Transform* tracker = Engine::GameObject::Create("Tracker", cameraObject->transform())->transform();
  container->customBehaviour = behaviour;
  container->mainCamera = camera;
  container->headTrackerTransform = tracker;
  rig->activeCameraInstance = container;
  rigObject->transform()->SetLocalEulerAngles({0, 90, 0});
  tracker->SetLocalEulerAngles({10, 0, 0});

  EXPECT_EQ(UserRigManager::GetActiveCamera(), camera);
  // The behaviour reaches the same camera that the container was given, so the two ways to it
  // agree.
  EXPECT_EQ(behaviour->mainCam(), camera);
  // The rotation is the tracker's in the world: 90 degrees of yaw from the rig and 10 of pitch
  // from the tracker itself give (10, 90).
  const Engine::Vector3 euler = UserRigManager::GetActiveCameraRotation();
  EXPECT_NEAR(euler.x, 10, 1e-3);
  EXPECT_NEAR(euler.y, 90, 1e-3);
  UserRigManager::SetEnableStereoCamera(true);
  EXPECT_EQ(behaviour->modes, (std::vector<bool>{true}));
  EXPECT_EQ(UserRigManager::GetNodeTransform(XRNode::Head), rig->headTransform);
  EXPECT_EQ(UserRigManager::GetNodeTransform(XRNode::LeftHand), rig->leftHandTransform);
  EXPECT_EQ(UserRigManager::GetNodeTransform(XRNode::RightHand), rig->rightHandTransform);
  // Only the head and the two hands have a transform in the rig, and this other node kind gets
  // null although the rig exists.
  EXPECT_EQ(UserRigManager::GetNodeTransform(XRNode::CenterEye), nullptr);
}

TEST(NoVRCamera, TheFieldOfViewFollowsTheWindowsAspect) {
  AppWorld world;
  LogCapture log;
  // The size is set and a frame is run before the camera is made, so the camera starts out on 1600
  // by 900 and this resize is not logged as a change.
  Engine::Input::PushEvent(Engine::InputEvent::ScreenResize({1600, 900}));
  world.host.Step();
  auto* camera = Engine::GameObject::Create("Camera")->AddComponent<NoVRMainCameraBehaviour>();
  world.host.Step();
  // The vertical angle follows from the horizontal one: 2 * atan(tan(50) * 900 / 1600) is about
  // 67.7 degrees, and only the whole part is kept.
  EXPECT_EQ(camera->cameraFieldOfView(), 67) << "100 degrees across a 16:9 screen";
  Engine::Input::PushEvent(Engine::InputEvent::ScreenResize({1200, 900}));
  world.host.Step();
  // A narrower window needs a taller angle for the same width: 2 * atan(tan(50) * 900 / 1200) is
  // about 83.6, cut to 83.
  EXPECT_EQ(camera->cameraFieldOfView(), 83) << "the same 100 degrees across 4:3";
  EXPECT_EQ(log.Count(LogType::Log, "screen size changed: 1200*900"), 1);
  // A further frame at the same size. The camera compares with the size it saw last, so no second
  // line is written.
  world.host.Step();
  EXPECT_EQ(log.Count(LogType::Log, "screen size changed"), 1) << "only a change is logged";
}

}  // namespace
