#include "xr/VRSystemBase.hpp"

#include "content/EnumName.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"

namespace Orvanta {

std::string AppVRRuntimeInfo::ToString() const {
  return Engine::Format("System={0}, Head={1}, Controller={2}", EnumName(xrSystem), EnumName(xrHeadDevice),
                        EnumName(xrController));
}

void VRSystemBase::Initialize() {
  Initialize_RuntimeInfo();
  Engine::Debug::LogFormat("VRSystemBase.Initialize(): RuntimeInfo: {0}", vrRuntimeInfo_);
}

bool VRSystemBase::HasVRFocus() { return Engine::Application::isFocused(); }

void VRSystemBase::Update_AppFocusState() {
  const bool focused = HasVRFocus();
  if (focused == appInputFocus_) return;
  appInputFocus_ = focused;
  TriggerFocusChanged(focused);
}

void VRSystemBase::TriggerFocusChanged(bool isFocus) {
  Engine::Debug::LogFormat("VRSystemBase.TriggerFocusChanged() isFocus={0}", isFocus);
  vrFocusChangedEvent.Raise(isFocus);
}

}  // namespace Orvanta
