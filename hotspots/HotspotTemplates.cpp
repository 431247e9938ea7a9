/*
 * Builds the prefabs for the text box, image box and audio mark hotspots, in a mesh and a canvas
 * version of each, plus the audio point that all six refer to. A builder makes an inactive root
 * with the hotspot component, lets the set-up function of its family add the shared children and
 * templates, fills in what its kind needs and activates the root last. The public getters pass a
 * key and its builder to ElementTemplates::Ensure, and AddTo enters the resulting prefabs in an
 * element table. Install hands AddTo over as a template provider, so it must run before a table
 * can get these entries that way.
 */
#include "hotspots/HotspotTemplates.hpp"
#include "hotspots/SettingTextOverlay.hpp"

#include "content/EnumName.hpp"
#include "content/HotspotData.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "hotspots/ContentBoxTemplates.hpp"
#include "hotspots/HotspotMarks.hpp"
#include "scenes/elements/AudioPointController.hpp"
#include "scenes/elements/ElementPlacement.hpp"
#include "scenes/elements/ElementTemplates.hpp"
#include "scenes/elements/MIDefineObject.hpp"

namespace Orvanta {

namespace {

// ---- Layout values (editor data) -------------------------------------------------------------
// The world canvas of a canvas hotspot, in canvas pixels (its contents may reach beyond it).
constexpr Engine::Vector2 kHotspotCanvasSize{800.f, 800.f};
// The audio point: fully 3D.
constexpr float kAudioPointSpatialBlend = 1.f;
// -----------------------------------------------------------------------------------------------

// The root of a hotspot template, built inactive so that its creation hooks see it complete.
template <class Kind>
Kind* MakeRoot(const char* name, Engine::Transform* parent, Engine::GameObject*& root) {
  // The root goes out through the reference and the component through the return value. The caller
  // has to activate the root itself, after its last assignment to the component.
  root = Engine::GameObject::Create(name, parent);
  root->SetActive(false);
  return root->AddComponent<Kind>();
}

Engine::GameObject* BuildTextBoxMesh(Engine::Transform* parent) {
  Engine::GameObject* root = nullptr;
  auto* hotspot = MakeRoot<Hotspot_TextBoxMesh>(HotspotTemplates::kTextBoxMesh, parent, root);
  HotspotTemplates::SetUpMeshHotspot(root, *hotspot, true);
  // Only templates are assigned here; the Ref members for the live text box, close button and
  // audio point stay empty in the prefab.
  hotspot->textBoxTemplate = ContentBoxTemplates::TextBoxMeshPanel();
  hotspot->closeButtonTemplate = ElementTemplates::MeshButton();
  hotspot->audioPointTemplate = HotspotTemplates::AudioPoint();
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildTextBoxUI(Engine::Transform* parent) {
  Engine::GameObject* root = nullptr;
  auto* hotspot = MakeRoot<Hotspot_TextBoxUI>(HotspotTemplates::kTextBoxUI, parent, root);
  HotspotTemplates::SetUpCanvasHotspot(root, *hotspot, true);
  // Unlike the mesh version, this kind has no close button template to fill in.
  hotspot->textBoxUITemplate = ContentBoxTemplates::TextBoxUIView();
  hotspot->audioPointTemplate = HotspotTemplates::AudioPoint();
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildImageBoxMesh(Engine::Transform* parent) {
  Engine::GameObject* root = nullptr;
  auto* hotspot = MakeRoot<Hotspot_ImageBoxMesh>(HotspotTemplates::kImageBoxMesh, parent, root);
  HotspotTemplates::SetUpMeshHotspot(root, *hotspot, true);
  hotspot->imageBoxTemplate = ContentBoxTemplates::ImageBoxMeshSimple();
  // This is the same MeshButton template that SetUpMeshHotspot assigns as the trigger icon, so a
  // change to it affects both buttons.
  hotspot->closeButtonTemplate = ElementTemplates::MeshButton();
  hotspot->audioPointTemplate = HotspotTemplates::AudioPoint();
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildImageBoxUI(Engine::Transform* parent) {
  Engine::GameObject* root = nullptr;
  auto* hotspot = MakeRoot<Hotspot_ImageBoxUI>(HotspotTemplates::kImageBoxUI, parent, root);
  HotspotTemplates::SetUpCanvasHotspot(root, *hotspot, true);
  hotspot->imageBoxUITemplate = ContentBoxTemplates::ImageBoxUIView();
  hotspot->audioPointTemplate = HotspotTemplates::AudioPoint();
  root->SetActive(true);
  return root;
}

// Audio marks have no content to switch to: their marker stays while the sound plays.
Engine::GameObject* BuildAudioMarkMesh(Engine::Transform* parent) {
  Engine::GameObject* root = nullptr;
  auto* hotspot = MakeRoot<Hotspot_AudioMarkMesh>(HotspotTemplates::kAudioMarkMesh, parent, root);
  // Passing false means no HotspotMeshOnOffAnimation is added and contentSwitcher is left as the
  // component initialised it.
  HotspotTemplates::SetUpMeshHotspot(root, *hotspot, false);
  hotspot->audioPointTemplate = HotspotTemplates::AudioPoint();
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildAudioMarkUI(Engine::Transform* parent) {
  Engine::GameObject* root = nullptr;
  auto* hotspot = MakeRoot<Hotspot_AudioMarkUI>(HotspotTemplates::kAudioMarkUI, parent, root);
  HotspotTemplates::SetUpCanvasHotspot(root, *hotspot, false);
  hotspot->audioPointTemplate = HotspotTemplates::AudioPoint();
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildAudioPoint(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("AudioPoint", parent);
  // Same order as in MakeRoot: the controller gets its spotAudioSource while the root is still
  // inactive, so the reference is set before activation.
  root->SetActive(false);
  auto* source = root->AddComponent<Engine::AudioSource>();
  source->spatialBlend = kAudioPointSpatialBlend;
  root->AddComponent<AudioPointController>()->spotAudioSource = source;
  root->SetActive(true);
  return root;
}

}  // namespace

// Expects the root to be inactive still, as MakeRoot leaves it. The marker and content areas
// become siblings under one container, so either can be shown or hidden without the other, while
// moving the container moves both.
void HotspotTemplates::SetUpMeshHotspot(Engine::GameObject* root, HotspotElementMeshBase& hotspot, bool withSwitcher) {
  root->AddComponent<SimpleLookAtUser>();
  Engine::GameObject* container = Engine::GameObject::Create("Container", root->transform());
  Engine::GameObject* marker = Engine::GameObject::Create("MarkerArea", container->transform());
  Engine::GameObject* content = Engine::GameObject::Create("ContentArea", container->transform());
  hotspot.parentContainer = container->transform();
  hotspot.markerArea = marker->transform();
  hotspot.contentArea = content->transform();
  hotspot.triggerIconTemplate = ElementTemplates::MeshButton();
  hotspot.triggerLabelTemplate = ElementTemplates::LabelText();
  if (withSwitcher) hotspot.contentSwitcher = root->AddComponent<HotspotMeshOnOffAnimation>();
}

// The canvas counterpart of SetUpMeshHotspot, with the same need for an inactive root. The canvas
// object itself serves as parentContainer, and no separate marker or content area is created.
void HotspotTemplates::SetUpCanvasHotspot(Engine::GameObject* root, HotspotElementUIBase& hotspot, bool withSwitcher) {
  root->AddComponent<SimpleLookAtUser>();
  Engine::GameObject* canvasObject = Engine::UI::CreateUIObject("Canvas", root->transform());
  auto* rect = canvasObject->transformAs<Engine::RectTransform>();
  rect->sizeDelta = kHotspotCanvasSize;
  // Layout stays in pixels and the scale turns it into world size: under an unscaled parent the
  // canvas measures 800 times CanvasMetresPerPixel() along each side. Changing the scale therefore
  // resizes everything placed on the canvas.
  const float scale = ContentBoxTemplates::CanvasMetresPerPixel();
  rect->SetLocalScale({scale, scale, scale});
  auto* canvas = canvasObject->AddComponent<Engine::Canvas>();
  canvas->SetRenderMode(Engine::RenderMode::WorldSpace);
  hotspot.canvas = canvas;
  hotspot.parentContainer = canvasObject->transform();
  hotspot.triggerIconTemplate = ElementTemplates::TriggerUIView();
  if (withSwitcher) hotspot.contentSwitcher = root->AddComponent<HotspotOnOffAnimation>();
}

// In these getters the key and the builder must belong together. Builders call other getters while
// they run, as the six hotspot builders do with AudioPoint(), but none leads back to its own key;
// a new builder must keep it so.
const Engine::Prefab* HotspotTemplates::TextBoxMesh() { return ElementTemplates::Ensure(kTextBoxMesh, BuildTextBoxMesh); }
const Engine::Prefab* HotspotTemplates::TextBoxUI() { return ElementTemplates::Ensure(kTextBoxUI, BuildTextBoxUI); }
const Engine::Prefab* HotspotTemplates::ImageBoxMesh() {
  return ElementTemplates::Ensure(kImageBoxMesh, BuildImageBoxMesh);
}
const Engine::Prefab* HotspotTemplates::ImageBoxUI() { return ElementTemplates::Ensure(kImageBoxUI, BuildImageBoxUI); }
const Engine::Prefab* HotspotTemplates::AudioMarkMesh() {
  return ElementTemplates::Ensure(kAudioMarkMesh, BuildAudioMarkMesh);
}
const Engine::Prefab* HotspotTemplates::AudioMarkUI() { return ElementTemplates::Ensure(kAudioMarkUI, BuildAudioMarkUI); }
const Engine::Prefab* HotspotTemplates::AudioPoint() { return ElementTemplates::Ensure(kAudioPoint, BuildAudioPoint); }

void HotspotTemplates::AddTo(MIDefineObject& table) {
  // The plain type names choose the default family, which is not the same for each kind: text
  // boxes get the canvas version, image boxes and audio marks the mesh version.
  table.SetElementTemplate(EnumName(HotspotType::textBox), TextBoxUI());
  table.SetElementTemplate(EnumName(HotspotType::imageBox), ImageBoxMesh());
  table.SetElementTemplate(EnumName(HotspotType::audio), AudioMarkMesh());
  // The other family of each kind, by its class name.
  for (const Engine::Prefab* prefab : {TextBoxMesh(), TextBoxUI(), ImageBoxMesh(), ImageBoxUI(), AudioMarkMesh(), AudioMarkUI()})
    table.SetElementTemplate(prefab->key(), prefab);
}

void HotspotTemplates::Install() {
  // The static's initialiser runs once, on the first call, so repeated calls don't register the
  // provider twice. The provider only calls AddTo when it is given a table; nothing is added to
  // one at this point.
  static const bool installed = [] {
    MIDefineObject::AddTemplateProvider([](MIDefineObject& table) { AddTo(table); });
    SettingTextOverlay::Install();
    return true;
  }();
  (void)installed;
}

}  // namespace Orvanta
