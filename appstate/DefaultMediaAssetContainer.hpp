#pragma once
// The application's theme: the built-in asset "DefaultMediaAsset" with the brand colours, loaded
// once at start-up. Every accessor falls back to fixed colours while the asset is absent.
#include <memory>

#include "engine/Math.hpp"
#include "engine/json/Json.hpp"

namespace Orvanta {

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

  static void ResetForTests() { instance_.reset(); }

 private:
  inline static std::shared_ptr<DefaultMediaAssetContainer> instance_;
};
ORV_JSON_OBJECT(DefaultMediaAssetContainer, primaryColor, darkShade, lightShade, darkAccent, lightAccent, successColor,
                failColor)

}  // namespace Orvanta
