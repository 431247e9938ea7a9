/*
 * Builds the video box templates as object trees in code and puts the hotspot ones into a scene's
 * element table. A hotspot template holds the template of its box, so building a hotspot asks for
 * the box in turn and the caller need not order them. Each builder keeps its root inactive until
 * the components are wired to one another, then activates it. Install only registers a provider;
 * the table is filled when that provider runs.
 */
#include "hotspots/videobox/VideoBoxTemplates.hpp"

#include "engine/Collider.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Primitives.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/mesh/RoundCornerQuad.hpp"
#include "content/EnumName.hpp"
#include "hotspots/HotspotTemplates.hpp"
#include "scenes/elements/MIDefineObject.hpp"
#include "hotspots/ContentBoxTemplates.hpp"
#include "hotspots/videobox/VideoBoxHotspots.hpp"
#include "hotspots/videobox/VideoBoxViews.hpp"
#include "scenes/RendererController.hpp"
#include "scenes/elements/ElementTemplates.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {

// ---- Layout values (editor data) -------------------------------------------------------------
// Mesh panel: its corners and colour (a dark frame around the picture).
constexpr Engine::Vector2 kMeshCorner{0.06f, 0.06f};
constexpr Engine::Color kMeshPanelColor{0.08f, 0.08f, 0.1f, 1.f};
// Canvas view: the close button in the box's top right corner, its colour and the box's backing.
constexpr float kUICloseButtonSize = 48.f;
constexpr Engine::Color kUICloseButtonColor{1.f, 1.f, 1.f, 1.f};
constexpr Engine::Color kUIBackColor{0.f, 0.f, 0.f, 1.f};
// -----------------------------------------------------------------------------------------------

// A unit quad that shows the player's planes; each box has its own material.
Engine::Transform* AddVideoQuad(Engine::Transform* parent, VideoBoxPlayer* playback) {
  Engine::GameObject* quad = Engine::GameObject::Create("Video", parent);
  // The mesh measures 1 by 1, so a view can write the picture's size straight into the local
  // scale: 640 by 360 becomes the scale 640, 360, 1.
  quad->AddComponent<Engine::MeshFilter>()->sharedMesh = Engine::Primitives::CreateQuad(1.f, 1.f);
  auto* renderer = quad->AddComponent<Engine::MeshRenderer>();
  auto material = std::make_shared<Engine::Material>("Unlit/VideoYUV");
  material->name = "VideoBox";
  // Drawn from both sides, so the picture does not vanish when seen from behind.
  material->cull = Engine::CullMode::Off;
  renderer->sharedMaterial = material;
  // The player shows its planes through this renderer, so the quad must be tied to the player of
  // its own box.
  playback->meshRenderer = renderer;
  return quad->transform();
}

// Panel and player share the root, while the video quad is a child and so follows the panel when
// it moves.
Engine::GameObject* BuildVideoBoxMesh(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("VideoBoxMesh", parent);
  root->SetActive(false);
  root->AddComponent<Engine::MeshFilter>();
  // The material is shared, so the panel's colour is set through the RendererController below and
  // not on the material itself.
  root->AddComponent<Engine::MeshRenderer>()->sharedMaterial = ElementTemplates::SharedTransparentMaterial("Unlit/Color");
  auto* quad = root->AddComponent<ZemkoLib::RoundCornerQuad>();
  quad->cornerSize = kMeshCorner;
  // This builder adds no collider to the root, so there is none for the quad to keep in size.
  quad->AutoApplyColliderSize = false;
  root->AddComponent<RendererController>()->SetColor(kMeshPanelColor);
  auto* playback = root->AddComponent<VideoBoxPlayer>();
  playback->family = VideoBoxFamily::mesh;
  auto* panel = root->AddComponent<VideoBoxMeshPanel>();
  panel->bottomPanel = quad;
  panel->playback = playback;
  panel->videoQuad = AddVideoQuad(root->transform(), playback);
  // Comes after videoQuad is assigned, because the panel's SetBoxSize skips a quad that is not
  // set.
  panel->SetBoxSize(1.6f);
  root->SetActive(true);
  return root;
}

