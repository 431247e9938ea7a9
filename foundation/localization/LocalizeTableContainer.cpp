/*
 * Loads one language's table resource and moves its base texts and named groups into the
 * container, which its lookups then only read. A hit returns the text with the arguments filled
 * in. A miss logs an error and returns the key, which LocalizeReader compares with the key it
 * asked for to decide on its fallback.
 */
#include "foundation/localization/LocalizeTableContainer.hpp"

#include "engine/Format.hpp"
#include "engine/Log.hpp"
#include "foundation/net/ResourceLoader.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"

namespace ZemkoLib {
namespace {

std::string Formatted(const std::string& text, const std::vector<std::string>& args) {
  // Without arguments the text skips formatting, so a "{0}" in it reaches the caller intact.
  return args.empty() ? text : Engine::FormatIndexed(text, args);
}

}  // namespace

LocalizeTableContainer::LocalizeTableContainer(std::string countryCode) : countryCode_(std::move(countryCode)) {
  // Built from the member, because the parameter of nearly the same name has already been moved
  // from.
  const auto path = ZemkoLibUtility::EnginePathCombiner(LocalizationConstant::LOCALIZATION_FOLDER, countryCode_);
  const Loaded<LocalizationAsset> asset = ResourceLoader<LocalizationAsset>::Create(path, nullptr)->loadedData();
  if (!asset) {
    Engine::Debug::LogErrorFormat("LocalizeTableContainer Load String table failed!! countryCode={0}", countryCode_);
    // The code stays set, so countryCode() and later error lines still name the requested
    // language.
    return;
  }
  localizationBaseAsset_ = std::move(asset->baseText);
  extraLocalizationAsset_ = std::move(asset->extraText);
  Engine::Debug::LogFormat("LocalizeTableContainer String table created. countryCode={0}", countryCode_);
}

std::string LocalizeTableContainer::GetString(std::string_view key, const std::vector<std::string>& args) const {
  if (const auto it = localizationBaseAsset_.find(std::string(key)); it != localizationBaseAsset_.end()) {
    return Formatted(it->second, args);
  }
  Engine::Debug::LogErrorFormat("LocalizeTableContainer GetString key not found. code={0} key={1}", countryCode_, key);
  return std::string(key);
}

std::string LocalizeTableContainer::GetStringExtra(std::string_view groupName, std::string_view key,
                                                   const std::vector<std::string>& args) const {
  const auto group = extraLocalizationAsset_.find(std::string(groupName));
  if (group == extraLocalizationAsset_.end()) {
    Engine::Debug::LogErrorFormat("LocalizeTableContainer GetStringExtra groupName not found. code={0} groupName={1}",
                                  countryCode_, groupName);
    // A missing group gives the same result as a missing key, so the reader's fallback covers
    // both.
    return std::string(key);
  }
  if (const auto it = group->second.find(std::string(key)); it != group->second.end()) {
    return Formatted(it->second, args);
  }
  Engine::Debug::LogErrorFormat("LocalizeTableContainer GetStringExtra key not found. code={0} key={1} group={2}",
                                countryCode_, key, groupName);
  return std::string(key);
}

}  // namespace ZemkoLib
