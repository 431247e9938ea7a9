#pragma once
// The settings button of the project library: opens and closes a content box with an on/off
// animation that scales and fades it. The box holds the user-settings panel; its options are set
// on its first frame and its controls reloaded from the stored settings each time it opens.
#include "content/ContentModels.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/util/SimpleSwitchAnimationBase.hpp"

namespace Orvanta {

class RayInputReaction;

// Scales a content box with its value and fades its canvas group.
class ContentBoxSwitchAnimation : public ZemkoLib::SimpleSwitchAnimationBase {
 public:
  void SetContentBox(Engine::RectTransform* box);
  Engine::RectTransform* contentBox() const { return contentBox_.Get(); }

 protected:
  void UpdateValue(float value) override;

 private:
  Engine::TransformRef<Engine::RectTransform> contentBox_;
  Engine::Ref<Engine::CanvasGroup> group_;
};

class SimpleSettingElement : public Engine::Component {
 public:
  const Engine::Prefab* settingPanelTemplate = nullptr;  // the panel (its root is a rect transform)
  Engine::Ref<RayInputReaction> openSettingButton;
  Engine::Ref<ContentBoxSwitchAnimation> contentSwitcher;

  // The user-settings panel (its close button is the child named "Close").
  static const Engine::Prefab* DefaultPanelTemplate();

  Engine::GameObject* settingPanelInstance() const { return settingPanelInstance_.Get(); }
  Engine::RectTransform* boxRectTransform() const { return boxRectTransform_.Get(); }
  RayInputReaction* closeButton() const { return closeButton_.Get(); }

  // The options the panel was told to show (on its first frame: controller, download-all and
  // streaming).
  const SettingPanelDataModel& settingPanelData() const { return settingPanelData_; }
  void SetSettingPanelData(const SettingPanelDataModel& newData);

  void ActivateContent();
  void DeactivateContent();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  SettingPanelDataModel settingPanelData_;
  Engine::Ref<Engine::GameObject> settingPanelInstance_;
  Engine::TransformRef<Engine::RectTransform> boxRectTransform_;
  Engine::Ref<RayInputReaction> closeButton_;
  Engine::EventToken openToken_ = 0;
  Engine::EventToken closeToken_ = 0;
};

}  // namespace Orvanta
