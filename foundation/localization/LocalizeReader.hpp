#pragma once
// The process-wide reader of user texts: texts by key in the current language, falling back to the
// default language and then to the key itself (each miss logged). The default language, which is
// also the starting one, is the first code of "Localization/LocalizationList", else "en-US".
//
//   LocalizeReader::GetString("Error_General");
//   LocalizeReader::GetString("PrepareScene_DownloadFile_Size", sizeMB);   // fills "{0}"
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Format.hpp"
#include "foundation/localization/LocalizeTableContainer.hpp"

namespace ZemkoLib {

// The number and date conventions of a language ("de-DE": 1.234,5 and 31.12.2024).
struct CultureInfo {
  std::string name;  // the language code, e.g. "de-DE"; "" for the invariant culture
  char decimalSeparator = '.';
  std::string groupSeparator = ",";
  std::string shortDatePattern = "MM/dd/yyyy";  // d, M and y as in .NET date patterns

  // The culture of a language code; an unknown code gets the invariant conventions under its name.
  static CultureInfo FromName(std::string_view code);
};

class LocalizeReader {
 public:
  // The reader; the first use creates it (logged as a warning).
  static LocalizeReader& instance();
  // Drops the reader and the default code; the next use reads the resources again.
  static void ResetInstance();

  // The default language code: "en-US" until the reader has read the list.
  static const std::string& DEFAULT_COUNTRY_CODE();

  static std::string GetString(std::string_view key, const std::vector<std::string>& args);
  template <class... Args>
  static std::string GetString(std::string_view key, const Args&... args) {
    return GetString(key, std::vector<std::string>{Engine::ToText(args)...});
  }
  static std::string GetStringExtra(std::string_view groupName, std::string_view key,
                                    const std::vector<std::string>& args);
  template <class... Args>
  static std::string GetStringExtra(std::string_view groupName, std::string_view key, const Args&... args) {
    return GetStringExtra(groupName, key, std::vector<std::string>{Engine::ToText(args)...});
  }

  // Loads the tables of a language and makes it the current one.
  static void SwitchLanguage(const std::string& _countryCode);
  static void SwitchToDefaultLanguage();
  // The culture named by the current language's code.
  static CultureInfo GetCultureInfo();

  const LocalizeTableContainer& defaultLanguageContainer() const { return *defaultLanguageContainer_; }
  const LocalizeTableContainer& usedLanguageContainer() const { return *usedLanguageContainer_; }

 private:
  LocalizeReader();

  std::shared_ptr<LocalizeTableContainer> defaultLanguageContainer_;
  std::shared_ptr<LocalizeTableContainer> usedLanguageContainer_;
};

}  // namespace ZemkoLib
