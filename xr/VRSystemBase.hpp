#pragma once
// Base of the XR systems, one per headset family; the build creates exactly one (VRSystemManager).
#include <set>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/platform/XRLayer.hpp"
#include "xr/XRTypes.hpp"

namespace Orvanta {

using XRNode = Engine::XR::XRNode;

class VRSystemBase {
 public:
  // Watches centre eye, head and both hands.
  VRSystemBase();
  VRSystemBase(const VRSystemBase&) = delete;
  VRSystemBase& operator=(const VRSystemBase&) = delete;
  virtual ~VRSystemBase() = default;

  // The node kinds whose XR layer events the facade handles.
  virtual const std::set<XRNode>& detectNodeChange() const { return m_DetectNodeChange; }

  const AppVRRuntimeInfo& vrRuntimeInfo() const { return vrRuntimeInfo_; }
  void SetVrRuntimeInfo(const AppVRRuntimeInfo& info) { vrRuntimeInfo_ = info; }

  // Builds the capability record and logs it.
  virtual void Initialize();
  virtual void Initialize_RuntimeInfo() = 0;
  // False without a controller type; otherwise whether a connected joystick's name holds every
  // keyword of the node.
  virtual bool IsControllerConnected(XRNode node);
  virtual std::vector<std::string> GetControllerNameKeyword(XRNode node);
  // Each frame: reports a change of focus.
  virtual void FrameTick() { Update_AppFocusState(); }
  virtual void PhysicsTick() {}
  // Whether the application window has focus.
  virtual bool HasVRFocus();
  virtual void SwitchStereoView(bool enableStereo) {}

  void Update_AppFocusState();
  void TriggerFocusChanged(bool isFocus);
  void TriggerReOrientation() { reOrientationEvent.Raise(); }
  void TriggerNodeChangedEvent() { nodeChangedEvent.Raise(); }

  bool appInputFocus() const { return appInputFocus_; }

  Engine::Event<> reOrientationEvent;
  Engine::Event<bool> vrFocusChangedEvent;
  Engine::Event<> nodeChangedEvent;  // the usable input nodes may have changed

 protected:
  // Turns every pause of the application into a focus change (paused: focus lost).
  void SubscribePauseRelay();

  std::set<XRNode> m_DetectNodeChange;
  AppVRRuntimeInfo vrRuntimeInfo_;
  Engine::Subscriptions subscriptions_;

 private:
  bool appInputFocus_ = true;
};

}  // namespace Orvanta
