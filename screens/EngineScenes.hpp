#pragma once
// The engine scenes of the player, registered by name: the splash ("03SplashSphere"), the project
// library ("05ProjectLibrary"), the prepare screen ("10Prepare") and the media scenes
// ("20ImageScene", "21ImageStereoScene", "30VideoScene", "31VideoStereoScene",
// "40EngineNativeScene").
//
// The media scenes hold a stand-in script until the media engine takes over: it loads the selected
// scene's record and logic variables from the catalogue and reports the scene open.
#include <optional>
#include <string>

namespace Orvanta {

class EngineScenes {
 public:
  static void RegisterAll();
  // Replaces the built-in application setting's API base URL once the splash has loaded it.
  static void SetApiUrlOverride(std::optional<std::string> apiUrl);
  // Switches the built-in application setting to multi-project mode once the splash has loaded it.
  static void SetProjectLibraryMode(bool on);

  static void BuildSplashScene();
  static void BuildProjectLibraryScene();
  static void BuildPrepareScene();
  static void BuildMediaScene(const std::string& engineSceneName);
};

}  // namespace Orvanta
