/*
 * Collects colour, tint, alpha, texture and zoom, and turns them into one block of shader
 * overrides for a mesh renderer. The setters store their value and call UpdateRenderer, which
 * builds a fresh block from the whole state and has ApplyToMeshRenderer write it out. Code that
 * assigns the public fields directly must call UpdateRenderer itself for the change to show.
 */
#include "scenes/RendererController.hpp"

#include <algorithm>

#include "engine/render/MeshRenderer.hpp"

namespace Orvanta {

namespace {
constexpr float kAlphaOverrideThreshold = 0.995f;
// A zoom of 0 would tile the texture infinitely; negative zooms mirror it, so both are held here.
constexpr float kSmallestTextureScale = 0.001f;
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
  textureScale = {std::max(newScale.x, kSmallestTextureScale), std::max(newScale.y, kSmallestTextureScale)};
  UpdateRenderer();
}

void RendererController::SetAlphaOverride(float newAlpha) {
  alphaOverride_ = std::clamp(newAlpha, 0.f, 1.f);
  UpdateRenderer();
}

void RendererController::SetNewColorTint(const Engine::Color& newColorTint) {
  colorTint_ = {newColorTint.r, newColorTint.g, newColorTint.b, 1.f};
  UpdateRenderer();
}

void RendererController::UpdateRenderer() {
  RendererPropertyBlock block;
  targetColor_ = textureColor * colorTint_;
  // The override multiplies the colour's own alpha: 0.8 with an override of 0.5 gives 0.4.
  if (alphaOverride_ < kAlphaOverrideThreshold) targetColor_.a *= alphaOverride_;
  block.color = targetColor_;
  block.mainTexture = targetTexture;
  // Held above zero again because textureScale is public and can bypass SetTextureScale; the next
  // line divides by both.
  const float sx = std::max(textureScale.x, kSmallestTextureScale), sy = std::max(textureScale.y, kSmallestTextureScale);
  // The offset keeps the zoom centred: a scale of 2 gives tiling 0.5 and offset 0.25, so the
  // middle range 0.25 to 0.75 is shown.
  block.mainTextureST = {1 / sx, 1 / sy, (sx - 1) * 0.5f / sx, (sy - 1) * 0.5f / sy};
  block.sortingOrder = sortingOrder;
  propertyBlock_ = std::move(block);
  ApplyToMeshRenderer();
}

void RendererController::OnDisable() {
  // With no block, ApplyToMeshRenderer stops after clearing the renderer's overrides.
  propertyBlock_.reset();
  ApplyToMeshRenderer();
}

void RendererController::ApplyToMeshRenderer() {
  if (!myRenderer) myRenderer = GetComponent<Engine::MeshRenderer>();
  Engine::MeshRenderer* renderer = myRenderer.Get();
  if (!renderer) return;
  Engine::MaterialPropertyBlock& target = renderer->propertyBlock();
  // Cleared first, so a texture set earlier does not linger when the new block has none.
  target.Clear();
  if (!propertyBlock_) return;
  target.SetColor("_Color", propertyBlock_->color);
  if (propertyBlock_->mainTexture) target.SetTexture("_MainTex", propertyBlock_->mainTexture);
  target.SetVector("_MainTex_ST", propertyBlock_->mainTextureST);
  renderer->sortingOrder = propertyBlock_->sortingOrder;
}

}  // namespace Orvanta
