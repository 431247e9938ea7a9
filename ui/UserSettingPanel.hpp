#pragma once
// The canvas panel on which the user changes the stored user settings: use of the controller,
// streaming and its quality, downloading all media at start, and a reset to the project's
// defaults; it also opens the project's legal texts (imprint, privacy policy, cookie notice) in a
// scrolling text overlay. A host creates one panel, tells it once which options to offer
// (SetSettingPanelData) and reloads it whenever it is shown (ReloadContent). Every change is written
// at once into the stored user settings, which save themselves and raise their change event.
//
//   const Engine::Prefab* t = UserSettingPanel::DefaultTemplate();
//   auto* panel = t->Instantiate(box)->GetComponent<UserSettingPanel>();
//   panel->SetSettingPanelData(data);
//   panel->ReloadContent();
//
// The text overlay is a content box of the hotspot kinds, a layer above this one: the panel makes
// it from the template registered under TEXT_OVERLAY_TEMPLATE_KEY and works it through
// ISettingTextOverlay, which that template's root component implements. Without it the legal
// texts do not open (logged once per panel).
#include <functional>
#include <string>
#include <vector>

#include <tsl/ordered_map.h>

#include "content/ContentModels.hpp"
#include "content/MediaQualityType.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Widgets.hpp"

namespace ZemkoLib {
class ModifiedDropdownUI;
}

namespace Orvanta {

class RayInputReaction;
class DropdownWrapper;

// What the settings panel asks of its scrolling text overlay.
class ISettingTextOverlay {
 public:
  virtual ~ISettingTextOverlay() = default;
  // The box's size in canvas units.
  virtual void SetBoxSize(Engine::Vector2 size) = 0;
  virtual void SetBackgroundColor(const Engine::Color& color) = 0;
  virtual void SetTextColor(const Engine::Color& titleColor, const Engine::Color& textColor) = 0;
  virtual void SetContent(const std::string& title, const std::string& detail) = 0;
  virtual void SetOverlayShown(bool shown) = 0;
  virtual bool overlayShown() const = 0;
  virtual void ScrollToTop() = 0;
  // Called when the user asks the overlay to close (its close button).
  virtual void SetCloseRequest(std::function<void()> onCloseRequest) = 0;
};

class UserSettingPanel : public Engine::Component {
 public:
  static constexpr const char* TEMPLATE_KEY = "UserSettingPanel";
  static constexpr const char* TEXT_OVERLAY_TEMPLATE_KEY = "UserSettingPanel_TextOverlay";

  Engine::Ref<Engine::UI::Button> closeButton;
  Engine::RectTransform* rectTransform = nullptr;
  Engine::Ref<Engine::UI::Image> backgroundImage;
  Engine::Ref<Engine::GameObject> controllerGroup;
  Engine::Ref<Engine::UI::Toggle> controllerToggle;
  Engine::Ref<Engine::GameObject> googleAnalyticGroup;
  Engine::Ref<Engine::UI::Toggle> googleAnalyticToggle;
  Engine::Ref<Engine::GameObject> streamingGoup;
  Engine::Ref<Engine::UI::Toggle> streamingToggle;
  Engine::Ref<Engine::GameObject> streamQualityGroup;
  Engine::Ref<RayInputReaction> streamQualityRayReaction;
  Engine::Ref<Engine::UI::Dropdown> streamQualityDropdown;
  Engine::Ref<DropdownWrapper> streamQualityDropdownWrapper;
  Engine::Ref<Engine::GameObject> downloadAllGroup;
  Engine::Ref<Engine::UI::Toggle> downloadAllToggle;
  Engine::Ref<Engine::GameObject> resetSettingGroup;
  Engine::Ref<Engine::UI::Button> resetSettingButton;
  Engine::Ref<Engine::GameObject> imprintGroup;
  Engine::Ref<Engine::UI::Button> imprintButton;
  Engine::Ref<Engine::GameObject> privacyPolicyGroup;
  Engine::Ref<Engine::UI::Button> privacyPolicyButton;
  Engine::Ref<Engine::GameObject> cookieNoticeGroup;
  Engine::Ref<Engine::UI::Button> cookieNoticeButton;
  Engine::Ref<Engine::UI::Image> dropdownBackgroundImage;
  Engine::Ref<Engine::UI::Image> dropdownBackgroundHighlightImage;
  Engine::Ref<Engine::UI::Text> dropdownText;
  Engine::Ref<Engine::GameObject> blockOverlayGO;
  Engine::Ref<RayInputReaction> blockPanelReaction;
  const Engine::Prefab* textUITemplate = nullptr;
  SettingPanelDataModel settingPanelData;
  std::vector<std::string> streamQualityDropdownOptionList;
  std::vector<MediaQualityType> qualityOptionList;
  // The offered qualities, in the dropdown's order.
  tsl::ordered_map<MediaQualityType, std::string> readableQualityDict;

  UserSettingPanel();

  // The panel's built-in template (registered on first use).
  static const Engine::Prefab* DefaultTemplate();
  // The text overlay's template where none is registered under TEXT_OVERLAY_TEMPLATE_KEY: the
  // module that owns the content boxes installs it.
  static inline std::function<const Engine::Prefab*()> textOverlayTemplateProvider;

  ISettingTextOverlay* textUIsIntance() const;
  Engine::GameObject* textOverlayObject() const { return textOverlayObject_.Get(); }

  void SetSettingPanelData(const SettingPanelDataModel& newData);
  void ReloadContent();
  void ResetSetting();
  void ApplySize(Engine::RectTransform* sourceTransform);
  void OpenImprint();
  void OpenPrivacyPolicy();
  void OpenCookieNotice();
  void OpenTextOverlay(const std::string& newTitle, const std::string& newDetail);
  void CloseTextOverlay();

  void ChangeSetting_Controller(bool value);
  void ChangeSetting_GoogleAnalytic(bool value) {}
  void ChangeSetting_Streaming(bool value);
  void ChangeSetting_StreamQuality(int index);
  void ChangeSetting_DownloadAllMedia(bool value);
  void EnableDropDownBlocker() { SetSettingBlocker(true); }
  void DisableDropDownBlocker();
  void SetSettingBlocker(bool enable);
  void DropdownShowChanged(bool show);
  void ApplyListener();
  void RemoveListener();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void OpenLegalText(const char* titleKey, const std::string& text);
  void LogEditorDiagnostics() const;

  Engine::Ref<Engine::GameObject> textOverlayObject_;
  Engine::Subscriptions listeners_;   // ApplyListener / RemoveListener
  Engine::Subscriptions fixed_;       // the buttons and ray targets, for the panel's life
  Engine::EventToken diagnosticsToken_ = 0;
  bool textOverlayMissingLogged_ = false;
};

}  // namespace Orvanta
