#pragma once
// Base of the XR systems, one per headset family; the build creates exactly one (VRSystemManager).
#include "engine/Event.hpp"
#include "xr/XRTypes.hpp"

namespace Orvanta {

class VRSystemBase {
 public:
  VRSystemBase() = default;
  VRSystemBase(const VRSystemBase&) = delete;
  VRSystemBase& operator=(const VRSystemBase&) = delete;
  virtual ~VRSystemBase() = default;

  const AppVRRuntimeInfo& vrRuntimeInfo() const { return vrRuntimeInfo_; }
  void SetVrRuntimeInfo(const AppVRRuntimeInfo& info) { vrRuntimeInfo_ = info; }

  // Builds the capability record and logs it.
  virtual void Initialize();
  virtual void Initialize_RuntimeInfo() = 0;
  virtual bool IsControllerConnected() { return vrRuntimeInfo_.xrController != XRControllerDeviceType::None; }
  // Each frame: reports a change of focus.
  virtual void FrameTick() { Update_AppFocusState(); }
  virtual void PhysicsTick() {}
  virtual bool HasVRFocus();
  virtual void SwitchStereoView(bool enableStereo) {}

  void Update_AppFocusState();
  void TriggerFocusChanged(bool isFocus);
  void TriggerReOrientation() { reOrientationEvent.Raise(); }
  void TriggerNodeChangedEvent() { nodeChangedEvent.Raise(); }

  Engine::Event<> reOrientationEvent;
  Engine::Event<bool> vrFocusChangedEvent;
  Engine::Event<> nodeChangedEvent;  // the usable input nodes may have changed

 protected:
  AppVRRuntimeInfo vrRuntimeInfo_;

 private:
  bool appInputFocus_ = true;
};

}  // namespace Orvanta