// The root must stay inactive until playback is assigned: VideoBoxUIView::OnCreate subscribes to
// the player's closeAvailableEvent only if it finds a player, and does not try again.
Engine::GameObject* BuildVideoBoxUI(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::CreateWith<Engine::RectTransform>("VideoBoxUI", parent);
  root->SetActive(false);
  root->AddComponent<Engine::UI::Image>()->color = kUIBackColor;
  auto* playback = root->AddComponent<VideoBoxPlayer>();
  playback->family = VideoBoxFamily::canvas;
  auto* view = root->AddComponent<VideoBoxUIView>();
  view->boxRectTransform = root->transformAs<Engine::RectTransform>();
  view->playback = playback;
  view->videoQuad = AddVideoQuad(root->transform(), playback);

  Engine::GameObject* close = Engine::GameObject::CreateWith<Engine::RectTransform>("Close", root->transform());
  auto* closeRect = close->transformAs<Engine::RectTransform>();
  // Anchor and pivot both at the top right keep the button in that corner at whatever size the box
  // takes, with its 48 units reaching inwards.
  closeRect->anchorMin = closeRect->anchorMax = {1.f, 1.f};
  closeRect->pivot = {1.f, 1.f};
  closeRect->sizeDelta = {kUICloseButtonSize, kUICloseButtonSize};
  auto* closeImage = close->AddComponent<Engine::UI::Image>();
  closeImage->color = kUICloseButtonColor;
  close->AddComponent<Engine::BoxCollider>()->size = {kUICloseButtonSize, kUICloseButtonSize, 0.f};
  auto* reaction = close->AddComponent<RayInputReaction>();
  Engine::Ref<VideoBoxUIView> viewRef(view);
  // The subscription goes through a Ref to the view, so the handler does not depend on a raw
  // captured pointer.
  reaction->onConfirmEvent.SubscribeFor(viewRef, [](VideoBoxUIView* v) { v->OnCloseRequestTriggered(); });
  view->closeObject = close;
  // The view shows and hides only this image; the close object with its collider and reaction is
  // not switched off along with it.
  view->closeButtonGraphic = closeImage;
  view->SetBoxSize(640);
  root->SetActive(true);
  return root;
}

// The mesh box has no controls of its own, so the hotspot gets the templates for the slide panel
// and the buttons here. The canvas box carries its close button inside its own template.
Engine::GameObject* BuildVideoHotspotMesh(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create(VideoBoxTemplates::kVideoHotspotMesh, parent);
  root->SetActive(false);
  auto* hotspot = root->AddComponent<Hotspot_VideoBoxMesh>();
  HotspotTemplates::SetUpMeshHotspot(root, *hotspot, true);
  hotspot->videoBoxMeshTemplate = VideoBoxTemplates::VideoBoxMesh();
  hotspot->controlSlidePanelTemplate = ContentBoxTemplates::ControlSlide();
  hotspot->controlSlideButtonTemplate = ElementTemplates::MeshButton();
  hotspot->closeButtonTemplate = ElementTemplates::MeshButton();
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildVideoHotspotUI(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create(VideoBoxTemplates::kVideoHotspotUI, parent);
  root->SetActive(false);
  auto* hotspot = root->AddComponent<Hotspot_VideoBoxUI>();
  HotspotTemplates::SetUpCanvasHotspot(root, *hotspot, true);
  hotspot->videoBoxUITemplate = VideoBoxTemplates::VideoBoxUI();
  root->SetActive(true);
  return root;
}

}  // namespace

const Engine::Prefab* VideoBoxTemplates::VideoHotspotMesh() {
  return ElementTemplates::Ensure(kVideoHotspotMesh, BuildVideoHotspotMesh);
}
const Engine::Prefab* VideoBoxTemplates::VideoHotspotUI() {
  return ElementTemplates::Ensure(kVideoHotspotUI, BuildVideoHotspotUI);
}

// The mesh template goes in twice, under the type key and under its own key; the canvas template
// goes in under its own key only.
void VideoBoxTemplates::AddTo(MIDefineObject& table) {
  table.SetElementTemplate(EnumName(HotspotType::videoBox), VideoHotspotMesh());
  for (const Engine::Prefab* prefab : {VideoHotspotMesh(), VideoHotspotUI()}) table.SetElementTemplate(prefab->key(), prefab);
}

void VideoBoxTemplates::Install() {
  // A static local is initialised once, so calling Install again does not add a second provider.
  static const bool installed = [] {
    MIDefineObject::AddTemplateProvider([](MIDefineObject& table) { AddTo(table); });
    return true;
  }();
  (void)installed;
}

// The key is the constant, not the name of the root object, which is "VideoBoxMesh" here.
const Engine::Prefab* VideoBoxTemplates::VideoBoxMesh() {
  return ElementTemplates::Ensure(kVideoBoxMesh, BuildVideoBoxMesh);
}
const Engine::Prefab* VideoBoxTemplates::VideoBoxUI() { return ElementTemplates::Ensure(kVideoBoxUI, BuildVideoBoxUI); }

}  // namespace Orvanta
