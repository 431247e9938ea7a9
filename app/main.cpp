// orvanta-player: the player on the simulated headset. Starts in the first engine scene, which holds
// the application object, runs the frame loop until the app quits or a limit is reached, and tells
// on stdout how the start-up goes (the log goes to stderr).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "StartupProgress.hpp"
#include "appstate/AppManager.hpp"
#include "screens/DeveloperTools.hpp"
#include "screens/EngineScenes.hpp"
#include "appstate/NavigationManager.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Loop.hpp"
#include "engine/Resources.hpp"
#include "engine/SceneManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/RenderHost.hpp"
#include "foundation/io/FileManager.hpp"
#include "voice/PocketSphinxRecognizer.hpp"
#include "voice/VoiceProcessorAndroid.hpp"
#include "foundation/io/FileStorageManager.hpp"

namespace {

// The player's own options with their defaults. A negative frames or seconds means that no limit
// was given; ParseNumber refuses negative input, so the command line cannot produce that value by
// itself.
struct PlayerOptions {
  std::int64_t frames = -1;
  double seconds = -1;
  std::optional<std::string> apiUrl;
  bool projectLibrary = false;
  std::optional<std::string> checkRootDocument;
  std::optional<std::string> testScene;
  bool help = false;
  bool window = false;
  bool stereo = false;
  int width = 1280, height = 720;
  std::optional<std::string> screenshot;
  std::int64_t screenshotFrame = 1;
};

std::string Usage() {
  return "Usage: orvanta-player [options]\n"
         "  --help                  show this text\n"
         "  --frames N              stop after N frames\n"
         "  --seconds S             stop after S seconds of real time\n"
         "  --api-url URL           the content server's API base URL (http or https), in place of the\n"
         "                          built-in application setting's\n"
         "  --window                show the player in a window (needs a display)\n"
         "  --size WxH              size of the window or of the screenshot in pixels (default 1280x720)\n"
         "  --stereo                draw both eyes side by side, as the headset shows them\n"
         "  --screenshot FILE       write the frame given by --at-frame as a PNG; without --window it is\n"
         "                          drawn offscreen (no display needed) and the player then quits\n"
         "  --at-frame N            the frame of the screenshot (default 1)\n"
         "  --project-library       start in multi-project mode: the project library lists the\n"
         "                          projects the server registers this device for\n"
         "Developer tools (outside the normal flow of the app):\n"
         "  --check-root-document URL|FILE\n"
         "                          fetch a root document (http or https) or read a local file,\n"
         "                          print what is broken in it (\"looks good, no error\" when\n"
         "                          nothing is) and exit: 0 nothing found, 1 findings, 2 unreadable\n"
         "  --test-scene FILE       run one media scene alone on local files: FILE describes the\n"
         "                          scene file and the local media (see the README); no server,\n"
         "                          the in-memory test catalogue\n" +
         Engine::Application::OptionsHelp();
}

// Accepts text only when all of it is one number of at least 0: "12" passes, while "12x", "-5",
// "+5" and empty text fail. The output may already be overwritten when the result is false, so
// callers should give up on failure instead of using it.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(out)) return false;  // "inf" and "nan" are no limits
  }
  return error == std::errc() && end == text.data() + text.size() && out >= 0;
}

// Splits at the first lower-case "x": "1280x720" gives 1280 and 720, while "1280x720x2" fails
// because "720x2" is not a number. Both sides must lie between 1 and 16384.
bool ParseSize(std::string_view text, int& width, int& height) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return false;
  return ParseNumber(text.substr(0, x), width) && ParseNumber(text.substr(x + 1), height) && width > 0 && height > 0 &&
         width <= 16384 && height <= 16384;
}

// Has three states: empty while no screenshot was reported, then true or false for how writing it
// went. The static is shared by the handler set in StartDrawing and the final check in main.
std::optional<bool>& ScreenshotResult() {
  static std::optional<bool> result;
  return result;
}

