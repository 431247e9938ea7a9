#pragma once
// Edits the material of one renderer: its colour and alpha, whether it renders, and its rendering
// mode, by swapping between prepared variants of one material (opaque, transparent, fade). The
// controller show/hide animation uses it.
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/MeshRenderer.hpp"

namespace ZemkoLib {

enum class StandardShaderRenderMode { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };

class StandardShaderEditingWrapper : public Engine::Component {
 public:
  static constexpr const char* PROPERTY_BLEND_MODE = "_Mode";
  static constexpr const char* PROPERTY_COLOR = "_Color";

  Engine::MaterialPtr defaultMat, transparentMat, fadeMat;  // any may be missing
  Engine::Ref<Engine::MeshRenderer> currentRenderer;        // the object's own when not set

  // The material edited: when none is stored, the renderer's own copy of its material (made and
  // assigned on first use, so that the shared one stays as it is).
  Engine::MaterialPtr currentMat();
  void SetCurrentMat(Engine::MaterialPtr material);

  void SetColor(const Engine::Color& newColor);
  Engine::Color GetColor();
  void SetAlpha(float alpha);
  void SetEnableRendering(bool enableRender);
  StandardShaderRenderMode GetRenderMode();
  // Swaps to the mode's material when the mode differs from the current one.
  void SetRenderMode(StandardShaderRenderMode mode);
  // Transparent, Fade and Opaque take their prepared material when there is one; Cutout has none.
  void SwapMaterial(StandardShaderRenderMode blendMode);
  // Configures a material for a mode: blend factors, depth writes, keywords and render queue.
  static void SetupMaterialWithBlendMode(Engine::Material& material, StandardShaderRenderMode blendMode);

  void OnCreate() override;

 private:
  Engine::MeshRenderer* renderer();
  Engine::MaterialPtr m_CurrentMat;
};

}  // namespace ZemkoLib
