/*
 * Shows the user-settings panel as the content of a canvas hotspot. SetAdditionalData stores the
 * panel's options, and the immediate load step creates the panel if there is none yet and passes
 * those options on, so the data has to be set before that step runs. Opening or closing the
 * content then makes the panel reload its values.
 */
#include "hotspots/links/SettingsHotspot.hpp"

#include "engine/Log.hpp"
#include "engine/ui/Selectable.hpp"
#include "ui/UserSettingPanel.hpp"

namespace Orvanta {

void Hotspot_SettingBoxUI::SetAdditionalData(const AdditionalData& additionalData) {
  HotspotElementUIBase::SetAdditionalData(additionalData);
  // Missing data yields a default model, so options from an earlier use of the element do not
  // linger.
  settingDataModel = MediaInteractionDataModel::GetDataObjFromAdditionalData<SettingPanelDataModel>(
                         additionalData, HotspotConstant::PARAM_HOTSPOT_SETTING)
                         .value_or(SettingPanelDataModel{});
}

void Hotspot_SettingBoxUI::Load_Step_Immediate() {
  HotspotElementUIBase::Load_Step_Immediate();
  // Creation can fail and leave the reference empty, which is why it is read again afterwards and
  // tested before use.
  if (!settingPanelInstance) Load_Step_Immediate_LoadSettingPanel();
  UserSettingPanel* panel = settingPanelInstance.Get();
  if (!panel) return;
  panel->SetSettingPanelData(settingDataModel);
  // The button is shown unless a model exists and asks to hide it. This is set on each load
  // because the kept panel may carry the previous load's state.
  if (Engine::UI::Button* close = panel->closeButton.Get())
    close->gameObject()->SetActive(!(model() && model()->hideCloseButton));
}

void Hotspot_SettingBoxUI::Load_Step_Immediate_LoadSettingPanel() {
  if (!settingPanelTemplate) {
    Engine::Debug::LogError("Hotspot_SettingBoxUI: no settings panel template; the hotspot shows no panel.");
    return;
  }
  // Kept with the element (not pooled); under the element's canvas, which draws it.
  Engine::Transform* parent = parentContainer ? parentContainer.Get() : transform();
  Engine::GameObject* panelObject = settingPanelTemplate->Instantiate(parent);
  auto* panel = panelObject ? panelObject->GetComponent<UserSettingPanel>() : nullptr;
  if (!panel) {
    Engine::Debug::LogError("Hotspot_SettingBoxUI: the settings panel template makes no settings panel.");
    return;
  }
  settingPanelInstance = panel;
  // Subscribed here, where the panel is made, and not in the load step: the panel is reused, so
  // subscribing per load would run OnFeatureClose several times for one click.
  if (Engine::UI::Button* close = panel->closeButton.Get())
    close->onClick.SubscribeFor(Engine::Ref<Hotspot_SettingBoxUI>(this), [](Hotspot_SettingBoxUI* h) { h->OnFeatureClose(); });
  auto* rect = panelObject->transformAs<Engine::RectTransform>();
  panelObject->transform()->SetLocalPosition({0, 0, 0});
  // The new panel becomes the switcher's content box and is switched off at once, so it does not
  // show before the content is opened.
  if (HotspotOnOffAnimation* sw = contentSwitcher.Get()) {
    if (rect) sw->SetContentBox(rect);
    sw->Switch_Immediately(false);
  }
}

void Hotspot_SettingBoxUI::ActivateContent(bool show, bool immediate) {
  HotspotElementUIBase::ActivateContent(show, immediate);
  if (UserSettingPanel* panel = settingPanelInstance.Get()) panel->ReloadContent();
}

}  // namespace Orvanta
