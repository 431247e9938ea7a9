#pragma once
// "Registry.json": the device code that the server assigned. It may be the only copy of the code:
// an unreadable file is kept aside rather than overwritten, and the content is never logged.
#include <string>
#include <string_view>

#include "content/SavableData.hpp"

namespace Orvanta {

struct RegistryData : SavableData<RegistryData> {
  static constexpr std::string_view FILE_NAME = "Registry.json";
  static constexpr bool holdsIdentifier = true;

  std::string registrationCode;  // empty: not registered

  std::string filePath() const override;
};
ORV_JSON_OBJECT(RegistryData, registrationCode)

}  // namespace Orvanta
