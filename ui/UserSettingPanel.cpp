/*
 * Builds the settings panel from code, fills its controls from the stored user settings and writes
 * the user's changes back. BuildPanel makes the controls and wires them into the panel's fields,
 * and OnCreate then adds colours, the text overlay and the handlers. SetSettingPanelData must run
 * before ReloadContent, because it fills the quality list in which ReloadContent looks up the
 * stored quality. Handlers sit in two sets: fixed ones that last as long as the panel, and change
 * handlers that are taken off while values are loaded. Each lookup of a control tolerates its
 * absence, so a panel with fewer controls still works.
 */
#include "ui/UserSettingPanel.hpp"

#include <cmath>

#include "appstate/CommandExecuter.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "appstate/NavigationManager.hpp"
#include "content/EnumName.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "engine/ui/Layout.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "foundation/ui/ModifiedDropdownUI.hpp"
#include "foundation/util/PlatformSpec.hpp"
#include "ui/UserHUDManager.hpp"
#include "xr/VRSystemManager.hpp"
#include "xr/input/RayInputReaction.hpp"
#include "xr/ui/UIWrappers.hpp"

namespace Orvanta {

namespace {

using Engine::GameObject;
using Engine::RectTransform;
using Engine::Vector2;
using Engine::UI::CreateUIObject;

// ---- Template of the settings panel (editor data) ----------------------------------------------
// Canvas units; the panel stands in its host's canvas. Rows run from the top: label on the left,
// control on the right; hidden rows close up. The close button sits in the top right corner.
using ThemeColor = Engine::Color (*)();
// Most positions below are derived from this size, measured from the centre of the parent. Less
// the padding on both sides, a row is 640 - 2 * 28 = 584 wide.
constexpr Vector2 kPanelSize{640.f, 560.f};
constexpr float kPadding = 28.f;
constexpr float kRowHeight = 56.f;
constexpr float kRowSpacing = 10.f;
constexpr int kTitleFontSize = 34;
constexpr int kLabelFontSize = 24;
constexpr float kLabelWidth = 380.f;
constexpr Vector2 kToggleSize{64.f, 40.f};
constexpr float kToggleCheckInset = 7.f;
constexpr Vector2 kDropdownSize{200.f, 44.f};
constexpr float kDropdownItemHeight = 40.f;
constexpr float kDropdownHighlightHeight = 4.f;
constexpr Vector2 kButtonSize{260.f, 46.f};
constexpr Vector2 kCloseSize{46.f, 46.f};
constexpr const char* kTitleText = "Settings";
constexpr const char* kCloseText = "X";
constexpr const char* kControllerText = "Use the controller";
constexpr const char* kAnalyticText = "Analytics";
constexpr const char* kStreamingText = "Allow streaming";
constexpr const char* kQualityText = "Streaming quality";
constexpr const char* kDownloadAllText = "Download all media at start";
constexpr const char* kResetText = "Reset to defaults";
// The theme colours are held as functions and called while the panel is built, so the colour in
// force at that moment is used.
constexpr ThemeColor kTextColor = &DefaultMediaAssetContainer::colorLightShade;
constexpr ThemeColor kControlColor = &DefaultMediaAssetContainer::colorDarkAccent;
constexpr ThemeColor kCheckColor = &DefaultMediaAssetContainer::colorPrimary;
constexpr float kHoverLift = 1.3f;
constexpr float kDropdownShadeLift = 1.1f;   // the dropdown's background: the dark shade times this
constexpr Engine::Vector3 kTextOverlayPosition{0.f, 0.f, -10.f};  // in front of the panel
// ------------------------------------------------------------------------------------------------

RectTransform* Rect(GameObject* go) { return go->transformAs<RectTransform>(); }

Engine::UI::Text* AddText(Engine::Transform* parent, const char* name, const std::string& content, int fontSize,
                          Vector2 size, Engine::TextAnchor alignment = Engine::TextAnchor::MiddleLeft) {
  GameObject* go = CreateUIObject(name, parent);
  Rect(go)->sizeDelta = size;
  auto* text = go->AddComponent<Engine::UI::Text>();
  text->text = content;
  text->fontSize = fontSize;
  text->color = kTextColor();
  text->alignment = alignment;
  // The text takes no pointer hits, so a label lying on a button does not catch the click meant
  // for the button.
  text->raycastTarget = false;
  return text;
}

void Lift(Engine::UI::Selectable* selectable, Engine::UI::Graphic* target) {
  selectable->targetGraphic = target;
  selectable->colors.highlightedColor = {kHoverLift, kHoverLift, kHoverLift, 1.f};
}

// A row of the list: a label at the left, the control placed by the caller at the right.
GameObject* Row(Engine::Transform* rows, const char* name, const char* label) {
  GameObject* row = CreateUIObject(name, rows);
  Rect(row)->sizeDelta = {kPanelSize.x - 2.f * kPadding, kRowHeight};
  Engine::UI::Text* text = AddText(row->transform(), "Label", label, kLabelFontSize, {kLabelWidth, kRowHeight});
  // Puts the label's left edge on the row's left edge: the centre goes to -(584 - 380) / 2 = -102,
  // and half the label's width further left is -292, which is half the row.
  Rect(text->gameObject())->anchoredPosition = {-(kPanelSize.x - 2.f * kPadding - kLabelWidth) / 2.f, 0.f};
  return row;
}

// Right-aligned in its row.
GameObject* RowControl(GameObject* row, const char* name, Vector2 size) {
  GameObject* go = CreateUIObject(name, row->transform());
  Rect(go)->sizeDelta = size;
  // The mirror image of the label's placing. A toggle 64 wide is centred at (584 - 64) / 2 = 260,
  // so its right edge lies at 292, the end of the row.
  Rect(go)->anchoredPosition = {(kPanelSize.x - 2.f * kPadding - size.x) / 2.f, 0.f};
  return go;
}

Engine::UI::Toggle* AddToggle(GameObject* row) {
  GameObject* go = RowControl(row, "Toggle", kToggleSize);
  auto* background = go->AddComponent<Engine::UI::Image>();
  background->color = kControlColor();
  GameObject* check = CreateUIObject("Checkmark", go->transform());
  Rect(check)->Stretch();
  // On a stretched rectangle the size is a difference from the parent's, so the negative value
  // insets the mark by 7 on each side: 50 by 26 inside a toggle of 64 by 40.
  Rect(check)->sizeDelta = {-2.f * kToggleCheckInset, -2.f * kToggleCheckInset};
  auto* mark = check->AddComponent<Engine::UI::Image>();
  mark->color = kCheckColor();
  mark->raycastTarget = false;
  auto* toggle = go->AddComponent<Engine::UI::Toggle>();
  Lift(toggle, background);
  // The toggle shows its state through this graphic, while the background set by Lift answers to
  // hovering.
  toggle->graphic = mark;
  toggle->toggleTransition = Engine::UI::Toggle::ToggleTransition::None;
  UIRayTargets::Attach(go);
  return toggle;
}

Engine::UI::Button* AddButton(Engine::Transform* parent, const char* name, const std::string& label, Vector2 size) {
  GameObject* go = CreateUIObject(name, parent);
  Rect(go)->sizeDelta = size;
  auto* background = go->AddComponent<Engine::UI::Image>();
  background->color = kControlColor();
  auto* button = go->AddComponent<Engine::UI::Button>();
  Lift(button, background);
  Engine::UI::Text* text = AddText(go->transform(), "Label", label, kLabelFontSize, size, Engine::TextAnchor::MiddleCenter);
  // Stretching comes after AddText, which gave the label a fixed size; from here on it follows the
  // size of the button.
  Rect(text->gameObject())->Stretch();
  UIRayTargets::Attach(go);
  return button;
}

// The new button is handed back through the reference parameter while the row is the return value,
// since the caller stores both: the row to hide it, the button to listen to it.
GameObject* ButtonRow(Engine::Transform* rows, const char* name, const std::string& label, Engine::UI::Button*& button) {
  GameObject* row = CreateUIObject(name, rows);
  Rect(row)->sizeDelta = {kPanelSize.x - 2.f * kPadding, kRowHeight};
  button = AddButton(row->transform(), "Button", label, kButtonSize);
  return row;
}

GameObject* BuildPanel(Engine::Transform* parent) {
  using ZemkoLib::LocalizeReader;
  GameObject* root = CreateUIObject(UserSettingPanel::TEMPLATE_KEY, parent);
  // Kept inactive until the end of the build, because OnCreate reads the fields that are wired
  // below and must find them set.
  root->SetActive(false);
  Rect(root)->sizeDelta = kPanelSize;
  auto* panel = root->AddComponent<UserSettingPanel>();
  panel->rectTransform = Rect(root);
  panel->backgroundImage = root->AddComponent<Engine::UI::Image>();

  Engine::UI::Text* title =
      AddText(root->transform(), "Title", kTitleText, kTitleFontSize, {kPanelSize.x - 2.f * kPadding, 60.f});
  // The title is 60 high, so its centre lies 30 below the padding: 280 - 28 - 30 = 222, with its
  // top edge at 252.
  Rect(title->gameObject())->anchoredPosition = {0.f, kPanelSize.y / 2.f - kPadding - 30.f};
  Engine::UI::Button* close = AddButton(root->transform(), "Close", kCloseText, kCloseSize);
  // Leaves half the padding to both edges: the centre is at x = 297 - 14 = 283, so the right edge
  // lies at 306, which is 14 short of the panel's 320.
  Rect(close->gameObject())->anchoredPosition = {(kPanelSize.x - kCloseSize.x) / 2.f - kPadding / 2.f,
                                                 (kPanelSize.y - kCloseSize.y) / 2.f - kPadding / 2.f};
  panel->closeButton = close;

  GameObject* rows = CreateUIObject("Rows", root->transform());
  RectTransform* rowsRect = Rect(rows);
  // The height is 560 - 56 - 70 = 434. Shifted down by 35, the area runs from 182 to -252, so it
  // starts 10 below the title and ends at the lower padding.
  rowsRect->sizeDelta = {kPanelSize.x - 2.f * kPadding, kPanelSize.y - 2.f * kPadding - 70.f};
  rowsRect->anchoredPosition = {0.f, -35.f};
  auto* column = rows->AddComponent<Engine::UI::VerticalLayoutGroup>();
  column->spacing = kRowSpacing;
  column->childAlignment = Engine::TextAnchor::UpperCenter;
  // Rows keep the size given to them; with expansion on, the spare height would be spread among
  // them and the spacing would change whenever a row is hidden.
  column->childForceExpandWidth = column->childForceExpandHeight = false;
  Engine::Transform* r = rows->transform();

  GameObject* controller = Row(r, "ControllerGroup", kControllerText);
  panel->controllerGroup = controller;
  panel->controllerToggle = AddToggle(controller);
  // This row is built and wired like the others, but SetSettingPanelData keeps it hidden whatever
  // the panel data says.
  GameObject* analytic = Row(r, "GoogleAnalyticGroup", kAnalyticText);
  panel->googleAnalyticGroup = analytic;
  panel->googleAnalyticToggle = AddToggle(analytic);
  GameObject* streaming = Row(r, "StreamingGroup", kStreamingText);
  panel->streamingGoup = streaming;
  panel->streamingToggle = AddToggle(streaming);

  GameObject* quality = Row(r, "StreamQualityGroup", kQualityText);
  panel->streamQualityGroup = quality;
  GameObject* dropdownObject = RowControl(quality, "StreamQualityDropdown", kDropdownSize);
  auto* dropdownBackground = dropdownObject->AddComponent<Engine::UI::Image>();
  auto* dropdown = dropdownObject->AddComponent<ZemkoLib::ModifiedDropdownUI>();
  Lift(dropdown, dropdownBackground);
  dropdown->itemHeight = kDropdownItemHeight;
  // Room for four items of 40 plus the list's padding above and below.
  dropdown->maxListHeight = kDropdownItemHeight * 4.f + 2.f * dropdown->listPadding;
  // Starts empty; as the dropdown's caption it gets its text from the chosen option.
  Engine::UI::Text* caption =
      AddText(dropdownObject->transform(), "Label", "", kLabelFontSize, kDropdownSize, Engine::TextAnchor::MiddleCenter);
  Rect(caption->gameObject())->Stretch();
  dropdown->captionText = caption;
  UIRayTargets::Attach(dropdownObject);
  panel->streamQualityDropdown = dropdown;
  // The wrapper and the ray reaction are looked up only after Attach has run on the finished
  // dropdown object. Either may be null, and the code that uses them checks for it.
  panel->streamQualityDropdownWrapper = dropdownObject->GetComponent<DropdownWrapper>();
  panel->streamQualityRayReaction = dropdownObject->GetComponent<RayInputReaction>();
  panel->dropdownBackgroundImage = dropdownBackground;
  panel->dropdownText = caption;

  GameObject* downloadAll = Row(r, "DownloadAllGroup", kDownloadAllText);
  panel->downloadAllGroup = downloadAll;
  panel->downloadAllToggle = AddToggle(downloadAll);

  // One variable serves all the button rows, so each result must be stored in the panel before the
  // next ButtonRow call overwrites it.
  Engine::UI::Button* button = nullptr;
  panel->resetSettingGroup = ButtonRow(r, "ResetSettingGroup", kResetText, button);
  panel->resetSettingButton = button;
  panel->imprintGroup = ButtonRow(r, "ImprintGroup", LocalizeReader::GetString("App_Imprint"), button);
  panel->imprintButton = button;
  panel->privacyPolicyGroup = ButtonRow(r, "PrivacyPolicyGroup", LocalizeReader::GetString("App_PrivacyPolicy"), button);
  panel->privacyPolicyButton = button;
  panel->cookieNoticeGroup = ButtonRow(r, "CookieNoticeGroup", LocalizeReader::GetString("App_CookieNotice"), button);
  panel->cookieNoticeButton = button;

  // The blocker over the panel while the dropdown's list is open (the list lies in front of it).
  GameObject* blocker = CreateUIObject("DropdownBlocker", root->transform());
  // Created after the rows as a later child of the root, so it is drawn over them, and stretched
  // so that it covers the whole panel.
  Rect(blocker)->Stretch();
  blocker->AddComponent<Engine::UI::Image>()->color = {0.f, 0.f, 0.f, 0.35f};
  blocker->AddComponent<Engine::BoxCollider>();
  blocker->AddComponent<UIColliderSetter>();
  panel->blockPanelReaction = blocker->AddComponent<RayInputReaction>();
  // Stays active here; OnCreate switches it off once its handler is attached.
  panel->blockOverlayGO = blocker;
  // The dropdown's highlight: a line along its lower edge.
  GameObject* highlight = CreateUIObject("Highlight", dropdownObject->transform());
  RectTransform* highlightRect = Rect(highlight);
  // Both anchors lie on the lower edge and the pivot is at the bottom, so a width difference of 0
  // means the full width of the dropdown, and the 4 units of height grow upwards from the edge.
  highlightRect->anchorMin = {0.f, 0.f};
  highlightRect->anchorMax = {1.f, 0.f};
  highlightRect->pivot = {0.5f, 0.f};
  highlightRect->sizeDelta = {0.f, kDropdownHighlightHeight};
  auto* highlightImage = highlight->AddComponent<Engine::UI::Image>();
  highlightImage->raycastTarget = false;
  panel->dropdownBackgroundHighlightImage = highlightImage;

  // May be null when no overlay template is registered yet; OnCreate then looks again.
  panel->textUITemplate = Engine::Templates::Get(UserSettingPanel::TEXT_OVERLAY_TEMPLATE_KEY);
  // Activated last, with every field wired.
  root->SetActive(true);
  return root;
}

}  // namespace

UserSettingPanel::UserSettingPanel() {
  // Going through this table gives the order of the dropdown's options. A quality without an entry
  // here can't be chosen, and ReloadContent replaces it by the first option.
  readableQualityDict.insert({MediaQualityType::res4k, "4K (UHD)"});
  readableQualityDict.insert({MediaQualityType::res3k, "3K"});
  readableQualityDict.insert({MediaQualityType::resFullHD, "1080P (FHD)"});
  readableQualityDict.insert({MediaQualityType::resHD, "720P (HD)"});
}

const Engine::Prefab* UserSettingPanel::DefaultTemplate() {
  const Engine::Prefab* prefab = Engine::Templates::Get(TEMPLATE_KEY);
  // Registered on the first request under the key that the lookup above uses, so later requests
  // find that template and nothing is registered twice.
  return prefab ? prefab : Engine::Templates::Register(TEMPLATE_KEY, BuildPanel);
}

ISettingTextOverlay* UserSettingPanel::textUIsIntance() const {
  GameObject* go = textOverlayObject_.Get();
  // Null both when no overlay was made and when its object lacks the interface, so every caller
  // has to check.
  return go ? go->GetComponent<ISettingTextOverlay>() : nullptr;
}

void UserSettingPanel::OnCreate() {
  // The handlers hold a reference that is asked again on each call and not a bare this, so an
  // event that arrives after the panel is gone does nothing.
  const Engine::Ref<UserSettingPanel> self(this);
  auto call = [self](void (UserSettingPanel::*f)()) {
    return [self, f] {
      if (UserSettingPanel* p = self.Get()) (p->*f)();
    };
  };
  // 1. The dropdown's and the blocker's ray targets.
  if (auto* r = streamQualityRayReaction.Get()) fixed_.Add(r->onConfirmEvent, call(&UserSettingPanel::EnableDropDownBlocker));
  if (auto* r = blockPanelReaction.Get()) fixed_.Add(r->onConfirmEvent, call(&UserSettingPanel::DisableDropDownBlocker));
  // 2. The text overlay, in front of the panel, hidden.
  if (!textUITemplate) textUITemplate = Engine::Templates::Get(TEXT_OVERLAY_TEMPLATE_KEY);
  // The provider is the last resort, asked only when neither the field nor the registered key
  // yields a template. If it has none either, the panel works without an overlay and
  // OpenTextOverlay logs a warning.
  if (!textUITemplate && textOverlayTemplateProvider) textUITemplate = textOverlayTemplateProvider();
  if (textUITemplate) {
    if (GameObject* go = textUITemplate->Instantiate(transform())) {
      textOverlayObject_ = go;
      go->transform()->SetLocalPosition(kTextOverlayPosition);
      if (ISettingTextOverlay* overlay = textUIsIntance()) {
        const Engine::Rect r = rectTransform ? rectTransform->rect() : Engine::Rect{0, 0, 0, 0};
        // The size is cut to whole units, for example 559.6 to 559; ApplySize does the same.
        // Without a rectangle the box is 0 by 0.
        overlay->SetBoxSize({std::trunc(r.width), std::trunc(r.height)});
        overlay->SetBackgroundColor(DefaultMediaAssetContainer::colorDarkShade());
        overlay->SetTextColor(Engine::Color::white(), Engine::Color::white());
        overlay->SetCloseRequest(call(&UserSettingPanel::CloseTextOverlay));
        overlay->SetOverlayShown(false);
      }
    }
  }
  // 3. Colours.
  const Engine::Color shade = DefaultMediaAssetContainer::colorDarkShade();
  if (auto* image = backgroundImage.Get()) image->color = shade;
  // A tenth brighter than the panel so that the dropdown stands out from it. Alpha is scaled as
  // well but capped at 1: an opaque shade would otherwise reach 1.1.
  if (auto* image = dropdownBackgroundImage.Get())
    image->color = {shade.r * kDropdownShadeLift, shade.g * kDropdownShadeLift, shade.b * kDropdownShadeLift,
                    std::fmin(1.f, shade.a * kDropdownShadeLift)};
  if (auto* image = dropdownBackgroundHighlightImage.Get()) image->color = DefaultMediaAssetContainer::colorDarkAccent();
  if (auto* dropdown = streamQualityDropdown.Get()) {
    dropdown->listColor = shade;
    dropdown->itemColor = DefaultMediaAssetContainer::colorDarkAccent();
    dropdown->checkColor = DefaultMediaAssetContainer::colorPrimary();
    dropdown->labelColor = DefaultMediaAssetContainer::colorLightShade();
  }
  // 4. Buttons.
  if (auto* b = imprintButton.Get()) fixed_.Add(b->onClick, call(&UserSettingPanel::OpenImprint));
  if (auto* b = privacyPolicyButton.Get()) fixed_.Add(b->onClick, call(&UserSettingPanel::OpenPrivacyPolicy));
  if (auto* b = cookieNoticeButton.Get()) fixed_.Add(b->onClick, call(&UserSettingPanel::OpenCookieNotice));
  if (auto* b = resetSettingButton.Get()) fixed_.Add(b->onClick, call(&UserSettingPanel::ResetSetting));
  // 5. The controls' change handlers.
  ApplyListener();
  if (auto* group = blockOverlayGO.Get()) group->SetActive(false);
}

void UserSettingPanel::OnStart() { LogEditorDiagnostics(); }

void UserSettingPanel::OnDestroy() {
  RemoveListener();
  fixed_.Reset();
  // Asked first because the container may be gone before the panel when the app shuts down. The
  // settings may be null as well.
  if (DataContainer::HasInstance())
    if (auto& settings = DataContainer::instance().userSettingData)
      settings->OnSettingChangedEventInternal.Unsubscribe(diagnosticsToken_);
}

void UserSettingPanel::ApplyListener() {
  // Makes repeated calls harmless: without it each control would call its handler once per
  // ApplyListener.
  RemoveListener();
  const Engine::Ref<UserSettingPanel> self(this);
  auto bind = [self](void (UserSettingPanel::*f)(bool)) {
    return [self, f](bool v) {
      if (UserSettingPanel* p = self.Get()) (p->*f)(v);
    };
  };
  if (auto* t = controllerToggle.Get()) listeners_.Add(t->onValueChanged, bind(&UserSettingPanel::ChangeSetting_Controller));
  if (auto* t = googleAnalyticToggle.Get())
    listeners_.Add(t->onValueChanged, bind(&UserSettingPanel::ChangeSetting_GoogleAnalytic));
  if (auto* t = streamingToggle.Get()) listeners_.Add(t->onValueChanged, bind(&UserSettingPanel::ChangeSetting_Streaming));
  if (auto* d = streamQualityDropdown.Get()) {
    listeners_.Add(d->onValueChanged, [self](int index) {
      if (UserSettingPanel* p = self.Get()) p->ChangeSetting_StreamQuality(index);
    });
    // The event for opening and closing the list exists only on this type. Another kind of
    // dropdown still reports its value, but the blocker then doesn't follow its list.
    if (auto* modified = dynamic_cast<ZemkoLib::ModifiedDropdownUI*>(d))
      listeners_.Add(modified->OnDropdownShowEvent, bind(&UserSettingPanel::DropdownShowChanged));
  }
  if (auto* t = downloadAllToggle.Get())
    listeners_.Add(t->onValueChanged, bind(&UserSettingPanel::ChangeSetting_DownloadAllMedia));
}

void UserSettingPanel::RemoveListener() { listeners_.Reset(); }

// Takes over which options the project offers and rebuilds the quality list. The quality row isn't
// switched here, because its visibility follows the streaming toggle.
void UserSettingPanel::SetSettingPanelData(const SettingPanelDataModel& newData) {
  settingPanelData = newData;
  auto show = [](const Engine::Ref<GameObject>& group, bool shown) {
    if (GameObject* g = group.Get()) g->SetActive(shown);
  };
  // Needs both the project's permission and a controller device, so the row stays hidden on a
  // system that has none.
  show(controllerGroup,
       newData.showOptionEnableController && VRSystemManager::xrControllerDevice() != XRControllerDeviceType::None);
  show(googleAnalyticGroup, false);
  show(downloadAllGroup, newData.showOptionEnableDownloadAll);
  show(imprintGroup, newData.showButtonImprint);
  show(privacyPolicyGroup, newData.showButtonDataPolicy);
  show(cookieNoticeGroup, newData.showButtonCookieNotice);
  show(streamingGoup, newData.showOptionEnableStreaming);
  streamQualityDropdownOptionList.clear();
  qualityOptionList.clear();
  for (const auto& [quality, text] : readableQualityDict) {
    // The two lists are filled side by side, so an index in the dropdown is also the index of its
    // quality. ChangeSetting_StreamQuality and ReloadContent rely on this.
    streamQualityDropdownOptionList.push_back(text);
    qualityOptionList.push_back(quality);
  }
  if (auto* d = streamQualityDropdown.Get()) {
    // Cleared first, since AddOptions appends and a second call would otherwise list every quality
    // twice.
    d->ClearOptions();
    d->AddOptions(streamQualityDropdownOptionList);
  }
}

// Brings the panel in line with the stored settings. The change handlers are off while the
// controls are set, so that loading a value does not count as a choice of the user: a loaded
// "download all" must not open the restart question.
void UserSettingPanel::ReloadContent() {
  DisableDropDownBlocker();
  CloseTextOverlay();
  RemoveListener();
  DataContainer& data = DataContainer::instance();
  const std::shared_ptr<UserSettingData> settings = data.userSettingData;
  if (settings) {
    if (auto* t = controllerToggle.Get()) t->SetIsOnWithoutNotify(settings->enableController());
    if (auto* t = streamingToggle.Get()) t->SetIsOnWithoutNotify(settings->enableStreaming());
    if (auto* t = downloadAllToggle.Get()) t->SetIsOnWithoutNotify(settings->enableDownloadAllMediaAtStart());
    // Uses the toggle's value just loaded above, so this has to come after it. Without a streaming
    // toggle the row is hidden.
    if (GameObject* g = streamQualityGroup.Get()) g->SetActive(streamingToggle && streamingToggle->isOn());
    // Turns the stored quality into the dropdown's index by its position in the list; the third
    // entry gives index 2.
    const auto it = std::find(qualityOptionList.begin(), qualityOptionList.end(), settings->streamingQuality());
    if (it != qualityOptionList.end()) {
      if (auto* d = streamQualityDropdown.Get()) d->SetValueWithoutNotify(static_cast<int>(it - qualityOptionList.begin()));
    } else {
      if (auto* d = streamQualityDropdown.Get()) d->SetValueWithoutNotify(0);
      // The stored quality isn't on offer, so the first option is shown and also saved. The
      // handler is called directly because setting the value without notice, with the handlers
      // removed, would leave the old quality stored.
      ChangeSetting_StreamQuality(0);
    }
    // Each reload replaces the subscription, so that one change is not logged several times.
    settings->OnSettingChangedEventInternal.Unsubscribe(diagnosticsToken_);
    const Engine::Ref<UserSettingPanel> self(this);
    diagnosticsToken_ = settings->OnSettingChangedEventInternal.Subscribe([self] {
      if (UserSettingPanel* p = self.Get()) p->LogEditorDiagnostics();
    });
  }
  // Outside the check for settings, so the controls get their handlers back even when there was
  // nothing to load.
  ApplyListener();
  // The project's defaults no longer replace what the user set here on the next start.
  if (settings && !settings->hubValueInited()) settings->SetHubValueInited(true);
}

void UserSettingPanel::ResetSetting() {
  DataContainer::instance().ResetUserSettingToDefault();
  // The reset changes the stored values only; reloading brings the controls into line without
  // running their handlers.
  ReloadContent();
}

// Takes only the height from the source and keeps the panel's own width. The overlay's box is set
// again afterwards, because it was sized from the old rectangle.
void UserSettingPanel::ApplySize(Engine::RectTransform* sourceTransform) {
  if (!sourceTransform || !rectTransform) return;
  rectTransform->SetSizeWithCurrentAnchors({rectTransform->rect().width, sourceTransform->rect().height});
  if (ISettingTextOverlay* overlay = textUIsIntance())
    overlay->SetBoxSize({std::trunc(rectTransform->rect().width), std::trunc(rectTransform->rect().height)});
}

// Common path of the three legal texts: scroll back, look up the localized title, open.
void UserSettingPanel::OpenLegalText(const char* titleKey, const std::string& text) {
  if (ISettingTextOverlay* overlay = textUIsIntance()) overlay->ScrollToTop();
  OpenTextOverlay(ZemkoLib::LocalizeReader::GetString(titleKey), text);
}

void UserSettingPanel::OpenImprint() {
  const auto& hub = DataContainer::instance().hubSetting;
  // Without hub settings the text is empty, and the overlay still opens with its title.
  OpenLegalText("App_Imprint", hub ? hub->imprint : std::string());
}

void UserSettingPanel::OpenPrivacyPolicy() {
  const auto& hub = DataContainer::instance().hubSetting;
  OpenLegalText("App_PrivacyPolicy", hub ? hub->dataPolicy : std::string());
}

void UserSettingPanel::OpenCookieNotice() {
  const auto& hub = DataContainer::instance().hubSetting;
  OpenLegalText("App_CookieNotice", hub ? hub->cookieNotice : std::string());
}

void UserSettingPanel::OpenTextOverlay(const std::string& newTitle, const std::string& newDetail) {
  ISettingTextOverlay* overlay = textUIsIntance();
  if (!overlay) {
    // Logged once per panel, since the buttons can be pressed again and again while the template
    // is absent.
    if (!textOverlayMissingLogged_)
      Engine::Debug::LogWarning("UserSettingPanel.OpenTextOverlay() no text overlay template is registered");
    textOverlayMissingLogged_ = true;
    return;
  }
  // The content is set before the overlay is shown, so the previous text does not flash up.
  overlay->SetContent(newTitle, newDetail);
  overlay->SetOverlayShown(true);
}

void UserSettingPanel::CloseTextOverlay() {
  if (ISettingTextOverlay* overlay = textUIsIntance()) {
    overlay->SetOverlayShown(false);
    // Scrolled back while hidden, so the next text starts at its top.
    overlay->ScrollToTop();
  }
}

void UserSettingPanel::ChangeSetting_Controller(bool value) {
  // Without stored settings the toggle moves but nothing is saved.
  if (auto& s = DataContainer::instance().userSettingData) s->SetEnableController(value);
}

void UserSettingPanel::ChangeSetting_Streaming(bool value) {
  if (auto& s = DataContainer::instance().userSettingData) s->SetEnableStreaming(value);
  // The quality matters only while streaming is allowed, so its row appears and disappears with
  // the toggle, and the list closes up.
  if (GameObject* g = streamQualityGroup.Get()) g->SetActive(value);
}

void UserSettingPanel::ChangeSetting_StreamQuality(int index) {
  // An index outside the list falls back to full HD. With four options, both -1 and 4 end there,
  // and so does index 0 when the list is still empty.
  const MediaQualityType quality = index >= 0 && index < static_cast<int>(qualityOptionList.size())
                                       ? qualityOptionList[static_cast<std::size_t>(index)]
                                       : MediaQualityType::resFullHD;
  if (auto& s = DataContainer::instance().userSettingData) s->SetStreamingQuality(quality);
  Engine::Debug::Log("UserSettingPanel.ChangeSetting_StreamQuality() set streamingQuality to " + EnumName(quality));
  // The choice has been made, so the list and the blocker both go away.
  DisableDropDownBlocker();
}

void UserSettingPanel::ChangeSetting_DownloadAllMedia(bool value) {
  // Saved before the question, so answering no keeps the new value and merely leaves out the
  // restart.
  if (auto& s = DataContainer::instance().userSettingData) s->SetEnableDownloadAllMediaAtStart(value);
  // Switching off asks nothing, and neither does switching on in the project library scene.
  // Elsewhere the user is offered a restart.
  if (!value || Engine::SceneManager::activeSceneName() == NavigationManager::SCENE_PROJECT_LIBRARY) return;
  if (UserHUDManager* hud = UserHUDManager::instance())
    hud->ShowSimpleDialog(ZemkoLib::LocalizeReader::GetString("Setting_Download_All_Dialog"), true,
                          [](bool restart) {
                            // Captures nothing of the panel, so the answer may come after the
                            // panel has closed.
                            if (restart) CommandExecuter::ExecuteCommand(CommandType::reStart, std::nullopt);
                          },
                          "", "");
}

void UserSettingPanel::DisableDropDownBlocker() {
  // The blocker and the list go down together; a blocker left behind would keep covering the panel
  // with no list to choose from.
  SetSettingBlocker(false);
  if (DropdownWrapper* wrapper = streamQualityDropdownWrapper.Get()) wrapper->SetShowDropdownList(false);
}

void UserSettingPanel::SetSettingBlocker(bool enable) {
  if (GameObject* blocker = blockOverlayGO.Get()) blocker->SetActive(enable);
}

void UserSettingPanel::DropdownShowChanged(bool show) {
  // Only closing is handled here, so a list that closes by itself takes the blocker with it.
  // Raising the blocker belongs to the confirm event of the dropdown's ray reaction, bound in
  // OnCreate.
  if (!show) DisableDropDownBlocker();
}

void UserSettingPanel::LogEditorDiagnostics() const {
  // Writes only in the editor. OnStart calls this once, and after a reload each change of the
  // settings calls it again.
  if (!ZemkoLib::PlatformSpec::IsEditor() || !DataContainer::HasInstance()) return;
  const auto& s = DataContainer::instance().userSettingData;
  if (!s) return;
  Engine::Debug::Log("maxVideoType=" + EnumName(s->maxVideoType()) + "\nvrModeEnableAtStart=" +
                     (s->vrModeEnableAtStart() ? "True" : "False") + "\nenableController=" +
                     (s->enableController() ? "True" : "False") + "\nenableGoogleAnalytic=" +
                     (s->enableAnalytic() ? "True" : "False") + "\nenableStreaming=" +
                     (s->enableStreaming() ? "True" : "False") + "\nstreamingQuality=" + EnumName(s->streamingQuality()) +
                     "\nenableDownloadAllMediaAtStart=" + (s->enableDownloadAllMediaAtStart() ? "True" : "False") +
                     "\nhubValueInited=" + (s->hubValueInited() ? "True" : "False"));
}

}  // namespace Orvanta
