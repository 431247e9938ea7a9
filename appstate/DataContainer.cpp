/*
 * Creates the app's one state object on first use, fills it from the saved files and runs the
 * changes that need a check, a save or an event. The constructor does the work that needs no
 * finished instance; instance() then stores the object and loads the user settings, the registry
 * record and the project library, in that order. A change of the user settings comes back through
 * OnUserSettingChanged, which saves them and passes the event on. Most setters swap a shared
 * model, so a holder of the earlier model keeps the old one.
 */
#include "appstate/DataContainer.hpp"

#include <algorithm>

#include "appstate/AppAnalytic.hpp"
#include "appstate/SceneDataManager.hpp"
#include "content/AppDeviceInfoModel.hpp"
#include "content/AppFeatureOption.hpp"
#include "content/AppStateView.hpp"
#include "content/CompatibilityHelperService.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "foundation/localization/LocalizeReader.hpp"

namespace Orvanta {

namespace {
// Saved by a main version of 16 or lower: the layout of the settings changed since.
constexpr int kLastOutdatedUserSettingVersion = 16;

// Owned by the engine runtime as global state: torn down before the pools it still uses.
struct Holder {
  std::unique_ptr<DataContainer> container;
};
std::unique_ptr<DataContainer>& Instance() { return Engine::Runtime::Current().Service<Holder>().container; }
}  // namespace

// The registry record and the library are loaded last, so a handler that runs during
// LoadUserSetting finds the instance but still reads null for both.
DataContainer& DataContainer::instance() {
  auto& container = Instance();
  // Not make_unique: the constructor is private. The instance is stored before the settings are
  // loaded, so that code run by the load (event handlers) finds it.
  if (!container) {
    container.reset(new DataContainer());
    container->LoadUserSetting();
    container->registryData = RegistryData::LoadData(true);
    container->hubLibraryData = HubLibraryData::LoadData(true);
  }
  return *container;
}

// Looks at the holder directly, because asking instance() would create what is being tested for.
bool DataContainer::HasInstance() { return Instance() != nullptr; }

// The readers hold no pointer to the container, so they stay valid after ResetForTests; the first
// read may itself create the instance.
void DataContainer::InstallAppStateView() {
  // Each read goes through instance(), so that content finds the state as the app sees it.
  AppStateView::Install({.appSetting = [] { return instance().appSetting; },
                         .appSettingSelf = [] { return instance().appSettingSelf; },
                         .userSettingData = [] { return instance().userSettingData; },
                         .appDeviceInfo = [] { return instance().appDeviceInfo; },
                         .registryData = [] { return instance().registryData; }});
}

void DataContainer::ResetForTests() { Instance().reset(); }

// The holder stays null until this constructor returns, so nothing called from here may go through
// instance(): that would start a second construction.
DataContainer::DataContainer() {
  Engine::Debug::Log("DataContainer static ctor called. DataContainer will be initialized");
  InstallAppStateView();
  CompatibilityHelperService::TransferDeprecatedData();
  // The JSON mapping layer's defaults (vectors, colours, enumerations by name) are built in.
  appDeviceInfo = std::make_shared<AppDeviceInfoModel>();
  hubSetting = HubSettingModel::LoadData(false);
}

DataContainer::~DataContainer() {
  // The settings object is shared and can outlive the container, while its handler captured this.
  if (userSettingData) userSettingData->OnSettingChangedEventInternal.Unsubscribe(userSettingToken_);
}

void DataContainer::LoadUserSetting() {
  userSettingData = UserSettingData::LoadData(true);
  Engine::Debug::LogFormat("DataContainer.LoadUserSetting() UserSetting loaded. model=\r\n{0}", *userSettingData);
  // Subscribed before the edit bracket opens, so that the version stamp and a possible reset reach
  // OnUserSettingChanged.
  userSettingToken_ = userSettingData->OnSettingChangedEventInternal.Subscribe([this] { OnUserSettingChanged(); });
  userSettingData->SetEditing(true);
  // The stored version is tested before SetSaveVersion stamps the current one. Main version 16 is
  // reset to defaults, 17 is kept.
  if (userSettingData->GetMainVersionNumber() <= kLastOutdatedUserSettingVersion) {
    Engine::Debug::LogWarning(
        "DataContainer.LoadUserSetting(): user setting version is old. Set userSettings to program default.");
    userSettingData->SetHubValueInited(false);
    userSettingData->SetToDefault();
  }
  userSettingData->SetSaveVersion(appDeviceInfo->appVersion);
  userSettingData->SetEditing(false);
}

void DataContainer::OnUserSettingChanged() {
  // Saved before the event is raised, so subscribers run after the save call.
  userSettingData->SaveData();
  OnSettingChangedEvent.Raise();
}

// The result refers to the member itself and changes with the next InitSceneDataManager; copy the
// pointer to keep a catalogue alive.
const std::shared_ptr<SceneDataManagerBase>& DataContainer::sceneDataManager() const {
  if (!sceneDataManager_) Engine::Debug::LogWarning("DataContainer.instance.sceneDataManager called, which is still null!");
  return sceneDataManager_;
}

void DataContainer::InitSceneDataManager(const std::string& newHubName) {
  sceneDataManager_ = newHubName.empty() ? nullptr : SceneDataManager::CreateInstance(newHubName);
}

void DataContainer::InitSceneDataManager(std::shared_ptr<SceneDataManagerBase> newManager) {
  if (!Engine::Application::isEditor())
    Engine::Debug::LogWarning("DataContainer.InitSceneDataManager() This action should not be performed.");
  // The warning does not stop the call: the catalogue is replaced in either case, and null removes
  // it.
  sceneDataManager_ = std::move(newManager);
}

int DataContainer::gazeClickDelayMS() const {
  return hubSetting ? hubSetting->gazeClickDelayMS : AppFeatureOption::DefaultBehaviourOptions::DEFAULT_INPUT_GAZE_DELAYCLICK_MS;
}

// A null model is stored too; enableProjectLibrary() and exhibitionMode() then answer false.
void DataContainer::SetAppSettingSelf(std::shared_ptr<AppSettingModel> model) {
  Engine::Debug::LogFormat("DataContainer.SetOriginalAppSetting() integrated AppSetting loaded. model=\r\n{0}",
                           model ? model->ToString() : std::string());
  appSettingSelf = std::move(model);
}

void DataContainer::SetAppSetting(std::shared_ptr<AppSettingModel> model) {
  Engine::Debug::LogFormat("DataContainer.SetAppSetting() AppSetting loaded. model=\r\n{0}",
                           model ? model->ToString() : std::string());
  appSetting = std::move(model);
}

void DataContainer::SetHubSetting(std::shared_ptr<HubSettingModel> model, bool saveHubSetting) {
  if (!model) return;
  Engine::Debug::LogFormat("DataContainer.SetHubSetting() HubSetting loaded. model=\r\n{0}", *model);
  // The parameter is empty after the move, so the steps below read the member.
  hubSetting = std::move(model);
  AppAnalytic::SetAnalyticId(hubSetting->analyticID);
  if (saveHubSetting) hubSetting->SaveData();
}

void DataContainer::ResetUserSettingToDefault() {
  // Without project defaults the user's values stay untouched and no edit bracket is opened.
  if (!hubSetting || !hubSetting->defaultUserSettingData) return;
  Engine::Debug::Log("DataContainer.OverwriteUserSetting(): Overriding the user setting from hub default setting.");
  userSettingData->SetEditing(true);
  userSettingData->SetHubValueInited(true);
  userSettingData->SetValueFromSettingData(*hubSetting->defaultUserSettingData);
  userSettingData->SetEditing(false);
}

// Handlers run before the flag is set, so during the first load they still read dataLoaded as
// false.
void DataContainer::ConfirmDataLoaded() {
  OnDataLoadedEvent.Raise();
  dataLoaded = true;
}

void DataContainer::SwitchToOfflineMode() {
  // Repeated failures queue the message once per offline period; SwitchToOnlineMode() opens the
  // way for the next one.
  if (offlineMode) return;
  if (!exhibitionMode()) AddUserMessage(ZemkoLib::LocalizeReader::GetString("UserMessage_OfflineMode"));
  offlineMode = true;
}

void DataContainer::SetSelectedScene(int newId, bool isStreaming, int startPosition, bool autoPlay,
                                     std::optional<SceneCommandModel> endCommandOverride) {
  // A refused id leaves the earlier selection as it was. The member is read directly because
  // sceneDataManager() would log a warning for null.
  if (!sceneDataManager_ || !sceneDataManager_->SceneExist(newId, false)) return;
  selectedSceneId = newId;
  selectedSceneStreaming = isStreaming;
  selectedSceneStartPosition = startPosition;
  selectedSceneAutoPlay = autoPlay;
  endSceneCommandOverride = std::move(endCommandOverride);
}

void DataContainer::RemoveSelectedScene() {
  selectedSceneId = 0;
  selectedSceneStreaming = false;
  selectedSceneAutoPlay = false;
  selectedSceneStartPosition = 0;
  endSceneCommandOverride.reset();
}

void DataContainer::AddUserMessage(const std::string& newMessage) {
  // Only waiting messages count as duplicates: after ClearUserMessage() the same text can be
  // queued again, and a suppressed duplicate raises no event.
  if (std::find(appToUserMessage.begin(), appToUserMessage.end(), newMessage) != appToUserMessage.end()) return;
  appToUserMessage.push_back(newMessage);
  appToUserMessageChangedEvent.Raise();
}

// Needs registryData, which instance() fills only after the user settings are loaded.
void DataContainer::SetRegistryCode(const std::string& newCode) {
  registryData->registrationCode = newCode;
  registryData->SaveData();
}

void DataContainer::SaveHubEntryInfo(std::shared_ptr<HubLibraryData> newEntryData) {
  if (!newEntryData) return;
  hubLibraryData = std::move(newEntryData);
  hubLibraryData->SaveData();
}

void DataContainer::SetHubEntry(int index) {
  const auto& hubs = hubLibraryData->hubList;
  // With three hubs the indexes 0 to 2 pass; -1 and 3 are logged and leave both the selection and
  // the active setting unchanged.
  if (index < 0 || static_cast<std::size_t>(index) >= hubs.size()) {
    Engine::Debug::LogErrorFormat("DataContainer.SetHubEntry() no hub at index {0}, {1} hubs known", index, hubs.size());
    return;
  }
  selectedHubIndex = index;
  HubInfoModel& entry = hubLibraryData->hubList[static_cast<std::size_t>(index)];
  Engine::Debug::LogFormat("DataContainer.SetHubEntry() hub selected, info=\r\n{0}", entry);
  // The active setting and the library entry share this one object, so the flag set below, and
  // later edits of appSetting, also show in hubLibraryData.
  if (!entry.apiSetting) entry.apiSetting = std::make_shared<AppSettingModel>();
  entry.apiSetting->enableMultiHub = true;
  SetAppSetting(entry.apiSetting);
}

}  // namespace Orvanta
