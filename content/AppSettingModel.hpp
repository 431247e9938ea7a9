#pragma once
// The application setting (built in, and the API entry of each project) and the build setting.
#include <string>

#include "engine/json/Json.hpp"

namespace Orvanta {

struct AppSettingModel {
  std::string appDevVersion;  // the app version reported to the server
  std::string apiUrl;         // the API base URL
  bool enableMultiHub = false;  // project library in use; root document from the debug media path
  bool exhibitionMode = false;

  // "apiUrl={0}\r\n enableMultiHub={1}, exhibitionMode={2}"
  std::string ToString() const;
};
ORV_JSON_OBJECT(AppSettingModel, appDevVersion, apiUrl, enableMultiHub, exhibitionMode)

// Describes the build; at run time only enableSpeechRecognition is read.
struct CompileSettingModel {
  std::string appName;
  std::string company;
  std::string packageIdentifier;
  std::string versionNumber;
  int versionCode = 0;
  bool picoLauncherMode = false;
  bool androidAppBundle = false;
  bool enableSpeechRecognition = false;
  bool enableDeviceTestAccess = false;
};
ORV_JSON_OBJECT(CompileSettingModel, appName, company, packageIdentifier, versionNumber, versionCode,
                picoLauncherMode, androidAppBundle, enableSpeechRecognition, enableDeviceTestAccess)

}  // namespace Orvanta
