#include "scenes/elements/ElementTemplates.hpp"

#include <unordered_map>

#include "content/EnumName.hpp"
#include "engine/Resources.hpp"
#include "engine/Runtime.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Primitives.hpp"
#include "engine/text/TextMesh.hpp"
#include "scenes/SimpleMarkerType.hpp"
#include "scenes/elements/ElementPlacement.hpp"
#include "scenes/elements/MIDefineObject.hpp"
#include "scenes/elements/Watermark.hpp"

namespace Orvanta {

namespace {

// ---- Layout values (editor data) -------------------------------------------------------------
// Watermark picture: a 4:1 quad (its record scales it by 0.25, so 0.5 x 0.125 m at 6 m).
constexpr float kWatermarkQuadWidth = 2.0f;
constexpr float kWatermarkQuadHeight = 0.5f;
constexpr const char* kWatermarkPicture = "Theme/watermark";
// Watermark text: metres per pixel of the font size, and its colour (half-transparent white).
constexpr float kWatermarkTextCharacterSize = 0.01f;
constexpr Engine::Color kWatermarkTextColor{1.f, 1.f, 1.f, 0.55f};
// -----------------------------------------------------------------------------------------------

struct SharedMaterials {
  std::unordered_map<std::string, Engine::MaterialPtr> byShader;
};

Engine::GameObject* BuildWatermarkSprite(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("WatermarkSprite", parent);
  root->SetActive(false);
  root->AddComponent<Engine::MeshFilter>()->sharedMesh =
      Engine::Primitives::CreateQuad(kWatermarkQuadWidth, kWatermarkQuadHeight);
  auto* renderer = root->AddComponent<Engine::MeshRenderer>();
  renderer->sharedMaterial = ElementTemplates::SharedTransparentMaterial("Unlit/Texture");
  renderer->propertyBlock().SetTexture("_MainTex", Engine::Resources::LoadTexture(kWatermarkPicture));
  root->AddComponent<SimpleLookAtUser>();
  root->AddComponent<WatermarkSprite>();
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildWatermarkText(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("WatermarkText", parent);
  root->SetActive(false);
  auto* text = root->AddComponent<Engine::TextMesh>();
  text->characterSize = kWatermarkTextCharacterSize;
  text->color = kWatermarkTextColor;
  text->text = SimpleMarkerConstant::PARAM_VALUE_WATERMARKTEXT;
  auto* renderer = root->AddComponent<Engine::MeshRenderer>();
  renderer->sharedMaterial = text->material();
  root->AddComponent<SimpleLookAtUser>();
  auto* element = root->AddComponent<WatermarkText>();
  element->text = text;
  root->SetActive(true);
  return root;
}

}  // namespace

const Engine::Prefab* ElementTemplates::Ensure(const char* key, Engine::Prefab::Factory factory) {
  const Engine::Prefab* prefab = Engine::Templates::Get(key);
  return prefab ? prefab : Engine::Templates::Register(key, std::move(factory));
}

Engine::MaterialPtr ElementTemplates::SharedTransparentMaterial(const std::string& shader) {
  auto& materials = Engine::Runtime::Current().Service<SharedMaterials>().byShader;
  Engine::MaterialPtr& material = materials[shader];
  if (!material) {
    material = std::make_shared<Engine::Material>(shader);
    material->name = "MI_" + shader;
    material->renderQueue = Engine::RenderQueue::Transparent;
    material->blend = Engine::BlendMode::Alpha;
    material->cull = Engine::CullMode::Off;
    material->depthWrite = false;
  }
  return material;
}

const Engine::Prefab* ElementTemplates::WatermarkSprite() { return Ensure(kWatermarkSprite, BuildWatermarkSprite); }
const Engine::Prefab* ElementTemplates::WatermarkText() { return Ensure(kWatermarkText, BuildWatermarkText); }

void ElementTemplates::AddTo(MIDefineObject& table) {
  table.SetElementTemplate(EnumName(SimpleMarkerType::watermarkSprite), WatermarkSprite());
  table.SetElementTemplate(EnumName(SimpleMarkerType::watermarkText), WatermarkText());
}

}  // namespace Orvanta
