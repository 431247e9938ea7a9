/*
 * Builds and tears down the marker of a hotspot, in a mesh and a canvas variant, and moves the
 * view between marker and content. The immediate load step takes the marker from the pool and
 * wires its confirmation to OnFeatureTrigger; the asynchronous step then adds the cursor area and
 * streams the icon's picture, using the sizes the first step left. ActivateContent runs the base
 * protocol before it starts the switch, whose UpdateValue turns one number into scales, depths and
 * alpha. Unload releases the cursor area and returns the marker parts to their pools.
 */
#include "hotspots/HotspotFamilies.hpp"

#include <algorithm>
#include <cmath>

#include "appstate/DataContainer.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "appstate/SceneDataManagerBase.hpp"
#include "content/AppFeatureOption.hpp"
#include "content/AppUtility.hpp"
#include "content/EnumName.hpp"
#include "content/HotspotHelper.hpp"
#include "engine/Format.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "foundation/util/MethodExtend.hpp"
#include "hotspots/HotspotPool.hpp"
#include "hotspots/HotspotTextSize.hpp"
#include "scenes/elements/ElementTemplates.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"
#include "scenes/elements/MISpecification.hpp"
#include "xr/UserRigManager.hpp"

namespace Orvanta {

namespace {

using ZemkoLib::MethodExtend;

// The icon's thumbnail streamed into the trigger; ends when it arrived or failed, or at once
// without a scene catalogue, a trigger or an address. onArrived runs on success.
template <class Trigger>
Engine::Task LoadTriggerImageTask(HotspotElementBase* hotspot, Engine::Ref<Trigger> trigger,
                                  std::function<void()> onArrived) {
  // The address is looked up before the first suspension, so the model is not read again after
  // other code has had a chance to change it.
  const auto& catalogue = DataContainer::instance().sceneDataManager();
  if (!catalogue || !hotspot->model()) co_return;
  const MediaSourceUrlStruct record =
      catalogue->GetMediaSourceMainUrl(hotspot->model()->markerIconSourceId, MediaQualityType::thumb);
  // The trigger is resolved only after this frame, because it can be destroyed meanwhile; a null
  // then ends the task without a download.
  co_await Engine::NextFrame();
  Trigger* target = trigger.Get();
  if (!target || record.IsEmpty() || !record.IsUrlValid()) co_return;
  // Both callbacks and the wait condition hold this flag, and a callback can still exist when the
  // coroutine has ended, so it is shared.
  auto ended = std::make_shared<bool>(false);
  target->StreamImageFromUrl(
      record, record.fileName,
      hotspot->ForThisUse([ended, onArrived = std::move(onArrived)] {
        *ended = true;
        if (onArrived) onArrived();
      }),
      hotspot->ForThisUse([ended](const std::string&) { *ended = true; }), hotspot->downloadContext());
  // Also ends when the trigger goes away: its streamer then never answers.
  co_await Engine::WaitUntil([ended, trigger] { return *ended || !trigger.Get(); });
}

}  // namespace

// ---- HotspotMeshOnOffAnimation ---------------------------------------------------------------

void HotspotMeshOnOffAnimation::Add(List& list, Engine::Transform* t) {
  // Null and already listed transforms are ignored, so the load step can pass an unset area and a
  // part is not handled twice.
  if (t && std::none_of(list.begin(), list.end(), [t](const auto& r) { return r == t; })) list.emplace_back(t);
}

void HotspotMeshOnOffAnimation::Remove(List& list, Engine::Transform* t) {
  std::erase_if(list, [t](const auto& r) { return r == t; });
}

// Only the lists are emptied; the objects keep their scale, depth and active state. This also
// drops the close button that the mesh kinds add to the look-at list.
void HotspotMeshOnOffAnimation::ClearTransforms() {
  markerAreaTransforms_.clear();
  contentAreaTransforms_.clear();
  lookAtUserTransforms_.clear();
}

void HotspotMeshOnOffAnimation::SetActiveAll(const List& list, bool active) {
  for (const auto& ref : list)
    if (Engine::Transform* t = ref.Get()) t->gameObject()->SetActive(active);
}

// Status true leaves the content on and the marker off, false the reverse. With
// optimizeObjectActive off the active flags stay alone and only the scale hides a part.
void HotspotMeshOnOffAnimation::SetOnOffStatus(bool status) {
  SimpleSwitchAnimationBase::SetOnOffStatus(status);
  if (!optimizeObjectActive) return;
  SetActiveAll(markerAreaTransforms_, !status);
  SetActiveAll(contentAreaTransforms_, status);
}

// Both groups must be active while the value runs, since one shrinks as the other grows and
// SetOnOffStatus may have switched either one off. This holds in both directions, so the argument
// is unused.
void HotspotMeshOnOffAnimation::Switch_Begin(bool) {
  SetActiveAll(markerAreaTransforms_, true);
  SetActiveAll(contentAreaTransforms_, true);
}

// The marker runs against the value and the content with it. With off at 0 and on at 1, a value of
// 0 gives marker scale 1 at z 0 and content scale 0 at z 0.1; a value of 1 gives marker scale 0 at
// z 0.1 and content scale 1 at z 0.
void HotspotMeshOnOffAnimation::UpdateValue(float v) {
  const float off = offValue(), on = onValue();
  const float markerScale = MethodExtend::Mapping(v, off, on, on, off);
  const float markerZ = MethodExtend::Mapping(v, off, on, 0.f, 0.1f);
  const float contentZ = MethodExtend::Mapping(v, off, on, 0.1f, 0.f);
  for (const auto& ref : markerAreaTransforms_) {
    Engine::Transform* t = ref.Get();
    if (!t) continue;
    t->SetLocalScale({markerScale, markerScale, markerScale});
    // Only z belongs to the switch; x and y are read back so that a placement made elsewhere
    // survives.
    const Engine::Vector3 p = t->localPosition();
    t->SetLocalPosition({p.x, p.y, markerZ});
  }
  for (const auto& ref : contentAreaTransforms_) {
    Engine::Transform* t = ref.Get();
    if (!t) continue;
    t->SetLocalScale({v, v, v});
    const Engine::Vector3 p = t->localPosition();
    t->SetLocalPosition({p.x, p.y, contentZ});
  }
  const Engine::Vector3 user = UserRigManager::GetUserCenterPosition();
  for (const auto& ref : lookAtUserTransforms_)
    if (Engine::Transform* t = ref.Get()) AppUtility::TransformLookAt(t, user);
}

// ---- HotspotOnOffAnimation -------------------------------------------------------------------

void HotspotOnOffAnimation::OnCreate() {
  if (!contentboxCanvasGroup)
    if (Engine::RectTransform* box = contentboxTransform.Get())
      contentboxCanvasGroup = box->gameObject()->GetComponent<Engine::CanvasGroup>();
}

// Null drops both the box and its group. A box without a canvas group gets one here, as the fade
// works through its alpha; OnCreate only looks for an existing one.
void HotspotOnOffAnimation::SetContentBox(Engine::RectTransform* box) {
  contentboxTransform = box;
  contentboxCanvasGroup = box ? box->gameObject()->GetComponent<Engine::CanvasGroup>() : nullptr;
  if (box && !contentboxCanvasGroup) contentboxCanvasGroup = box->gameObject()->AddComponent<Engine::CanvasGroup>();
  // Applies the present value at once; otherwise a new box would keep its old scale and alpha
  // until the next switch step.
  UpdateValue(currentValue());
}

// The box follows the value and the icon runs the other way. With updateTransform off the scales
// stay untouched and only the alpha changes.
void HotspotOnOffAnimation::UpdateValue(float v) {
  if (updateTransform) {
    if (Engine::RectTransform* box = contentboxTransform.Get()) box->SetLocalScale({v, v, v});
    const float s = MethodExtend::Mapping(v, offValue(), onValue(), onValue(), offValue());
    if (Engine::RectTransform* icon = iconTransform.Get()) icon->SetLocalScale({s, s, s});
  }
  if (Engine::CanvasGroup* group = contentboxCanvasGroup.Get()) group->alpha = v;
}

// ---- shared steps ----------------------------------------------------------------------------

InteractiveTriggerEmpty* HotspotFamilySteps::MakeCursorArea(HotspotElementBase& hotspot, Engine::Transform* parent,
                                                            Engine::Vector2 markerSize) {
  if (!AppFeatureOption::DefaultBehaviourOptions::HOTSPOT_EXTRA_FIELD) return nullptr;
  // The area is instantiated and not pooled, which is why ReleaseCursorArea destroys it.
  Engine::GameObject* go = ElementTemplates::TriggerEmpty()->Instantiate(parent);
  auto* area = go ? go->GetComponent<InteractiveTriggerEmpty>() : nullptr;
  if (!area) return nullptr;
  area->transform()->SetLocalPosition({0, 0, 0});
  // A marker of 1.2 by 1.2 gets an area of 2.4 by 2.4.
  area->SetSize(markerSize * 2.f);
  // The area only widens the marker: any real target hit with it takes the ray.
  if (RayInputReaction* reaction = area->GetRayInputReaction()) reaction->lowPriority = true;
  // The area reaches beyond the marker, so its confirmation is ignored while the content is open.
  // The marker's own trigger has no such test.
  area->interactiveConfirmedEvent.SubscribeFor(Engine::Ref<HotspotElementBase>(&hotspot), [](HotspotElementBase* h) {
    if (!h->contentActivated()) h->OnFeatureTrigger();
  });
  return area;
}

void HotspotFamilySteps::ReleaseCursorArea(Engine::Ref<InteractiveTriggerEmpty>& cursorArea) {
  if (InteractiveTriggerEmpty* area = cursorArea.Get()) Engine::Object::Destroy(area->gameObject());
  cursorArea.Reset();
}

// The open state is not looked at here, so a kind can decide in its OnFeatureTrigger what a second
// confirmation does; the audio marks use this to close.
void HotspotFamilySteps::ConnectTrigger(HotspotElementBase& hotspot, InteractiveTriggerBase& trigger) {
  trigger.interactiveConfirmedEvent.SubscribeFor(Engine::Ref<HotspotElementBase>(&hotspot),
                                                 [](HotspotElementBase* h) { h->OnFeatureTrigger(); });
}

// ---- HotspotElementMeshBase ------------------------------------------------------------------

std::string HotspotElementMeshBase::ToString() const {
  return Engine::Format("HotspotElementMeshBase type={0}", model() ? EnumName(model()->type) : std::string());
}

Engine::Transform* HotspotElementMeshBase::contentParent() const {
  if (Engine::Transform* area = contentArea.Get()) return area;
  return parentContainer.Get();
}

// The order matters: the icon gets its size before PlaceLabel reads it, and ApplyLabelMode runs
// last because it needs both icon and label.
void HotspotElementMeshBase::Load_Step_Immediate() {
  HotspotElementBase::Load_Step_Immediate();
  // The label record is made on the first load and kept for later uses. Text and colour are
  // written again on each load, the text size is not.
  if (!labelTextContent) {
    labelTextContent = TextContentModel{};
    labelTextContent->textSize = LABEL_SIZE;
  }
  // Registration is repeated on each load because Unload clears the lists.
  if (HotspotMeshOnOffAnimation* switcher = contentSwitcher.Get()) {
    switcher->AddMarkerTransform(markerArea.Get());
    switcher->AddContentTransform(contentArea.Get());
  }
  Engine::Transform* parent = markerArea ? markerArea.Get() : parentContainer.Get();
  InteractiveMeshButton* icon = TakeFromPool<InteractiveMeshButton>(triggerIconTemplate, parent);
  triggerIcon = icon;
  labelTextContent->text = model() ? model()->label : std::string();
  initialTriggerSize = {initialSize().x, initialSize().y};
  labelTextContent->textColor = DefaultMediaAssetContainer::colorLightShade();
  if (icon) {
    icon->SetSize(initialTriggerSize);
    icon->SetInstantTrigger(model() && model()->markerTrigger == HotspotTriggerType::instant);
    HotspotFamilySteps::ConnectTrigger(*this, *icon);
  }
  LabelTextMesh* label = TakeFromPool<LabelTextMesh>(triggerLabelTemplate, parent);
  triggerLabel = label;
  if (label) {
    label->SetText(*labelTextContent);
    ApplyMeshTextSize(label->textRenderer.Get(), labelTextContent->textSize, label->defaultFontSize);
    if (Engine::TextMesh* text = label->textRenderer.Get()) text->anchor = Engine::TextAnchor::UpperCenter;
    PlaceLabel();
  }
  ApplyLabelMode();
}

// Half the icon's height is taken as its lower edge: a height of 1.0 gives y = -0.5 - 0.3 = -0.8.
// Without an icon the height counts as 0 and the label sits at -0.3.
void HotspotElementMeshBase::PlaceLabel() {
  LabelTextMesh* label = triggerLabel.Get();
  if (!label) return;
  const InteractiveMeshButton* icon = triggerIcon.Get();
  const float iconHeight = icon ? icon->GetSize().y : 0.f;
  label->transform()->SetLocalPosition({0, -iconHeight * 0.5f - LABEL_DELTA_Y, 0});
}

// Without a model the label stays as it is. Old listeners are removed before new ones are added,
// so a repeated call does not subscribe twice.
void HotspotElementMeshBase::ApplyLabelMode() {
  if (!model()) return;
  LabelTextMesh* label = triggerLabel.Get();
  switch (model()->labelShow) {
    case HotspotLabelShowType::show:
      RemoveHoverListeners();
      if (label) label->gameObject()->SetActive(true);
      break;
    case HotspotLabelShowType::notShow:
      RemoveHoverListeners();
      if (label) label->gameObject()->SetActive(false);
      break;
    // The label starts hidden, and stays so when the icon has no ray reaction to show it.
    case HotspotLabelShowType::onHover: {
      if (label) label->gameObject()->SetActive(false);
      InteractiveMeshButton* icon = triggerIcon.Get();
      RayInputReaction* reaction = icon ? icon->featureButtonInputReaction.Get() : nullptr;
      if (!reaction || !label) break;
      RemoveHoverListeners();
      const Engine::Ref<LabelTextMesh> target(label);
      auto show = [](LabelTextMesh* l) { l->gameObject()->SetActive(true); };
      auto hide = [](LabelTextMesh* l) { l->gameObject()->SetActive(false); };
      // Pressing or entering shows the label, releasing or leaving hides it. After a press and
      // release it is therefore hidden until the next press or entry.
      labelOnToken_ = reaction->onRayDownEvent.SubscribeFor(target, show);
      labelInToken_ = reaction->onRayInEvent.SubscribeFor(target, show);
      labelOffToken_ = reaction->onRayUpEvent.SubscribeFor(target, hide);
      labelOutToken_ = reaction->onRayOutEvent.SubscribeFor(target, hide);
      break;
    }
  }
}

// Has to run while triggerIcon still names the subscribed icon. Unload calls it before pooling, as
// the icon could otherwise carry the listeners into its next use.
void HotspotElementMeshBase::RemoveHoverListeners() {
  InteractiveMeshButton* icon = triggerIcon.Get();
  if (RayInputReaction* reaction = icon ? icon->featureButtonInputReaction.Get() : nullptr) {
    reaction->onRayDownEvent.Unsubscribe(labelOnToken_);
    reaction->onRayInEvent.Unsubscribe(labelInToken_);
    reaction->onRayUpEvent.Unsubscribe(labelOffToken_);
    reaction->onRayOutEvent.Unsubscribe(labelOutToken_);
  }
  labelOnToken_ = labelInToken_ = labelOffToken_ = labelOutToken_ = 0;
}

Engine::Task HotspotElementMeshBase::Load_Step_Async() { return LoadMarkerTask(); }

// Needs initialTriggerSize from the immediate step. PlaceLabel runs again once the picture has
// arrived, since it reads the icon's height at that moment.
Engine::Task HotspotElementMeshBase::LoadMarkerTask() {
  Engine::Transform* parent = parentContainer.Get();
  cursorArea = HotspotFamilySteps::MakeCursorArea(*this, parent, initialTriggerSize);
  co_await Engine::NextFrame();
  co_await LoadTriggerImageTask(this, triggerIcon, ForThisUse([this] { PlaceLabel(); }));
}

void HotspotElementMeshBase::SetShow_Impl(bool show) {
  HotspotElementBase::SetShow_Impl(show);
  if (!initCalled()) return;
  if (InteractiveMeshButton* icon = triggerIcon.Get()) icon->SetInteractable(show);
}

// The base comes first, so closing the other content and pausing the video are dealt with before
// this content starts to move.
void HotspotElementMeshBase::ActivateContent(bool show, bool immediate) {
  HotspotElementBase::ActivateContent(show, immediate);
  if (HotspotMeshOnOffAnimation* switcher = contentSwitcher.Get()) switcher->Switch(show, immediate);
}

// The switch lists are emptied before the parts are pooled, so a later switch step cannot scale or
// turn parts that serve another hotspot. The refs are reset last because the steps before read
// them.
void HotspotElementMeshBase::Unload() {
  HotspotElementBase::Unload();
  HotspotFamilySteps::ReleaseCursorArea(cursorArea);
  if (HotspotMeshOnOffAnimation* switcher = contentSwitcher.Get()) switcher->ClearTransforms();
  RemoveHoverListeners();
  if (InteractiveMeshButton* icon = triggerIcon.Get())
    HotspotHelper::Unload_Universal(icon, triggerIconTemplate, icon->gameObject());
  if (LabelTextMesh* label = triggerLabel.Get()) {
    label->gameObject()->SetActive(true);  // a pooled label comes back shown
    HotspotHelper::Unload_Universal(label, triggerLabelTemplate, label->gameObject());
  }
  triggerIcon.Reset();
  triggerLabel.Reset();
}

// ---- HotspotElementUIBase --------------------------------------------------------------------

std::string HotspotElementUIBase::ToString() const {
  return Engine::Format("HotspotUIElementBase type={0}", model() ? EnumName(model()->type) : std::string());
}

void HotspotElementUIBase::Load_Step_Immediate() {
  HotspotElementBase::Load_Step_Immediate();
  InteractiveTriggerUIView* view = TakeFromPool<InteractiveTriggerUIView>(triggerIconTemplate, parentContainer.Get());
  triggerIcon = view;
  if (view) {
    const HotspotData* data = model() ? &*model() : nullptr;
    view->SetLabelText(data ? data->label : std::string());
    // The cast drops the fraction before the conversion: a width of 1.25 gives 12.5 and passes on
    // 12. The icon is square, so only x counts.
    const int side = HotspotHelper::CalculateUISize(static_cast<int>(initialSize().x * 10.f));
    view->SetSize({static_cast<float>(side), static_cast<float>(side)});
    const HotspotLabelShowType labelShow = data ? data->labelShow : HotspotLabelShowType::show;
    view->SetLabelShow(labelShow == HotspotLabelShowType::show     ? InteractiveTriggerUIView::LabelShowType::show
                       : labelShow == HotspotLabelShowType::onHover ? InteractiveTriggerUIView::LabelShowType::onHover
                                                                    : InteractiveTriggerUIView::LabelShowType::notShow);
    view->SetInstantTrigger(data && data->markerTrigger == HotspotTriggerType::instant);
    // A theme other than Dark or Light keeps the view's own label colour.
    if (data && data->colorTheme == HotspotColorTheme::Dark) view->SetLabelColor(Engine::Color(0, 0, 0, 1));
    if (data && data->colorTheme == HotspotColorTheme::Light) view->SetLabelColor(Engine::Color(1, 1, 1, 1));
    HotspotFamilySteps::ConnectTrigger(*this, *view);
    // The switch scales the icon's own transform, so other code that scales the icon, such as a
    // pulse, writes to the same value.
    if (HotspotOnOffAnimation* switcher = contentSwitcher.Get())
      switcher->SetIconTriggerBox(view->gameObject()->transformAs<Engine::RectTransform>());
  }
  if (!canvas && parentContainer) canvas = parentContainer->gameObject()->GetComponent<Engine::Canvas>();
  // Text on far canvases is rasterised finer.
  if (Engine::Canvas* c = canvas.Get(); c && AppFeatureOption::ExperimentFeatureOptions::MODIFY_HOTSPOT_DYNAMICPPU)
    c->dynamicPixelsPerUnit = MISpecification::UICanvasScalerDynamicPPU(initialDistance());
}

// Without a view the cursor area gets a size of zero. No arrival handler is passed, since there is
// no separate label to move.
Engine::Task HotspotElementUIBase::Load_Step_Async() {
  InteractiveTriggerUIView* view = triggerIcon.Get();
  cursorArea = HotspotFamilySteps::MakeCursorArea(*this, parentContainer.Get(),
                                                  view ? view->GetSize() : Engine::Vector2(0, 0));
  co_await Engine::NextFrame();
  co_await LoadTriggerImageTask(this, triggerIcon, nullptr);
}

void HotspotElementUIBase::SetShow_Impl(bool show) {
  HotspotElementBase::SetShow_Impl(show);
  if (!initCalled()) return;
  if (InteractiveTriggerUIView* view = triggerIcon.Get()) view->SetInteractable(show);
}

void HotspotElementUIBase::ActivateContent(bool show, bool immediate) {
  HotspotElementBase::ActivateContent(show, immediate);
  if (HotspotOnOffAnimation* switcher = contentSwitcher.Get()) switcher->Switch(show, immediate);
}

// The view is pooled under the template it was taken with, so triggerIconTemplate must not change
// between load and unload.
void HotspotElementUIBase::Unload() {
  HotspotElementBase::Unload();
  HotspotFamilySteps::ReleaseCursorArea(cursorArea);
  if (InteractiveTriggerUIView* view = triggerIcon.Get()) {
    view->ResetValue();
    ZemkoLib::ObjectPoolSystem::AddToPooling(triggerIconTemplate, view->gameObject());
  }
  triggerIcon.Reset();
}

}  // namespace Orvanta
