#pragma once
// "HubSetting.json": the active project's settings.
#include <memory>
#include <string>
#include <string_view>

#include "content/SavableData.hpp"
#include "content/UserSettingData.hpp"

namespace Orvanta {

struct HubSettingModel : SavableData<HubSettingModel> {
  static constexpr std::string_view FILE_NAME = "HubSetting.json";

  std::string cardboardProfile;
  bool debugMode = false;              // scenes and the prepare screen show debug controls
  bool disableStartAnimation = false;  // the prepare screen shows no loading animation
  int gazeClickDelayMS = 0;            // how long a gaze rests on a target to click it
  int appResetTimerMS = 0;             // exhibition mode: focus loss after which the project restarts
  float videoFastSkipTimeMS = 0;       // skip step of video boxes; 0 or less means 5000
  bool showDelete = false;             // menus offer deleting downloaded scenes
  bool showWatermark = false;
  std::string dataPolicy;
  std::string cookieNotice;
  std::string imprint;
  std::string analyticID;
  std::shared_ptr<UserSettingData> defaultUserSettingData;  // the project's default user settings

  std::string filePath() const override;

  // A project setting with the program defaults (and default user settings).
  static std::shared_ptr<HubSettingModel> CreateDefault();

  // "disableStartAnimation={0}, showDelete={1}, gazeClickDelayMS={2}"
  std::string ToString() const;
};
ORV_JSON_OBJECT(HubSettingModel, cardboardProfile, debugMode, disableStartAnimation, gazeClickDelayMS,
                appResetTimerMS, videoFastSkipTimeMS, showDelete, showWatermark, dataPolicy, cookieNotice,
                imprint, analyticID, defaultUserSettingData)

}  // namespace Orvanta
