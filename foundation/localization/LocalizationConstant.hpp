#pragma once
// Names of the localisation resources and their records.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/json/Json.hpp"

namespace ZemkoLib {

class LocalizationConstant {
 public:
  static constexpr const char* English = "en-US";
  static constexpr const char* German = "de-DE";
  // Built-in resource folder with the list and one table per language code.
  static constexpr const char* LOCALIZATION_FOLDER = "Localization";
  static constexpr const char* LOCALIZATION_FILE_LIST = "LocalizationList";
};

// "Localization/LocalizationList": the language codes; the first one is the default language.
struct LocalizationAvailableList {
  std::vector<std::string> availableLanCodeList;
};
ORV_JSON_OBJECT(LocalizationAvailableList, availableLanCodeList)

using LocalizationTable = std::unordered_map<std::string, std::string>;

// "Localization/<code>": one language's texts by key, and named extra tables.
struct LocalizationAsset {
  LocalizationTable baseText;
  std::unordered_map<std::string, LocalizationTable> extraText;
};
ORV_JSON_OBJECT(LocalizationAsset, baseText, extraText)

}  // namespace ZemkoLib
