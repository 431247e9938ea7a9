/*
 * Runs the project library screen around one request, RetrieveDeviceCode, which both OnStart and
 * the refresh button issue. On success the code, settings and library go into DataContainer first,
 * and the labels and HubGroupManager are then filled from there. On failure the stored data stays
 * as it is, and a saved list is shown together with an offline message. OnCreate has to run before
 * the request, since it resets the application state that an opened project may have left behind.
 */
#include "screens/HubSelectorScript.hpp"

#include "appstate/DataContainer.hpp"
#include "content/APICommunicationService.hpp"
#include "content/AppFeatureOption.hpp"
#include "engine/Log.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/net/TrimBlanks.hpp"
#include "screens/HubGroupManager.hpp"
#include "screens/RollingTextScript.hpp"
#include "ui/UserHUDManager.hpp"
#include "xr/UserRigManager.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {

using ZemkoLib::LocalizeReader;

// The four texts the rolling-text view of the screen cycles through.
constexpr const char* kRollingTexts[] = {
    "Choose a project to start it.",
    "Rest your gaze on a project, or point at it and press the trigger.",
    "The projects you opened before are shown even without a connection.",
    "Press refresh to ask the server again.",
};
constexpr int kRollingTextMilliSeconds = 5000;

DataContainer& Data() { return DataContainer::instance(); }

// The result points into the registry data and is not a copy, so it should be used at once and not
// kept across a new registration.
const std::string* StoredCode() {
  const auto& registry = Data().registryData;
  // An empty code is no code: the device was never registered.
  return registry && !registry->registrationCode.empty() ? &registry->registrationCode : nullptr;
}

}  // namespace

void HubSelectorScript::OnCreate() {
  const Engine::Ref<HubSelectorScript> self(this);
  if (RayInputReaction* refresh = refreshButton.Get())
    refreshToken_ = refresh->onConfirmEvent.Subscribe([self] {
      // The screen may be closed by the time the event arrives, hence the reference instead of a
      // bare this.
      if (HubSelectorScript* screen = self.Get()) screen->RetrieveDeviceCode();
    });
  DataContainer& data = Data();
  data.SetAppStart();
  data.SwitchToOnlineMode();
  data.InitSceneDataManager(std::string());
  // The prepare screen installs a cache processor bound to its project. Coming back from there,
  // the default one must be restored before icons are fetched for the whole library.
  ZemkoLib::CacheManager::SetDefaultCacheProcessor();
  if (Engine::GameObject* setting = settingObject.Get())
    setting->SetActive(AppFeatureOption::ExperimentFeatureOptions::SHOW_SETTING_IN_LIBRARY && !data.exhibitionMode());
}

void HubSelectorScript::OnStart() {
  RetrieveDeviceCode();
  StartTask(DelayCameraRecenter());
  UserRigManager::ShowVisualObjects(true);
}

void HubSelectorScript::OnDestroy() {
  if (RayInputReaction* refresh = refreshButton.Get()) refresh->onConfirmEvent.Unsubscribe(refreshToken_);
}

void HubSelectorScript::RetrieveDeviceCode() {
  // Removes the message of an earlier failed attempt, so that a refresh shows only the loading
  // marker until its own answer arrives.
  if (Engine::UI::Text* error = errorText.Get()) error->gameObject()->SetActive(false);
  if (Engine::GameObject* loading = loadingObj.Get()) loading->SetActive(true);
  const std::string* code = StoredCode();
  const Engine::Ref<HubSelectorScript> self(this);
  // A code stored earlier is sent along again; a device without one sends an empty string. The
  // answer ends in exactly one of the two handlers below, and both hide the loading marker.
  APICommunicationService::RegisterDevice(
      code ? *code : std::string(),
      [self](const std::string& deviceCode, std::shared_ptr<HubLibraryData> library,
             std::shared_ptr<HubSettingModel> hubSetting) {
        if (HubSelectorScript* screen = self.Get())
          screen->RetrieveDeviceCode_Success(deviceCode, std::move(library), std::move(hubSetting));
      },
      [self](const std::string& error) {
        if (HubSelectorScript* screen = self.Get()) screen->RetrieveDeviceCode_Fail(error);
      });
}

