#pragma once
// The application's theme: the built-in asset "DefaultMediaAsset" with the brand colours, the icons
// of the scene command buttons and the close, success and failure marks, loaded once at start-up.
// Every accessor works without it: fixed colours and no textures while the asset is absent.
//
// The asset names its pictures by their built-in resource paths ("Theme/play"); Load() reads them
// into the texture fields. A picture that is missing leaves its field empty.
#include <memory>
#include <string>

#include "content/SceneCommandModel.hpp"
#include "engine/Math.hpp"
#include "engine/Texture.hpp"
#include "engine/json/Json.hpp"
#include "engine/media/AudioClip.hpp"

namespace Orvanta {

// Built-in resource paths of the theme's pictures and sound, as the asset file gives them.
struct DefaultMediaAssetPaths {
  std::string closeButtonTexture, playButtonTexture, pauseButtonTexture, homeButtonTexture, backButtonTexture,
      forwardButtonTexture, libraryButtonTexture, fastForwardButtonTexture, fastBackwardButtonTexture,
      successMarkTexture, failMarkTexture, defaultSound;
};
ORV_JSON_OBJECT(DefaultMediaAssetPaths, closeButtonTexture, playButtonTexture, pauseButtonTexture, homeButtonTexture,
                backButtonTexture, forwardButtonTexture, libraryButtonTexture, fastForwardButtonTexture,
                fastBackwardButtonTexture, successMarkTexture, failMarkTexture, defaultSound)

class DefaultMediaAssetContainer {
 public:
  static constexpr const char* RESOURCE_SUB_PATH = "DefaultMediaAsset";

  Engine::Color primaryColor{0, 0, 0, 1};
  Engine::Color darkShade{0, 0, 0, 1};
  Engine::Color lightShade{0, 0, 0, 1};
  Engine::Color darkAccent{0, 0, 0, 1};
  Engine::Color lightAccent{0, 0, 0, 1};
  Engine::Color successColor{0, 0, 0, 1};
  Engine::Color failColor{0, 0, 0, 1};
  DefaultMediaAssetPaths resources;

  Engine::TexturePtr closeButtonTexture, playButtonTexture, pauseButtonTexture, homeButtonTexture, backButtonTexture,
      forwardButtonTexture, libraryButtonTexture, fastForwardButtonTexture, fastBackwardButtonTexture,
      successMarkTexture, failMarkTexture;
  Engine::AudioClipPtr defaultSound;

  static const std::shared_ptr<DefaultMediaAssetContainer>& instance() { return instance_; }
  // Loads the theme once; a missing asset leaves it absent.
  static void Load();

  static Engine::Color colorPrimary();
  static Engine::Color colorDarkShade();
  static Engine::Color colorDarkAccent();
  static Engine::Color colorLightShade();
  static Engine::Color colorLightAccent();
  static Engine::Color colorSuccess();
  static Engine::Color colorFail();

  // None while the asset is absent.
  static Engine::TexturePtr textureClose();
  static Engine::TexturePtr textureSuccess();
  static Engine::TexturePtr textureFail();
  // The icon of a scene command button; none for commands without one and while the asset is absent.
  static Engine::TexturePtr GetTextureByCommand(CommandType cType);

  static void ResetForTests() { instance_.reset(); }

 private:
  // Reads the pictures and the sound that the paths name.
  void LoadResources();
  inline static std::shared_ptr<DefaultMediaAssetContainer> instance_;
};
ORV_JSON_OBJECT(DefaultMediaAssetContainer, primaryColor, darkShade, lightShade, darkAccent, lightAccent, successColor,
                failColor, resources)

}  // namespace Orvanta
