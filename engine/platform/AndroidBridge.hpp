#pragma once
// Stand-in for the Android permission service: a permission is granted unless the device profile
// says otherwise (the profile's "microphonePermission" answers for recording audio).
#include <string>

namespace Engine::Platform {

class AndroidBridge {
 public:
  static constexpr const char* RECORD_AUDIO = "android.permission.RECORD_AUDIO";
  static bool HasUserAuthorizedPermission(const std::string& permission);
};

}  // namespace Engine::Platform
