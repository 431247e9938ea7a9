/*
 * Fills a registry request from the device's data and turns a registry response into the hub
 * library. CreateHubLibraryData copies the texts, filters the hubs and converts each accepted one
 * with CreateHubInfoModel, which in turn calls CreateAppSetting.
 */
#include "content/AppDeviceInfoModel.hpp"
#include "content/AppStateView.hpp"
#include "content/RegistryRequestModel.hpp"
#include "content/RegistryResponseModel.hpp"
#include "engine/Log.hpp"

namespace Orvanta {

RegistryRequestModel RegistryRequestModel::CreateRequestModel(std::string_view deviceCode) {
  RegistryRequestModel request;
  request.deviceCode = std::string(deviceCode);
  // Without device info the request still carries the device code, and the other three fields keep
  // their defaults.
  if (const auto device = AppStateView::appDeviceInfo()) {
    request.platform = device->GetUserReadablePlatform();
    request.hardware = device->GetFullString();
    request.appVersion = device->appVersion;
  }
  return request;
}

std::shared_ptr<AppSettingModel> RegistryHubSetting::CreateAppSetting() const {
  auto setting = std::make_shared<AppSettingModel>();
  setting->apiUrl = apiUrl;
  setting->enableMultiHub = enableMultiHub;
  setting->exhibitionMode = exhibitionMode;
  return setting;
}

HubInfoModel RegistryHubModel::CreateHubInfoModel() const {
  // CreateHubLibraryData drops hubs without a setting beforehand, so the null case concerns direct
  // calls.
  return HubInfoModel{hubName, iconUrl, apiSetting ? apiSetting->CreateAppSetting() : nullptr};
}

std::shared_ptr<HubLibraryData> RegistryResponseModel::CreateHubLibraryData() const {
  using Condition = HubLibraryData::ShowLibraryButtonCondition;
  auto library = std::make_shared<HubLibraryData>();
  // No settings or an empty name keeps the library's initial condition silently; an unknown name
  // keeps it with a warning. The "always" in that warning therefore has to match the initial value
  // in HubLibraryData.
  if (settings && !settings->showProjectLibraryButton.empty()) {
    if (const auto condition = Engine::Json::EnumFromName<Condition>(settings->showProjectLibraryButton)) {
      library->showProjectLibraryButton = *condition;
    } else {
      Engine::Debug::LogWarningFormat("RegistryResponseModel: unknown showProjectLibraryButton \"{0}\", using always",
                                      settings->showProjectLibraryButton);
    }
  }
  library->descriptionText1 = multiHubText1;
  library->descriptionText2 = multiHubText2;
  library->placeholderText = multiHubPlaceholderText;
  for (const RegistryHubModel& hub : hubs) {
    // Must come before the address check, which dereferences apiSetting.
    if (!hub.apiSetting) {
      Engine::Debug::LogWarningFormat("RegistryResponseModel: project \"{0}\" has no apiSetting and is left out",
                                      hub.hubName);
      continue;
    }
    // The project's own address receives its root document requests and error reports: only web
    // addresses are taken.
    const std::string& apiUrl = hub.apiSetting->apiUrl;
    // The comparison is case-sensitive: a scheme in capitals is left out, as is an empty address.
    if (!apiUrl.starts_with("http://") && !apiUrl.starts_with("https://")) {
      Engine::Debug::LogWarningFormat("RegistryResponseModel: project \"{0}\" has no http or https apiUrl and is left out",
                                      hub.hubName);
      continue;
    }
    // Hubs keep the response's order and repeats are not merged. When every hub is left out, the
    // caller still gets a library, with nothing added to its list.
    library->hubList.push_back(hub.CreateHubInfoModel());
  }
  return library;
}

}  // namespace Orvanta
