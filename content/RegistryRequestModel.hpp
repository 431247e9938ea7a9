#pragma once
// The registration request: the stored device code (empty on the first start) and the device
// description. Its members are the form fields of "/api/device".
#include <string>
#include <string_view>

#include "engine/json/Json.hpp"

namespace Orvanta {

struct RegistryRequestModel {
  std::string deviceCode;
  std::string platform;
  std::string hardware;
  std::string appVersion;

  // The request for this device code, described by the app state's device description.
  static RegistryRequestModel CreateRequestModel(std::string_view deviceCode);
};
ORV_JSON_OBJECT(RegistryRequestModel, deviceCode, platform, hardware, appVersion)

}  // namespace Orvanta
