/*
 * Answers text lookups through one lazily created reader that holds two tables, the default
 * language's and the current one's. Creating the reader reads the language list, settles the
 * default code and loads that table for both roles; switching replaces only the current table. A
 * lookup tries the current table first and turns to the default one when the key comes back
 * unchanged. Number and date conventions depend on the current language code alone.
 */
#include "foundation/localization/LocalizeReader.hpp"

#include "engine/Log.hpp"
#include "foundation/net/ResourceLoader.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"

namespace ZemkoLib {
namespace {

std::unique_ptr<LocalizeReader>& Instance() {
  static std::unique_ptr<LocalizeReader> reader;
  return reader;
}

// Kept outside the reader, so DEFAULT_COUNTRY_CODE can be read without creating one.
std::string& DefaultCode() {
  static std::string code = LocalizationConstant::English;
  return code;
}

}  // namespace

LocalizeReader::LocalizeReader() {
  const auto listPath = ZemkoLibUtility::EnginePathCombiner(LocalizationConstant::LOCALIZATION_FOLDER,
                                                            LocalizationConstant::LOCALIZATION_FILE_LIST);
  const auto list = ResourceLoader<LocalizationAvailableList>::Create(listPath, nullptr)->loadedData();
  // A missing or empty list leaves the code as it was. This must come before the container below,
  // which loads the table of this code.
  if (list && !list->availableLanCodeList.empty()) DefaultCode() = list->availableLanCodeList.front();
  defaultLanguageContainer_ = std::make_shared<LocalizeTableContainer>(DefaultCode());
  usedLanguageContainer_ = defaultLanguageContainer_;
}

LocalizeReader& LocalizeReader::instance() {
  auto& reader = Instance();
  if (!reader) {
    Engine::Debug::LogWarning("Localization not initialized. Will use DEFAULT_COUNTRY_CODE to init.");
    reader.reset(new LocalizeReader());
  }
  return *reader;
}

void LocalizeReader::ResetInstance() {
  Instance().reset();
  DefaultCode() = LocalizationConstant::English;
}

const std::string& LocalizeReader::DEFAULT_COUNTRY_CODE() { return DefaultCode(); }

std::string LocalizeReader::GetString(std::string_view key, const std::vector<std::string>& args) {
  const LocalizeReader& reader = instance();
  std::string text = reader.usedLanguageContainer_->GetString(key, args);
  // A miss comes back as the key itself, so equality means "not found". A translation identical to
  // its key is therefore looked up in the default table too.
  if (text != key) return text;
  return reader.defaultLanguageContainer_->GetString(key, args);
}

std::string LocalizeReader::GetStringExtra(std::string_view groupName, std::string_view key,
                                           const std::vector<std::string>& args) {
  const LocalizeReader& reader = instance();
  std::string text = reader.usedLanguageContainer_->GetStringExtra(groupName, key, args);
  if (text != key) return text;
  return reader.defaultLanguageContainer_->GetStringExtra(groupName, key, args);
}

void LocalizeReader::SwitchLanguage(const std::string& _countryCode) {
  // A table that cannot be loaded still gives a container, an empty one, so after such a switch
  // the texts come from the default language.
  instance().usedLanguageContainer_ = std::make_shared<LocalizeTableContainer>(_countryCode);
}

void LocalizeReader::SwitchToDefaultLanguage() {
  instance();  // reading the list may change the default code
  SwitchLanguage(DEFAULT_COUNTRY_CODE());
}

CultureInfo CultureInfo::FromName(std::string_view code) {
  struct Convention {
    std::string_view prefix;  // a language ("de") or a language and region ("en-GB")
    char decimal;
    std::string_view group;
    std::string_view date;
  };
  // Longer prefixes first: a region overrides its language.
  static constexpr Convention conventions[] = {
      {"en-US", '.', ",", "M/d/yyyy"},   {"en-GB", '.', ",", "dd/MM/yyyy"}, {"en", '.', ",", "M/d/yyyy"},
      {"de-CH", '.', "'", "dd.MM.yyyy"}, {"de", ',', ".", "dd.MM.yyyy"},    {"fr-CH", '.', "'", "dd.MM.yyyy"},
      {"fr", ',', " ", "dd/MM/yyyy"},    {"es", ',', ".", "dd/MM/yyyy"},    {"it", ',', ".", "dd/MM/yyyy"},
      {"pt-BR", ',', ".", "dd/MM/yyyy"}, {"pt", ',', " ", "dd/MM/yyyy"},    {"nl", ',', ".", "d-M-yyyy"},
      {"pl", ',', " ", "dd.MM.yyyy"},    {"ru", ',', " ", "dd.MM.yyyy"},    {"tr", ',', ".", "d.MM.yyyy"},
      {"sv", ',', " ", "yyyy-MM-dd"},    {"da", ',', ".", "dd-MM-yyyy"},    {"nb", ',', " ", "dd.MM.yyyy"},
      {"fi", ',', " ", "d.M.yyyy"},      {"cs", ',', " ", "dd.MM.yyyy"},    {"zh", '.', ",", "yyyy/M/d"},
      {"ja", '.', ",", "yyyy/MM/dd"},    {"ko", '.', ",", "yyyy-MM-dd"},
  };
  CultureInfo culture;
  culture.name = std::string(code);
  for (const Convention& c : conventions) {
    // The prefix must be the whole code or be followed by '-': "de-AT" passes over "de-CH" and
    // matches "de", while "den" does not match "de". The comparison is case-sensitive.
    const bool matches = code.size() >= c.prefix.size() && code.substr(0, c.prefix.size()) == c.prefix &&
                         (code.size() == c.prefix.size() || code[c.prefix.size()] == '-');
    if (!matches) continue;
    culture.decimalSeparator = c.decimal;
    culture.groupSeparator = std::string(c.group);
    culture.shortDatePattern = std::string(c.date);
    break;
  }
  return culture;
}

CultureInfo LocalizeReader::GetCultureInfo() {
  // Follows the requested code even when that language's table failed to load and the texts fall
  // back.
  return CultureInfo::FromName(instance().usedLanguageContainer().countryCode());
}

}  // namespace ZemkoLib
