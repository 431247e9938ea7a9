/*
 * Gives several settings and registry models their file locations, default values and log texts,
 * and masks identifiers so that only their last characters can be read.
 */
#include "content/AppSettingModel.hpp"
#include "content/HubLibraryData.hpp"
#include "content/HubSettingModel.hpp"
#include "content/IdentifierMask.hpp"
#include "content/RegistryData.hpp"
#include "content/AppFeatureOption.hpp"
#include "engine/Format.hpp"

namespace Orvanta {

std::string AppSettingModel::ToString() const {
  return Engine::Format("apiUrl={0}\r\n enableMultiHub={1}, exhibitionMode={2}", apiUrl, enableMultiHub,
                        exhibitionMode);
}

std::string HubSettingModel::filePath() const { return PersistentDataFilePath(FILE_NAME); }

// Fields not set here keep the initial values of HubSettingModel. The nested user settings are a
// new object on each call, so two default models never share them. Their maxVideoType is still
// raw, so SetToDefault leaves the program's default streaming quality in place.
std::shared_ptr<HubSettingModel> HubSettingModel::CreateDefault() {
  using Defaults = AppFeatureOption::DefaultBehaviourOptions;
  auto model = std::make_shared<HubSettingModel>();
  model->gazeClickDelayMS = Defaults::DEFAULT_INPUT_GAZE_DELAYCLICK_MS;
  model->appResetTimerMS = Defaults::DEFAULT_EXHIBITION_RESET_TIMER_MS;
  model->videoFastSkipTimeMS = Defaults::DEFAULT_VIDEOHOTSPOT_SKIP_TIME_MS;
  model->showDelete = true;
  model->defaultUserSettingData = std::make_shared<UserSettingData>();
  model->defaultUserSettingData->SetToDefault();
  return model;
}

std::string HubSettingModel::ToString() const {
  return Engine::Format("disableStartAnimation={0}, showDelete={1}, gazeClickDelayMS={2}", disableStartAnimation,
                        showDelete, gazeClickDelayMS);
}

std::string RegistryData::filePath() const { return PersistentDataFilePath(FILE_NAME); }

std::string HubInfoModel::ToString() const {
  // Without an apiSetting the text ends after " url=".
  return hubName + " url=" + (apiSetting ? apiSetting->apiUrl : std::string());
}

std::string HubLibraryData::filePath() const { return PersistentDataFilePath(FILE_NAME); }

std::string MaskIdentifier(std::string_view identifier) {
  constexpr std::size_t kShown = 4;
  // Showing the last four of four or fewer characters would reveal everything, so "abc" becomes
  // "***", while "12345678" becomes "****5678". The length is kept.
  if (identifier.size() <= kShown) return std::string(identifier.size(), '*');
  return std::string(identifier.size() - kShown, '*') + std::string(identifier.substr(identifier.size() - kShown));
}

}  // namespace Orvanta
