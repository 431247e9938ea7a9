#pragma once
// The global state: the device description, the application and project settings, the user
// settings, the registry record, the project library, the active scene catalogue, the selected
// scene, the loading texts, the user-message queue and the app's mode flags. One instance, created
// on first use of DataContainer::instance(); the creation removes data of older app versions and
// loads (or creates) the settings files of the persistent data folder.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/AppSettingModel.hpp"
#include "content/ContentModels.hpp"
#include "content/HubLibraryData.hpp"
#include "content/HubSettingModel.hpp"
#include "content/RegistryData.hpp"
#include "content/SceneCommandModel.hpp"
#include "content/UserSettingData.hpp"
#include "engine/Event.hpp"

namespace Orvanta {

class AppDeviceInfoModel;
class SceneDataManagerBase;

class DataContainer {
 public:
  static DataContainer& instance();
  static bool HasInstance();
  // Lets content read the settings, the device description and the registry record (done by the
  // first instance; the application object does it before anything else).
  static void InstallAppStateView();
  // Drops the instance so that the next instance() creates it again from the current data folder.
  static void ResetForTests();

  DataContainer(const DataContainer&) = delete;
  DataContainer& operator=(const DataContainer&) = delete;
  ~DataContainer();

  std::shared_ptr<AppDeviceInfoModel> appDeviceInfo;  // device description sent to the server
  std::shared_ptr<AppSettingModel> appSettingSelf;    // the built-in application setting
  std::shared_ptr<AppSettingModel> appSetting;        // the active one (a project's in multi-project mode)
  std::shared_ptr<HubSettingModel> hubSetting;        // the active project setting
  bool startAsStreaming = false;
  bool offlineMode = false;                           // the data load failed; cached content is used
  std::vector<RollingTextGroupModel> loadingRollingText;
  std::shared_ptr<UserSettingData> userSettingData;
  std::shared_ptr<RegistryData> registryData;
  std::shared_ptr<HubLibraryData> hubLibraryData;
  int selectedHubIndex = -1;

  int selectedSceneId = 0;  // 0: none
  bool selectedSceneStreaming = false;
  bool selectedSceneAutoPlay = false;
  int selectedSceneStartPosition = 0;  // ms
  std::optional<SceneCommandModel> endSceneCommandOverride;

  std::deque<std::string> appToUserMessage;
  Engine::Event<> appToUserMessageChangedEvent;  // a message was queued
  Engine::Event<> OnDataLoadedEvent;             // the project data was applied
  Engine::Event<> OnSettingChangedEvent;         // the user settings changed and were saved

  bool appStarted = false;  // the splash finished
  bool dataLoaded = false;  // the project data was applied at least once

  // The active project's scene catalogue; null (with a warning) before a project is prepared.
  const std::shared_ptr<SceneDataManagerBase>& sceneDataManager() const;
  // Creates and installs the project's catalogue (SceneDataManager); an empty name installs none.
  void InitSceneDataManager(const std::string& newHubName);
  // Installs a ready catalogue (outside the editor this is logged as unusual).
  void InitSceneDataManager(std::shared_ptr<SceneDataManagerBase> newManager);

  // Multi-project and exhibition mode always come from the built-in setting.
  bool enableProjectLibrary() const { return appSettingSelf && appSettingSelf->enableMultiHub; }
  bool exhibitionMode() const { return appSettingSelf && appSettingSelf->exhibitionMode; }
  bool isDebugMode() const { return hubSetting && hubSetting->debugMode; }
  bool showWatermark() const { return hubSetting && hubSetting->showWatermark; }
  int gazeClickDelayMS() const;
  // The user allows streaming and the app is not in exhibition mode.
  bool enableStreaming() const { return userSettingData && userSettingData->enableStreaming() && !exhibitionMode(); }

  void SetAppSettingSelf(std::shared_ptr<AppSettingModel> model);
  void SetAppSetting(std::shared_ptr<AppSettingModel> model);
  // Installs a project setting (null is ignored), hands its analytics id on and, when asked, saves it.
  void SetHubSetting(std::shared_ptr<HubSettingModel> model, bool saveHubSetting);
  // Applies the project's default user settings in one edit bracket (one save, one event).
  void ResetUserSettingToDefault();
  void SetPrepareScreen(std::vector<RollingTextGroupModel> texts) { loadingRollingText = std::move(texts); }
  void ConfirmDataLoaded();
  void SwitchToOfflineMode();
  void SwitchToOnlineMode() { offlineMode = false; }
  void SetStartIsStream(bool isStream) { startAsStreaming = isStream; }
  void SetAppStart() { appStarted = true; }
  // Selects a scene for opening; only a scene with a current version in the active catalogue.
  void SetSelectedScene(int newId, bool isStreaming, int startPosition, bool autoPlay,
                        std::optional<SceneCommandModel> endCommandOverride);
  void RemoveSelectedScene();

  // Queues a message for the user unless an equal one is waiting.
  void AddUserMessage(const std::string& newMessage);
  void ClearUserMessage() { appToUserMessage.clear(); }

  // Stores the device code and saves "Registry.json".
  void SetRegistryCode(const std::string& newCode);
  // Replaces the project library and saves "HubList.json".
  void SaveHubEntryInfo(std::shared_ptr<HubLibraryData> newEntryData);
  // Selects a project of the library and makes its API setting the active one.
  void SetHubEntry(int index);

 private:
  DataContainer();
  void LoadUserSetting();
  void OnUserSettingChanged();

  std::shared_ptr<SceneDataManagerBase> sceneDataManager_;
  Engine::EventToken userSettingToken_ = 0;
};

}  // namespace Orvanta
