/*
 * Runs the load of a project's data from the side-loaded import to the final announcement.
 * OnCreate works out the addresses and OnStart launches a coroutine, which starts two requests and
 * polls the two flags their callbacks set. The root answer is kept in newRootObj until both flags
 * are true, then UpdateRootJsonData applies it. Problems end in DataLoadErrorCallback, except that
 * missing server variables are tolerated and errors after a successful apply are only logged.
 */
#include "core/APIUpdater.hpp"

#include <filesystem>
#include <stdexcept>

#include "content/APICommunicationService.hpp"
#include "content/AppFeatureOption.hpp"
#include "appstate/AppLogicCenter.hpp"
#include "content/AppUtility.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/SceneDataManagerBase.hpp"
#include "engine/Log.hpp"
#include "foundation/io/FileManager.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "foundation/net/FileDownloader.hpp"
#include "foundation/net/NetworkConstant.hpp"
#include "foundation/util/PlatformSpec.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"

namespace Orvanta {

namespace {

std::string InvalidUrlMessage(const std::string& url) { return "Api url is not valid?! url=" + url; }

// A failure while the data is applied, with the step it happened in.
struct ApplyFailure {
  int step;
  std::string message;
};

// The exception is rethrown to find out its type. The nested_exception handler comes first because
// an exception made by std::throw_with_nested can match both handlers, and the first match wins.
// An inner cause that is not a std::exception ends as "unknown failure".
std::string MessageOf(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::nested_exception& nested) {
    // The inner cause tells more than the wrapper.
    try {
      nested.rethrow_nested();
    } catch (const std::exception& inner) {
      return inner.what();
    } catch (...) {
    }
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown failure";
}

}  // namespace

void APIUpdater::OnCreate() {
  const std::string rootUrl = APICommunicationService::GetRootUrl();
  rootJsonUrl = APICommunicationService::GetUrl_APIV5(rootUrl);
  deviceVariableUrl = APICommunicationService::GetUrl_DeviceVariable(rootUrl);
}

void APIUpdater::OnStart() {
  Engine::Debug::LogFormat("App starts, APIUpdater should start updating now. url={0}", rootJsonUrl);
  StartTask(StartLoadRootData());
}

ErrorCallbackDel APIUpdater::DataLoadError() {
  // The callback holds a Ref instead of a plain pointer, so an error that arrives after the
  // component is gone is dropped.
  return [self = Engine::Ref<APIUpdater>(this)](int errorId, const std::string& userMsg, const std::string& techMsg,
                                                 const std::string& stackTrace) {
    if (APIUpdater* updater = self.Get()) updater->DataLoadErrorCallback(errorId, userMsg, techMsg, stackTrace);
  };
}

Engine::Task APIUpdater::StartLoadRootData() {
  // UserSettingData compares streaming qualities with this limit, and raw would mean that there is
  // nothing to compare with yet.
  co_await Engine::WaitUntil(
      [] { return DataContainer::instance().userSettingData->maxVideoType() != MediaQualityType::raw; });
  co_await Engine::NextFrame();
  const std::string importPath = ZemkoLib::NetworkConstant::GetImportPath(IMPORT_FOLDER_NAME);
  // The import comes before the requests because RetrieveRootJson looks for a local copy of the
  // root document. Without the folder the step is skipped.
  if (!importPath.empty() && std::filesystem::is_directory(importPath)) {
    ZemkoLib::FileDownloader::RetrieveLocalURLDict(importPath, ZemkoLib::NetworkConstant::NAME_FILE_LOCAL_URL_DICT_JSON,
                                                   AppFeatureOption::DefaultBehaviourOptions::DELETE_SOURCE_ON_IMPORT());
  }
  co_await Engine::NextFrame();
  // Each flag is cleared before its request starts. Clearing it afterwards could wipe out an
  // answer that came at once, and the wait below would never end.
  rootJsonRetrieved = false;
  RetrieveRootJson();
  variableCloudRetrieved = false;
  RetrieveVariableJson();
  // A failed root request never sets its flag: the sequence then idles until the screen goes.
  co_await Engine::WaitUntil([this] { return rootJsonRetrieved && variableCloudRetrieved; });
  UpdateRootJsonData();
}

void APIUpdater::RetrieveRootJson() {
  if (!ZemkoLib::ZemkoLibUtility::IsUrlValid(rootJsonUrl)) {
    DataLoadError()(ERROR_INVALID_URL, ZemkoLib::LocalizeReader::GetString("Error_General"), InvalidUrlMessage(rootJsonUrl), "");
    return;
  }
  // An empty path means that there is no local copy and the network address is used. The path
  // stays in the member because UpdateRootJsonData needs it to delete the file later.
  importUrl = ZemkoLib::FileDownloader::GetLocalURLFilePath(rootJsonUrl, true);
  APICommunicationService::RetrieveAPIV5Root(
      importUrl.empty() ? rootJsonUrl : importUrl,
      [self = Engine::Ref<APIUpdater>(this)](const std::string&, const Model::ApiV5::ApiARootModel&,
                                             const ConvertedRootDataModel& converted) {
        APIUpdater* updater = self.Get();
        if (!updater) return;
        // The callback receives only a reference, so the data is copied for the later apply step.
        // The flag follows last, so the waiting coroutine never finds it set without the data.
        updater->newRootObj = std::make_shared<ConvertedRootDataModel>(converted);
        updater->rootJsonRetrieved = true;
      },
      DataLoadError());
}

void APIUpdater::RetrieveVariableJson() {
  if (!ZemkoLib::ZemkoLibUtility::IsUrlValid(deviceVariableUrl)) {
    DataLoadError()(ERROR_INVALID_URL, ZemkoLib::LocalizeReader::GetString("Error_General"),
                    InvalidUrlMessage(deviceVariableUrl), "");
    return;
  }
  const auto& registry = DataContainer::instance().registryData;
  APICommunicationService::RetrieveVariable(
      deviceVariableUrl, registry ? registry->registrationCode : std::string(),
      [self = Engine::Ref<APIUpdater>(this)](const APICommunicationService::VariableDict& variables, std::int64_t timestamp) {
        // The variables are loaded even if the updater is already gone; only the flag needs it to
        // be alive.
        AppLogicCenter::LoadLogicExternData(&variables, AppUtility::ConvertEpochTimestamp(timestamp));
        if (APIUpdater* updater = self.Get()) updater->variableCloudRetrieved = true;
      },
      // Without the server's variables the load goes on as if the device had none.
      [self = Engine::Ref<APIUpdater>(this)](int, const std::string&, const std::string&, const std::string&) {
        AppLogicCenter::LoadLogicExternData(nullptr, AppUtility::ConvertEpochTimestamp(0));
        if (APIUpdater* updater = self.Get()) updater->variableCloudRetrieved = true;
      });
}

void APIUpdater::UpdateRootJsonData() {
  // Tracks progress for the handler below: 1 while the data is applied, 2 once that has succeeded,
  // 3 while the imported file is deleted. Only a failure at 1 is reported as a failed load.
  int step = 1;
  try {
    Engine::Debug::LogFormat("APIUpdater.OnRootModelLoaded(): RootModel has loaded. version={0}", newRootObj->updated);
    ApplyData(*newRootObj);
    step = 2;
    // Deleting comes after the apply, so a failed apply leaves the imported file on disk. In the
    // editor the file is kept.
    if (!importUrl.empty() && !ZemkoLib::PlatformSpec::IsEditor()) {
      step = 3;
      const std::string prefix = ZemkoLib::PlatformSpec::fileProtocol();
      // The stored path may carry the file protocol, which is cut off because the deletion works
      // on a plain path.
      ZemkoLib::FileManager::DeleteFile(importUrl.starts_with(prefix) ? importUrl.substr(prefix.size()) : importUrl);
    }
  } catch (...) {
    const std::string message = MessageOf(std::current_exception());
    const std::string techMsg = "Error at step " + std::to_string(step) + ", msg=\r\n" + message;
    if (step > 1) {
      // The data was applied and announced: one load never reports both success and failure.
      Engine::Debug::LogErrorFormat("APIUpdater.UpdateRootJsonData(): after the data was applied. {0}", techMsg);
      return;
    }
    DataLoadErrorCallback(ERROR_APPLY, ZemkoLib::LocalizeReader::GetString("Error_General"), techMsg,
                          Engine::Debug::CurrentStackTrace());
  }
}

void APIUpdater::ApplyData(const ConvertedRootDataModel& finalRootData) {
  DataContainer& data = DataContainer::instance();
  const bool multiProject = data.enableProjectLibrary();
  Engine::Debug::Log("APIUpdater.ApplyData(): SetPrepareScreen");
  data.SetPrepareScreen(finalRootData.loadingTextList);

  std::shared_ptr<HubSettingModel> hubSetting = finalRootData.hubSetting;
  if (multiProject && hubSetting && data.hubSetting) {
    // The reset time that came with the device registration stays in force.
    hubSetting = std::make_shared<HubSettingModel>(*hubSetting);
    // Written to the copy, so the setting object held by the root data stays unchanged.
    hubSetting->appResetTimerMS = data.hubSetting->appResetTimerMS;
  }
  Engine::Debug::Log("APIUpdater.ApplyData(): SetHubSetting");
  data.SetHubSetting(hubSetting, !multiProject);

  // With a single project, exhibition mode resets the user's settings on every load. Otherwise
  // that happens only while hubValueInited is false, so later loads keep the user's choices.
  if (!multiProject && (data.exhibitionMode() || !data.userSettingData->hubValueInited())) data.ResetUserSettingToDefault();

  Engine::Debug::Log("APIUpdater.ApplyData(): sceneDataManager.SetNewSceneCollectionData");
  const std::shared_ptr<SceneDataManagerBase>& catalogue = data.sceneDataManager();
  // The exception reaches UpdateRootJsonData while its step is still 1, so it is reported as a
  // failed load and the app goes offline.
  if (!catalogue) throw std::runtime_error("no scene catalogue is installed for the project");
  catalogue->SetNewSceneCollectionData(finalRootData);

  AppLogicCenter::SetLock(true);
  bool added = false;
  for (const auto& [name, defaultValue] : finalRootData.logicValueDict) {
    // StartLoadRootData has waited for the device's variables, so a key that already exists keeps
    // its value and the project's default only fills gaps.
    if (AppLogicCenter::IsKeyExist(name)) continue;
    AppLogicCenter::AddKey(name, defaultValue, true);
    added = true;
  }
  AppLogicCenter::SetLock(false);
  // One save after the loop covers all new keys, and nothing is written when there were none.
  if (added) AppLogicCenter::SaveLogicLocalData();

  Engine::Debug::Log("APIUpdater.ApplyData(): ConfirmDataLoaded");
  // Stays last, because the announcement tells the rest of the app that the steps above are
  // complete.
  data.ConfirmDataLoaded();
}

void APIUpdater::DataLoadErrorCallback(int errorId, const std::string& userMsg, const std::string& techMsg,
                                       const std::string& stackTrace) {
  Engine::Debug::LogErrorFormat("APIUpdater.DataLoadErrorCallback(), msg={0} errorId={1} stackTrace=\r\n{2}", techMsg,
                                errorId, stackTrace);
  // The switch comes before the event, so listeners already find the app in offline mode.
  DataContainer::instance().SwitchToOfflineMode();
  onDataLoadErrorEvent.Raise(errorId, userMsg, techMsg, stackTrace);
}

}  // namespace Orvanta
