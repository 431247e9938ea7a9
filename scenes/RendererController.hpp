#pragma once
// Drives one renderer's colour, tint, transparency, texture and texture scale through a property
// block, so that many elements can share one material. `properties()` is what the controller
// overrides; it is written into the property block of the object's Engine::MeshRenderer (as
// "_Color", "_MainTex", "_MainTex_ST" and the sorting order), which the renderer draws.
#include <optional>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Texture.hpp"
#include "engine/render/MeshRenderer.hpp"

namespace Orvanta {

// What a controller overrides on its renderer ("_Color", "_MainTex", "_MainTex_ST").
struct RendererPropertyBlock {
  Engine::Color color{1, 1, 1, 1};
  Engine::TexturePtr mainTexture;       // none: the material's own texture
  Engine::Vector4 mainTextureST{1, 1, 0, 0};  // tiling x, y and offset x, y
  int sortingOrder = 0;
};

class RendererController : public Engine::Component {
 public:
  Engine::TexturePtr targetTexture;
  Engine::Color textureColor{1, 1, 1, 1};
  Engine::Vector2 textureScale{1, 1};  // zoom about the texture's centre
  int sortingOrder = 0;
  // The renderer driven; the object's own when not set.
  Engine::Ref<Engine::MeshRenderer> myRenderer;

  void SetTexture(Engine::TexturePtr newTexture);
  void ClearTexture();
  void SetColor(const Engine::Color& newColor);
  // Components below 0.001 (0 or negative) are held at 0.001.
  void SetTextureScale(const Engine::Vector2& newScale);
  // Stored within [0, 1]; below 0.995 it scales the alpha.
  void SetAlphaOverride(float newAlpha);
  // The tint's alpha is ignored (kept opaque).
  void SetNewColorTint(const Engine::Color& newColorTint);

  void UpdateRenderer();

  float alphaOverride() const { return alphaOverride_; }
  const Engine::Color& colorTint() const { return colorTint_; }
  const Engine::Color& targetColor() const { return targetColor_; }
  // The overrides in force; none while the component is disabled (the material shows unchanged).
  const std::optional<RendererPropertyBlock>& properties() const { return propertyBlock_; }

  void OnEnable() override { UpdateRenderer(); }
  void OnDisable() override;

 private:
  void ApplyToMeshRenderer();
  float alphaOverride_ = 1;
  Engine::Color colorTint_{1, 1, 1, 1};
  Engine::Color targetColor_{1, 1, 1, 1};
  std::optional<RendererPropertyBlock> propertyBlock_;
};

}  // namespace Orvanta
