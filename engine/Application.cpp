/*
 * Holds the simulated device's profile and folders and the application's run state. Configure
 * builds the device side from the bundled profile, the command line and finally the default
 * folders, with later sources overriding earlier ones. Profile values from JSON and from single
 * options both go through SetProfileField, so they obey the same rules. Device data lasts for the
 * whole process, while the quit, focus and pause flags belong to the current engine runtime.
 * Changes of focus or pause are passed on to the World.
 */
#include "engine/Application.hpp"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/World.hpp"

namespace fs = std::filesystem;

namespace Engine {
namespace {
// The device's configuration (set once from the command line; tests set it around their hosts).
struct DeviceState {
  DeviceProfile profile;
  DeviceFolders folders;
};
DeviceState& D() {
  // Created on first use and never deleted, so it can still be read while other static objects are
  // destroyed at exit.
  static DeviceState* s = new DeviceState();
  return *s;
}
// The application's run state, owned by the engine runtime.
struct RunState {
  bool quitting = false;
  bool focused = true;
  bool paused = false;
  bool runInBackground = false;
};
// Looked up through the current runtime on each call, so the reference should not be kept beyond
// that runtime.
RunState& A() { return Runtime::Current().Service<RunState>(ServiceStage::Engine); }

std::string DefaultDataHome() {
  // A variable that is set but empty counts as missing. With only HOME=/home/u the result is
  // "/home/u/.local/share".
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return x;
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share";
  return fs::temp_directory_path().string();
}

// Fills only empty fields, so folders given on the command line survive. The external storage must
// come first because the persistent folder is derived from it: with "/tmp/sd" as external storage,
// the default becomes "/tmp/sd/Android/data/com.orvanta.player/files".
void FillDefaultFolders(DeviceFolders& f) {
  const std::string base = DefaultDataHome() + "/orvanta-player";
  if (f.externalStoragePath.empty()) f.externalStoragePath = base + "/sdcard";
  if (f.persistentDataPath.empty()) f.persistentDataPath = f.externalStoragePath + "/Android/data/com.orvanta.player/files";
  if (f.assetsPath.empty()) f.assetsPath = ORV_ASSETS_DIR;
  // The user id keeps the temporary folders of different users apart, for example
  // "orvanta-player-1000".
  if (f.temporaryCachePath.empty())
    f.temporaryCachePath = (fs::temp_directory_path() / ("orvanta-player-" + std::to_string(getuid()))).string();
}

template <class E>
bool ParseEnum(const std::string& v, const std::map<std::string, E>& names, E& out) {
  // Case is ignored, so "android" matches "Android". Without a match the output keeps its previous
  // value.
  for (auto& [n, e] : names) {
    if (strcasecmp(n.c_str(), v.c_str()) == 0) {
      out = e;
      return true;
    }
  }
  return false;
}

const std::map<std::string, RuntimePlatform> kPlatforms = {
    {"OSXEditor", RuntimePlatform::OSXEditor},       {"OSXPlayer", RuntimePlatform::OSXPlayer},
    {"WindowsPlayer", RuntimePlatform::WindowsPlayer}, {"WindowsEditor", RuntimePlatform::WindowsEditor},
    {"IPhonePlayer", RuntimePlatform::IPhonePlayer}, {"Android", RuntimePlatform::Android},
    {"LinuxPlayer", RuntimePlatform::LinuxPlayer},   {"LinuxEditor", RuntimePlatform::LinuxEditor},
    {"WebGLPlayer", RuntimePlatform::WebGLPlayer},   {"WSAPlayerX86", RuntimePlatform::WSAPlayerX86},
    {"WSAPlayerX64", RuntimePlatform::WSAPlayerX64}, {"WSAPlayerARM", RuntimePlatform::WSAPlayerARM},
    {"tvOS", RuntimePlatform::tvOS}};
// Each state has a short name for the command line and its full enum name.
const std::map<std::string, NetworkReachability> kReach = {
    {"none", NetworkReachability::NotReachable},
    {"NotReachable", NetworkReachability::NotReachable},
    {"carrier", NetworkReachability::ReachableViaCarrierDataNetwork},
    {"ReachableViaCarrierDataNetwork", NetworkReachability::ReachableViaCarrierDataNetwork},
    {"lan", NetworkReachability::ReachableViaLocalAreaNetwork},
    {"ReachableViaLocalAreaNetwork", NetworkReachability::ReachableViaLocalAreaNetwork}};
const std::map<std::string, ApplicationInstallMode> kInstall = {
    {"Unknown", ApplicationInstallMode::Unknown}, {"Store", ApplicationInstallMode::Store},
    {"DeveloperBuild", ApplicationInstallMode::DeveloperBuild}, {"Adhoc", ApplicationInstallMode::Adhoc},
    {"Enterprise", ApplicationInstallMode::Enterprise}, {"Editor", ApplicationInstallMode::Editor}};

// "1", "true" in any case and exactly "yes" are true. Everything else is false and raises no
// error.
bool ToBool(const std::string& v) { return v == "1" || strcasecmp(v.c_str(), "true") == 0 || v == "yes"; }
}  // namespace

// Searches the name table backwards, by value. The returned pointer refers to a key of that
// constant table, so the caller must not free it.
const char* RuntimePlatformName(RuntimePlatform p) {
  for (auto& [n, e] : kPlatforms)
    if (e == p) return n.c_str();
  return "Unknown";
}

DeviceProfile& Application::profile() { return D().profile; }

DeviceFolders& Application::folders() {
  auto& f = D().folders;
  // An empty persistent path marks folders that were not filled yet. Filling always sets it, so
  // this runs at most once unless the path is emptied again.
  if (f.persistentDataPath.empty()) FillDefaultFolders(f);
  return f;
}

bool Application::SetProfileField(const std::string& key, const std::string& value, std::string* error) {
  DeviceProfile& p = D().profile;
  // Gives all failures the same form and returns false, so a branch can report and leave in one
  // statement. The caller may pass null for the error text.
  auto fail = [&](const std::string& why) {
    if (error) *error = "device profile field " + key + ": " + why;
    return false;
  };
  // std::stoi, std::stoll and std::stof throw on text without a leading number and on values out
  // of range. The throw comes before the assignment, so the field keeps its old value.
  try {
    if (key == "deviceModel") p.deviceModel = value;
    else if (key == "deviceName") p.deviceName = value;
    else if (key == "operatingSystem") p.operatingSystem = value;
    else if (key == "xrDeviceModel") p.xrDeviceModel = value;
    else if (key == "xrSystem") p.xrSystem = value;
    else if (key == "version") p.version = value;
    else if (key == "deviceUniqueIdentifier") p.deviceUniqueIdentifier = value;
    else if (key == "graphicsDeviceName") p.graphicsDeviceName = value;
    else if (key == "maxTextureSize") p.maxTextureSize = std::stoi(value);
    else if (key == "screenWidth") p.screenWidth = std::stoi(value);
    else if (key == "screenHeight") p.screenHeight = std::stoi(value);
    else if (key == "safeAreaLeft") p.safeAreaLeft = std::stoi(value);
    else if (key == "safeAreaRight") p.safeAreaRight = std::stoi(value);
    else if (key == "safeAreaTop") p.safeAreaTop = std::stoi(value);
    else if (key == "safeAreaBottom") p.safeAreaBottom = std::stoi(value);
    else if (key == "systemMemoryMB") p.systemMemoryMB = std::stoi(value);
    else if (key == "dpi") p.dpi = std::stof(value);
    else if (key == "isEditor") p.isEditor = ToBool(value);
    else if (key == "microphonePermission") p.microphonePermission = ToBool(value);
    else if (key == "freeStorageMB") {
      // Clears the override, after which FreeStorageMB measures the real disk. A JSON null arrives
      // here as an empty text.
      if (value.empty() || value == "real") p.freeStorageMB.reset();
      else p.freeStorageMB = std::stoll(value);
    } else if (key == "platform") {
      if (!ParseEnum(value, kPlatforms, p.platform)) return fail("unknown platform " + value);
    } else if (key == "reachability") {
      if (!ParseEnum(value, kReach, p.reachability)) return fail("unknown reachability " + value);
    } else if (key == "installMode") {
      if (!ParseEnum(value, kInstall, p.installMode)) return fail("unknown install mode " + value);
    } else {
      return fail("unknown field");
    }
  } catch (const std::exception&) {
    return fail("not a number: " + value);
  }
  return true;
}

bool Application::ApplyProfileJson(const std::string& text, std::string* error) {
  // With exceptions turned off, a syntax error gives a discarded value, which the next check turns
  // into an error message.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "device profile is not a JSON object";
    return false;
  }
  // Fields are applied one at a time, so those handled before a failing one stay changed.
  for (auto& [k, v] : j.items()) {
    std::string s;
    // Strings are taken without quotes, which dump would add. Other values become their JSON text:
    // 1080 gives "1080" and true gives "true", the forms SetProfileField expects.
    if (v.is_string()) s = v.get<std::string>();
    else if (v.is_null()) s = "";
    else s = v.dump();
    if (!SetProfileField(k, s, error)) return false;
  }
  return true;
}

