/*
 * Answers focus and controller questions from the Pico SDK and raises a node change whenever
 * either may have changed.
 */
#include "xr/VRSystemPicoVR.hpp"

#include "engine/Application.hpp"
#include "engine/Time.hpp"
#include "engine/platform/PicoSdk.hpp"

namespace Orvanta {

using Engine::Platform::PicoSdk;

// The handler captures this while the event belongs to the SDK, so the subscription must end with
// the object.
VRSystemPicoVR::~VRSystemPicoVR() { PicoSdk::controllerStatusChanged().Unsubscribe(controllerToken_); }

void VRSystemPicoVR::Initialize() {
  // A controller (dis)connection and every focus change make the rig re-choose its input node.
  controllerToken_ = PicoSdk::controllerStatusChanged().Subscribe([this](const std::string&) { TriggerNodeChangedEvent(); });
  vrFocusChangedEvent.Subscribe([this](bool) { TriggerNodeChangedEvent(); });  // before the facade's relay
  Engine::Time::SetTargetFrameRate(60);
  VRSystemBase::Initialize();
}

void VRSystemPicoVR::Initialize_RuntimeInfo() {
  // Not togglable, stereo on by default, high quality, quality level 3, no mirror screen.
  AppVRRuntimeInfo info(XRSystemType::PicoVR, false, true, true, 3, false);
  info.xrHeadDevice = XRHeadDeviceType::PicoHead;
  info.xrController = XRControllerDeviceType::PicoController;
  info.engineXRSystem = false;
  info.nativeTextInput = true;
  vrRuntimeInfo_ = info;
}

bool VRSystemPicoVR::HasVRFocus() {
  if (Engine::Application::isEditor()) return Engine::Application::isFocused();
  // Any sensor reading other than far counts as focus.
  return PicoSdk::GetPSensorState() != PicoSdk::ProximityFar;
}

bool VRSystemPicoVR::IsControllerConnected(XRNode) {
  return PicoSdk::GetControllerConnectionState(0) == PicoSdk::ControllerConnected;
}

}  // namespace Orvanta
