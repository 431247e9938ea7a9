#pragma once
// Platform predicates and the prefix that turns an absolute local path into a URL. Answered from
// the engine's platform query; set up on first use.
#include <string>

#include "engine/Application.hpp"

namespace ZemkoLib {

class PlatformSpec {
 public:
  static Engine::RuntimePlatform platform();
  // "file:///" in the editor and on Windows, "file://" on Android and Apple platforms, else "".
  static const std::string& fileProtocol();
  // Whether the platform has a local file system for the cache.
  static bool hasLocalStorage();

  static bool IsEditor();
  static bool IsAndroid();
  static bool IsWindows();
  static bool IsApple();
  // Always true: the player is built for phones and headsets.
  static bool IsMobilePlatform() { return true; }
  static bool IsWebGL();
  // "MacOS", "Windows", "iOS", or the platform's name ("Android" on the device).
  static std::string GetShortOSName();

  // Reads the platform again on next use (tests that change the device profile).
  static void ResetForTests();
};

}  // namespace ZemkoLib
