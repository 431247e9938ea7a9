#pragma once
// Static conversions shared by the app: field of view, megabytes, version codes, quality names,
// vectors, sphere coordinates, enumeration and JSON values, look-at and URL roots.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "content/EnumName.hpp"
#include "content/MediaQualityType.hpp"
#include "engine/DateTime.hpp"
#include "engine/Log.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/json/Json.hpp"

namespace Orvanta {

class AppUtility {
 public:
  // Whole degrees, truncated toward zero.
  static int CalculateVerticalFOV(int horizontalFOV, float camAspect);
  static int CalculateHorizontalFOV(int verticalFOV, float camAspect);

  // The size truncated to whole megabytes, at least 1.
  static int GetMBIntFromFloat(float realSize);

  // The text without its "." read as a decimal number, times 100 ("1.2.3" gives 12300); 0 when it is
  // empty or not a number.
  static int GetVersionCode(std::string_view versionStr);

  // "4K", "FullHD", "type_HD" ... as a quality (case-sensitive); nothing gives the default silently,
  // any other text the default with a warning.
  static MediaQualityType ConvertStrToMediaQuality(std::optional<std::string_view> sourceStr,
                                                   MediaQualityType defaultType);

  // "true" or "false", ignoring case and surrounding blanks; else the default.
  static bool ParseStringToBool(std::string_view sourceStr, bool defaultValue);

  // The value whose name matches the text ignoring case; else the default, with an error.
  template <class T>
    requires std::is_enum_v<T>
  static T ParseStringToEnum(std::optional<std::string_view> targetStr, T defaultValue) {
    if (!targetStr) {
      Engine::Debug::LogError("AppUtility.ParseStringToEnum(): string is null!! or T is not Enum");
      return defaultValue;
    }
    const auto& table = Engine::Json::detail::EnumInfo<T>::table;
    for (std::size_t i = 0; i < table.names.size(); ++i)
      if (Engine::Json::EqualsIgnoreCase(table.names[i], *targetStr)) return table.values[i];
    Engine::Debug::LogErrorFormat(
        "AppUtility.ParseStringToEnum(): string is not defined in this Enum type. targetStr={0} type={1}", *targetStr,
        table.typeName);
    return defaultValue;
  }

  // A value of a parsed JSON bag converted to T by the JSON reader (an enumeration by its name, a
  // number narrowed to a smaller integer when it fits); else the default, with an error.
  template <class T>
  static T JObjectToObject(const Engine::Json::Value& source, T defaultValue) {
    T converted{};
    if (Engine::Json::Read(source, converted)) return converted;
    Engine::Debug::LogError("AppUtility.JObjectToObject(): source can't be converted!");
    return defaultValue;
  }

  // "x,y,z" in the invariant culture; missing or unreadable parts are 0 (logged).
  static Engine::Vector3 ParseVector3(std::string_view vStr);

  // distance * (cos lat * sin lon, sin lat, cos lat * cos lon): x right, y up, z forward.
  static Engine::Vector3 GeoCoordToLocalPosCoord(float lonPos, float latPos, float distance);

  // Turns the target so that its back faces the point (its forward axis points away from it); with
  // refTransform the point is given in that transform's local space.
  static void TransformLookAt(Engine::Transform* targetTransform, Engine::Vector3 lookAtPosition,
                              const Engine::Transform* refTransform = nullptr);

  // The moment that many seconds after 1970-01-01T00:00:00Z, with offset zero.
  static Engine::DateTime ConvertEpochTimestamp(std::int64_t seconds);

  // The URL cut after its authority ("https://host:8080/a/b" gives "https://host:8080"); "" when it
  // has no scheme.
  static std::string GetUrlRoot(std::string_view sourceUrl);

  // The names of the object's ancestors and of the object joined with "/", root first; "" for none.
  static std::string GetFullPathName(const Engine::GameObject* obj);
};

}  // namespace Orvanta
