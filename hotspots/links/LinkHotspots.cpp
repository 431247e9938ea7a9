/*
 * Carries out what a hotspot offers: a scene change, a web page or a 3D model. The web-link and
 * model kinds fetch pooled parts in Load_Step_Immediate after the base step, fill them from the
 * hotspot's data and subscribe to their events; Unload hands the parts back through HotspotHelper
 * and empties the references. Scene links fetch no parts and go straight to navigation. The model
 * kind needs its data from SetAdditionalData and its view from the immediate step before the async
 * step can load a mesh.
 */
#include "hotspots/links/LinkHotspots.hpp"

#include "appstate/AppAnalytic.hpp"
#include "appstate/AppManager.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/MediaSceneScriptBase.hpp"
#include "appstate/NavigationManager.hpp"
#include "appstate/SceneDataManagerBase.hpp"
#include "content/EnumName.hpp"
#include "content/HotspotHelper.hpp"
#include "content/ThreeDimConstant.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/platform/BrowserOpener.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "engine/ui/RectTransform.hpp"
#include "hotspots/MeshView.hpp"
#include "hotspots/WeblinkBoxes.hpp"
#include "scenes/MediaMesh.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"

namespace Orvanta {

using ZemkoLib::ObjectPoolSystem;

namespace {
// "label address": the label of every analytics line of a web link.
void LogWebLinkAnalytic(const std::optional<HotspotData>& model, const std::string& action, std::int64_t value) {
  // Type, label and address come from the model, so a hotspot without one logs nothing.
  if (!model) return;
  AppAnalytic::LogMediaInteractive(EnumName(model->type), action, model->label + " " + model->webUrl, value);
}
}  // namespace

// ---- scene links

bool SceneLinkSteps::JumpToScene(const TargetSceneEntryModel& entry) {
  Engine::Debug::Log("Hotspot_SceneLinkMarkUI.ActivateContent(true): Ready to jump scene. targetSceneId=" +
                     std::to_string(entry.targetSceneId) + " startTimeMS=" +
                     std::to_string(entry.targetSceneStartTimeMs));
  // Ends the jump before the data container or navigation is touched, so a link can be activated
  // in a scene that runs without the application object.
  if (!AppManager::instance()) {
    Engine::Debug::LogError("This is test scene. medialink target is " + std::to_string(entry.targetSceneId));
    return false;
  }
  DataContainer& data = DataContainer::instance();
  // Read once, so the check and the start below ask about the same streaming choice.
  const bool streaming = data.selectedSceneStreaming;
  // What navigation refuses (it logs why and changes nothing): an unknown target, one that can be
  // neither played nor streamed now, any target while the open scene is still opening.
  const auto& catalogue = data.sceneDataManager();
  const MediaSceneScriptBase* current = MediaSceneScriptBase::currentScene();
  // Worked out before StartLoadScene, since starting a load can change the state it is read from.
  // With no current scene the middle condition passes; with one that is opened but whose
  // targetOpen() is still false, the result is false.
  const bool taken = catalogue && catalogue->SceneExist(entry.targetSceneId, false) &&
                     !(current && !(current->isOpened() && current->targetOpen())) &&
                     NavigationManager::CanStartLoadScene(entry.targetSceneId, streaming);
  // Called even when taken is false, which leaves logging the reason to navigation.
  NavigationManager::StartLoadScene(entry.targetSceneId, streaming, entry.targetSceneStartTimeMs, true, true,
                                    std::nullopt);
  return taken;
}

void Hotspot_SceneLinkMarkMesh::Load_Step_Immediate() {
  HotspotElementMeshBase::Load_Step_Immediate();
  const auto& catalogue = DataContainer::instance().sceneDataManager();
  // Without a model the target is 0, which then goes through the same lookup as other ids.
  const int target = model() ? model()->sceneEntry.targetSceneId : 0;
  // A missing catalogue counts like a missing scene: the marker cannot be clicked in either case.
  if (!catalogue || !catalogue->SceneExist(target, false)) {
    if (InteractiveMeshButton* icon = triggerIcon.Get()) icon->SetClickable(false);
  }
}

void Hotspot_SceneLinkMarkMesh::ActivateContent(bool show, bool immediate) {
  (void)immediate;
  if (!show || !model()) return;
  // A refused jump runs no actions: a "+=" action must not count a jump that did not happen.
  if (SceneLinkSteps::JumpToScene(model()->sceneEntry)) RunOnActivateActions();
}

void Hotspot_SceneLinkMarkUI::ActivateContent(bool show, bool immediate) {
  (void)immediate;
  if (!show || !model()) return;
  // The answer is dropped because this variant has nothing that depends on it.
  SceneLinkSteps::JumpToScene(model()->sceneEntry);
}

// ---- web links, mesh

Engine::Vector3 Hotspot_WebLinkPanel::CellPosition(int x, int y) const {
  // With the default cell of 1 by 0.7 and gap of 0.2 by 0, cell (1, 0) lies at (1.2, 0) and cell
  // (-1, -1) at (-1.2, -0.7). Negative steps go left and down.
  return {static_cast<float>(x) * (layoutCellSize.x + layoutCellGap.x),
          static_cast<float>(y) * (layoutCellSize.y + layoutCellGap.y), 0.f};
}

void Hotspot_WebLinkPanel::Load_Step_Immediate() {
  HotspotElementMeshBase::Load_Step_Immediate();
  // The panel keeps its own copy of the address, which OpenWebLink uses later; without a model it
  // is empty and the button opens nothing.
  targetUrl = model() ? model()->webUrl : std::string();
  Engine::Transform* parent = contentParent();
  Load_Step_Immediate_WebLinkButton(parent);
  Load_Step_Immediate_WebLinkLabel(parent);
  // Leaves both close references empty, which Unload accepts. A panel without a model does get its
  // close button.
  if (model() && model()->hideCloseButton) return;
  Load_Step_Immediate_CloseButton(parent);
  Load_Step_Immediate_CloseButtonLabel(parent);
}

void Hotspot_WebLinkPanel::Load_Step_Immediate_WebLinkButton(Engine::Transform* parent) {
  auto* button = ObjectPoolSystem::RetrieveFromPooling<InteractiveMeshButton>(buttonTemplate, parent, CellPosition(1, 0), true);
  if (!button) return;
  // A pooled button may come from an earlier use, so it is reset before it gets its texture, size
  // and subscriber.
  button->ResetValue();
  button->SetTexture(webLinkTexture);
  button->SetSize({1.f, 1.f});
  button->interactiveConfirmedEvent.SubscribeFor(Engine::Ref<Hotspot_WebLinkPanel>(this),
                                                 [](Hotspot_WebLinkPanel* h) { h->OpenWebLink(); });
  linkButton = button;
}

// Shared by both labels. When the pool yields no label the result is null and the caller's
// reference stays empty, so the panel loads without that text.
LabelTextMesh* Hotspot_WebLinkPanel::MakeLabel(Engine::Transform* parent, Engine::Vector3 position, const std::string& text) {
  auto* label = ObjectPoolSystem::RetrieveFromPooling<LabelTextMesh>(triggerLabelTemplate, parent, position, true);
  if (!label) return nullptr;
  label->ResetValue();
  label->SetText(text);
  return label;
}

void Hotspot_WebLinkPanel::Load_Step_Immediate_WebLinkLabel(Engine::Transform* parent) {
  // Same column as the link button, one row lower: (1.2, -0.7) with the default grid.
  linkButtonLabel = MakeLabel(parent, CellPosition(1, -1), ZemkoLib::LocalizeReader::GetString("Open_Link"));
}

void Hotspot_WebLinkPanel::Load_Step_Immediate_CloseButton(Engine::Transform* parent) {
  // Mirrors the link button on the other side of the origin, at x = -1.2 with the default grid.
  InteractiveMeshButton* button =
      HotspotHelper::Load_Step_Immediate_CloseButton(buttonTemplate, parent, CellPosition(-1, 0), {1.f, 1.f, 1.f});
  if (!button) return;
  button->interactiveConfirmedEvent.SubscribeFor(Engine::Ref<Hotspot_WebLinkPanel>(this),
                                                 [](Hotspot_WebLinkPanel* h) { h->OnFeatureClose(); });
  closeButton = button;
}

void Hotspot_WebLinkPanel::Load_Step_Immediate_CloseButtonLabel(Engine::Transform* parent) {
  closeButtonLabel = MakeLabel(parent, CellPosition(-1, -1), ZemkoLib::LocalizeReader::GetString("Cancel"));
}

void Hotspot_WebLinkPanel::OpenWebLink() {
  // An empty address leaves the panel open. One the opener refuses still closes it, but without a
  // logged visit.
  if (targetUrl.empty()) return;
  // The opener takes http and https only and logs what it refuses; only an opened page is a visit.
  if (Engine::Platform::BrowserOpener::Open(targetUrl)) FireAnalyticEvent("Visit", 0);
  OnFeatureClose();
}

void Hotspot_WebLinkPanel::FireAnalyticEvent(const std::string& action, std::int64_t value) {
  LogWebLinkAnalytic(model(), action, value);
}

void Hotspot_WebLinkPanel::Unload() {
  HotspotElementMeshBase::Unload();
  // Generic because buttons and labels differ in type. The prefab must be the one the part was
  // fetched with. The reference is emptied even when its object is already gone, so a second
  // Unload finds nothing to hand back.
  auto giveBack = [](auto& ref, const Engine::Prefab* prefab) {
    if (auto* part = ref.Get()) HotspotHelper::Unload_Universal(part, prefab, part->gameObject());
    ref.Reset();
  };
  giveBack(linkButton, buttonTemplate);
  giveBack(closeButton, buttonTemplate);
  giveBack(linkButtonLabel, triggerLabelTemplate);
  giveBack(closeButtonLabel, triggerLabelTemplate);
}

// ---- web links, canvas

void Hotspot_WebLinkBoxUI::Load_Step_Immediate() {
  HotspotElementUIBase::Load_Step_Immediate();
  auto* box = ObjectPoolSystem::RetrieveFromPooling<WeblinkBoxUIView>(weblinkBoxUITemplate, parentContainer.Get(),
                                                                      {0, 0, 0}, true);
  if (!box) return;
  // Must come before the subscriptions and SetUrl below: it drops the close-request and opened
  // subscribers and empties the address, so a later reset would undo them.
  box->ResetValue();
  box->transform()->SetLocalPosition({0, 0, 0});
  // Null without a model; the box then gets the size for 0, an empty address and a visible close
  // button, and keeps its close button's colour.
  const HotspotData* m = model() ? &*model() : nullptr;
  box->SetBoxSize(HotspotHelper::CalculateUISize(m ? m->contentSize : 0));
  if (m) box->SetCloseButtonColor(m->colorTheme == HotspotColorTheme::Dark ? Engine::Color::black() : Engine::Color::white());
  const Engine::Ref<Hotspot_WebLinkBoxUI> self(this);
  box->CloseRequestEvent.SubscribeFor(self, [](Hotspot_WebLinkBoxUI* h) { h->OnFeatureClose(); });
  box->SetShowCloseButton(!(m && m->hideCloseButton));
  // The switcher gets the box's own rectangle when one is set, otherwise the rectangle of the
  // whole object.
  if (HotspotOnOffAnimation* sw = contentSwitcher.Get())
    sw->SetContentBox(box->boxRectTransform ? box->boxRectTransform.Get() : box->gameObject()->transformAs<Engine::RectTransform>());
  box->SetUrl(m ? m->webUrl : std::string());
  box->OnWeblinkOpenedEvent.SubscribeFor(self, [](Hotspot_WebLinkBoxUI* h) { h->WeblinkOpened(); });
  weblinkBoxUI = box;
}

void Hotspot_WebLinkBoxUI::ActivateContent(bool show, bool immediate) {
  HotspotElementUIBase::ActivateContent(show, immediate);
  // The overlay follows show both ways, so closing must pass through here as well to lift it. A
  // scene without a media mesh skips this.
  if (MediaMeshController* mesh = MediaMeshController::instance()) mesh->SetOverlayOpen(show);
}

void Hotspot_WebLinkBoxUI::FireAnalyticEvent(const std::string& action, std::int64_t value) {
  LogWebLinkAnalytic(model(), action, value);
}

// Runs when the box reports that the browser took the address. It does not close anything, since
// the box raises its close request right afterwards and that leads to OnFeatureClose.
void Hotspot_WebLinkBoxUI::WeblinkOpened() { FireAnalyticEvent("Visit", 0); }

void Hotspot_WebLinkBoxUI::Unload() {
  HotspotElementUIBase::Unload();
  if (WeblinkBoxUIView* box = weblinkBoxUI.Get()) HotspotHelper::Unload_Universal(box, weblinkBoxUITemplate, box->gameObject());
  weblinkBoxUI.Reset();
}

// ---- 3D model

void Hotspot_ThreeDObject::SetAdditionalData(const AdditionalData& additionalData) {
  HotspotElementMeshBase::SetAdditionalData(additionalData);
  // Emptied before the key is looked up, so an element without model data cannot show the model of
  // an earlier call.
  targetModelData.reset();
  if (additionalData.find(ThreeDimConstant::KEY_ThreeDModelData) == additionalData.end()) {
    Engine::Debug::LogErrorFormat("Hotspot_ThreeDObject.SetAdditionalData(): no {0} in the element's data; no model is shown.",
                                  ThreeDimConstant::KEY_ThreeDModelData);
    return;
  }
  targetModelData = MediaInteractionDataModel::GetDataObjFromAdditionalData<MeshContentModel>(
      additionalData, ThreeDimConstant::KEY_ThreeDModelData);
}

void Hotspot_ThreeDObject::Load_Step_Immediate() {
  HotspotElementMeshBase::Load_Step_Immediate();
  auto* view = ObjectPoolSystem::RetrieveFromPooling<MeshView>(meshViewTemplate, contentParent(), {0, 0, 0}, true);
  // Without a view meshView is left as it was and the close button is still made, so the hotspot
  // can be closed even if no model can appear.
  if (view) {
    view->ResetValue();
    view->transform()->SetLocalPosition({0, 0, 0});
    meshView = view;
  }
  if (model() && model()->hideCloseButton) return;
  InteractiveMeshButton* button = HotspotHelper::Load_Step_Immediate_CloseButton(
      closeButtonTemplate, contentParent(), CLOSE_BUTTON_POSITION, {CLOSE_BUTTON_SIZE.x, CLOSE_BUTTON_SIZE.y, 1.f});
  if (!button) return;
  button->interactiveConfirmedEvent.SubscribeFor(Engine::Ref<Hotspot_ThreeDObject>(this),
                                                 [](Hotspot_ThreeDObject* h) { h->OnFeatureClose(); });
  if (HotspotMeshOnOffAnimation* sw = contentSwitcher.Get()) sw->AddLookAtUserTransform(button->transform());
  closeButton = button;
}

Engine::Task Hotspot_ThreeDObject::Load_Step_Async() {
  // Taken before the first wait, because the hotspot may be destroyed while this coroutine is
  // suspended. No member is read after that wait until self has been checked.
  const Engine::Ref<Hotspot_ThreeDObject> self(this);
  co_await HotspotElementMeshBase::Load_Step_Async();
  // A source id of 0 is taken as no mesh, and the load ends without an error.
  if (!self || !targetModelData || targetModelData->meshSourceId == 0) co_return;
  const auto& catalogue = DataContainer::instance().sceneDataManager();
  MeshView* view = meshView.Get();
  if (!catalogue || !view) co_return;
  // A copy, because SetAdditionalData may replace the member during the wait below. From that wait
  // on the coroutine uses locals and a constant, so self needs no second check.
  const MeshContentModel model = *targetModelData;
  const MediaSourceUrlStruct record = catalogue->GetMediaSourceMainUrl(model.meshSourceId, MediaQualityType::raw);
  view->LoadModel(record, model.positionOffset, model.rotation, model.scaleFactor);
  const Engine::Ref<MeshView> viewRef(view);
  // A load started at 50 s is given up at 170 s.
  const double deadline = Engine::Time::realtimeSinceStartup() + MODEL_LOAD_TIMEOUT_SECONDS;
  const auto endedOrTimedOut = [viewRef, deadline] {
    // The view's end is tested first, so the calls behind it do not reach a destroyed view. The
    // lambda holds its values by copy and does not depend on the hotspot.
    return !viewRef || viewRef->IsLoadEnded() || Engine::Time::realtimeSinceStartup() >= deadline;
  };
  co_await Engine::WaitUntil(endedOrTimedOut);
  MeshView* v = viewRef.Get();
  // Three outcomes are told apart: a failure logs the view's own error, a load still running has
  // met the deadline, and a view that is gone or has ended well logs nothing.
  if (v && v->loadFailed()) {
    Engine::Debug::LogErrorFormat("Hotspot_ThreeDObject.Load_Step_Async(): the model {0} could not be shown: {1}",
                                  model.meshSourceId, v->lastError());
  } else if (v && !v->IsLoadEnded()) {
    Engine::Debug::LogErrorFormat("Hotspot_ThreeDObject.Load_Step_Async(): the model {0} could not be shown: no answer in {1} s",
                                  model.meshSourceId, MODEL_LOAD_TIMEOUT_SECONDS);
  }
}

void Hotspot_ThreeDObject::Unload() {
  HotspotElementMeshBase::Unload();
  // View and button come from different templates, so each goes back with its own.
  if (MeshView* view = meshView.Get()) HotspotHelper::Unload_Universal(view, meshViewTemplate, view->gameObject());
  if (InteractiveMeshButton* button = closeButton.Get())
    HotspotHelper::Unload_Universal(button, closeButtonTemplate, button->gameObject());
  // Outside the tests above, so the references are emptied even when their objects no longer
  // exist.
  meshView.Reset();
  closeButton.Reset();
}

}  // namespace Orvanta
