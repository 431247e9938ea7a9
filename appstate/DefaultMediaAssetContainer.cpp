/*
 * Loads the theme asset once and answers colour and picture requests from it. Load() stores the
 * parsed asset in the shared instance and then turns its resource paths into textures and a sound.
 * The static accessors pass a member pointer to ThemeColor or ThemeTexture, which test for the
 * asset on each call, so they can be used before Load() and pick up the theme afterwards.
 */
#include "appstate/DefaultMediaAssetContainer.hpp"

#include "engine/Resources.hpp"
#include "foundation/net/ResourceLoader.hpp"

namespace Orvanta {

namespace {

// The float divisor keeps the fraction that integer division would lose: 156 becomes about 0.612.
// Alpha is fixed at 1.
Engine::Color Rgb255(int r, int g, int b) { return {r / 255.f, g / 255.f, b / 255.f, 1.f}; }

// The fallback serves only for an absent theme. A loaded theme wins even where a colour still has
// the field's initial black.
template <class Field>
Engine::Color ThemeColor(Field field, const Engine::Color& fallback) {
  const auto& theme = DefaultMediaAssetContainer::instance();
  return theme ? (*theme).*field : fallback;
}

template <class Field>
Engine::TexturePtr ThemeTexture(Field field) {
  const auto& theme = DefaultMediaAssetContainer::instance();
  return theme ? (*theme).*field : nullptr;
}

Engine::TexturePtr Picture(const std::string& path) {
  return path.empty() ? nullptr : Engine::Resources::LoadTexture(path);
}

}  // namespace

void DefaultMediaAssetContainer::Load() {
  // Only success ends the loading for good: if the asset was absent, a later call tries again.
  if (instance_) return;
  instance_ = ZemkoLib::ResourceLoader<DefaultMediaAssetContainer>::Create(RESOURCE_SUB_PATH, nullptr)->loadedData();
  if (instance_) instance_->LoadResources();
}

// The JSON mapping covers the paths but not the texture and sound fields, so these stay null until
// this has run. A new picture needs a path, a field and a line here.
void DefaultMediaAssetContainer::LoadResources() {
  const DefaultMediaAssetPaths& p = resources;
  closeButtonTexture = Picture(p.closeButtonTexture);
  playButtonTexture = Picture(p.playButtonTexture);
  pauseButtonTexture = Picture(p.pauseButtonTexture);
  homeButtonTexture = Picture(p.homeButtonTexture);
  backButtonTexture = Picture(p.backButtonTexture);
  forwardButtonTexture = Picture(p.forwardButtonTexture);
  libraryButtonTexture = Picture(p.libraryButtonTexture);
  fastForwardButtonTexture = Picture(p.fastForwardButtonTexture);
  fastBackwardButtonTexture = Picture(p.fastBackwardButtonTexture);
  successMarkTexture = Picture(p.successMarkTexture);
  failMarkTexture = Picture(p.failMarkTexture);
  defaultSound = p.defaultSound.empty() ? nullptr : Engine::Resources::LoadAudio(p.defaultSound);
}

using C = DefaultMediaAssetContainer;
Engine::Color C::colorPrimary() { return ThemeColor(&C::primaryColor, Rgb255(0, 156, 246)); }
Engine::Color C::colorDarkShade() { return ThemeColor(&C::darkShade, Rgb255(20, 20, 20)); }
Engine::Color C::colorDarkAccent() { return ThemeColor(&C::darkAccent, Rgb255(62, 76, 85)); }
Engine::Color C::colorLightShade() { return ThemeColor(&C::lightShade, Rgb255(255, 255, 255)); }
Engine::Color C::colorLightAccent() { return ThemeColor(&C::lightAccent, Rgb255(222, 232, 239)); }
Engine::Color C::colorSuccess() { return ThemeColor(&C::successColor, Rgb255(0, 255, 0)); }
Engine::Color C::colorFail() { return ThemeColor(&C::failColor, Rgb255(255, 0, 0)); }

Engine::TexturePtr C::textureClose() { return ThemeTexture(&C::closeButtonTexture); }
Engine::TexturePtr C::textureSuccess() { return ThemeTexture(&C::successMarkTexture); }
Engine::TexturePtr C::textureFail() { return ThemeTexture(&C::failMarkTexture); }

// Commands may share an icon: previous and back use the same one, and playPause gets the play
// icon. A caller that wants the pause icon for a running player has to ask with
// CommandType::pause.
Engine::TexturePtr C::GetTextureByCommand(CommandType cType) {
  switch (cType) {
    case CommandType::backToLibrary: return ThemeTexture(&C::libraryButtonTexture);
    case CommandType::previous:
    case CommandType::back: return ThemeTexture(&C::backButtonTexture);
    case CommandType::forward: return ThemeTexture(&C::forwardButtonTexture);
    case CommandType::home: return ThemeTexture(&C::homeButtonTexture);
    case CommandType::playPause:
    case CommandType::play: return ThemeTexture(&C::playButtonTexture);
    case CommandType::pause: return ThemeTexture(&C::pauseButtonTexture);
    case CommandType::fastForward: return ThemeTexture(&C::fastForwardButtonTexture);
    case CommandType::fastBackward: return ThemeTexture(&C::fastBackwardButtonTexture);
    default: return nullptr;
  }
}

}  // namespace Orvanta
