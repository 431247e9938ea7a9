/*
 * Answers permission queries: recording audio follows the application profile, and any other name
 * is granted, unknown ones included.
 */
#include "engine/platform/AndroidBridge.hpp"

#include "engine/Application.hpp"

namespace Engine::Platform {

bool AndroidBridge::HasUserAuthorizedPermission(const std::string& permission) {
  if (permission == RECORD_AUDIO) return Application::profile().microphonePermission;
  return true;
}

}  // namespace Engine::Platform
