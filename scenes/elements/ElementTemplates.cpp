/*
 * Builds each template's object tree in code: a Build function creates the objects, adds their
 * components and links them through fields, and an accessor registers that function under a key
 * through Ensure. The first call of an accessor registers, and later calls find the entry by its
 * key. Templates may refer to one another: the mesh controls hold the mesh button, and the stall
 * indicator holds the loading spinner. Surfaces other than texts and canvas images share one
 * material per shader, so their picture and colour go to each renderer. AddTo enters the element
 * types into a table.
 */
#include "scenes/elements/ElementTemplates.hpp"

#include <unordered_map>

#include "appstate/DefaultMediaAssetContainer.hpp"
#include "content/EnumName.hpp"
#include "engine/Resources.hpp"
#include "engine/Runtime.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Primitives.hpp"
#include "engine/text/TextMesh.hpp"
#include "scenes/SimpleMarkerType.hpp"
#include "engine/ui/RectTransform.hpp"
#include "scenes/RendererController.hpp"
#include "engine/Time.hpp"
#include "foundation/mesh/RingQuad.hpp"
#include "scenes/elements/ControlElements.hpp"
#include "scenes/elements/ElementPlacement.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"
#include "scenes/elements/MIDefineObject.hpp"
#include "scenes/elements/MIManager.hpp"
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
// Mesh button: a 1 x 1 plate (scaled by the button's size) with the icon on a raised top layer.
constexpr float kMeshButtonIconSize = 0.8f;   // of the plate's side
constexpr Engine::Color kMeshButtonTint{0.87f, 0.91f, 0.94f, 1.f};
// Text mesh button: a rounded plate with the text on its raised top layer.
constexpr Engine::Vector2 kTextButtonSize{0.4f, 0.12f};
constexpr Engine::Vector2 kTextButtonCorner{0.03f, 0.03f};
constexpr int kTextButtonFontSize = 36;
// 36 pixels of font size x 0.0025 give letters about 0.09 m high, which fit the plate's 0.12 m.
constexpr float kTextButtonCharacterSize = 0.0025f;
// Canvas trigger: icon width in canvas units, label below it.
constexpr float kTriggerViewIconWidth = 100.f;
constexpr int kTriggerViewLabelFontSize = 24;
constexpr float kTriggerViewLabelGap = 8.f;
// Canvas command control: plate and icon in canvas units.
constexpr float kCommandUISize = 100.f;
constexpr float kCommandUIIconSize = 70.f;
// Stall indicator: a turning ring, 0.6 of the control's size, in the primary colour.
constexpr float kSpinnerSize = 0.6f;
constexpr float kSpinnerRingWidth = 0.08f;
constexpr Engine::Vector2 kSpinnerCorner{0.3f, 0.3f};  // half the size: a circle
constexpr float kSpinnerDegreesPerSecond = 270.f;
// Label beside triggers.
constexpr int kLabelFontSize = 36;
constexpr float kLabelCharacterSize = 0.004f;
// -----------------------------------------------------------------------------------------------

struct SharedMaterials {
  std::unordered_map<std::string, Engine::MaterialPtr> byShader;
};

Engine::GameObject* BuildManager(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create(ElementTemplates::kSceneMediaInteractive, parent);
  root->AddComponent<MIManager>();
  return root;
}