std::string Application::OptionsHelp() {
  return "  --data-dir DIR          the device's persistent data folder\n"
         "  --external-storage DIR  root of the device's external storage\n"
         "  --assets-dir DIR        built-in resources (default: the bundled assets)\n"
         "  --temp-dir DIR          temporary folder\n"
         "  --device-profile FILE   device profile JSON (fields of the simulated device)\n"
         "  --device KEY=VALUE      override one device profile field (repeatable), e.g.\n"
         "                          --device reachability=carrier --device freeStorageMB=20\n";
}

bool Application::Configure(int argc, char** argv, std::vector<std::string>* rest, std::string* error) {
  auto& f = D().folders;
  // The bundled default profile of the assets folder first, then the options in order.
  std::string assets = ORV_ASSETS_DIR;
  // The assets folder must be known before the bundled profile is read, so it is searched for
  // ahead of the main pass. If it is given twice, the last one counts. An option at the very end
  // without a value is left to the main pass, which reports it.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--assets-dir") assets = argv[i + 1];
  // A missing bundled profile is accepted, unlike a missing file named with --device-profile.
  if (std::ifstream in(assets + "/device-profile.json"); in) {
    std::stringstream ss;
    ss << in.rdbuf();
    if (!ApplyProfileJson(ss.str(), error)) return false;
  }
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument as the value and moves i past it, so the loop does not read it as an
    // option.
    auto need = [&](std::string& out) {
      if (i + 1 >= argc) {
        if (error) *error = "missing value for " + a;
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--data-dir") {
      if (!need(f.persistentDataPath)) return false;
    } else if (a == "--external-storage") {
      if (!need(f.externalStoragePath)) return false;
    } else if (a == "--assets-dir") {
      if (!need(f.assetsPath)) return false;
    } else if (a == "--temp-dir") {
      if (!need(f.temporaryCachePath)) return false;
    } else if (a == "--device-profile") {
      if (!need(v)) return false;
      std::ifstream in(v);
      if (!in) {
        if (error) *error = "cannot read device profile " + v;
        return false;
      }
      std::stringstream ss;
      ss << in.rdbuf();
      if (!ApplyProfileJson(ss.str(), error)) return false;
    } else if (a == "--device") {
      if (!need(v)) return false;
      // Only the first "=" separates, so "deviceName=A=B" sets the name to "A=B".
      auto eq = v.find('=');
      if (eq == std::string::npos) {
        if (error) *error = "--device expects KEY=VALUE";
        return false;
      }
      if (!SetProfileField(v.substr(0, eq), v.substr(eq + 1), error)) return false;
    } else if (rest) {
      // Unknown arguments are handed back in their order; when the caller passes no list they are
      // ignored.
      rest->push_back(a);
    }
  }
  // Runs after all options, so that a changed external storage also moves a persistent folder that
  // was not given.
  FillDefaultFolders(f);
  return true;
}

