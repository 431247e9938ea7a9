#pragma once
// The registration answer of "/api/device": the device code the server assigned or confirmed, the
// texts of the project-library screen, the library's own project setting and the projects this
// device may open. It is read as it stands, without the success envelope.
#include <optional>
#include <string>
#include <vector>

#include "content/ApiV5Model.hpp"
#include "content/AppSettingModel.hpp"
#include "content/HubLibraryData.hpp"
#include "engine/json/Json.hpp"

namespace Orvanta {

// The API entry of one project. Only apiUrl, enableMultiHub and exhibitionMode are used.
struct RegistryHubSetting {
  std::string apiUrl;
  bool enableMultiHub = false;
  bool exhibitionMode = false;
  bool showDelete = false;
  bool autoDownload = false;
  bool defaultEnableStereoView = false;
  bool debugMode = false;

  // An application setting with this entry's URL and modes (no app version).
  std::shared_ptr<AppSettingModel> CreateAppSetting() const;
};
ORV_JSON_OBJECT_EX(RegistryHubSetting, ORV_JF(apiUrl), ORV_JF_NULL_ERROR(enableMultiHub),
                   ORV_JF_NULL_ERROR(exhibitionMode), ORV_JF_NULL_ERROR(showDelete), ORV_JF_NULL_ERROR(autoDownload),
                   ORV_JF_NULL_ERROR(defaultEnableStereoView), ORV_JF_NULL_ERROR(debugMode))

struct RegistryHubModel {
  std::string hubName;
  std::string iconUrl;
  std::optional<RegistryHubSetting> apiSetting;

  // The library entry of this project; requires apiSetting.
  HubInfoModel CreateHubInfoModel() const;
};
ORV_JSON_OBJECT(RegistryHubModel, hubName, iconUrl, apiSetting)

struct RegistryResponseModel {
  std::string deviceCode;
  std::string multiHubText1;
  std::string multiHubText2;
  std::string multiHubPlaceholderText;
  std::optional<Model::ApiV5::APISettingModel> settings;
  std::vector<RegistryHubModel> hubs;

  // The project library this answer describes. Projects without an API entry cannot be opened and
  // are left out (logged).
  std::shared_ptr<HubLibraryData> CreateHubLibraryData() const;
};
ORV_JSON_OBJECT(RegistryResponseModel, deviceCode, multiHubText1, multiHubText2, multiHubPlaceholderText, settings,
                hubs)

}  // namespace Orvanta
