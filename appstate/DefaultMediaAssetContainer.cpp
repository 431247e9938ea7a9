#include "appstate/DefaultMediaAssetContainer.hpp"

#include "foundation/net/ResourceLoader.hpp"

namespace Orvanta {

namespace {

Engine::Color Rgb255(int r, int g, int b) { return {r / 255.f, g / 255.f, b / 255.f, 1.f}; }

template <class Field>
Engine::Color ThemeColor(Field field, const Engine::Color& fallback) {
  const auto& theme = DefaultMediaAssetContainer::instance();
  return theme ? (*theme).*field : fallback;
}

}  // namespace

void DefaultMediaAssetContainer::Load() {
  if (instance_) return;
  instance_ = ZemkoLib::ResourceLoader<DefaultMediaAssetContainer>::Create(RESOURCE_SUB_PATH, nullptr)->loadedData();
}

using C = DefaultMediaAssetContainer;
Engine::Color C::colorPrimary() { return ThemeColor(&C::primaryColor, Rgb255(0, 156, 246)); }
Engine::Color C::colorDarkShade() { return ThemeColor(&C::darkShade, Rgb255(20, 20, 20)); }
Engine::Color C::colorDarkAccent() { return ThemeColor(&C::darkAccent, Rgb255(62, 76, 85)); }
Engine::Color C::colorLightShade() { return ThemeColor(&C::lightShade, Rgb255(255, 255, 255)); }
Engine::Color C::colorLightAccent() { return ThemeColor(&C::lightAccent, Rgb255(222, 232, 239)); }
Engine::Color C::colorSuccess() { return ThemeColor(&C::successColor, Rgb255(0, 255, 0)); }
Engine::Color C::colorFail() { return ThemeColor(&C::failColor, Rgb255(255, 0, 0)); }

}  // namespace Orvanta
