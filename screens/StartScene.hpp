#pragma once
// The first engine scene, "03SplashSphere": it holds the application object with its back-key
// input, its pool container and the built-in settings of the build.
namespace Orvanta {

class AppManager;

class StartScene {
 public:
  static constexpr const char* NAME = "03SplashSphere";
  // Built-in resources of the settings (below the assets folder).
  static constexpr const char* APP_SETTING_RESOURCE = "settings/AppSetting";
  static constexpr const char* HUB_DEFAULT_SETTING_RESOURCE = "settings/HubDefaultSetting";
  static constexpr const char* COMPILE_SETTING_RESOURCE = "settings/CompileSetting";

  // Registers the scene's builder with the engine.
  static void Register();
  // Builds the application object in the active scene (a second one removes itself).
  static AppManager* CreateApplicationObject();
};

}  // namespace Orvanta
