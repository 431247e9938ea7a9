/*
 * Supplies what the XR systems share: start-up, focus reporting and controller detection.
 * Initialize has the subclass fill the capability record before logging it, and
 * IsControllerConnected later relies on that record and on the subclass's keywords.
 */
#include "xr/VRSystemBase.hpp"

#include "appstate/AppManager.hpp"
#include "content/EnumName.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"

namespace Orvanta {

std::string AppVRRuntimeInfo::ToString() const {
  return Engine::Format("System={0}, Head={1}, Controller={2}", EnumName(xrSystem), EnumName(xrHeadDevice),
                        EnumName(xrController));
}

VRSystemBase::VRSystemBase()
    : m_DetectNodeChange{XRNode::CenterEye, XRNode::Head, XRNode::LeftHand, XRNode::RightHand} {}

void VRSystemBase::Initialize() {
  Initialize_RuntimeInfo();
  Engine::Debug::LogFormat("VRSystemBase.Initialize(): RuntimeInfo: {0}", vrRuntimeInfo_);
}

std::vector<std::string> VRSystemBase::GetControllerNameKeyword(XRNode) { return {""}; }

bool VRSystemBase::IsControllerConnected(XRNode node) {
  if (vrRuntimeInfo_.xrController == XRControllerDeviceType::None) return false;
  const std::vector<std::string> keywords = GetControllerNameKeyword(node);
  for (const std::string& name : Engine::XR::XRLayer::GetJoystickNames()) {
    bool all = true;
    // Keywords may occur anywhere in the name and in any order, but one missing keyword rejects it
    // and the next joystick is tried.
    for (const std::string& keyword : keywords) {
      if (name.find(keyword) == std::string::npos) {
        all = false;
        break;
      }
    }
    if (all) return true;
  }
  return false;
}

bool VRSystemBase::HasVRFocus() { return Engine::Application::isFocused(); }

void VRSystemBase::Update_AppFocusState() {
  const bool focused = HasVRFocus();
  // The stored state starts as true, so an application that begins without focus raises one event
  // with false on its first tick.
  if (focused == appInputFocus_) return;
  appInputFocus_ = focused;
  TriggerFocusChanged(focused);
}

void VRSystemBase::TriggerFocusChanged(bool isFocus) {
  Engine::Debug::LogFormat("VRSystemBase.TriggerFocusChanged() isFocus={0}", isFocus);
  vrFocusChangedEvent.Raise(isFocus);
}

void VRSystemBase::SubscribePauseRelay() {
  // Goes straight to the event without touching appInputFocus_, so listeners may receive the same
  // value twice.
  subscriptions_.Add(AppManager::onAppPauseEvent, [this](bool paused) { TriggerFocusChanged(!paused); });
}

}  // namespace Orvanta
