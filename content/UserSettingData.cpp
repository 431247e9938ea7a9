/*
 * Implements the change notification, the defaults and the tolerant reading of the user's
 * settings. Values are changed through the setters, whose shared Assign helper skips equal values
 * and calls SettingChanged for the others. Several changes made inside one SetEditing bracket
 * therefore reach listeners as a single event.
 */
#include "content/UserSettingData.hpp"

#include <charconv>

#include "content/AppFeatureOption.hpp"
#include "content/EnumName.hpp"
#include "engine/Log.hpp"

namespace Orvanta {

std::string UserSettingData::filePath() const {
  return PersistentDataFilePath(FILE_NAME);
}

void UserSettingData::SetEditing(bool newEditMode) {
  // The flag is stored before the event is raised, so listeners already see edit mode closed.
  editMode_ = newEditMode;
  if (!newEditMode) OnSettingChangedEventInternal.Raise();
}

void UserSettingData::SettingChanged() {
  if (!editMode_) OnSettingChangedEventInternal.Raise();
}

// Outside an edit bracket each value that really changes raises its own event.
void UserSettingData::SetToDefault() {
  SetEnableController(true);
  SetEnableStreaming(true);
  SetEnableAnalytic(false);
  SetStreamingQuality(AppFeatureOption::DefaultBehaviourOptions::DEFAULT_STREAMING_QUALITY);
  // A device limited to HD gets HD in place of the general default.
  if (maxVideoType_ == MediaQualityType::resHD) SetStreamingQuality(MediaQualityType::resHD);
  SetEnableDownloadAllMediaAtStart(false);
  SetVrModeEnableAtStart(false);
}

void UserSettingData::SetValueFromSettingData(const UserSettingData& newData) {
  SetVrModeEnableAtStart(newData.vrModeEnableAtStart_);
  SetEnableController(newData.enableController_);
  SetEnableAnalytic(newData.enableAnalytic_);
  SetEnableStreaming(newData.enableStreaming_);
  // Copied first, so that the limit below is checked against the new value.
  SetStreamingQuality(newData.streamingQuality_);
  // A smaller value is a higher quality; raw means the device's limit is not known yet.
  if (maxVideoType_ != MediaQualityType::raw && streamingQuality_ < maxVideoType_) SetStreamingQuality(maxVideoType_);
  SetEnableDownloadAllMediaAtStart(newData.enableDownloadAllMediaAtStart_);
}

int UserSettingData::GetMainVersionNumber() const {
  const std::string_view version = saveVersion_;
  const auto firstDot = version.find('.');
  if (firstDot == std::string_view::npos) return 0;
  const auto secondDot = version.find('.', firstDot + 1);
  // For "1.16.3" the dots are at 1 and 4, which joins "1" and "16" to "116". For "2.0" there is no
  // second dot; the count is then far too large and substr stops at the end of the text, giving
  // "20".
  const std::string digits = std::string(version.substr(0, firstDot)) +
                             std::string(version.substr(firstDot + 1, secondDot - firstDot - 1));
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Requiring the whole text to be used rejects "1.2b"; an overflowing or negative number also
  // gives 0.
  if (error != std::errc() || end != digits.data() + digits.size() || number < 0) return 0;
  return number;
}

std::string UserSettingData::ToString() const { return Engine::Json::Write(*this, false); }

bool StoredQualityJson::ReadJson(const Engine::Json::Value& v, MediaQualityType& out, Engine::Json::ReadContext&) {
  std::optional<MediaQualityType> quality;
  // Names are looked up as text; an integer counts only if the enum has a name for that value.
  if (v.is_string()) quality = Engine::Json::EnumFromName<MediaQualityType>(v.get<std::string>());
  else if (v.is_number_integer() && Engine::Json::EnumValueName(static_cast<MediaQualityType>(v.get<int>())))
    quality = static_cast<MediaQualityType>(v.get<int>());
  if (quality) out = *quality;
  else Engine::Debug::LogWarning("UserSettingData: unknown stored quality " + v.dump() + ", kept " + EnumName(out));
  return true;
}

void StoredQualityJson::WriteJson(Engine::Json::Value& out, const MediaQualityType& quality) {
  out = EnumName(quality);
}

}  // namespace Orvanta
