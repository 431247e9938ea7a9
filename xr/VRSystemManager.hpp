#pragma once
// The facade through which the app learns what headset it runs on and switches the stereo (VR) view.
// It owns the one XR system of the process, created on first use: the one the device profile's
// "xrSystem" names (the Pico system by default). It keeps the XR layer's watched nodes, tells
// listeners of every view switch one frame later, and relays the system's focus changes to the
// application object, its recentre requests and its node changes to the rig.
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/platform/XRLayer.hpp"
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
  // Copies of the watched nodes that exist (at most one per node kind).
  static const std::vector<Engine::XR::XRNodeState>& xrNodeList();

  // The system a device profile's "xrSystem" names; an unknown name logs an error and gives the
  // Pico system.
  static std::unique_ptr<VRSystemBase> CreateSystem(const std::string& xrSystemName);

  // Appends a listener and tells it the current view at once. A listener that is a component is
  // held by a weak handle and dropped once destroyed; so is one given as a weak pointer. Any other
  // listener must outlive the process. A listener whose call throws is logged and kept.
  static void AddVRModeChangeListener(IVRModeChangedListener* listener);
  static void AddVRModeChangeListener(std::weak_ptr<IVRModeChangedListener> listener);
  static std::size_t vrModeChangedListenerCount();

  // Before the application object's first frame: takes the user's start view once the project's
  // default user settings are applied, then switches to it.
  static void RefreshVRView();
  // Sets the view (togglable systems only); the system and the listeners hear of it one frame later.
  static void SwitchVRView(bool enableVR);
  static void SwitchVRView() { SwitchVRView(!vrViewEnabled()); }
  static void DisableVRView() { SwitchVRView(false); }

  // Without the engine's XR layer (the record's engineXRSystem false) the system answers alone;
  // otherwise the node must exist in the node list too, and its tracked flag answers.
  static bool IsControllerAvailable(XRNode node);
  // The audio device of a tethered headset on Windows; empty elsewhere.
  static std::string GetAudioOutputDevice();

  static void FrameTick() { vrSystem().FrameTick(); }
  static void PhysicsTick() { vrSystem().PhysicsTick(); }
  // Writes the node status log.
  static void RefreshNodes();

  // Makes this facade what the application object (AppManager::xrActions) and the device
  // description ask of the XR layer; done before the application object is created.
  static void InstallAppHooks();

  static Engine::Event<>& onVRReorientationTriggerEvent();
  // A watched node appeared (with its tracked flag), disappeared or changed tracking.
  static Engine::Event<XRNode, bool>& onVRNodeExistChangedEvent();
  // After every input-node change and every view switch.
  static Engine::Event<>& onNodeChangedEvent();
  // A view switch on a togglable system: true makes DisableVRView navigation's back-key override,
  // false removes that override if it is still in place.
  static Engine::Event<bool>& onBackOverrideRequested();

  // Builds the facade again (view, listeners, nodes) on next use, around the given system (by
  // default the one the device profile names).
  static void ResetForTests(std::unique_ptr<VRSystemBase> system = nullptr);

 private:
  static const AppVRRuntimeInfo& info() { return vrSystem().vrRuntimeInfo(); }
};

}  // namespace Orvanta
