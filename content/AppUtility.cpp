/*
 * Stateless conversions from raw texts and numbers to the values the app works with: view angles,
 * sizes, version codes, qualities, vectors, rotations, times, URL roots and object paths. Unusable
 * text yields a default, zero or an empty string, in some cases with a log entry. Numbers are read
 * independently of the locale, and the float and bool readers share one helper that trims blanks.
 */
#include "content/AppUtility.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace Orvanta {

namespace {

// The constants of the conversion rules, as the system has always computed them.
constexpr double kDegToRad = 0.017453292;
constexpr double kRadToDeg = 57.29578;

std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(blanks);
  // All-blank text must leave here, since substr throws when its start is npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The number parser rejects a leading plus, so one is removed first. The whole trimmed text must
// be used up: "1.5" passes and "1.5x" fails, although out may then already hold 1.5.
bool ParseFloatInvariant(std::string_view text, float& out) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// The tangent of the half angle scales with the aspect. For 90 degrees at 16:9, tan 45 = 1 is
// divided by 1.778 to 0.5625, whose arc tangent is about 29.4 degrees; doubled that is 58.7,
// returned as 58.
int AppUtility::CalculateVerticalFOV(int horizontalFOV, float camAspect) {
  return static_cast<int>(2.0 * std::atan(std::tan(horizontalFOV * kDegToRad / 2.0) / camAspect) * kRadToDeg);
}

// The reverse of CalculateVerticalFOV, multiplying by the aspect: 60 degrees at 16:9 gives 91.
// Both truncate, so converting there and back can lose a degree.
int AppUtility::CalculateHorizontalFOV(int verticalFOV, float camAspect) {
  return static_cast<int>(2.0 * std::atan(std::tan(verticalFOV * kDegToRad / 2.0) * camAspect) * kRadToDeg);
}

int AppUtility::GetMBIntFromFloat(float realSize) {
  const int whole = static_cast<int>(std::trunc(realSize));
  // 0.4 truncates to 0 and becomes 1, while 2.9 becomes 2.
  return whole == 0 ? 1 : whole;
}

int AppUtility::GetVersionCode(std::string_view versionStr) {
  std::string digits;
  for (char c : versionStr)
    if (c != '.') digits += c;
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The digits must be used up completely, so a suffix as in "1.2b" gives 0 instead of the code
  // for 12.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return 0;
  const std::int64_t code = number * 100;
  if (number > std::numeric_limits<int>::max() / 100 || number < std::numeric_limits<int>::min() / 100) return 0;
  return static_cast<int>(code);
}

MediaQualityType AppUtility::ConvertStrToMediaQuality(std::optional<std::string_view> sourceStr,
                                                      MediaQualityType defaultType) {
  if (!sourceStr) return defaultType;
  const std::string_view s = *sourceStr;
  if (s == "4K" || s == "4k" || s == "type_4K" || s == "type_4k") return MediaQualityType::res4k;
  if (s == "3K" || s == "3k" || s == "type_3K" || s == "type_3k") return MediaQualityType::res3k;
  if (s == "FullHD" || s == "fullHD" || s == "type_fullHD") return MediaQualityType::resFullHD;
  if (s == "HD" || s == "hd" || s == "type_HD") return MediaQualityType::resHD;
  Engine::Debug::LogWarningFormat(
      "AppUtility.ConvertStrToMediaQuality() quality string not valid. string={0} using default={1}", s,
      EnumName(defaultType));
  return defaultType;
}

bool AppUtility::ParseStringToBool(std::string_view sourceStr, bool defaultValue) {
  const std::string_view s = TrimBlanks(sourceStr);
  if (Engine::Json::EqualsIgnoreCase(s, "true")) return true;
  if (Engine::Json::EqualsIgnoreCase(s, "false")) return false;
  return defaultValue;
}

Engine::Vector3 AppUtility::ParseVector3(std::string_view vStr) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto comma = vStr.find(',', start);
    // The part is stored before the end test, so the text after the last comma is kept and an
    // empty text still gives one empty part.
    parts.push_back(vStr.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 3) Engine::Debug::LogError("AppUtility.ParseVector3() target string split count is not 3 !!");
  Engine::Vector3 result{0, 0, 0};
  for (std::size_t i = 0; i < 3 && i < parts.size(); ++i) {
    if (!ParseFloatInvariant(parts[i], result[static_cast<int>(i)])) {
      // A failed read may have left a partial number in the component, so it is set back to 0.
      // Parts beyond the third are ignored.
      result[static_cast<int>(i)] = 0;
      Engine::Debug::LogErrorFormat("AppUtility.ParseVector3() part is not a number: {0}", parts[i]);
    }
  }
  return result;
}

Engine::Vector3 AppUtility::GeoCoordToLocalPosCoord(float lonPos, float latPos, float distance) {
  // The right-hand rotation acts first: latitude tilts forward up, then longitude turns the result
  // about the up axis. Longitude 90, latitude 0 and distance 5 give about (5, 0, 0).
  const Engine::Quaternion rotation =
      Engine::Math::AngleAxis(lonPos, Engine::Math::up) * Engine::Math::AngleAxis(latPos, -Engine::Math::right);
  return rotation * Engine::Math::forward * distance;
}

void AppUtility::TransformLookAt(Engine::Transform* targetTransform, Engine::Vector3 lookAtPosition,
                                 const Engine::Transform* refTransform) {
  if (!targetTransform) return;
  if (refTransform) lookAtPosition = refTransform->TransformPoint(lookAtPosition);
  const Engine::Vector3 away = targetTransform->position() - lookAtPosition;
  // A target already at the point has no direction to turn to, so its rotation stays unchanged.
  if (Engine::Math::Magnitude(away) <= 0) return;
  targetTransform->SetRotation(Engine::Math::LookRotation(away));
}

Engine::DateTime AppUtility::ConvertEpochTimestamp(std::int64_t seconds) {
  return Engine::DateTime::FromUnixMilliseconds(seconds * 1000, 0);
}

std::string AppUtility::GetUrlRoot(std::string_view sourceUrl) {
  const auto separator = sourceUrl.find("://");
  if (separator == std::string_view::npos || separator == 0) return {};
  // The search starts behind "://" so that its slashes don't end the authority. Without a path,
  // query or fragment the result is npos and the whole URL is returned.
  const auto authorityEnd = sourceUrl.find_first_of("/?#", separator + 3);
  return std::string(sourceUrl.substr(0, authorityEnd));
}

std::string AppUtility::GetFullPathName(const Engine::GameObject* obj) {
  if (!obj) return {};
  std::string path = obj->name;
  // Climbs from the parent to the root, putting each name in front, so the root ends up first.
  for (const Engine::Transform* t = obj->transform()->parent(); t; t = t->parent())
    path = t->gameObject()->name + "/" + path;
  return path;
}

}  // namespace Orvanta
