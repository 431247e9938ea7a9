/*
 * Keeps a single HUD alive across scenes and feeds the same element models to its overlay and
 * world groups. A scene replaces the model list, has InitializeElements build it in both groups,
 * switches the display and finally clears it. Both groups stay built, so a change of VR mode only
 * swaps which one is active.
 */
#include "scenes/UserHUDManager.hpp"

#include "appstate/NavigationManager.hpp"
#include "engine/Log.hpp"
#include "foundation/util/MethodExtend.hpp"
#include "xr/VRSystemManager.hpp"

namespace Orvanta {

namespace {
MediaInteractionDataModelPtr MakeCommandModel(const char* typeKey, CommandType command) {
  auto model = std::make_shared<MediaInteractionDataModel>(typeKey);
  // Stored under the key "Command" whatever the type key is, so the stall indicator carries a
  // command too, namely none.
  model->miAdditionalData["Command"] = SceneCommandModel(command);
  return model;
}
}  // namespace

void UserHUDManager::OnCreate() {
  // A second manager removes its own object and returns before kept_ is set, so its OnStart
  // registers no listener and its OnDestroy leaves the first instance in place.
  if (instance_.Get()) {
    Engine::Object::Destroy(gameObject());
    return;
  }
  Engine::DontDestroyOnLoad(gameObject()->transform()->root()->gameObject());
  instance_ = this;
  kept_ = true;
  showHUD = true;
  dynamicEleDataList.clear();
  // The instance is looked up when the action runs, so no pointer to this object is captured.
  NavigationManager::hudActions.clearElements = [] {
    if (auto* hud = instance()) hud->ClearElements();
  };
}

void UserHUDManager::OnStart() {
  if (kept_) VRSystemManager::AddVRModeChangeListener(this);
}

void UserHUDManager::OnDestroy() {
  if (instance_ == this) {
    instance_.Reset();
    NavigationManager::hudActions.clearElements = nullptr;
  }
}

void UserHUDManager::SetNewElementDataDict(const std::vector<MediaInteractionDataModelPtr>& newEleDicts) {
  // Replaces the previous scene's models; null entries are dropped by AddElementData. Nothing is
  // built until InitializeElements.
  dynamicEleDataList.clear();
  for (const auto& m : newEleDicts) AddElementData(m);
}

void UserHUDManager::AddElementData(MediaInteractionDataModelPtr parameter) {
  if (parameter) dynamicEleDataList.push_back(std::move(parameter));
}

void UserHUDManager::InitializeElements() {
  std::vector<std::string> names;
  for (const auto& m : dynamicEleDataList) names.push_back(m->ToString());
  Engine::Debug::LogFormat("UserHUDManager.InitializeElements(): ready to initiate HUD elements, count={0}\r\n{1}",
                           dynamicEleDataList.size(), ZemkoLib::MethodExtend::EnumerableToString(names, false));
  if (auto* g = overlayHUDGroup.Get()) g->InitializeElements(dynamicEleDataList);
  if (auto* g = worldHUDGroup.Get()) g->InitializeElements(dynamicEleDataList);
}

void UserHUDManager::ClearElements() {
  dynamicEleDataList.clear();
  if (auto* g = overlayHUDGroup.Get()) g->RemoveAllElements();
  if (auto* g = worldHUDGroup.Get()) g->RemoveAllElements();
}

void UserHUDManager::SwitchHUDShow(bool setShow) {
  // The wish is remembered so that OnVRModeChanged can apply it again in the new mode. With true
  // and VR on, the world group is active and the overlay is not; with false both are off.
  showHUD = setShow;
  bool vr = VRSystemManager::vrViewEnabled();
  if (auto* g = overlayHUDGroup.Get()) g->gameObject()->SetActive(setShow && !vr);
  if (auto* g = worldHUDGroup.Get()) g->gameObject()->SetActive(setShow && vr);
}

void UserHUDManager::OnVRModeChanged(bool enable) {
  SwitchHUDShow(showHUD);
  if (auto* g = overlayHUDGroup.Get()) g->OnVRModeChanged(enable);
  if (auto* g = worldHUDGroup.Get()) g->OnVRModeChanged(enable);
}

MediaInteractionDataModelPtr UserHUDManager::GetReturnToLibraryButtonModel() {
  // Created on first use and then shared: callers get the same object, so a change made through
  // one pointer is seen by all.
  static const MediaInteractionDataModelPtr model = MakeCommandModel("Command", CommandType::backToLibrary);
  return model;
}
MediaInteractionDataModelPtr UserHUDManager::GetVideoStallIndicatorModel() {
  static const MediaInteractionDataModelPtr model = MakeCommandModel("Stream_Stall", CommandType::none);
  return model;
}
MediaInteractionDataModelPtr UserHUDManager::GetDebugButtonModel() {
  static const MediaInteractionDataModelPtr model = MakeCommandModel("Command", CommandType::reStart);
  return model;
}

}  // namespace Orvanta
