/*
 * Opens and closes a hotspot's content so that at most one hotspot is recorded as open in a
 * runtime. SetAdditionalData brings the model, from which the conditions, the autoplay and pause
 * flags and the actions are read; without a model they count as absent. Triggering, closing and
 * SetShow_Impl lead to ActivateContent, which closes the previous hotspot, sends the player its
 * pause or continue command and runs the activation actions. ResetValue drops the model and the
 * scene-wide handles.
 */
#include "hotspots/HotspotElementBase.hpp"

#include "appstate/AppAnalytic.hpp"
#include "appstate/AppLogicCenter.hpp"
#include "appstate/CommandExecuter.hpp"
#include "content/EnumName.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "scenes/elements/MIManager.hpp"

namespace Orvanta {

namespace {

// The scene-wide hotspots of the current runtime.
struct HotspotSceneState {
  Engine::Ref<HotspotElementBase> current;
  // Set only while ActivateContent(true) closes the previous hotspot, so that one can see who
  // takes over.
  Engine::Ref<HotspotElementBase> opening;
};

HotspotSceneState& SceneState() { return Engine::Runtime::Current().Service<HotspotSceneState>(); }

}  // namespace

HotspotElementBase* HotspotElementBase::currentShowHotspot() { return SceneState().current.Get(); }
HotspotElementBase* HotspotElementBase::newShowHotspot() { return SceneState().opening.Get(); }

void HotspotElementBase::SetAdditionalData(const AdditionalData& additionalData) {
  // Cleared first, so a reused element does not keep its last model when the new data has none.
  model_.reset();
  if (additionalData.find(HotspotConstant::PARAM_HOTSPOT) == additionalData.end()) {
    Engine::Debug::LogWarningFormat("HotspotElementBase.SetAdditionalData(): no {0} in the element's data",
                                    HotspotConstant::PARAM_HOTSPOT);
  } else {
    model_ = MediaInteractionDataModel::GetDataObjFromAdditionalData<HotspotData>(additionalData,
                                                                                  HotspotConstant::PARAM_HOTSPOT);
  }
  if (model_) SetExtraHotspotData(*model_);
}

// Each condition in the list must hold; no model or no list means allowed.
bool HotspotElementBase::SetShowAllowed() {
  if (!model_) return true;
  const auto& conditions = model_->logicConditionDict;
  const auto it = conditions.find(HotspotConstant::LOGIC_PARAM_CONDITION_SHOWIF);
  if (it == conditions.end()) return true;
  for (const LogicConditionTokenModel& condition : it->second)
    if (!AppLogicCenter::IsConditionTrue(condition)) return false;
  return true;
}

void HotspotElementBase::SetShow_Impl(bool show) {
  MIElementBase::SetShow_Impl(show);
  if (!initCalled()) return;
  // Showing opens the content only with autoplay, while hiding closes it whatever the model says.
  if (show) {
    if (model_ && model_->autoplay) ActivateContent(true, true);
  } else {
    ActivateContent(false, true);
  }
}

void HotspotElementBase::Load_Step_Immediate() {
  MIElementBase::Load_Step_Immediate();
  if (!info() || !model_) return;
  AddInfo({"Audio id=" + std::to_string(model_->audioContent.audioSourceId),
           "marker icon id=" + std::to_string(model_->markerIconSourceId),
           "image id=" + std::to_string(model_->imgSourceId)});
}

void HotspotElementBase::ActivateContent(bool show, bool immediate) {
  HotspotSceneState& scene = SceneState();
  // Read before the change: closing content that was not open must not send playContinue.
  const bool wasOpen = contentActivated_;
  if (show) {
    scene.opening = this;
    HotspotElementBase* previous = scene.current.Get();
    // This nested call clears current itself, and it needs opening to be set already to decide
    // about the video.
    if (previous && previous != this) previous->ActivateContent(false, false);
    scene.current = this;
    scene.opening.Reset();
  } else if (scene.current.Get() == this) {
    scene.current.Reset();
  }
  if (model_ && model_->pauseVideo) {
    if (show) {
      CommandExecuter::ExecuteCommand(CommandType::pause, std::nullopt);
    } else if (wasOpen) {
      const HotspotElementBase* opening = scene.opening.Get();
      // If the closing and the opening hotspot both pause the video, playContinue is left out, so
      // the video does not start up between the two; the opening one then sends pause itself.
      const bool handOverToPausing = opening && opening->model_ && opening->model_->pauseVideo;
      if (!handOverToPausing) CommandExecuter::ExecuteCommand(CommandType::playContinue, std::nullopt);
    }
  }
  if (show && model_) RunOnActivateActions();
  contentActivated_ = show;
}

void HotspotElementBase::RunOnActivateActions() {
  const auto& actions = model_->logicActionEventDict;
  const auto it = actions.find(HotspotConstant::LOGIC_PARAM_ACTION_ONACTIVATE);
  if (it == actions.end()) return;
  for (const LogicActionModel& action : it->second) {
    if (action.type != ActionType::setVar) continue;
    if (action.parameters.size() < 2) {
      Engine::Debug::LogWarningFormat("HotspotElementBase: the setVar action of {0} lacks its operator or value",
                                      action.idStr);
      // Only this action is dropped; the ones after it still run.
      continue;
    }
    AppLogicCenter::SetValue(action.idStr, action.parameters[0], action.parameters[1]);
  }
}

void HotspotElementBase::OnFeatureTrigger() {
  FireAnalyticEvent("Activate", 0);
  ActivateContent(true, false);
}

void HotspotElementBase::OnFeatureClose() {
  FireAnalyticEvent("Deactivate", 0);
  ActivateContent(false, false);
}

void HotspotElementBase::FireAnalyticEvent(const std::string& action, std::int64_t value) {
  if (!model_) return;
  AppAnalytic::LogMediaInteractive(EnumName(model_->type), action, model_->label, value);
}

Engine::Component* HotspotElementBase::downloadContext() {
  if (MIManager* manager = MIManager::instance()) return manager;
  return this;
}

void HotspotElementBase::ForgetSceneWideHandles() {
  // During teardown the service is not asked for. Otherwise only handles that name this hotspot
  // are cleared, so another hotspot's open content stays recorded.
  if (Engine::Runtime::Current().tearingDown()) return;
  HotspotSceneState& scene = SceneState();
  if (scene.current.Get() == this) scene.current.Reset();
  if (scene.opening.Get() == this) scene.opening.Reset();
}

void HotspotElementBase::ResetValue() {
  MIElementBase::ResetValue();
  ForgetSceneWideHandles();
  model_.reset();
  contentActivated_ = false;
}

}  // namespace Orvanta
