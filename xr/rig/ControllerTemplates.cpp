/*
 * Builds the Pico controller and its ray cursor in code and registers both builders under their
 * template keys. Each builder creates its root inactive, adds children and components, fills in
 * the references between them and activates the root last, so the parts are wired before they go
 * live. The controller refers to its cursor by key, so the cursor template has to be registered
 * before a controller creates one. DefaultControllerDefine gives the rig the key to use for a
 * hand, controller and system.
 */
#include "xr/rig/ControllerTemplates.hpp"

#include "engine/render/MeshRenderer.hpp"
#include "xr/rig/RigMeshes.hpp"

namespace Orvanta::ControllerTemplates {

namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Vector3;

// ---- Controller templates (editor data) --------------------------------------------------------
// Sizes in metres. The body is a small bar along the pointing direction; the beam runs from its
// tip; the cursor dot keeps its apparent size (ControllerRayCursor scales it by the distance).
constexpr Vector3 kBodySize{0.04f, 0.03f, 0.14f};
constexpr Color kBodyColor{0.18f, 0.19f, 0.22f, 1.f};
// Half the body's length, 0.14 / 2 = 0.07, so the beam starts at the front face; change it
// together with kBodySize.
constexpr float kBeamFrom = 0.07f;
constexpr float kBeamTo = 1.2f;
constexpr float kBeamWidth = 0.004f;
constexpr Color kBeamColor{0.55f, 0.8f, 1.f, 0.55f};
// Two metres from the eyes the scale is 0.08, which makes the dot 0.04 m wide.
constexpr float kCursorDotDiameter = 0.5f;  // times the cursor's scale (0.04 per metre from the eyes)
constexpr Color kCursorDotColor{1.f, 1.f, 1.f, 1.f};
constexpr bool kPico6Dof = true;            // the Pico Neo 3 controller is tracked in position too
constexpr Vector3 kPicoRootPosition{0.f, 0.f, 0.f};
constexpr float kRayLength = 100.f;
// ------------------------------------------------------------------------------------------------

Engine::MeshRenderer* AddShape(GameObject* go, Engine::MeshPtr mesh, const Color& color, bool overlay) {
  go->AddComponent<Engine::MeshFilter>()->sharedMesh = std::move(mesh);
  auto* renderer = go->AddComponent<Engine::MeshRenderer>();
  renderer->sharedMaterial = RigMeshes::ColorMaterial(color, overlay);
  return renderer;
}

GameObject* BuildCursor(Engine::Transform* parent) {
  GameObject* root = GameObject::Create(CONTROLLER_RAY_CURSOR, parent);
  root->SetActive(false);
  GameObject* end = GameObject::Create("RayEnd", root->transform());
  Engine::MeshRenderer* dot = AddShape(end, RigMeshes::Disc(kCursorDotDiameter), kCursorDotColor, true);
  dot->propertyBlock().SetColor("_Color", kCursorDotColor);
  auto* cursor = root->AddComponent<ControllerRayCursor>();
  cursor->rayEndCursor = end->transform();
  // The root doubles as the cone, so scaling or moving it carries the dot along.
  cursor->rayCone = root->transform();
  cursor->rayEndSpriteRenderer = dot;
  root->SetActive(true);
  return root;
}

GameObject* BuildPicoController(Engine::Transform* parent) {
  GameObject* root = GameObject::Create(PICO_CONTROLLER, parent);
  root->SetActive(false);
  GameObject* model = GameObject::Create("Model", root->transform());
  // Model and Shapes are separate switches: the show and hide works on Model, the near-eyes rule
  // on Shapes, and the body and beam show while both are active. With one shared object, one rule
  // could undo the other.
  GameObject* shapes = GameObject::Create("Shapes", model->transform());
  AddShape(GameObject::Create("Body", shapes->transform()), RigMeshes::Box(kBodySize), kBodyColor, false);
  AddShape(GameObject::Create("Beam", shapes->transform()), RigMeshes::Beam(kBeamFrom, kBeamTo, kBeamWidth), kBeamColor, true);
  auto* visual = GameObject::Create("ControllerVisual", model->transform())->AddComponent<PicoControllerVisualPart>();
  auto* power = GameObject::Create("PowerIndicator", root->transform())->AddComponent<PicoControllerVisualPart>();
  auto* touch = GameObject::Create("TouchVisual", root->transform())->AddComponent<PicoControllerVisualPart>();

  // The root first: it moves the controller to this frame's pose before the devices read it.
  auto* controller = root->AddComponent<PicoControllerInput>();
  auto* keys = root->AddComponent<KeyInputDevice>();
  auto* reaction = root->AddComponent<KeyInputReaction>();
  reaction->autoBindSource = root;
  auto* ray = root->AddComponent<RayInputDevice>();
  ray->rayLength = kRayLength;
  ray->detectRayNear = true;
  auto* grab = root->AddComponent<GrabInputDevice>();
  auto* anim = root->AddComponent<VRControllerOnOffAnim>();
  // No renderers are listed for the fade, so Model is switched as a whole: at v = 0.2 it is off,
  // at 0.5 on.
  anim->meshGroup = model;

  controller->controllerKeyInput = keys;
  controller->controllerKeyReaction = reaction;
  controller->controllerGazeInput = ray;
  controller->controllerGrabInput = grab;
  controller->buttonActionLayoutText = PICO_BUTTON_LAYOUT;
  controller->onOffAnim = anim;
  controller->defaultObjectGroup = model;
  controller->nearEyesHiddenGroup = shapes;
  controller->cursorTemplate = CONTROLLER_RAY_CURSOR;
  controller->is6Dof = kPico6Dof;
  controller->rootPosition = kPicoRootPosition;
  controller->controllerVisual = visual;
  controller->powerIndicator = power;
  controller->touchVisual = touch;
  root->SetActive(true);
  return root;
}

void RegisterOnce(const char* key, Engine::Prefab::Factory factory) {
  // An earlier registration of the key wins and the new factory is dropped, so a replacement
  // template must be registered before Register runs.
  if (!Engine::Templates::Get(key)) Engine::Templates::Register(key, std::move(factory));
}

}  // namespace

void Register() {
  RegisterOnce(CONTROLLER_RAY_CURSOR, BuildCursor);
  RegisterOnce(PICO_CONTROLLER, BuildPicoController);
}

NodeControllerDefineAsset DefaultControllerDefine() {
  NodeControllerDefineAsset define;
  // nodeList and nodeObjectList pair up by index. The left hand is not listed and falls back to
  // the group's first template, the same controller; another system or controller type matches no
  // group and gets an empty key.
  define.controllerGroupList.push_back({.xrSystemType = XRSystemType::PicoVR,
                                        .controllerType = XRControllerDeviceType::PicoController,
                                        .nodeList = {Engine::XR::XRNode::RightHand},
                                        .nodeObjectList = {PICO_CONTROLLER}});
  return define;
}

}  // namespace Orvanta::ControllerTemplates
