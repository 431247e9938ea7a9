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

std::string& DefaultCode() {
  static std::string code = LocalizationConstant::English;
  return code;
}

}  // namespace

LocalizeReader::LocalizeReader() {
  const auto listPath = ZemkoLibUtility::EnginePathCombiner(LocalizationConstant::LOCALIZATION_FOLDER,
                                                            LocalizationConstant::LOCALIZATION_FILE_LIST);
  const auto list = ResourceLoader<LocalizationAvailableList>::Create(listPath, nullptr)->loadedData();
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
  instance().usedLanguageContainer_ = std::make_shared<LocalizeTableContainer>(_countryCode);
}

void LocalizeReader::SwitchToDefaultLanguage() {
  instance();  // reading the list may change the default code
  SwitchLanguage(DEFAULT_COUNTRY_CODE());
}

}  // namespace ZemkoLib
