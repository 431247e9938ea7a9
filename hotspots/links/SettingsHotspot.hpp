#pragma once
// The hotspot kind "settings" (canvas family): its content is the user-settings panel, made once
// for the element and kept for its later loads, told on every load which options to offer and
// reloaded from the stored user settings each time it opens and closes.
#include "content/ContentModels.hpp"
#include "engine/Object.hpp"
#include "engine/ui/RectTransform.hpp"
#include "hotspots/HotspotFamilies.hpp"

namespace Orvanta {

class UserSettingPanel;

class Hotspot_SettingBoxUI : public HotspotElementUIBase {
 public:
  const Engine::Prefab* settingPanelTemplate = nullptr;
  Engine::Ref<UserSettingPanel> settingPanelInstance;
  SettingPanelDataModel settingDataModel;

  // Takes "SettingModel" (which options and buttons the panel shows).
  void SetAdditionalData(const AdditionalData& additionalData) override;
  void Load_Step_Immediate() override;
  void ActivateContent(bool show, bool immediate) override;

 private:
  void Load_Step_Immediate_LoadSettingPanel();
};

}  // namespace Orvanta
