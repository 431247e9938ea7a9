/*
 * Describes each headset family to the rest of the app by filling its capability record and, where
 * needed, its controller keywords. Initialize in the base calls Initialize_RuntimeInfo, so
 * overrides do their own work around that call. Google VR also switches its device at run time:
 * SwitchStereoView starts a task that spreads the work over frames and ends with a node-changed
 * event.
 */
#include "xr/VRSystemFamilies.hpp"

#include "appstate/AppManager.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Task.hpp"

namespace Orvanta {

namespace {

using Engine::XR::XRLayer;

bool OnAndroid() { return Engine::Application::platform() == Engine::RuntimePlatform::Android; }

// The XR device is switched over frames, one step per frame; nothing is left to do once the system
// that started it is gone.
Engine::Task SwitchCardboardTask(std::weak_ptr<int> alive, VRSystemGoogleVR* system, bool enable) {
  // The task holds a plain pointer to the system, so this check has to follow a wait before the
  // pointer is used again. The weak reference expires with the system and does not prolong its
  // life.
  const auto step = [&] { return !alive.expired(); };
  co_await Engine::NextFrame();
  if (!step()) co_return;
  // Loading is skipped when the right device is already present. A frame passes before the device
  // is switched on or off.
  if (XRLayer::loadedDeviceName() != system->GetVRDeviceName()) XRLayer::LoadDeviceByName(system->GetVRDeviceName());
  co_await Engine::NextFrame();
  if (!step()) co_return;
  if (enable) {
    XRLayer::SetEnabled(true);
    co_await Engine::NextFrame();
    co_await Engine::NextFrame();
    if (!step()) co_return;
    XRLayer::Recenter();
  } else {
    co_await Engine::NextFrame();
    if (!step()) co_return;
    XRLayer::SetEnabled(false);
    co_await Engine::NextFrame();
    co_await Engine::NextFrame();
  }
  co_await Engine::NextFrame();
  if (!step()) co_return;
  // Raised last, once the switch has had its frames, so that listeners choose their input node
  // from the new state.
  system->TriggerNodeChangedEvent();
}

}  // namespace

// ---- Google VR ----

void VRSystemGoogleVR::Initialize() {
  SubscribePauseRelay();
  VRSystemBase::Initialize();
  firstTimeLoad_ = true;
}

void VRSystemGoogleVR::Initialize_RuntimeInfo() {
  bool forced = false;
  const std::string& model = Engine::Application::profile().deviceModel;
  for (const std::string& name : FORCE_VR_DEVICE_NAME_MODEL) {
    // Any listed name found inside the model text is enough. Empty entries are skipped because
    // they would match every model.
    if (!name.empty() && model.find(name) != std::string::npos) forced = true;
  }
  if (forced)
    Engine::Debug::Log("VRSystemGoogleVR.Initialize_RuntimeInfo() device is recognized as a valid VR Device!");
  AppVRRuntimeInfo info(XRSystemType::GoogleVR, !forced, forced, false, 2, false);
  info.xrHeadDevice = XRHeadDeviceType::Cardboard;
  info.nativeTextInput = true;
  vrRuntimeInfo_ = info;
}

std::string VRSystemGoogleVR::GetVRDeviceName() const {
  if (Engine::Application::isEditor()) return "None";
  // Initialize_RuntimeInfo stores Cardboard, so the second name applies once SetVrRuntimeInfo has
  // stored another head device.
  return vrRuntimeInfo_.xrHeadDevice == XRHeadDeviceType::Cardboard ? "cardboard" : "daydream";
}

void VRSystemGoogleVR::SwitchStereoView(bool enable) {
  // Returns before firstTimeLoad_ is cleared, so the first real switch is still due later.
  if (!AppManager::instance()) return;
  const bool xrOn = XRLayer::enabled();
  // The first request runs even if XR already is in the wanted state. Enabling with XR on starts
  // the task once; the same call afterwards does nothing.
  if (enable && (!xrOn || firstTimeLoad_)) Engine::Tasks::Start(SwitchCardboardTask(alive_, this, true));
  if (!enable && (xrOn || firstTimeLoad_)) Engine::Tasks::Start(SwitchCardboardTask(alive_, this, false));
  firstTimeLoad_ = false;
}

// ---- the app's own cardboard viewer ----

void VRSystemQuendalCardbord::Initialize() {
  SubscribePauseRelay();
  VRSystemBase::Initialize();
  AppManager::SetPreventSleep(true, PREVENT_SLEEP_KEY);
}

void VRSystemQuendalCardbord::Initialize_RuntimeInfo() {
  AppVRRuntimeInfo info(XRSystemType::quendalCardboardVR, true, false, false, 2, false);
  info.xrHeadDevice = XRHeadDeviceType::quendalCardboardCam;
  info.nativeTextInput = true;
  vrRuntimeInfo_ = info;
}

// ---- no VR ----

void VRSystemNone::Initialize() {
  VRSystemBase::Initialize();
  // Keeps the application running while its window is not in front.
  Engine::Application::SetRunInBackground(true);
}

void VRSystemNone::Initialize_RuntimeInfo() {
  AppVRRuntimeInfo info(XRSystemType::NoneVR, false, false, false, 1, false);
  info.nativeTextInput = true;
  vrRuntimeInfo_ = info;
}

// ---- Oculus ----

void VRSystemOculus::Initialize_RuntimeInfo() {
  vrRuntimeInfo_ = AppVRRuntimeInfo(XRSystemType::Oculus, false, true, true, OnAndroid() ? 3 : 4, !OnAndroid());
}

std::vector<std::string> VRSystemOculus::GetControllerNameKeyword(XRNode node) {
  // Touch controllers are told apart by side, and any node but LeftHand counts as right. Other
  // controllers are matched by one keyword without a side, so both hands get the same answer.
  if (vrRuntimeInfo_.xrController == XRControllerDeviceType::OculusTouch)
    return {VR_CONTROLLER_OCULUS_TOUCH, node == XRNode::LeftHand ? "Left" : "Right"};
  return {VR_CONTROLLER_OCULUS_GO};
}

// ---- OpenVR ----

void VRSystemOpenVR::Initialize_RuntimeInfo() {
  AppVRRuntimeInfo info(XRSystemType::OpenVR, false, true, true, 4, true);
  const std::string model = XRLayer::model();
  // The first match decides: a model containing "Oculus" gives OculusRift, one containing "Vive"
  // gives HTCVive. An empty or unfamiliar model gives Unknown, which still leads to the engine XR
  // camera template.
  if (model.empty()) {
    Engine::Debug::LogError("VRSystemOpenVR.Initialize_RuntimeInfo() XR device model is missing!");
    info.xrHeadDevice = XRHeadDeviceType::Unknown;
  } else if (model.find("Oculus") != std::string::npos) {
    info.xrHeadDevice = XRHeadDeviceType::OculusRift;
  } else if (model.find("Vive") != std::string::npos) {
    info.xrHeadDevice = XRHeadDeviceType::HTCVive;
  } else {
    info.xrHeadDevice = XRHeadDeviceType::Unknown;
  }
  info.xrController = XRControllerDeviceType::SteamVRGenericController;
  vrRuntimeInfo_ = info;
}

std::vector<std::string> VRSystemOpenVR::GetControllerNameKeyword(XRNode node) {
  // The side must appear in the joystick name, otherwise one controller would count for both
  // hands.
  return {VR_CONTROLLER_OPENVR_CONTROLLER, node == XRNode::LeftHand ? "Left" : "Right"};
}

// ---- Wave ----

void VRSystemWave::Initialize_RuntimeInfo() {
  AppVRRuntimeInfo info(XRSystemType::WaveVR, false, true, true, 3, false);
  info.xrHeadDevice = XRHeadDeviceType::WaveVR;
  info.xrController = XRControllerDeviceType::WaveVRGenericController;
  info.engineXRSystem = false;
  vrRuntimeInfo_ = info;
}

// ---- simple gyroscope ----

void VRSystemSimpleGyro::Initialize() {
  SubscribePauseRelay();
  VRSystemBase::Initialize();
  // Empties the set filled by the base constructor, so detectNodeChange() names no node whose
  // events should be handled.
  m_DetectNodeChange.clear();
}

void VRSystemSimpleGyro::Initialize_RuntimeInfo() {
  AppVRRuntimeInfo info(XRSystemType::SimpleGyroMono, false, false, false, 2, false);
  // On other platforms the head device stays as the record's constructor set it.
  if (Engine::Application::isMobilePlatform() || Engine::Application::isEditor())
    info.xrHeadDevice = XRHeadDeviceType::smartphoneGyro;
  vrRuntimeInfo_ = info;
}

}  // namespace Orvanta
