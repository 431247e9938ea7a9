#pragma once
// Loads the active project's data on the prepare screen: once the device's highest video quality
// is known it imports side-loaded content, fetches the root document and the device's persistent
// logic variables at the same time and, when both have answered, applies them in order (loading
// texts, project setting, user-settings reset, scene catalogue, defaults of unknown variables),
// then raises DataContainer's data-loaded event. Every failure switches the app to offline mode
// and raises onDataLoadErrorEvent; one load raises at most one of the two outcomes' kinds.
#include <memory>
#include <string>

#include "content/ConvertedRootDataModel.hpp"
#include "content/ErrorCallbackDel.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"

namespace Orvanta {

class APIUpdater : public Engine::Component {
 public:
  static constexpr int ERROR_INVALID_URL = 101;
  static constexpr int ERROR_APPLY = 104;
  static constexpr const char* IMPORT_FOLDER_NAME = "VandrelImportData";

  std::string rootJsonUrl;
  std::string deviceVariableUrl;
  std::string importUrl;
  std::shared_ptr<ConvertedRootDataModel> newRootObj;
  bool rootJsonRetrieved = false;
  bool variableCloudRetrieved = false;

  // (errorId, userMsg, techMsg, stackTrace), after the switch to offline mode.
  Engine::Event<int, const std::string&, const std::string&, const std::string&> onDataLoadErrorEvent;

  void RetrieveRootJson();
  void RetrieveVariableJson();
  void UpdateRootJsonData();
  void ApplyData(const ConvertedRootDataModel& finalRootData);
  void DataLoadErrorCallback(int errorId, const std::string& userMsg, const std::string& techMsg,
                             const std::string& stackTrace);

  void OnCreate() override;
  void OnStart() override;

 private:
  Engine::Task StartLoadRootData();
  ErrorCallbackDel DataLoadError();
};

}  // namespace Orvanta