// Opens the window or the offscreen target when the options ask for drawing; false with a reason.
bool StartDrawing(const PlayerOptions& options, std::string& error) {
  if (!options.window && !options.screenshot) return true;  // headless: nothing is drawn
  Engine::RenderHost::Options draw;
  draw.window = options.window;
  draw.width = options.width;
  draw.height = options.height;
  draw.stereo = options.stereo;
  // Start gives the reason; the prefix added to it names the option that asked for drawing, with
  // the window named first when both were given.
  if (!Engine::RenderHost::Start(draw, &error)) {
    error = (options.window ? "--window: " : "--screenshot: ") + error;
    return false;
  }
  // A phone without VR is used by touch: the mouse stands in for the finger.
  if (options.window && Engine::Application::profile().xrSystem == "NoneVR") Engine::Input::SetMouseAsTouch(true);
  if (options.screenshot) {
    Engine::RenderHost::RequestScreenshot(*options.screenshot, options.screenshotFrame);
    // An offscreen run that only takes a picture ends with it, unless a limit says how long to run.
    const bool quitAfter = !options.window && options.frames < 0 && options.seconds < 0;
    // The flag is captured by value because the handler runs during the frame loop, after this
    // function has returned.
    Engine::RenderHost::screenshotWritten().Subscribe([quitAfter](const std::string&, bool ok) {
      ScreenshotResult() = ok;
      if (quitAfter) Engine::Application::Quit();
    });
  }
  return true;
}

// The device folders as absolute paths, so that what the player stores under them (the cache index
// holds absolute file paths) stays valid whatever folder the player runs from later.
void MakeFoldersAbsolute(Engine::DeviceFolders& folders) {
  // Goes through pointers so that the folder strings themselves are replaced.
  for (std::string* folder : {&folders.persistentDataPath, &folders.externalStoragePath, &folders.assetsPath,
                              &folders.temporaryCachePath}) {
    // The error code overload reports a failure without throwing, and the folder then keeps the
    // path it had.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(*folder, error);
    // Normalising works on the text alone: run from /home/u, "data/../store" becomes
    // "/home/u/store".
    if (!error) *folder = absolute.lexically_normal().string();
  }
}

bool IsHttpUrl(std::string_view url) {
  for (std::string_view scheme : {"http://", "https://"})
    if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) return true;
  return false;
}

// Reads the player's own options from what the device configuration left over.
bool ParsePlayerOptions(const std::vector<std::string>& args, PlayerOptions& options, std::string& error) {
  // Options that take a value move the index on to it, so the loop continues behind the value.
  // hasValue is worked out before that step and guards each access to the next argument. When an
  // option is repeated, the last one wins.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after this, so a bad option behind --help still ends in an error.
      options.help = true;
    } else if (arg == "--frames") {
      // The comma expression stores the message and then returns false. The other error returns
      // below work the same way.
      if (!hasValue || !ParseNumber(args[++i], options.frames)) return error = "--frames needs a whole number", false;
    } else if (arg == "--seconds") {
      if (!hasValue || !ParseNumber(args[++i], options.seconds)) return error = "--seconds needs a number", false;
    } else if (arg == "--project-library") {
      options.projectLibrary = true;
    } else if (arg == "--check-root-document") {
      if (!hasValue) return error = "--check-root-document needs a URL or a file", false;
      options.checkRootDocument = args[++i];
    } else if (arg == "--test-scene") {
      if (!hasValue) return error = "--test-scene needs a file", false;
      options.testScene = args[++i];
    } else if (arg == "--api-url") {
      // Looks at the next argument without consuming it; the index moves only once the URL is
      // accepted.
      if (!hasValue || !IsHttpUrl(args[i + 1])) return error = "--api-url needs an http:// or https:// URL", false;
      options.apiUrl = args[++i];
    } else if (arg == "--window") {
      options.window = true;
    } else if (arg == "--stereo") {
      options.stereo = true;
    } else if (arg == "--size") {
      if (!hasValue || !ParseSize(args[++i], options.width, options.height)) return error = "--size needs WxH, e.g. 1280x720", false;
    } else if (arg == "--screenshot") {
      if (!hasValue || args[i + 1].empty()) return error = "--screenshot needs a file name", false;
      options.screenshot = args[++i];
    } else if (arg == "--at-frame") {
      if (!hasValue || !ParseNumber(args[++i], options.screenshotFrame)) return error = "--at-frame needs a whole number", false;
    } else {
      return error = "unknown option " + arg, false;
    }
  }
  return true;
}

}  // namespace

