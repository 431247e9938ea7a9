#pragma once
// One interactive element of a scene: its type key, placement, time window and a bag of typed content.
//
// The content bag holds each record in its own type. Its JSON form stores no type names: the key
// tells the type when a scene file is read ("HotspotModel" is a HotspotData, "HotspotQuizModel" a
// HotspotData_Quiz, "MenuModel" a SceneMenuDataModel, "SettingModel" a SettingPanelDataModel,
// "Hotspot_3DModel_Data" a MeshContentModel, "Command" a SceneCommandModel, "showText" a text), so a
// record saved with its scene reads back as the same record. Values under other keys, and values that
// do not read as their key's record, are kept as generic JSON and converted when an element asks for
// them with GetDataObjFromAdditionalData.
#include "content/ContentModels.hpp"
#include "content/HotspotData.hpp"
#include "content/OrderedContainers.hpp"
#include "content/SceneCommandModel.hpp"
#include "content/AppUtility.hpp"
#include "engine/Math.hpp"
#include "engine/json/Json.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace Orvanta {

// A value of the content bag: none, a text, generic JSON, or one of the content records.
using AdditionalDataValue = std::variant<std::monostate, std::string, Engine::Json::Value, SceneCommandModel, HotspotData,
                                         HotspotData_Quiz, SceneMenuDataModel, SettingPanelDataModel, MeshContentModel>;
using AdditionalData = OrderedMap<std::string, AdditionalDataValue>;

// Reads the bag by its keys and writes each value in its own JSON form.
struct AdditionalDataJson {
  static bool ReadJson(const Engine::Json::Value& v, AdditionalData& out, Engine::Json::ReadContext& ctx);
  static void WriteJson(Engine::Json::Value& out, const AdditionalData& bag);
};

struct PhysicData {
  Engine::Vector3 position{0, 0, 0};  // metres
  Engine::Vector3 size{0, 0, 0};
  Engine::Quaternion rotation = Engine::Math::Identity();

  bool operator==(const PhysicData&) const = default;
};
ORV_JSON_OBJECT(PhysicData, position, size, rotation)

// A time window on the scene's clock, in milliseconds.
struct TimeData {
  int startTimeMS = 0;
  int endTimeMS = 0;
  int durationMS = 0;
  bool isRelatedTime = false;

  // durationMS = end - start, or 0 when that is not positive.
  void AutoSetDuration();

  bool operator==(const TimeData&) const = default;
};
ORV_JSON_OBJECT(TimeData, startTimeMS, endTimeMS, durationMS, isRelatedTime)

class MediaInteractionDataModel {
 public:
  std::string miType;  // the element type key
  PhysicData miPhysicData;
  std::optional<TimeData> miTimeData;  // none for elements without a window (controls, indicators)
  AdditionalData miAdditionalData;

  MediaInteractionDataModel() = default;
  explicit MediaInteractionDataModel(std::string type) : miType(std::move(type)) {}

  void SetPhysicData(Engine::Vector3 position, Engine::Quaternion rotation, Engine::Vector3 size);
  // Places the element at a longitude and latitude (degrees, x and y of lonlatPos) and a distance.
  void SetPhysicData(Engine::Vector2 lonlatPos, Engine::Vector3 newSize, float newDis, Engine::Quaternion newQuaternion);
  void CreateTimeData(int startMs, int endMs, bool isRelated);
  void SetNewType(std::string type) { miType = std::move(type); }
  const std::string& ToString() const { return miType; }

  // The record stored under key, converting generic JSON into T. None when the stored value is none
  // or cannot be converted (logged); asking for a key the bag lacks is logged as a caller error.
  template <class T>
  static std::optional<T> GetDataObjFromAdditionalData(const AdditionalData& additionalData, std::string_view key);

  bool operator==(const MediaInteractionDataModel&) const = default;
};
ORV_JSON_OBJECT_EX(MediaInteractionDataModel, ORV_JF(miType), ORV_JF(miPhysicData), ORV_JF(miTimeData),
                   ORV_JF_WITH(miAdditionalData, AdditionalDataJson))

namespace detail {
template <class T, class Variant>
struct IsAlternative : std::false_type {};
template <class T, class... Types>
struct IsAlternative<T, std::variant<Types...>> : std::bool_constant<(std::is_same_v<T, Types> || ...)> {};

void LogMissingAdditionalData(std::string_view key);
void LogUnconvertibleAdditionalData();
}  // namespace detail

template <class T>
std::optional<T> MediaInteractionDataModel::GetDataObjFromAdditionalData(const AdditionalData& additionalData,
                                                                         std::string_view key) {
  const auto it = additionalData.find(std::string(key));
  if (it == additionalData.end()) {
    detail::LogMissingAdditionalData(key);
    return std::nullopt;
  }
  const AdditionalDataValue& stored = it->second;
  if (std::holds_alternative<std::monostate>(stored)) return std::nullopt;
  if constexpr (detail::IsAlternative<T, AdditionalDataValue>::value) {
    if (const T* value = std::get_if<T>(&stored)) return *value;
  }
  // Generic JSON, or a text given for an enumeration, goes through the JSON reader.
  if (const auto* json = std::get_if<Engine::Json::Value>(&stored)) {
    return AppUtility::JObjectToObject<std::optional<T>>(*json, std::nullopt);
  }
  if constexpr (std::is_enum_v<T>) {
    if (const auto* text = std::get_if<std::string>(&stored)) {
      return AppUtility::JObjectToObject<std::optional<T>>(Engine::Json::Value(*text), std::nullopt);
    }
  }
  detail::LogUnconvertibleAdditionalData();
  return std::nullopt;
}

}  // namespace Orvanta
