// orvanta-player: the player on the simulated headset. Starts in the first engine scene, which holds
// the application object, runs the frame loop until the app quits or a limit is reached, and tells
// on stdout how the start-up goes (the log goes to stderr).
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "StartupProgress.hpp"
#include "appstate/AppManager.hpp"
#include "screens/DeveloperTools.hpp"
#include "screens/EngineScenes.hpp"
#include "appstate/NavigationManager.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Loop.hpp"
#include "engine/SceneManager.hpp"
#include "foundation/io/FileManager.hpp"

namespace {

struct PlayerOptions {
  std::int64_t frames = -1;
  double seconds = -1;
  std::optional<std::string> apiUrl;
  bool projectLibrary = false;
  std::optional<std::string> checkRootDocument;
  std::optional<std::string> testScene;
  bool help = false;
};

std::string Usage() {
  return "Usage: orvanta-player [options]\n"
         "  --help                  show this text\n"
         "  --frames N              stop after N frames\n"
         "  --seconds S             stop after S seconds of real time\n"
         "  --api-url URL           the content server's API base URL (http or https), in place of the\n"
         "                          built-in application setting's\n"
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

template <class T>
bool ParseNumber(std::string_view text, T& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && out >= 0;
}

bool IsHttpUrl(std::string_view url) {
  for (std::string_view scheme : {"http://", "https://"})
    if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) return true;
  return false;
}

// Reads the player's own options from what the device configuration left over.
bool ParsePlayerOptions(const std::vector<std::string>& args, PlayerOptions& options, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--frames") {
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
      if (!hasValue || !IsHttpUrl(args[i + 1])) return error = "--api-url needs an http:// or https:// URL", false;
      options.apiUrl = args[++i];
    } else {
      return error = "unknown option " + arg, false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> rest;
  std::string error;
  PlayerOptions options;
  if (!Engine::Application::Configure(argc, argv, &rest, &error) || !ParsePlayerOptions(rest, options, error)) {
    std::fprintf(stderr, "orvanta-player: %s\n%s", error.c_str(), Usage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  Engine::Application::EnsureFolders();
  Orvanta::AppManager::SetCmdArgs(std::vector<std::string>(argv, argv + argc));

  if (options.checkRootDocument) {
    const int result = Orvanta::DeveloperTools::RunRootDocumentCheck(*options.checkRootDocument, stdout);
    ZemkoLib::FileManager::Flush();
    return result;
  }
  Orvanta::EngineScenes::SetApiUrlOverride(options.apiUrl);
  Orvanta::EngineScenes::SetProjectLibraryMode(options.projectLibrary);
  Orvanta::EngineScenes::RegisterAll();
  if (options.testScene) {
    const auto asset = Orvanta::TestSceneDataAsset::LoadFromFile(*options.testScene);
    if (!asset || !Orvanta::DeveloperTools::StartSceneTest(*asset)) {
      std::fprintf(stderr, "orvanta-player: the scene test %s cannot be run (see the log)\n", options.testScene->c_str());
      return 1;
    }
    Engine::Loop::Run({.maxFrames = options.frames, .maxSeconds = options.seconds});
    ZemkoLib::FileManager::Flush();
    return 0;
  }
  OrvantaPlayer::StartupProgress progress(stdout);
  Engine::SceneManager::LoadScene(Orvanta::NavigationManager::SCENE_SPLASH);
  Engine::Loop::Run({.maxFrames = options.frames, .maxSeconds = options.seconds});
  ZemkoLib::FileManager::Flush();
  return 0;
}
