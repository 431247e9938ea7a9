/*
 * Gives one renderer a material that can be changed without touching the shared one. Colour and
 * mode access goes through currentMat(), which copies the renderer's material on first use and
 * keeps it in m_CurrentMat. A mode change replaces that material with a prepared one through
 * SwapMaterial() and SetCurrentMat(). SetupMaterialWithBlendMode() stands apart: it configures
 * whatever material it is given and touches no component state.
 */
#include "foundation/util/StandardShaderEditingWrapper.hpp"

namespace ZemkoLib {

namespace {
// The engine's blend-factor codes.
constexpr int kOne = 1, kZero = 0, kSrcAlpha = 5, kOneMinusSrcAlpha = 10;
// The order matters: Setup::keyword is an index into this array.
constexpr const char* kKeywords[] = {"_ALPHATEST_ON", "_ALPHABLEND_ON", "_ALPHAPREMULTIPLY_ON"};
}  // namespace

void StandardShaderEditingWrapper::OnCreate() {
  if (!currentRenderer) currentRenderer = GetComponent<Engine::MeshRenderer>();
}

Engine::MeshRenderer* StandardShaderEditingWrapper::renderer() {
  if (!currentRenderer) currentRenderer = GetComponent<Engine::MeshRenderer>();
  return currentRenderer.Get();
}

Engine::MaterialPtr StandardShaderEditingWrapper::currentMat() {
  if (m_CurrentMat) return m_CurrentMat;
  Engine::MeshRenderer* r = renderer();
  if (!r || !r->sharedMaterial) return nullptr;
  // The copy is assigned back to the renderer, since edits to it would otherwise not show. With no
  // renderer or no material nothing is stored, so a later call tries again.
  m_CurrentMat = std::make_shared<Engine::Material>(*r->sharedMaterial);
  r->sharedMaterial = m_CurrentMat;
  return m_CurrentMat;
}

void StandardShaderEditingWrapper::SetCurrentMat(Engine::MaterialPtr material) {
  // The renderer takes its pointer before the move below empties the parameter. The material is
  // stored as given, not copied, so later colour edits change that very object.
  if (Engine::MeshRenderer* r = renderer()) r->sharedMaterial = material;
  m_CurrentMat = std::move(material);
}

void StandardShaderEditingWrapper::SetColor(const Engine::Color& newColor) {
  if (Engine::MaterialPtr material = currentMat()) material->SetColor(PROPERTY_COLOR, newColor);
}

Engine::Color StandardShaderEditingWrapper::GetColor() {
  Engine::MaterialPtr material = currentMat();
  return material ? material->GetColor(PROPERTY_COLOR).value_or(Engine::Color::white()) : Engine::Color::white();
}

void StandardShaderEditingWrapper::SetAlpha(float alpha) {
  // Reading the whole colour first keeps red, green and blue. Without a material this reads white
  // and SetColor() then does nothing.
  Engine::Color color = GetColor();
  color.a = alpha;
  SetColor(color);
}

void StandardShaderEditingWrapper::SetEnableRendering(bool enableRender) {
  Engine::MeshRenderer* r = renderer();
  if (r && r->enabled() != enableRender) r->SetEnabled(enableRender);
}

StandardShaderRenderMode StandardShaderEditingWrapper::GetRenderMode() {
  Engine::MaterialPtr material = currentMat();
  // A missing material or property counts as 0, which is Opaque. Asking for the mode can itself
  // create the renderer's copy through currentMat().
  const float mode = material ? material->GetFloat(PROPERTY_BLEND_MODE).value_or(0.f) : 0.f;
  return static_cast<StandardShaderRenderMode>(static_cast<int>(mode));
}

void StandardShaderEditingWrapper::SetRenderMode(StandardShaderRenderMode mode) {
  // The comparison uses the "_Mode" value of the current material, so a prepared material must
  // carry its own mode there for a repeated request to be skipped.
  if (mode != GetRenderMode()) SwapMaterial(mode);
}

void StandardShaderEditingWrapper::SwapMaterial(StandardShaderRenderMode blendMode) {
  Engine::MaterialPtr chosen;
  switch (blendMode) {
    case StandardShaderRenderMode::Transparent: chosen = transparentMat; break;
    case StandardShaderRenderMode::Fade: chosen = fadeMat; break;
    case StandardShaderRenderMode::Opaque: chosen = defaultMat; break;
    case StandardShaderRenderMode::Cutout: return;
  }
  // When the prepared material is missing, the current one stays in place and the mode does not
  // change.
  if (chosen) SetCurrentMat(chosen);
}

void StandardShaderEditingWrapper::SetupMaterialWithBlendMode(Engine::Material& material,
                                                              StandardShaderRenderMode blendMode) {
  struct Setup {
    // keyword is the one kKeywords entry to switch on, or -1 for none.
    int src, dst, zWrite, keyword, queue;
    Engine::BlendMode blend;
  };
  Setup s{};
  switch (blendMode) {
    case StandardShaderRenderMode::Opaque:
      s = {kOne, kZero, 1, -1, Engine::RenderQueue::Geometry, Engine::BlendMode::Opaque};
      break;
    case StandardShaderRenderMode::Cutout:
      s = {kOne, kZero, 1, 0, Engine::RenderQueue::AlphaTest, Engine::BlendMode::Opaque};
      break;
    case StandardShaderRenderMode::Fade:
      s = {kSrcAlpha, kOneMinusSrcAlpha, 0, 1, Engine::RenderQueue::Transparent, Engine::BlendMode::Alpha};
      break;
    case StandardShaderRenderMode::Transparent:
      s = {kOne, kOneMinusSrcAlpha, 0, 2, Engine::RenderQueue::Transparent, Engine::BlendMode::Premultiplied};
      break;
    default:
      return;
  }
  material.SetInt("_SrcBlend", s.src);
  material.SetInt("_DstBlend", s.dst);
  material.SetInt("_ZWrite", s.zWrite);
  // Writes 0 as well as 1, so a keyword left from an earlier mode is cleared. Fade has index 1:
  // "_ALPHABLEND_ON" becomes 1 and the other two 0.
  for (int i = 0; i < 3; ++i) material.SetInt(kKeywords[i], i == s.keyword ? 1 : 0);
  // The engine-side fields repeat what the shader properties above say; change both together.
  material.blend = s.blend;
  material.depthWrite = s.zWrite == 1;
  material.renderQueue = s.queue;
  // Recorded so that GetRenderMode() can read the mode back.
  material.SetFloat(PROPERTY_BLEND_MODE, static_cast<float>(static_cast<int>(blendMode)));
}

}  // namespace ZemkoLib