void HubSelectorScript::RetrieveDeviceCode_Success(const std::string& newDeviceCode,
                                                   std::shared_ptr<HubLibraryData> newLibraryData,
                                                   std::shared_ptr<HubSettingModel> hubSetting) {
  DataContainer& data = Data();
  // Must precede SetCodeText, which reads the code back from the registry and not from the
  // argument.
  data.SetRegistryCode(newDeviceCode);
  if (hubSetting) data.SetHubSetting(std::move(hubSetting), true);
  // An answer without a library counts as an empty one: the texts below can be read without a null
  // test, and the list shows its tip.
  if (!newLibraryData) newLibraryData = std::make_shared<HubLibraryData>();
  // Saved before LoadHubs is called, because the list is read from DataContainer.
  data.SaveHubEntryInfo(newLibraryData);
  // In exhibition mode the user settings return to default on each successful registration;
  // otherwise only when there are none or they were never initialised from a project.
  if (data.exhibitionMode() || !data.userSettingData || !data.userSettingData->hubValueInited())
    data.ResetUserSettingToDefault();

  SetCodeText();
  if (Engine::UI::Text* text = aboveText.Get()) text->text = newLibraryData->descriptionText1;
  if (Engine::UI::Text* text = belowText.Get()) text->text = newLibraryData->descriptionText2;
  if (Engine::GameObject* loading = loadingObj.Get()) loading->SetActive(false);
  if (HubGroupManager* list = manager.Get()) {
    list->SetPlaceholderText(newLibraryData->placeholderText);
    list->LoadHubs();
  }
}

void HubSelectorScript::RetrieveDeviceCode_Fail(const std::string& failMsg) {
  Engine::Debug::LogError("HubSelectorScript.RetrieveDeviceCode_Fail() called, msg=\r\n" + failMsg);
  if (showDeviceCodeWithoutInternet) SetCodeText();
  // The dialog is reserved for a device that has never registered. With a stored code, the message
  // on the screen itself is enough.
  if (!StoredCode())
    if (UserHUDManager* hud = UserHUDManager::instance())
      hud->ShowSimpleDialog(LocalizeReader::GetString("Error_Internet_API_Retrieve_Fail"), false, nullptr, "", "");
  if (Engine::UI::Text* error = errorText.Get()) {
    error->text = LocalizeReader::GetString("UserMessage_OfflineMode_ProjectLibrary");
    error->gameObject()->SetActive(true);
  }
  const DataContainer& data = Data();
  HubGroupManager* list = manager.Get();
  if (list && data.hubLibraryData && !data.hubLibraryData->hubList.empty()) {
    // Does nothing if this list is already displayed, so a failed refresh leaves the buttons and
    // their icons alone.
    list->LoadHubs();
  } else if (list && list->tipGO && !list->currentHubInfoList()) {
    // Nothing was ever shown: the empty list says so.
    list->tipGO->SetActive(true);
  }
  if (Engine::GameObject* loading = loadingObj.Get()) loading->SetActive(false);
}

void HubSelectorScript::SetCodeText() {
  const std::string* code = StoredCode();
  // Without a code the labels keep their present text.
  if (!code) return;
  const std::string trimmed = ZemkoLib::detail::TrimBlanks(*code);
  for (const auto& label : codeText)
    if (Engine::UI::Text* text = label.Get()) text->text = trimmed;
}

Engine::Task HubSelectorScript::SetCodeText_Delay() {
  // Checked before the labels are cleared, as SetCodeText would not fill them again without a
  // code.
  if (!StoredCode() || codeText.empty()) co_return;
  for (const auto& label : codeText)
    if (Engine::UI::Text* text = label.Get()) text->text.clear();
  co_await Engine::WaitFrames(2);
  SetCodeText();
}

Engine::Task HubSelectorScript::DelayCameraRecenter() {
  // The active camera is looked up only after the four frames, so one that becomes active in the
  // meantime is the one that is centred.
  co_await Engine::WaitFrames(4);
  if (CustomMainCameraBehaviour* camera = UserRigManager::GetActiveCameraBehaviour()) camera->LookAtCenterForward();
}

void HubSelectorScript::SetRollingText() {
  RollingTextScript* view = rollingText.Get();
  if (!view) return;
  std::vector<RollingTextGroupModel> texts;
  constexpr int count = static_cast<int>(std::size(kRollingTexts));
  for (int i = 0; i < count; ++i) {
    RollingTextGroupModel group;
    group.id = i + 1;
    group.textContent = kRollingTexts[i];
    group.milliSeconds = kRollingTextMilliSeconds;
    // Links the ids 1 to 4 into a ring: the first text (i = 0) leads to 2, the last (i = 3) to 4 %
    // 4 + 1 = 1.
    group.nextId = (i + 1) % count + 1;
    texts.push_back(std::move(group));
  }
  view->SetTextList(texts, nullptr);
}

}  // namespace Orvanta