Engine::GameObject* BuildWatermarkSprite(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("WatermarkSprite", parent);
  // The object stays inactive while components are added and fields are set, and goes active as
  // the last step. Start-up callbacks that read those fields, such as
  // InteractiveTriggerBase::OnCreate with its reaction, then find them filled. The builders below
  // keep the same order, so new fields belong before the final SetActive.
  root->SetActive(false);
  root->AddComponent<Engine::MeshFilter>()->sharedMesh =
      Engine::Primitives::CreateQuad(kWatermarkQuadWidth, kWatermarkQuadHeight);
  auto* renderer = root->AddComponent<Engine::MeshRenderer>();
  renderer->sharedMaterial = ElementTemplates::SharedTransparentMaterial("Unlit/Texture");
  // The picture goes into this renderer's property block because the material is shared: set on
  // the material, it would show on every quad that uses it.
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

Engine::MeshRenderer* AddQuad(Engine::GameObject* go, float width, float height) {
  go->AddComponent<Engine::MeshFilter>()->sharedMesh = Engine::Primitives::CreateQuad(width, height);
  auto* renderer = go->AddComponent<Engine::MeshRenderer>();
  renderer->sharedMaterial = ElementTemplates::SharedTransparentMaterial("Unlit/Texture");
  return renderer;
}

// The visual group with the ray reaction and its box collider (the hit area scales with it).
struct HitGroup {
  Engine::GameObject* group;
  RayInputReaction* reaction;
  Engine::BoxCollider* collider;
};
// Reaction and collider sit on the group, not the root, so a tilt or a scale of the group moves
// the hit area with the picture. They are returned for the caller to hand to its trigger
// component.
HitGroup AddHitGroup(Engine::Transform* parent, Engine::Vector3 colliderSize) {
  Engine::GameObject* group = Engine::GameObject::Create("VisualGroup", parent);
  auto* reaction = group->AddComponent<RayInputReaction>();
  auto* collider = group->AddComponent<Engine::BoxCollider>();
  collider->size = colliderSize;
  return {group, reaction, collider};
}

Engine::GameObject* BuildMeshButton(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("InteractiveMeshButton", parent);
  root->SetActive(false);
  // Plate and hit area are 1 x 1, so InteractiveMeshButton::SetSize needs to change just the
  // group's scale: a scale of 0.2 x 0.1 gives a plate and a hit area of 0.2 x 0.1. The depth of
  // 0.15 holds until ResetPosition sets it from buttonHeight.
  const HitGroup hit = AddHitGroup(root->transform(), {1, 1, 0.15f});
  Engine::GameObject* plate = Engine::GameObject::Create("Background", hit.group->transform());
  AddQuad(plate, 1, 1);
  auto* background = plate->AddComponent<RendererController>();
  Engine::GameObject* top = Engine::GameObject::Create("TopLayer", hit.group->transform());
  Engine::GameObject* icon = Engine::GameObject::Create("Icon", top->transform());
  AddQuad(icon, kMeshButtonIconSize, kMeshButtonIconSize);
  auto* holder = icon->AddComponent<RendererController>();
  // The transparent material writes no depth, so the order of drawing decides what is on top; the
  // raised order draws the icon over the plate.
  holder->sortingOrder = 1;
  auto* streamer = icon->AddComponent<ZemkoLib::StreamerMeshImage>();
  auto* button = root->AddComponent<InteractiveMeshButton>();
  button->featureButtonInputReaction = hit.reaction;
  button->featureButtonCollider = hit.collider;
  button->visualGroup = hit.group->transform();
  button->buttonTopLayer = top->transform();
  button->textureStreamer = streamer;
  button->textureHolders = {holder};
  button->background = background;
  // SetTexture(nullptr) then turns the icon's colour clear, so an empty button shows its plate and
  // no blank square.
  button->transparentOnNullTexture = true;
  button->tintColor = kMeshButtonTint;
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildTextMeshButton(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("InteractiveTextMeshButton", parent);
  root->SetActive(false);
  // Hit area and plate take real sizes here, unlike the mesh button's scaled unit square:
  // InteractiveTextMeshButton::SetSize rebuilds the plate, so its 0.03 corners and the text are
  // not stretched.
  const HitGroup hit = AddHitGroup(root->transform(), {kTextButtonSize.x, kTextButtonSize.y, 0.15f});
  // On the group, so that plate, text and hit area tilt as one.
  auto* rotater = hit.group->AddComponent<RotateThroughPointer>();
  Engine::GameObject* plate = Engine::GameObject::Create("Bottom", hit.group->transform());
  plate->AddComponent<Engine::MeshFilter>();
  plate->AddComponent<Engine::MeshRenderer>()->sharedMaterial = ElementTemplates::SharedTransparentMaterial("Unlit/Texture");
  plate->AddComponent<RendererController>()->SetColor(DefaultMediaAssetContainer::colorDarkShade());
  auto* quad = plate->AddComponent<ZemkoLib::RoundCornerQuad>();
  // The collider belongs to the group and gets its size from AddHitGroup and SetSize, so the plate
  // has none to fit.
  quad->AutoApplyColliderSize = false;
  quad->quadSize = kTextButtonSize;
  quad->cornerSize = kTextButtonCorner;
  quad->UpdateMesh();
  Engine::GameObject* top = Engine::GameObject::Create("TopLayer", hit.group->transform());
  auto* text = top->AddComponent<Engine::TextMesh>();
  text->fontSize = kTextButtonFontSize;
  text->characterSize = kTextButtonCharacterSize;
  text->color = DefaultMediaAssetContainer::colorLightShade();
  top->AddComponent<Engine::MeshRenderer>()->sharedMaterial = text->material();
  auto* button = root->AddComponent<InteractiveTextMeshButton>();
  button->featureButtonInputReaction = hit.reaction;
  button->featureButtonCollider = hit.collider;
  button->visualGroup = hit.group->transform();
  button->bottomQuad = quad;
  button->buttonText = text;
  button->buttonTopLayer = top->transform();
  button->rotater = rotater;
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildTriggerEmpty(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("InteractiveTriggerEmpty", parent);
  root->SetActive(false);
  auto* reaction = root->AddComponent<RayInputReaction>();
  auto* collider = root->AddComponent<Engine::BoxCollider>();
  // Flat hit area with no renderer: the trigger is felt by the ray but not seen. Its depth of 0
  // matches what SetSize writes.
  collider->size = {1, 1, 0};
  auto* trigger = root->AddComponent<InteractiveTriggerEmpty>();
  trigger->featureButtonInputReaction = reaction;
  trigger->featureButtonCollider = collider;
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildTriggerUIView(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::UI::CreateUIObject("InteractiveTriggerUIView", parent);
  root->SetActive(false);
  root->transformAs<Engine::RectTransform>()->sizeDelta = {kTriggerViewIconWidth, kTriggerViewIconWidth};
  auto* image = root->AddComponent<Engine::UI::RawImage>();
  auto* streamer = root->AddComponent<ZemkoLib::StreamerUIRawImage>();
  streamer->targetImage = image;
  // The view fits its own size to the picture in SetIconSize, so the streamer leaves scaling
  // alone.
  streamer->scaleType = ZemkoLib::StreamerUIRawImage::ScaleType::None;
  auto* reaction = root->AddComponent<RayInputReaction>();
  auto* collider = root->AddComponent<Engine::BoxCollider>();
  collider->size = {kTriggerViewIconWidth, kTriggerViewIconWidth, 1};
  Engine::GameObject* labelObject = Engine::UI::CreateUIObject("Label", root->transform());
  auto* labelRect = labelObject->transformAs<Engine::RectTransform>();
  // The anchors span the icon's bottom edge and the pivot is the label's top centre, so the label
  // hangs 8 units under the icon and follows that edge when SetIconSize changes the height. It is
  // 24 x 1.5 = 36 units high.
  labelRect->anchorMin = {0, 0};
  labelRect->anchorMax = {1, 0};
  labelRect->pivot = {0.5f, 1};
  labelRect->anchoredPosition = {0, -kTriggerViewLabelGap};
  labelRect->sizeDelta = {kTriggerViewIconWidth, kTriggerViewLabelFontSize * 1.5f};
  auto* label = labelObject->AddComponent<Engine::UI::Text>();
  label->fontSize = kTriggerViewLabelFontSize;
  auto* view = root->AddComponent<InteractiveTriggerUIView>();
  view->featureButtonInputReaction = reaction;
  view->featureButtonCollider = collider;
  view->featureButtonGraphic = image;
  view->featureButtonImageStreamer = streamer;
  view->labelText = label;
  // Matches the starting sizeDelta, so the first SetIconSize after a picture arrives keeps the
  // width of 100 and changes the height alone.
  view->iconWidth = kTriggerViewIconWidth;
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildLabelText(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("LabelTextMesh", parent);
  root->SetActive(false);
  auto* text = root->AddComponent<Engine::TextMesh>();
  text->fontSize = kLabelFontSize;
  text->characterSize = kLabelCharacterSize;
  root->AddComponent<Engine::MeshRenderer>()->sharedMaterial = text->material();
  auto* label = root->AddComponent<LabelTextMesh>();
  label->textRenderer = text;
  // LabelTextMesh::ResetValue puts this size back, so it has to equal the one the text starts
  // with.
  label->defaultFontSize = kLabelFontSize;
  root->SetActive(true);
  return root;
}

// Turns its object about the viewing axis.
class Spin : public Engine::Component {
 public:
  float degreesPerSecond = kSpinnerDegreesPerSecond;
  // Unscaled time keeps it turning while game time is slowed or stopped. At 270 degrees per second
  // a full turn takes about 1.33 s, and a frame of 1/60 s turns 4.5 degrees.
  void OnFrame() override { transform()->Rotate({0, 0, -degreesPerSecond * Engine::Time::unscaledDeltaTime()}); }
};

// Control needs a triggerIconTemplate field. The object gets no visuals here; it carries the mesh
// button's template, which the control can build its icon from. MeshButton() also registers that
// template if it is not there yet.
template <class Control>
Engine::GameObject* BuildCommandMesh(Engine::Transform* parent, const char* name) {
  Engine::GameObject* root = Engine::GameObject::Create(name, parent);
  root->SetActive(false);
  auto* control = root->AddComponent<Control>();
  control->triggerIconTemplate = ElementTemplates::MeshButton();
  root->SetActive(true);
  return root;
}

// Unlike the mesh form, this one builds its visuals itself, and Control needs the fields
// controlButton, controlButtonCollider, bottomImage and topImage. The plate sits on the root and
// the icon on a child, so the icon comes later in the canvas order and lies on top.
template <class Control>
Engine::GameObject* BuildCommandUI(Engine::Transform* parent, const char* name) {
  Engine::GameObject* root = Engine::UI::CreateUIObject(name, parent);
  root->SetActive(false);
  root->transformAs<Engine::RectTransform>()->sizeDelta = {kCommandUISize, kCommandUISize};
  auto* plate = root->AddComponent<Engine::UI::RawImage>();
  auto* reaction = root->AddComponent<RayInputReaction>();
  auto* collider = root->AddComponent<Engine::BoxCollider>();
  collider->size = {kCommandUISize, kCommandUISize, 1};
  Engine::GameObject* iconObject = Engine::UI::CreateUIObject("Icon", root->transform());
  iconObject->transformAs<Engine::RectTransform>()->sizeDelta = {kCommandUIIconSize, kCommandUIIconSize};
  auto* icon = iconObject->AddComponent<Engine::UI::RawImage>();
  auto* control = root->AddComponent<Control>();
  control->controlButton = reaction;
  control->controlButtonCollider = collider;
  control->bottomImage = plate;
  control->topImage = icon;
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildLoadingSpinner(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("LoadingSpinner", parent);
  root->SetActive(false);
  // The ring is a child of the root so that Spin turns it without touching the root's rotation,
  // which stays free for whoever places the spinner.
  Engine::GameObject* ring = Engine::GameObject::Create("Ring", root->transform());
  ring->AddComponent<Engine::MeshFilter>();
  ring->AddComponent<Engine::MeshRenderer>()->sharedMaterial = ElementTemplates::SharedTransparentMaterial("Unlit/Texture");
  auto* controller = ring->AddComponent<RendererController>();
  controller->SetColor(DefaultMediaAssetContainer::colorPrimary());
  auto* shape = ring->AddComponent<ZemkoLib::RingQuad>();
  shape->AutoApplyColliderSize = false;
  shape->quadSize = {kSpinnerSize, kSpinnerSize};
  shape->cornerSize = kSpinnerCorner;
  shape->ringWidth = kSpinnerRingWidth;
  shape->UpdateMesh();
  // A gap in the ring shows the turning: a dark quarter over one corner.
  Engine::GameObject* gap = Engine::GameObject::Create("Gap", ring->transform());
  // The centre is at 0.6 x 0.3 = 0.18 and the side is 0.6 x 0.4 = 0.24, so the patch covers 0.06
  // to 0.30 on both axes and ends at the ring's outer edge. The small negative z puts it just in
  // front of the ring, toward the viewer.
  gap->transform()->SetLocalPosition({kSpinnerSize * 0.3f, kSpinnerSize * 0.3f, -0.001f});
  AddQuad(gap, kSpinnerSize * 0.4f, kSpinnerSize * 0.4f)->propertyBlock().SetColor("_Color", DefaultMediaAssetContainer::colorDarkShade());
  ring->AddComponent<Spin>();
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildStallIndicator(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("Control_VideoStallLoading", parent);
  root->SetActive(false);
  root->AddComponent<Control_VideoStallLoading>()->loadingIndicatorTemplate = ElementTemplates::LoadingSpinner();
  root->SetActive(true);
  return root;
}

}  // namespace

const Engine::Prefab* ElementTemplates::CommandMesh() {
  return Ensure(kCommandMesh, [](Engine::Transform* p) { return BuildCommandMesh<Control_CommandMesh>(p, "Control_CommandMesh"); });
}
const Engine::Prefab* ElementTemplates::PlayPauseMesh() {
  return Ensure(kPlayPauseMesh, [](Engine::Transform* p) {
    return BuildCommandMesh<Control_MainMediaPlayPauseMesh>(p, "Control_MainMediaPlayPauseMesh");
  });
}
const Engine::Prefab* ElementTemplates::CommandUI() {
  return Ensure(kCommandUI, [](Engine::Transform* p) { return BuildCommandUI<Control_CommandUI>(p, "Control_CommandUI"); });
}
const Engine::Prefab* ElementTemplates::PlayPauseUI() {
  return Ensure(kPlayPauseUI, [](Engine::Transform* p) {
    return BuildCommandUI<Control_MainMediaPlayPauseUIButton>(p, "Control_MainMediaPlayPauseUIButton");
  });
}
const Engine::Prefab* ElementTemplates::StallIndicator() { return Ensure(kStallIndicator, BuildStallIndicator); }
const Engine::Prefab* ElementTemplates::LoadingSpinner() { return Ensure(kLoadingSpinner, BuildLoadingSpinner); }

const Engine::Prefab* ElementTemplates::MeshButton() { return Ensure(kMeshButton, BuildMeshButton); }
const Engine::Prefab* ElementTemplates::TextMeshButton() { return Ensure(kTextMeshButton, BuildTextMeshButton); }
const Engine::Prefab* ElementTemplates::TriggerEmpty() { return Ensure(kTriggerEmpty, BuildTriggerEmpty); }
const Engine::Prefab* ElementTemplates::TriggerUIView() { return Ensure(kTriggerUIView, BuildTriggerUIView); }
// The key comes from LabelTextMesh, so code that asks for labels by that constant gets this
// template.
const Engine::Prefab* ElementTemplates::LabelText() { return Ensure(LabelTextMesh::RECYCLE_KEY, BuildLabelText); }

const Engine::Prefab* ElementTemplates::Ensure(const char* key, Engine::Prefab::Factory factory) {
  // A template already registered under the key wins and the given factory is dropped unused, so
  // one registered earlier stands in for the built-in form. Two builders under one key would give
  // whichever came first.
  const Engine::Prefab* prefab = Engine::Templates::Get(key);
  return prefab ? prefab : Engine::Templates::Register(key, std::move(factory));
}

Engine::MaterialPtr ElementTemplates::SharedTransparentMaterial(const std::string& shader) {
  auto& materials = Engine::Runtime::Current().Service<SharedMaterials>().byShader;
  // The lookup inserts an empty pointer for a new name, and the reference lets the assignment
  // below fill that same map entry. Later calls with the name get the same object, so a change to
  // it shows in each element that holds it.
  Engine::MaterialPtr& material = materials[shader];
  if (!material) {
    material = std::make_shared<Engine::Material>(shader);
    material->name = "MI_" + shader;
    material->renderQueue = Engine::RenderQueue::Transparent;
    material->blend = Engine::BlendMode::Alpha;
    material->cull = Engine::CullMode::Off;
    // See-through surfaces must not hide what is drawn after them, so overlap depends on queue,
    // sorting order and distance.
    material->depthWrite = false;
  }
  return material;
}

const Engine::Prefab* ElementTemplates::SceneMediaInteractive() { return Ensure(kSceneMediaInteractive, BuildManager); }
const Engine::Prefab* ElementTemplates::WatermarkSprite() { return Ensure(kWatermarkSprite, BuildWatermarkSprite); }
const Engine::Prefab* ElementTemplates::WatermarkText() { return Ensure(kWatermarkText, BuildWatermarkText); }

void ElementTemplates::AddTo(MIDefineObject& table) {
  // Called for its registration; the manager is not an element type, so it gets no table entry.
  SceneMediaInteractive();
  table.SetElementTemplate(EnumName(SimpleMarkerType::watermarkSprite), WatermarkSprite());
  table.SetElementTemplate(EnumName(SimpleMarkerType::watermarkText), WatermarkText());
  table.SetElementTemplate(ControlElementConstant::MI_TYPE_COMMAND, CommandMesh());
  table.SetElementTemplate(ControlElementConstant::MI_TYPE_COMMAND_PLAYPAUSE, PlayPauseMesh());
  table.SetElementTemplate(ControlElementConstant::MI_TYPE_STREAM_STALL, StallIndicator());
}

}  // namespace Orvanta