// Reads the options, prepares the folders, then takes one of three paths: checking a root
// document, testing one scene, or the normal start at the splash screen. Exit code 2 stands for a
// bad command line and 1 for a failed start or a missing screenshot. The document check returns
// its own code.
int main(int argc, char** argv) {
  std::vector<std::string> rest;
  std::string error;
  PlayerOptions options;
  // The engine takes its device options first and hands on what it does not know in rest. When
  // that step fails, the player's options are not parsed and error holds the engine's message.
  if (!Engine::Application::Configure(argc, argv, &rest, &error) || !ParsePlayerOptions(rest, options, error)) {
    std::fprintf(stderr, "orvanta-player: %s\n%s", error.c_str(), Usage().c_str());
    return 2;
  }
  // Answered before the folders are created, so asking for help does not get that far.
  if (options.help) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  Engine::DeviceFolders& folders = Engine::Application::folders();
  // Must come before the folders are created and the resource root is set, because both use the
  // paths as they stand then. The reference means the engine's own settings are changed.
  MakeFoldersAbsolute(folders);
  Engine::Application::EnsureFolders();
  // Spoken quiz answers: pocketsphinx listening to the default microphone, where it was built in.
  if (QuendalVoiceRecognise::PocketSphinxRecognizer::Built())
    QuendalVoiceRecognise::VoiceProcessorAndroid::SetRecognizerFactory(
        QuendalVoiceRecognise::PocketSphinxRecognizer::MicrophoneFactory());
  // Checks the outcome of EnsureFolders by looking for the folder itself. This error code hides
  // the string of the same name inside the block.
  if (std::error_code error; !std::filesystem::is_directory(folders.persistentDataPath, error)) {
    // Nothing could be saved: running on would lose everything the user does.
    std::fprintf(stderr, "orvanta-player: the data folder %s cannot be created\n", folders.persistentDataPath.c_str());
    return 1;
  }
  Engine::Resources::SetRoot(folders.assetsPath);
  // Writes that a kill interrupted left their temporary files; the targets still hold the last whole version.
  ZemkoLib::FileStorageManager::RemoveLeftoverTemporaries(folders.persistentDataPath);
  // Passes on the full command line with the program name, not just the options left in rest.
  Orvanta::AppManager::SetCmdArgs(std::vector<std::string>(argv, argv + argc));

  // This path ends before scenes are registered or drawing starts, so it needs no display.
  if (options.checkRootDocument) {
    const int result = Orvanta::DeveloperTools::RunRootDocumentCheck(*options.checkRootDocument, stdout);
    // Flush comes before each return that follows real work, so that file operations still pending
    // are finished before the process ends.
    ZemkoLib::FileManager::Flush();
    return result;
  }
  // Both settings are made before the scenes are registered and the first one is loaded. Without
  // --api-url the override is passed on empty.
  Orvanta::EngineScenes::SetApiUrlOverride(options.apiUrl);
  Orvanta::EngineScenes::SetProjectLibraryMode(options.projectLibrary);
  Orvanta::EngineScenes::RegisterAll();
  // From here on drawing may be running, so the later exits stop the render host.
  if (!StartDrawing(options, error)) {
    std::fprintf(stderr, "orvanta-player: %s\n", error.c_str());
    return 1;
  }
  if (options.testScene) {
    const auto asset = Orvanta::TestSceneDataAsset::LoadFromFile(*options.testScene);
    // The test starts only when the description was loaded; both failures share one message and
    // exit code.
    if (!asset || !Orvanta::DeveloperTools::StartSceneTest(*asset)) {
      std::fprintf(stderr, "orvanta-player: the scene test %s cannot be run (see the log)\n", options.testScene->c_str());
      Engine::RenderHost::Stop();
      return 1;
    }
    // Limits that were not given are passed on as -1. This path makes no StartupProgress and does
    // not load the splash scene.
    Engine::Loop::Run({.maxFrames = options.frames, .maxSeconds = options.seconds});
    ZemkoLib::FileManager::Flush();
    Engine::RenderHost::Stop();
    return 0;
  }
  // Created before the first scene is loaded so that its handlers are in place for that change. It
  // lives until main returns, and its destructor then ends a bar that is still open.
  OrvantaPlayer::StartupProgress progress(stdout);
  Engine::SceneManager::LoadScene(Orvanta::NavigationManager::SCENE_SPLASH);
  Engine::Loop::Run({.maxFrames = options.frames, .maxSeconds = options.seconds});
  ZemkoLib::FileManager::Flush();
  Engine::RenderHost::Stop();
  // An empty result and a failed write both count as no screenshot. Only the empty one adds that
  // the player stopped before the frame, as happens with --frames 5 --at-frame 10.
  if (options.screenshot && !ScreenshotResult().value_or(false)) {
    std::fprintf(stderr, "orvanta-player: no screenshot was written to %s%s\n", options.screenshot->c_str(),
                 ScreenshotResult() ? "" : " (the player stopped before that frame)");
    return 1;
  }
  return 0;
}
