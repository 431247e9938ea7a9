#pragma once
// The two groups that build the HUD's controls: the screen overlay (used while the VR view is off)
// and the world bar below the view (used while it is on). Each builds every element record it is
// given, in the display order of its command, and shows the user-message toast.
#include <memory>
#include <string>
#include <vector>

#include <tsl/ordered_map.h>

#include "content/MediaInteractionDataModel.hpp"
#include "engine/Object.hpp"
#include "engine/ui/RectTransform.hpp"
#include "ui/HUDControlElement.hpp"
#include "ui/UserMessageController.hpp"

namespace Orvanta {

using HUDElementList = std::vector<std::shared_ptr<MediaInteractionDataModel>>;

class UserHUDGroup : public Engine::Component {
 public:
  // Element type key -> template of its control.
  tsl::ordered_map<std::string, const Engine::Prefab*> templateDefine;
  Engine::Ref<UserMessageController> userMessage;

  // The display position of a command; -1 for a command without one (it sorts first).
  static int GetOrderIndex(CommandType key);
  // Sorts the list in place by the display order of each record's command.
  static void SortByDisplayOrder(HUDElementList& dataList);

  // Rebuilds the controls of a non-empty list; an empty list leaves the built ones in place.
  virtual void InitializeElements(HUDElementList& dataList);
  virtual HUDControlElement* CreateElement(const std::shared_ptr<MediaInteractionDataModel>& miData);
  virtual void RemoveAllElements();
  virtual Engine::Transform* GetContainerTransform(const MediaInteractionDataModel& miData) = 0;
  virtual void OnVRModeChanged(bool vrEnable) {}

  void SetUserMsg(const std::string& newText, bool setShow);
  std::vector<HUDControlElement*> createdElements() const;

 protected:
  std::vector<Engine::Ref<HUDControlElement>> createdElements_;
};

// The screen overlay: controls in the corners by their command.
class UserHUDOverlayGroup : public UserHUDGroup {
 public:
  Engine::RectTransform* topLeftRT = nullptr;
  Engine::RectTransform* topCenterRT = nullptr;
  Engine::RectTransform* topRightRT = nullptr;
  Engine::RectTransform* bottomLeftRT = nullptr;
  Engine::RectTransform* centerSmallRT = nullptr;

  Engine::Transform* GetContainerTransform(const MediaInteractionDataModel& miData) override;
};

// The world bar: command controls centred in a row of cells, the stall indicator after them.
class UserHUDWorldGroup : public UserHUDGroup {
 public:
  Engine::Transform* bottomAreaContainer = nullptr;
  Engine::Vector2 cellSize{0.2f, 0.2f};
  Engine::Vector2 cellGap{0.02f, 0.02f};

  void InitializeElements(HUDElementList& dataList) override;
  HUDControlElement* CreateElement(const std::shared_ptr<MediaInteractionDataModel>& miData) override;
  void RemoveAllElements() override;
  Engine::Transform* GetContainerTransform(const MediaInteractionDataModel& miData) override {
    return bottomAreaContainer;
  }
  void OnVRModeChanged(bool vrEnable) override;

  // The bar takes the pointer: the VR view is on and it holds command controls.
  bool bottomAreaActive() const { return bottomAreaActive_; }

 private:
  void SetBottomAreaActive(bool setActive) { bottomAreaActive_ = setActive; }

  std::vector<Engine::Ref<HUDControlElement>> bottomElementsMiddle_;
  std::vector<Engine::Ref<HUDControlElement>> bottomElementsRight_;
  bool bottomAreaActive_ = false;
};

}  // namespace Orvanta
