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
#include "engine/physics/Collider.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/PointerEvents.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/util/SimpleSwitchAnimationBase.hpp"
#include "scenes/elements/ControlElements.hpp"
#include "ui/CurvedViewDriver.hpp"
#include "ui/TransformFollower.hpp"
#include "ui/UserMessageController.hpp"

namespace Orvanta {

class RayInputReaction;

using HUDElementList = std::vector<std::shared_ptr<MediaInteractionDataModel>>;

// The display order of the HUD's commands.
struct UserHUDConstant {
  static constexpr float USER_TEXT_SHOW_TIME = 10.f;  // unused; UserHUDManager's is the one in use
  static const std::vector<CommandType>& orderIndexList();
  // The position of the command in the order; -1 for a command not in it (it sorts first).
  static int GetOrderIndex(CommandType key);
};

class UserHUDGroup : public Engine::Component {
 public:
  // Element type key -> template of its command control.
  tsl::ordered_map<std::string, const Engine::Prefab*> templateDefine;
  const Engine::Prefab* userMessageTemplate = nullptr;
  Engine::TransformRef<> userMessageContainer;
  Engine::Ref<UserMessageController> userMessage;

  static int GetOrderIndex(CommandType key) { return UserHUDConstant::GetOrderIndex(key); }
  // Sorts the list in place by the display order of each record's command; records of equal order
  // keep their order.
  static void SortByDisplayOrder(HUDElementList& dataList);
  // The record's command, none when it holds none.
  static SceneCommandModel CommandOf(const MediaInteractionDataModel& data);

  // Rebuilds the controls of a non-empty list; an empty list leaves the built ones in place.
  virtual void InitializeElements(HUDElementList& dataList);
  virtual MIControlElementBase* CreateElement(const std::shared_ptr<MediaInteractionDataModel>& miData);
  virtual void RemoveAllElements();
  virtual Engine::Transform* GetContainerTransform(const MediaInteractionDataModel& miData) = 0;
  virtual void OnVRModeChanged(bool vrEnable) {}

  void SetUserMsg(const std::string& newText, bool setShow);
  std::vector<MIControlElementBase*> createdElements() const;
  const Engine::Prefab* GetElementTemplate(const std::string& key) const;

  // Makes the toast from its template.
  void OnCreate() override;

 protected:
  std::vector<Engine::Ref<MIControlElementBase>> createdElements_;
};

// The screen overlay: controls in the corners by their command.
class UserHUDOverlayGroup : public UserHUDGroup {
 public:
  Engine::Ref<Engine::CanvasGroup> parentCanvasGroup;
  Engine::RectTransform* topLeftRT = nullptr;
  Engine::RectTransform* topCenterRT = nullptr;
  Engine::RectTransform* topRightRT = nullptr;
  Engine::RectTransform* bottomLeftRT = nullptr;
  Engine::RectTransform* bottomCenterRT = nullptr;
  Engine::RectTransform* centerRT = nullptr;
  Engine::RectTransform* centerSmallRT = nullptr;

  Engine::Transform* GetContainerTransform(const MediaInteractionDataModel& miData) override;
  // Lays the corners out again: pooled controls come back from other corners.
  void InitializeElements(HUDElementList& dataList) override;
};

// Feeds the mouse to the UI's pointer events of the screen canvases while enabled (the overlay's
// controls and switch-VR button answer clicks on a desktop screen).
class OverlayMousePointer : public Engine::Component {
 public:
  OverlayMousePointer();
  ~OverlayMousePointer() override;
  void OnFrame() override;
  void OnDisable() override;

 private:
  std::unique_ptr<Engine::UI::PointerInputModule> pointer_;
};

// What the user points at to reveal the world bar: a plate of the bar cell's size that fades out
// while the bar shows.
class HUDRevealTrigger : public Engine::Component {
 public:
  Engine::Ref<Engine::UI::Image> background;
  Engine::Ref<Engine::CanvasGroup> canvasGroup;
  Engine::Ref<RayInputReaction> reaction;
  float canvasUnit = 0.002f;  // metres per unit of its canvas

  // The plate's size in metres.
  void SetSize(Engine::Vector2 size);
  void SetViewAlpha(float alpha);
  void SetBackgroundColor(const Engine::Color& color);
};

// The world bar's fade: the bar fades in as the trigger fades out, and the bar's controls take
// input only while it is shown.
class HUDWorldFadeAnimation : public ZemkoLib::SimpleSwitchAnimationBase {
 public:
  std::vector<Engine::Ref<MIControlElementBase>> elementList;
  Engine::Ref<HUDRevealTrigger> trigger;

  void SetTrigger(HUDRevealTrigger* newTrigger) { trigger = newTrigger; }
  void SetElements(const std::vector<Engine::Ref<MIControlElementBase>>& newList);

 protected:
  void SetOnOffStatus(bool status) override;
  void UpdateValue(float value) override;
};

// The world bar: command controls centred in a row of cells, the stall indicator after them, bent
// around the user, below the view, following the head.
class UserHUDWorldGroup : public UserHUDGroup {
 public:
  Engine::Ref<TransformFollower> camFollower;
  Engine::Transform* bottomAreaContainer = nullptr;
  Engine::Vector2 cellSize{0.2f, 0.2f};   // metres
  Engine::Vector2 cellGap{0.03f, 0.03f};  // metres
  Engine::Ref<CurvedViewDriver> bottomAreaCurvedView;
  Engine::Ref<HUDRevealTrigger> bottomTrigger;
  Engine::Ref<Engine::BoxCollider> bottomCursorPanel;
  Engine::Ref<HUDWorldFadeAnimation> bottomFadeAnim;

  void InitializeElements(HUDElementList& dataList) override;
  MIControlElementBase* CreateElement(const std::shared_ptr<MediaInteractionDataModel>& miData) override;
  void RemoveAllElements() override;
  Engine::Transform* GetContainerTransform(const MediaInteractionDataModel& miData) override {
    return bottomAreaContainer;
  }
  void OnVRModeChanged(bool vrEnable) override;

  void SetBottomAreaActive(bool setActive);
  void ShowBottomArea();
  void HideBottomArea();
  void SetTriggerShow();
  void SetTriggerFade();
  // The bar takes the pointer: the trigger is up and the cursor panel takes rays.
  bool bottomAreaActive() const { return bottomAreaActive_; }
  std::vector<MIControlElementBase*> totalCenterElements() const;

  void OnCreate() override;
  void OnStart() override;

 private:
  void TurnAwayFromOrigin(Engine::Transform* t) const;

  std::vector<Engine::Ref<MIControlElementBase>> bottomElementsMiddle_;
  std::vector<Engine::Ref<MIControlElementBase>> bottomElementsRight_;
  std::vector<Engine::Ref<MIControlElementBase>> totalCenterElements_;
  bool bottomAreaActive_ = false;
};

}  // namespace Orvanta
