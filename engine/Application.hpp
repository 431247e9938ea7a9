#pragma once
// The simulated device: its profile (model, OS, XR device, screen, install mode, reachability,
// free storage), its folders and the application queries. The device is an Android headset.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.hpp"

namespace Engine {

enum class RuntimePlatform {
  OSXEditor = 0, OSXPlayer = 1, WindowsPlayer = 2, WindowsEditor = 7, IPhonePlayer = 8, Android = 11,
  LinuxPlayer = 13, LinuxEditor = 16, WebGLPlayer = 17, WSAPlayerX86 = 18, WSAPlayerX64 = 19,
  WSAPlayerARM = 20, tvOS = 31
};
const char* RuntimePlatformName(RuntimePlatform p);

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };
enum class ApplicationInstallMode { Unknown = 0, Store = 1, DeveloperBuild = 2, Adhoc = 3, Enterprise = 4, Editor = 5 };

struct DeviceProfile {
  std::string deviceModel = "Pico Neo 3";
  std::string deviceName = "Pico Neo 3";
  std::string operatingSystem = "Android OS 10 / API-29 (QKQ1.200202.002/5.7.1)";
  std::string xrDeviceModel = "Pico Neo 3";
  // The XR system the player runs with, by its value name ("PicoVR", "NoneVR", "GoogleVR", ...).
  std::string xrSystem = "PicoVR";
  RuntimePlatform platform = RuntimePlatform::Android;
  int maxTextureSize = 8192;
  int screenWidth = 1832;
  int screenHeight = 1920;
  float dpi = 538.f;
  // Insets of the screen's safe area (cut-outs, rounded corners) from each edge, pixels.
  int safeAreaLeft = 0, safeAreaRight = 0, safeAreaTop = 0, safeAreaBottom = 0;
  ApplicationInstallMode installMode = ApplicationInstallMode::Store;
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  std::optional<std::int64_t> freeStorageMB;  // override of the data folder's real free space
  std::string version = "17.0.0";             // the application's version text
  std::string deviceUniqueIdentifier = "pico-simulated-0001";
  bool isEditor = false;
  int systemMemoryMB = 6144;
  std::string graphicsDeviceName = "Adreno (TM) 650";
  bool microphonePermission = true;           // the user granted recording audio
};

struct DeviceFolders {
  std::string persistentDataPath;  // app data folder
  std::string externalStoragePath; // root of the external storage
  std::string assetsPath;          // built-in resources
  std::string temporaryCachePath;
};

class Application {
 public:
  // Sets up profile and folders from the command line; unknown options are left in `rest`.
  // Options: --data-dir DIR, --external-storage DIR, --assets-dir DIR, --temp-dir DIR,
  // --device-profile FILE.json, --device KEY=VALUE (any profile field, repeatable).
  static bool Configure(int argc, char** argv, std::vector<std::string>* rest, std::string* error);
  static std::string OptionsHelp();

  static DeviceProfile& profile();
  static DeviceFolders& folders();
  // Loads profile fields from JSON text (members named as the profile's fields); false on bad JSON.
  static bool ApplyProfileJson(const std::string& jsonText, std::string* error);
  static bool SetProfileField(const std::string& key, const std::string& value, std::string* error);
  // Creates missing folders; defaults come from $XDG_DATA_HOME and the temp folder.
  static void EnsureFolders();

  static RuntimePlatform platform() { return profile().platform; }
  static bool isMobilePlatform();
  static bool isEditor() { return profile().isEditor; }
  static const std::string& version() { return profile().version; }
  static ApplicationInstallMode installMode() { return profile().installMode; }
  static NetworkReachability internetReachability() { return profile().reachability; }
  static const std::string& persistentDataPath() { return folders().persistentDataPath; }
  static const std::string& externalStoragePath() { return folders().externalStoragePath; }
  static const std::string& temporaryCachePath() { return folders().temporaryCachePath; }
  static const std::string& assetsPath() { return folders().assetsPath; }
  // Free space of the data folder's file system in MB, or the profile's override.
  static std::int64_t FreeStorageMB();

  static void Quit();
  static bool isQuitting();
  static void ResetQuitForTests();

  // Simulated focus and pause changes (headset taken off, app sent to the background).
  static void SetFocus(bool focused);
  static void SetPaused(bool paused);
  static bool isFocused();
  // Whether the app keeps running while it is in the background.
  static void SetRunInBackground(bool run);
  static bool runInBackground();
  static Event<bool>& focusChanged();
  static Event<>& quitting();
};

}  // namespace Engine
