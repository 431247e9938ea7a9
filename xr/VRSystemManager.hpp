#pragma once
// The facade through which the app learns what headset it runs on and switches the stereo (VR) view.
// It owns the one XR system of the build (the Pico system), created on first use.
#include <memory>

#include "engine/Event.hpp"
#include "xr/VRSystemBase.hpp"
#include "xr/XRTypes.hpp"

namespace Orvanta {

class VRSystemManager {
 public:
  static XRSystemType xrSystem() { return info().xrSystem; }
  static XRHeadDeviceType xrHeadDevice() { return info().xrHeadDevice; }
  static XRControllerDeviceType xrControllerDevice() { return info().xrController; }
  static bool isVRTogglable() { return info().xrTogglable; }
  static bool isHighQuality() { return info().xrHighQuality; }
  static int suggestQualityLevel() { return info().graphicQualityLevel; }
  static bool useExternalScreen() { return info().extraScreen; }
  static bool nativeTextInputSupport() { return info().nativeTextInput; }
  static bool vrViewEnabled();
  static VRSystemBase& vrSystem();

  // Appends a listener and tells it the current view at once. A listener that is a component is
  // dropped once destroyed; any other listener must outlive the process.
  static void AddVRModeChangeListener(IVRModeChangedListener* listener);

  // Before the application object's first frame: takes the user's start view once the project's
  // default user settings are applied, then switches to it.
  static void RefreshVRView();
  // Sets the view (togglable systems only); the system and the listeners hear of it one frame later.
  static void SwitchVRView(bool enableVR);
  static void SwitchVRView() { SwitchVRView(!vrViewEnabled()); }
  static void DisableVRView() { SwitchVRView(false); }

  static void FrameTick() { vrSystem().FrameTick(); }
  static void PhysicsTick() { vrSystem().PhysicsTick(); }

  // Makes this facade what the application object (AppManager::xrActions) and the device
  // description ask of the XR layer; done before the application object is created.
  static void InstallAppHooks();

  static Engine::Event<>& onVRReorientationTriggerEvent();
  // After every input-node change and every view switch.
  static Engine::Event<>& onNodeChangedEvent();
  // A view switch on a togglable system: true asks navigation to make DisableVRView the back-key
  // override, false to remove that override if it is still in place.
  static Engine::Event<bool>& onBackOverrideRequested();

  // Builds the facade again (view, listeners) on next use, around the given system (by default the
  // build's own).
  static void ResetForTests(std::unique_ptr<VRSystemBase> system = nullptr);

 private:
  static const AppVRRuntimeInfo& info() { return vrSystem().vrRuntimeInfo(); }
};

}  // namespace Orvanta