void Application::EnsureFolders() {
  auto& f = folders();
  std::error_code ec;
  for (const std::string* p : {&f.persistentDataPath, &f.externalStoragePath, &f.temporaryCachePath}) {
    // An existing folder is not an error. After a failure the loop goes on, so one bad path does
    // not stop the others from being created.
    fs::create_directories(*p, ec);
    if (ec) Debug::LogError(Format("Application: cannot create folder {0}: {1}", *p, ec.message()));
  }
}

bool Application::isMobilePlatform() {
  auto p = platform();
  return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

std::int64_t Application::FreeStorageMB() {
  // The test is whether a value is present, so an override of 0 simulates a full disk.
  if (D().profile.freeStorageMB) return *D().profile.freeStorageMB;
  struct statvfs st {};
  // statvfs needs an existing path, and the data folder may not have been created yet. The loop
  // climbs to the nearest existing parent; a relative path can run out of parents and then gives
  // 0.
  std::string path = folders().persistentDataPath;
  std::error_code ec;
  while (!path.empty() && !fs::exists(path, ec)) path = fs::path(path).parent_path().string();
  if (path.empty() || statvfs(path.c_str(), &st) != 0) return 0;
  // Both factors are widened to 64 bits before multiplying, so large disks do not overflow.
  // 2621440 free blocks of 4096 bytes give 10240 MB; fractions are dropped. f_bavail counts the
  // blocks open to ordinary users.
  return static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize) / (1024 * 1024);
}

// Only sets the flag; the quitting event is not raised here.
void Application::Quit() { A().quitting = true; }
bool Application::isQuitting() { return A().quitting; }
void Application::ResetQuitForTests() { A().quitting = false; }

// Never destroyed, like the state above: objects that live until the process exits unsubscribe
// from them in their destructors.
Event<bool>& Application::focusChanged() {
  static Event<bool>& ev = *new Event<bool>();
  return ev;
}
Event<>& Application::quitting() {
  static Event<>& ev = *new Event<>();
  return ev;
}

bool Application::isFocused() { return A().focused; }
void Application::SetRunInBackground(bool run) { A().runInBackground = run; }
bool Application::runInBackground() { return A().runInBackground; }

void Application::SetFocus(bool focused) {
  if (A().focused == focused) return;
  // Stored before anyone is told, so handlers that ask isFocused get the new value. The world's
  // objects hear of it before the subscribers of focusChanged, and a repeated value reaches
  // nobody.
  A().focused = focused;
  World::Get().BroadcastFocus(focused);
  focusChanged().Raise(focused);
}

// Follows the same pattern as SetFocus, but only the world is told, as there is no separate event
// for pausing.
void Application::SetPaused(bool paused) {
  if (A().paused == paused) return;
  A().paused = paused;
  World::Get().BroadcastPause(paused);
}

}  // namespace Engine
