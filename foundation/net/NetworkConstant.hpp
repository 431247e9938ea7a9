#pragma once
// Switches and names shared by the network code.
#include <filesystem>
#include <string>

#include "engine/Application.hpp"
#include "foundation/util/PlatformSpec.hpp"

namespace ZemkoLib {

class NetworkConstant {
 public:
  // Adds the answer text to the completion log line of every API exchange.
  static inline bool SETTING_LOG_RESPONSE = false;

  // The side-load map in the import folder: URL to file name.
  static constexpr const char* NAME_FILE_LOCAL_URL_DICT_JSON = "LocalProxyDict.json";

  // The side-load folder of that name at the root of the external storage (on the device, and in
  // the editor on the simulated one); "" on other platforms, which have no import folder.
  static std::string GetImportPath(const std::string& folderName) {
    if (!PlatformSpec::IsEditor() && !PlatformSpec::IsAndroid()) return {};
    return (std::filesystem::path(Engine::Application::externalStoragePath()) / folderName).string();
  }
};

}  // namespace ZemkoLib
