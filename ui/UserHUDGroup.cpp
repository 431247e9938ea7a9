#include "ui/UserHUDGroup.hpp"

#include <algorithm>
#include <array>

#include "engine/Log.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"

namespace Orvanta {

namespace {

constexpr const char* kStallIndicatorType = "Stream_Stall";

constexpr std::array kOrderIndexList = {
    CommandType::clearWatchCount, CommandType::reStart, CommandType::backToLibrary, CommandType::none,
    CommandType::back, CommandType::home, CommandType::previous, CommandType::fastForward,
    CommandType::play, CommandType::pause, CommandType::playPause, CommandType::playbackSpeed,
    CommandType::fastBackward, CommandType::forward, CommandType::audioVolume, CommandType::playbackPosition,
};

}  // namespace

int UserHUDGroup::GetOrderIndex(CommandType key) {
  const auto it = std::find(kOrderIndexList.begin(), kOrderIndexList.end(), key);
  return it == kOrderIndexList.end() ? -1 : static_cast<int>(it - kOrderIndexList.begin());
}

void UserHUDGroup::SortByDisplayOrder(HUDElementList& dataList) {
  std::stable_sort(dataList.begin(), dataList.end(), [](const auto& a, const auto& b) {
    return GetOrderIndex(HUDControlElement::CommandOf(*a).type) < GetOrderIndex(HUDControlElement::CommandOf(*b).type);
  });
}

void UserHUDGroup::InitializeElements(HUDElementList& dataList) {
  if (dataList.empty()) return;
  RemoveAllElements();
  SortByDisplayOrder(dataList);
  for (const auto& model : dataList) {
    if (HUDControlElement* element = CreateElement(model)) {
      createdElements_.push_back(element);
      element->Load();
      element->SetShow(true);
    }
  }
}

HUDControlElement* UserHUDGroup::CreateElement(const std::shared_ptr<MediaInteractionDataModel>& miData) {
  const auto it = templateDefine.find(miData->miType);
  const Engine::Prefab* elementTemplate = it == templateDefine.end() ? nullptr : it->second;
  auto* element = ZemkoLib::ObjectPoolSystem::RetrieveFromPooling<HUDControlElement>(
      elementTemplate, GetContainerTransform(*miData), Engine::Math::zero, true);
  if (!element) {
    Engine::Debug::LogError("UserHUDGroup.CreateElement(). Shouldn't happen, check code");
    return nullptr;
  }
  element->Initialize(miData, elementTemplate);
  return element;
}

void UserHUDGroup::RemoveAllElements() {
  for (const auto& ref : createdElements_) {
    HUDControlElement* element = ref.Get();
    if (!element) continue;
    element->Unload();
    const Engine::Prefab* elementTemplate = element->sourceTemplate();
    element->ResetValue();
    ZemkoLib::ObjectPoolSystem::AddToPooling(elementTemplate, element->gameObject());
  }
  createdElements_.clear();
}

void UserHUDGroup::SetUserMsg(const std::string& newText, bool setShow) {
  if (setShow) UserMessageController::SetText(newText);
  if (auto* toast = userMessage.Get()) toast->SetShow(setShow);
}

std::vector<HUDControlElement*> UserHUDGroup::createdElements() const {
  std::vector<HUDControlElement*> out;
  for (const auto& ref : createdElements_)
    if (auto* element = ref.Get()) out.push_back(element);
  return out;
}

Engine::Transform* UserHUDOverlayGroup::GetContainerTransform(const MediaInteractionDataModel& miData) {
  if (miData.miAdditionalData.find("Command") == miData.miAdditionalData.end()) {
    Engine::Debug::LogWarning("UserHUDOverlayGroup.GetContainerTransform() this miData is not implemented");
    return nullptr;
  }
  switch (HUDControlElement::CommandOf(miData).type) {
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

HUDControlElement* UserHUDWorldGroup::CreateElement(const std::shared_ptr<MediaInteractionDataModel>& miData) {
  miData->SetPhysicData(Engine::Vector2(0, 0), Engine::Vector3(cellSize.x, cellSize.y, 0), 0.f,
                        Engine::Math::Identity());
  HUDControlElement* element = UserHUDGroup::CreateElement(miData);
  if (element) (miData->miType == kStallIndicatorType ? bottomElementsRight_ : bottomElementsMiddle_).push_back(element);
  return element;
}

void UserHUDWorldGroup::InitializeElements(HUDElementList& dataList) {
  UserHUDGroup::InitializeElements(dataList);
  std::vector<Engine::Ref<HUDControlElement>> row = bottomElementsMiddle_;
  row.insert(row.end(), bottomElementsRight_.begin(), bottomElementsRight_.end());
  if (dataList.empty() || row.empty()) {
    SetBottomAreaActive(false);
    return;
  }
  SetBottomAreaActive(!bottomElementsMiddle_.empty());
  // Command controls are centred on the container, the stall indicator follows them.
  const float middleCount = static_cast<float>(bottomElementsMiddle_.size());
  for (std::size_t i = 0; i < row.size(); ++i) {
    HUDControlElement* element = row[i].Get();
    if (!element) continue;
    const float cell = static_cast<float>(i) - (middleCount - 1.f) * 0.5f;
    element->transform()->SetLocalPosition({cell * (cellSize.x + cellGap.x), 0.f, 0.f});
  }
}

void UserHUDWorldGroup::RemoveAllElements() {
  UserHUDGroup::RemoveAllElements();
  bottomElementsMiddle_.clear();
  bottomElementsRight_.clear();
  SetBottomAreaActive(false);
}

void UserHUDWorldGroup::OnVRModeChanged(bool vrEnable) {
  SetBottomAreaActive(vrEnable && !bottomElementsMiddle_.empty());
}

}  // namespace Orvanta
