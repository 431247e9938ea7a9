#include "scenes/RendererController.hpp"

#include <algorithm>

namespace Orvanta {

namespace {
constexpr float kAlphaOverrideThreshold = 0.995f;
}

void RendererController::SetTexture(Engine::TexturePtr newTexture) {
  targetTexture = std::move(newTexture);
  UpdateRenderer();
}

void RendererController::ClearTexture() {
  targetTexture.reset();
  textureScale = {1, 1};
  UpdateRenderer();
}

void RendererController::SetColor(const Engine::Color& newColor) {
  textureColor = newColor;
  UpdateRenderer();
}

void RendererController::SetTextureScale(const Engine::Vector2& newScale) {
  textureScale = newScale;
  UpdateRenderer();
}

void RendererController::SetAlphaOverride(float newAlpha) {
  alphaOverride_ = std::min(newAlpha, 1.f);
  UpdateRenderer();
}

void RendererController::SetNewColorTint(const Engine::Color& newColorTint) {
  colorTint_ = {newColorTint.r, newColorTint.g, newColorTint.b, 1.f};
  UpdateRenderer();
}

void RendererController::UpdateRenderer() {
  RendererPropertyBlock block;
  targetColor_ = textureColor * colorTint_;
  if (alphaOverride_ < kAlphaOverrideThreshold) targetColor_.a *= alphaOverride_;
  block.color = targetColor_;
  block.mainTexture = targetTexture;
  const float sx = textureScale.x, sy = textureScale.y;
  block.mainTextureST = {1 / sx, 1 / sy, (sx - 1) * 0.5f / sx, (sy - 1) * 0.5f / sy};
  block.sortingOrder = sortingOrder;
  propertyBlock_ = std::move(block);
}

}  // namespace Orvanta
