/*
 * Turns a list of interaction records into HUD controls, laid out either in the corners of the
 * screen overlay or as a curved bar in the world. The base class clears the old controls, sorts
 * the records and creates a control for each, while the subclasses choose the container and the
 * arrangement. The world bar also passes its controls to a fade that works against its trigger
 * plate: as one appears, the other disappears. Removed controls go back to the object pool.
 */
#include "ui/UserHUDGroup.hpp"

#include <algorithm>

#include "appstate/DefaultMediaAssetContainer.hpp"
#include "content/AppUtility.hpp"
#include "engine/Log.hpp"
#include "engine/input/Input.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "xr/UserRigManager.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {
constexpr const char* kStallIndicatorType = "Stream_Stall";
constexpr const char* kCommandKey = "Command";
}  // namespace

// ---- display order ----

const std::vector<CommandType>& UserHUDConstant::orderIndexList() {
  static const std::vector<CommandType> list = {
      CommandType::clearWatchCount, CommandType::reStart,      CommandType::backToLibrary, CommandType::none,
      CommandType::back,            CommandType::home,         CommandType::previous,      CommandType::fastForward,
      CommandType::play,            CommandType::pause,        CommandType::playPause,     CommandType::playbackSpeed,
      CommandType::fastBackward,    CommandType::forward,      CommandType::audioVolume,   CommandType::playbackPosition,
  };
  return list;
}

