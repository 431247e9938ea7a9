#pragma once
// "UserSetting.json": the user's choices on this device. Every setter that changes a value raises
// OnSettingChangedEventInternal, unless the model is in edit mode; closing an edit bracket
// (SetEditing(false)) raises it once instead.
#include <string>
#include <string_view>

#include "content/MediaQualityType.hpp"
#include "content/SavableData.hpp"
#include "engine/Event.hpp"

namespace Orvanta {

class UserSettingData : public SavableData<UserSettingData> {
 public:
  static constexpr std::string_view FILE_NAME = "UserSetting.json";

  UserSettingData() = default;
  UserSettingData(const UserSettingData&) = delete;
  UserSettingData& operator=(const UserSettingData&) = delete;

  std::string filePath() const override;

  // The build version text that last saved the file ("" before the first save).
  const std::string& saveVersion() const { return saveVersion_; }
  // The highest video quality this device plays; raw while the device video test has not run.
  MediaQualityType maxVideoType() const { return maxVideoType_; }
  bool vrModeEnableAtStart() const { return vrModeEnableAtStart_; }
  bool enableController() const { return enableController_; }
  bool enableAnalytic() const { return enableAnalytic_; }
  bool enableStreaming() const { return enableStreaming_; }
  MediaQualityType streamingQuality() const { return streamingQuality_; }
  bool enableDownloadAllMediaAtStart() const { return enableDownloadAllMediaAtStart_; }
  // The project's default user settings have been applied.
  bool hubValueInited() const { return hubValueInited_; }

  void SetSaveVersion(std::string value) { Assign(saveVersion_, std::move(value)); }
  void SetMaxVideoType(MediaQualityType value) { Assign(maxVideoType_, value); }
  void SetVrModeEnableAtStart(bool value) { Assign(vrModeEnableAtStart_, value); }
  void SetEnableController(bool value) { Assign(enableController_, value); }
  void SetEnableAnalytic(bool value) { Assign(enableAnalytic_, value); }
  void SetEnableStreaming(bool value) { Assign(enableStreaming_, value); }
  void SetStreamingQuality(MediaQualityType value) { Assign(streamingQuality_, value); }
  void SetEnableDownloadAllMediaAtStart(bool value) { Assign(enableDownloadAllMediaAtStart_, value); }
  void SetHubValueInited(bool value) { Assign(hubValueInited_, value); }

  bool editMode() const { return editMode_; }
  // Opens or closes an edit bracket; closing raises the change event once, changed or not.
  void SetEditing(bool newEditMode);
  // Raises the change event unless in edit mode.
  void SettingChanged();
  // The program defaults; maxVideoType and hubValueInited are kept.
  void SetToDefault();
  // Copies the user-facing values of another settings object; the streaming quality never exceeds
  // what this device plays.
  void SetValueFromSettingData(const UserSettingData& newData);
  // The first two parts of saveVersion read as one number: "1.16.3" gives 116, "2.0" gives 20;
  // 0 without a "." or when the parts are not a decimal number.
  int GetMainVersionNumber() const;

  // Compact JSON of the persisted members, for logs.
  std::string ToString() const;

  Engine::Event<> OnSettingChangedEventInternal;

 private:
  template <class V>
  void Assign(V& field, V value) {
    if (field == value) return;
    field = std::move(value);
    SettingChanged();
  }

  friend constexpr auto OrvJsonFields(Engine::Json::TypeTag<UserSettingData>);

  std::string saveVersion_;
  MediaQualityType maxVideoType_ = MediaQualityType::raw;
  bool vrModeEnableAtStart_ = false;
  bool enableController_ = false;
  bool enableAnalytic_ = false;
  bool enableStreaming_ = false;
  MediaQualityType streamingQuality_ = MediaQualityType::raw;
  bool enableDownloadAllMediaAtStart_ = false;
  bool hubValueInited_ = false;
  bool editMode_ = false;
};
// A stored quality that this version does not know (a file of a newer version, or edited by hand)
// keeps the quality the object holds, with a warning, instead of failing the whole settings file.
struct StoredQualityJson {
  static bool ReadJson(const Engine::Json::Value& v, MediaQualityType& out, Engine::Json::ReadContext& ctx);
  static void WriteJson(Engine::Json::Value& out, const MediaQualityType& quality);
};

ORV_JSON_OBJECT_EX(UserSettingData, ORV_JF_NAMED(saveVersion_, "saveVersion"),
                   ORV_JF_NAMED(maxVideoType_, "maxVideoType").With<StoredQualityJson>(),
                   ORV_JF_NAMED(vrModeEnableAtStart_, "vrModeEnableAtStart"),
                   ORV_JF_NAMED(enableController_, "enableController"),
                   ORV_JF_NAMED(enableAnalytic_, "enableAnalytic"),
                   ORV_JF_NAMED(enableStreaming_, "enableStreaming"),
                   ORV_JF_NAMED(streamingQuality_, "streamingQuality").With<StoredQualityJson>(),
                   ORV_JF_NAMED(enableDownloadAllMediaAtStart_, "enableDownloadAllMediaAtStart"),
                   ORV_JF_NAMED(hubValueInited_, "hubValueInited"))

}  // namespace Orvanta
