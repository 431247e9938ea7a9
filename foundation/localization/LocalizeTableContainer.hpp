#pragma once
// The texts of one language, read from its built-in table resource when created.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/localization/LocalizationConstant.hpp"

namespace ZemkoLib {

class LocalizeTableContainer {
 public:
  // Reads "Localization/<countryCode>"; a missing or malformed table is logged and leaves the
  // container empty (every lookup then misses).
  explicit LocalizeTableContainer(std::string countryCode);

  const std::string& countryCode() const { return countryCode_; }

  // The text of the key, with "{0}", "{1}" ... filled from args when there are any (unchanged
  // otherwise); the key itself, with an error line, when the table lacks it.
  std::string GetString(std::string_view key, const std::vector<std::string>& args = {}) const;
  // The same in the extra table groupName.
  std::string GetStringExtra(std::string_view groupName, std::string_view key,
                             const std::vector<std::string>& args = {}) const;

 private:
  std::string countryCode_;
  LocalizationTable localizationBaseAsset_;
  std::unordered_map<std::string, LocalizationTable> extraLocalizationAsset_;  // by group name
};

}  // namespace ZemkoLib