// The position in the list is the sort key: reStart gives 1, back gives 4. A type missing from the
// list gives -1 and so sorts ahead of all listed ones.
int UserHUDConstant::GetOrderIndex(CommandType key) {
  const auto& list = orderIndexList();
  const auto it = std::find(list.begin(), list.end(), key);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// ---- the group base ----

void UserHUDGroup::SortByDisplayOrder(HUDElementList& dataList) {
  // The sort is stable, so records with the same index keep the order they came in.
  std::stable_sort(dataList.begin(), dataList.end(), [](const auto& a, const auto& b) {
    return GetOrderIndex(CommandOf(*a).type) < GetOrderIndex(CommandOf(*b).type);
  });
}

// A missing command and one that cannot be read both yield a default model, so callers need no
// failure path.
SceneCommandModel UserHUDGroup::CommandOf(const MediaInteractionDataModel& data) {
  if (data.miAdditionalData.find(kCommandKey) == data.miAdditionalData.end()) return SceneCommandModel();
  return MediaInteractionDataModel::GetDataObjFromAdditionalData<SceneCommandModel>(data.miAdditionalData, kCommandKey)
      .value_or(SceneCommandModel());
}

void UserHUDGroup::OnCreate() {
  // Without a template there is no toast; SetUserMsg then still sets the text but has nothing to
  // show.
  if (!userMessageTemplate) return;
  Engine::GameObject* toast = userMessageTemplate->Instantiate(userMessageContainer.Get());
  if (!toast) return;
  userMessage = toast->GetComponent<UserMessageController>();
  toast->transform()->SetLocalPosition({0.f, 0.f, 0.f});
  toast->SetActive(false);
}

const Engine::Prefab* UserHUDGroup::GetElementTemplate(const std::string& key) const {
  const auto it = templateDefine.find(key);
  return it == templateDefine.end() ? nullptr : it->second;
}

void UserHUDGroup::InitializeElements(HUDElementList& dataList) {
  // An empty list leaves the present controls standing; RemoveAllElements is the way to clear
  // them.
  if (dataList.empty()) return;
  RemoveAllElements();
  // This reorders the caller's own list.
  SortByDisplayOrder(dataList);
  for (const auto& model : dataList) {
    if (!model) continue;
    if (MIControlElementBase* element = CreateElement(model)) {
      createdElements_.push_back(element);
      element->Load();
      element->SetShow(true);
    }
  }
}

MIControlElementBase* UserHUDGroup::CreateElement(const std::shared_ptr<MediaInteractionDataModel>& miData) {
  const Engine::Prefab* elementTemplate = GetElementTemplate(miData->miType);
  MIElementBase* placed = elementTemplate ? MIElementBase::InstantiateMIElement(elementTemplate, GetContainerTransform(*miData), *miData)
                                          : nullptr;
  // A null here means an unknown miType, a failed instantiation or an object of another kind. Only
  // the last leaves something placed, which goes back to the pool.
  auto* element = dynamic_cast<MIControlElementBase*>(placed);
  if (!element) {
    Engine::Debug::LogError("UserHUDGroup.CreateElement(). Shouldn't happen, check code");
    if (placed) ZemkoLib::ObjectPoolSystem::AddToPooling(elementTemplate, placed->gameObject());
    return nullptr;
  }
  element->transform()->SetLocalRotation(Engine::Math::Identity());
  return element;
}

void UserHUDGroup::RemoveAllElements() {
  for (const auto& ref : createdElements_) {
    MIControlElementBase* element = ref.Get();
    if (!element) continue;
    // Unload comes before pooling, while the control still belongs to this group. Controls already
    // destroyed are skipped.
    element->Unload();
    ZemkoLib::ObjectPoolSystem::AddToPooling(element->elementTemplate(), element->gameObject());
  }
  createdElements_.clear();
}

void UserHUDGroup::SetUserMsg(const std::string& newText, bool setShow) {
  // Hiding leaves the text alone, so the toast does not change its words as it goes.
  if (setShow) UserMessageController::SetText(newText);
  if (auto* toast = userMessage.Get()) toast->SetShow(setShow);
}

std::vector<MIControlElementBase*> UserHUDGroup::createdElements() const {
  std::vector<MIControlElementBase*> out;
  for (const auto& ref : createdElements_)
    if (auto* element = ref.Get()) out.push_back(element);
  return out;
}

// ---- the overlay ----

Engine::Transform* UserHUDOverlayGroup::GetContainerTransform(const MediaInteractionDataModel& miData) {
  // The stall indicator is recognised by miType only in the default case below, so its record must
  // carry a command too, and one not placed by an earlier case.
  if (miData.miAdditionalData.find(kCommandKey) == miData.miAdditionalData.end()) {
    Engine::Debug::LogWarning("UserHUDOverlayGroup.GetContainerTransform() this miData is not implemented");
    return nullptr;
  }
  switch (CommandOf(miData).type) {
    case CommandType::reStart:
    case CommandType::backToLibrary: return bottomLeftRT;
    case CommandType::previous:
    case CommandType::back: return topLeftRT;
    case CommandType::forward: return topRightRT;
    case CommandType::home:
    case CommandType::playPause: return topCenterRT;
    default: return miData.miType == kStallIndicatorType ? centerSmallRT : nullptr;
  }
}

void UserHUDOverlayGroup::InitializeElements(HUDElementList& dataList) {
  UserHUDGroup::InitializeElements(dataList);
  // The layout runs once per corner after all controls are in, not after each one.
  for (Engine::RectTransform* corner : {topLeftRT, topCenterRT, topRightRT, bottomLeftRT, bottomCenterRT, centerRT, centerSmallRT})
    if (corner) corner->ApplyLayout();
}

// ---- the overlay's mouse ----

OverlayMousePointer::OverlayMousePointer() : pointer_(std::make_unique<Engine::UI::PointerInputModule>(-1)) {}
OverlayMousePointer::~OverlayMousePointer() = default;

void OverlayMousePointer::OnFrame() {
  const Engine::Vector3 mouse = Engine::Input::mousePosition();
  pointer_->Process({.hasScreenPoint = true, .screenPoint = {mouse.x, mouse.y}, .pressed = Engine::Input::GetMouseButton(0)});
}

// No frames are processed while disabled, so a held press is released here and does not stay down.
void OverlayMousePointer::OnDisable() { pointer_->Release(); }

// ---- the world bar's trigger and fade ----

void HUDRevealTrigger::SetSize(Engine::Vector2 size) {
  if (auto* rect = gameObject()->transformAs<Engine::RectTransform>(); rect && canvasUnit > 0.f)
    rect->SetSizeDelta(size / canvasUnit);
  if (auto* box = GetComponent<Engine::BoxCollider>(); box && canvasUnit > 0.f)
    box->size = {size.x / canvasUnit, size.y / canvasUnit, 1.f};
}

void HUDRevealTrigger::SetViewAlpha(float alpha) {
  if (auto* group = canvasGroup.Get()) group->alpha = Engine::Math::Clamp01(alpha);
}

void HUDRevealTrigger::SetBackgroundColor(const Engine::Color& color) {
  if (auto* image = background.Get()) image->color = color;
}

void HUDWorldFadeAnimation::SetElements(const std::vector<Engine::Ref<MIControlElementBase>>& newList) {
  elementList = newList;
  // Gives new controls the transparency the fade has reached, so they do not pop up at full
  // strength in a hidden bar.
  UpdateValue(currentValue());
  // New controls of a hidden bar take no input either (they would answer while invisible).
  for (const auto& ref : elementList)
    if (MIControlElementBase* element = ref.Get()) element->SetInteractable(isOn());
}

void HUDWorldFadeAnimation::UpdateValue(float value) {
  for (const auto& ref : elementList)
    if (MIControlElementBase* element = ref.Get()) element->SetTransparent(value);
  // The plate is the inverse of the bar: at 0.25 the controls get 0.25 and the plate 0.75.
  if (HUDRevealTrigger* t = trigger.Get()) t->SetViewAlpha(1.f - value);
}

// Input follows the on/off status, not the fade value, so a control that is still fading out no
// longer reacts.
void HUDWorldFadeAnimation::SetOnOffStatus(bool status) {
  SimpleSwitchAnimationBase::SetOnOffStatus(status);
  for (const auto& ref : elementList)
    if (MIControlElementBase* element = ref.Get()) element->SetInteractable(status);
}

// ---- the world bar ----

void UserHUDWorldGroup::OnCreate() {
  UserHUDGroup::OnCreate();
  // The fade needs its trigger before HideBottomArea, or it would have no plate to drive.
  if (HUDWorldFadeAnimation* fade = bottomFadeAnim.Get()) fade->SetTrigger(bottomTrigger.Get());
  SetBottomAreaActive(false);
  HideBottomArea();
}

void UserHUDWorldGroup::OnStart() {
  if (TransformFollower* follower = camFollower.Get())
    follower->SetSourceTransform(UserRigManager::GetNodeTransform(Engine::XR::XRNode::Head));
  if (UserMessageController* toast = userMessage.Get()) TurnAwayFromOrigin(toast->transform());
  if (HUDRevealTrigger* trigger = bottomTrigger.Get()) {
    trigger->SetSize(cellSize);
    SetTriggerFade();
    TurnAwayFromOrigin(trigger->transform());
  }
}

void UserHUDWorldGroup::TurnAwayFromOrigin(Engine::Transform* t) const {
  AppUtility::TransformLookAt(t, Engine::Vector3(0, 0, 0), transform());
}

MIControlElementBase* UserHUDWorldGroup::CreateElement(const std::shared_ptr<MediaInteractionDataModel>& miData) {
  // The HUD's records are shared (the manager's, and the shared library and stall records): the
  // bar places a copy of its own.
  auto placed = std::make_shared<MediaInteractionDataModel>(*miData);
  // The mesh button takes its size from the record.
  placed->SetPhysicData(Engine::Vector2(0, 0), Engine::Vector3(cellSize.x, cellSize.y, 0), 0.f, Engine::Math::Identity());
  MIControlElementBase* element = UserHUDGroup::CreateElement(placed);
  // These two lists only serve the layout; the base class keeps its own list of the same controls
  // for unloading. Everything except the stall indicator goes in the middle.
  if (element) (miData->miType == kStallIndicatorType ? bottomElementsRight_ : bottomElementsMiddle_).push_back(element);
  return element;
}

void UserHUDWorldGroup::InitializeElements(HUDElementList& dataList) {
  // The base call reaches this class's RemoveAllElements and CreateElement, which empty and refill
  // the middle and right lists, so for a non-empty list both are current when it returns.
  UserHUDGroup::InitializeElements(dataList);
  totalCenterElements_.clear();
  CurvedViewDriver* driver = bottomAreaCurvedView.Get();
  // Otherwise the driver would go on bending the transforms of the previous controls.
  if (driver) driver->ClearTrackTransform();
  totalCenterElements_ = bottomElementsMiddle_;
  totalCenterElements_.insert(totalCenterElements_.end(), bottomElementsRight_.begin(), bottomElementsRight_.end());
  if (dataList.empty() || totalCenterElements_.empty()) {
    SetBottomAreaActive(false);
    return;
  }
  // A stall indicator alone does not activate the area; it takes at least one command control.
  SetBottomAreaActive(!bottomElementsMiddle_.empty());
  // Command controls are centred on the container, the stall indicator follows them.
  const float middleCount = static_cast<float>(bottomElementsMiddle_.size());
  for (std::size_t i = 0; i < totalCenterElements_.size(); ++i) {
    MIControlElementBase* element = totalCenterElements_[i].Get();
    if (!element) continue;
    // Three command controls and a stall indicator get cells -1, 0, 1 and 2: only the middle ones
    // count for the centring. Each cell is one control width plus the gap.
    const float cell = static_cast<float>(i) - (middleCount - 1.f) * 0.5f;
    element->transform()->SetLocalPosition({cell * (cellSize.x + cellGap.x), 0.f, 0.f});
    element->transform()->SetLocalRotation(Engine::Math::Identity());
    if (driver) driver->AddTrackTransform(element->transform());
  }
  if (driver && bottomAreaContainer) {
    Engine::Vector3 container = bottomAreaContainer->position(), group = transform()->position();
    // Height is left out, so the radius is the horizontal distance: a container 3 ahead and 1
    // below gives 3.
    container.y = group.y = 0.f;
    driver->SetRadius(glm::length(container - group));
    driver->ApplyCurve();
  }
  // Turning waits until the curve is applied, because it depends on where each control ended up.
  for (const auto& ref : totalCenterElements_)
    if (MIControlElementBase* element = ref.Get()) TurnAwayFromOrigin(element->transform());
  if (HUDWorldFadeAnimation* fade = bottomFadeAnim.Get()) fade->SetElements(totalCenterElements_);
}

void UserHUDWorldGroup::RemoveAllElements() {
  UserHUDGroup::RemoveAllElements();
  totalCenterElements_.clear();
  bottomElementsMiddle_.clear();
  bottomElementsRight_.clear();
  // The fade holds its own copy of the list. Emptying it stops it from changing controls that are
  // back in the pool and may be in use elsewhere.
  if (HUDWorldFadeAnimation* fade = bottomFadeAnim.Get()) fade->SetElements({});
  SetBottomAreaActive(false);
}

std::vector<MIControlElementBase*> UserHUDWorldGroup::totalCenterElements() const {
  std::vector<MIControlElementBase*> out;
  for (const auto& ref : totalCenterElements_)
    if (auto* element = ref.Get()) out.push_back(element);
  return out;
}

void UserHUDWorldGroup::OnVRModeChanged(bool vrEnable) {
  // Leaving VR switches the area off whatever it holds; entering VR switches it on only if there
  // are command controls.
  SetBottomAreaActive(vrEnable && !bottomElementsMiddle_.empty());
}

// This switches the trigger and the cursor panel, not the controls themselves, whose visibility is
// up to the fade.
void UserHUDWorldGroup::SetBottomAreaActive(bool setActive) {
  bottomAreaActive_ = setActive;
  // The plate shows faintly where to point while the bar can be revealed.
  if (setActive) SetTriggerShow();
  if (HUDRevealTrigger* trigger = bottomTrigger.Get()) trigger->gameObject()->SetActive(setActive);
  if (Engine::BoxCollider* panel = bottomCursorPanel.Get()) panel->SetEnabled(setActive);
}

void UserHUDWorldGroup::ShowBottomArea() {
  if (HUDWorldFadeAnimation* fade = bottomFadeAnim.Get()) fade->Switch(true, false);
}

void UserHUDWorldGroup::HideBottomArea() {
  if (HUDWorldFadeAnimation* fade = bottomFadeAnim.Get()) fade->Switch(false, false);
}

void UserHUDWorldGroup::SetTriggerShow() {
  Engine::Color shade = DefaultMediaAssetContainer::colorDarkShade();
  // This alpha belongs to the plate's colour and is separate from the group alpha that
  // SetViewAlpha drives.
  shade.a = 0.5f;
  if (HUDRevealTrigger* trigger = bottomTrigger.Get()) trigger->SetBackgroundColor(shade);
}

// Only the colour turns transparent; the trigger object stays active and keeps its collider.
void UserHUDWorldGroup::SetTriggerFade() {
  if (HUDRevealTrigger* trigger = bottomTrigger.Get()) trigger->SetBackgroundColor({0, 0, 0, 0});
}

}  // namespace Orvanta
