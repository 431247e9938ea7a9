/*
 * Converts an element's content bag between JSON and typed records, and fills in the placement and
 * time data of an interaction. When reading, the key selects the record type; when writing, the
 * type held in the variant decides, so values kept as generic JSON go back out through the same
 * path.
 */
#include "content/MediaInteractionDataModel.hpp"

#include "content/AppUtility.hpp"
#include "content/ThreeDimConstant.hpp"

#include <algorithm>
#include <limits>
#include <string_view>

namespace Orvanta {

namespace {

using Engine::Json::Value;

// Content-bag keys of the control buttons and of the watermark text.
constexpr std::string_view CommandKey = "Command";
constexpr std::string_view ShowTextKey = "showText";

// Reads v as the record R; a value that is no R is kept as generic JSON.
template <class R>
AdditionalDataValue ReadRecord(const Value& v) {
  R record{};
  // A failed read may have filled part of the record, so the original value is returned instead
  // and no data is lost.
  if (Engine::Json::Read(v, record)) return record;
  return v;
}

AdditionalDataValue ReadByKey(std::string_view key, const Value& v) {
  if (v.is_null()) return std::monostate{};
  if (key == HotspotConstant::PARAM_HOTSPOT) return ReadRecord<HotspotData>(v);
  if (key == HotspotConstant::PARAM_HOTSPOT_QUIZ) return ReadRecord<HotspotData_Quiz>(v);
  if (key == HotspotConstant::PARAM_HOTSPOT_MENU) return ReadRecord<SceneMenuDataModel>(v);
  if (key == HotspotConstant::PARAM_HOTSPOT_SETTING) return ReadRecord<SettingPanelDataModel>(v);
  if (key == ThreeDimConstant::KEY_ThreeDModelData) return ReadRecord<MeshContentModel>(v);
  if (key == CommandKey) return ReadRecord<SceneCommandModel>(v);
  // A value under this key that is not a string falls through and stays generic JSON.
  if (key == ShowTextKey && v.is_string()) return v.get<std::string>();
  return v;
}

}  // namespace

bool AdditionalDataJson::ReadJson(const Value& v, AdditionalData& out, Engine::Json::ReadContext& ctx) {
  // Checked before the clear, so a value of the wrong type leaves the bag as it was.
  if (!v.is_object()) return ctx.FailType(v, "an object");
  out.clear();
  out.reserve(v.size());
  for (const auto& [key, item] : v.items()) out.insert_or_assign(key, ReadByKey(key, item));
  return true;
}

void AdditionalDataJson::WriteJson(Value& out, const AdditionalData& bag) {
  out = Value::object();
  for (const auto& [key, stored] : bag) {
    // Indexing creates the key with a null value. An empty entry is left at that, so a null that
    // was read is written as null again and its key survives.
    Value& slot = out[key];
    std::visit(
        [&slot](const auto& value) {
          using V = std::decay_t<decltype(value)>;
          if constexpr (!std::is_same_v<V, std::monostate>) slot = Engine::Json::ToValue(value);
        },
        stored);
  }
}

void TimeData::AutoSetDuration() {
  // Widened before subtracting, as the difference of two ints can exceed the int range. From 1000
  // to 4500 gives 3500; an end before the start gives 0; a difference above the int maximum is
  // capped there.
  const long long duration = static_cast<long long>(endTimeMS) - startTimeMS;
  durationMS = duration > 0 ? static_cast<int>(std::min<long long>(duration, std::numeric_limits<int>::max())) : 0;
}

void MediaInteractionDataModel::SetPhysicData(Engine::Vector3 position, Engine::Quaternion rotation,
                                              Engine::Vector3 size) {
  miPhysicData.position = position;
  miPhysicData.rotation = rotation;
  miPhysicData.size = size;
}

void MediaInteractionDataModel::SetPhysicData(Engine::Vector2 lonlatPos, Engine::Vector3 newSize, float newDis,
                                              Engine::Quaternion newQuaternion) {
  // Size and rotation swap places between the two overloads. The x of lonlatPos is passed first,
  // then y, then the distance.
  SetPhysicData(AppUtility::GeoCoordToLocalPosCoord(lonlatPos.x, lonlatPos.y, newDis), newQuaternion, newSize);
}

void MediaInteractionDataModel::CreateTimeData(int startMs, int endMs, bool isRelated) {
  // Replaces any earlier time data with a fresh record; the duration is computed last because it
  // needs both times.
  miTimeData.emplace();
  miTimeData->startTimeMS = startMs;
  miTimeData->endTimeMS = endMs;
  miTimeData->isRelatedTime = isRelated;
  miTimeData->AutoSetDuration();
}

namespace detail {

void LogMissingAdditionalData(std::string_view key) {
  Engine::Debug::LogErrorFormat("MediaInteractionDataModel.GetDataObjFromAdditionalData(): key not found, key={0}",
                                key);
}

void LogUnconvertibleAdditionalData() {
  Engine::Debug::LogError("AppUtility.JObjectToObject(): source can't be converted!");
}

}  // namespace detail

}  // namespace Orvanta
