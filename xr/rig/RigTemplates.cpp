/*
 * Builds the user rig, its event system and the camera templates for the supported headsets and
 * screens, and registers the builders by key. A camera builder runs in a fixed order: Begin makes
 * the inactive container and camera, trackers and a behaviour are added, and Finish attaches the
 * gaze and activates the whole. AddTracking serves the cameras that finger drags can turn. The rig
 * stores template keys instead of cameras. CreateRigObject registers the templates, then
 * instantiates the rig. While running, EyeGazeCursorVisual copies the gaze cursor's state to the
 * dot and the countdown disc.
 */
#include "xr/rig/RigTemplates.hpp"

#include "engine/render/MeshRenderer.hpp"
#include "xr/NoVRMainCameraBehaviour.hpp"
#include "xr/rig/CameraBehaviours.hpp"
#include "xr/rig/ControllerTemplates.hpp"
#include "xr/rig/RigMeshes.hpp"

namespace Orvanta {

namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Transform;

// ---- Rig templates (editor data) ---------------------------------------------------------------
// The user stands at the rig's origin; the head is at the origin too (eye height is the scenes').
constexpr float kHeadsetFieldOfView = 75.f;     // vertical; the Pico and the other headset views
constexpr float kNearClip = 0.05f;              // the controller and the cursor come close
constexpr float kFarClip = 1000.f;
constexpr Color kBackground{0.f, 0.f, 0.f, 1.f};
constexpr float kGazeRayLength = 100.f;
// Two metres away the cursor's scale is 0.08, so the dot is 0.024 m wide.
constexpr float kGazeDotDiameter = 0.3f;        // times the cursor's scale (0.04 per metre)
constexpr Color kGazeDotColor{1.f, 1.f, 1.f, 1.f};
constexpr float kCountdownDiameter = 0.75f;     // the countdown disc when it completes
constexpr Color kCountdownColor{0.35f, 0.75f, 1.f, 0.6f};
// On a 400 dpi screen this is 24 pixels.
constexpr float kEventSystemThresholdInch = 0.06f;
// ------------------------------------------------------------------------------------------------

Engine::MeshRenderer* AddShape(GameObject* go, Engine::MeshPtr mesh, const Color& color) {
  go->AddComponent<Engine::MeshFilter>()->sharedMesh = std::move(mesh);
  auto* renderer = go->AddComponent<Engine::MeshRenderer>();
  renderer->sharedMaterial = RigMeshes::ColorMaterial(color, true);
  // EyeGazeCursorVisual later rewrites this block for the dot to fade it, while the material keeps
  // the full colour.
  renderer->propertyBlock().SetColor("_Color", color);
  return renderer;
}

// The gaze ray on the camera with its cursor: clicks on a resting gaze.
RayInputDevice* AddGaze(Transform* camera, bool gazeClick) {
  // A child of the camera object, so the ray and its cursor turn with the head.
  GameObject* gazeObject = GameObject::Create("GazeInput", camera);
  gazeObject->SetActive(false);
  GameObject* cursorObject = GameObject::Create("GazeCursor", gazeObject->transform());
  auto* cursor = cursorObject->AddComponent<EyeGazeRayCursor>();
  auto* visual = cursorObject->AddComponent<EyeGazeCursorVisual>();
  visual->cursor = cursor;
  GameObject* countdown = GameObject::Create("Countdown", cursorObject->transform());
  visual->countdown = AddShape(countdown, RigMeshes::Disc(kCountdownDiameter), kCountdownColor);
  visual->dot = AddShape(GameObject::Create("Dot", cursorObject->transform()), RigMeshes::Disc(kGazeDotDiameter), kGazeDotColor);
  // Both discs share one centre and ignore depth, so the order decides what is seen: the completed
  // countdown, 0.75 wide, would otherwise be free to cover the 0.3 dot.
  visual->dot->sortingOrder = 1;
  // The ray device takes its cursor at construction, so the cursor has to be built first.
  auto* gaze = gazeObject->AddComponent<RayInputDevice>(cursor);
  gaze->rayLength = kGazeRayLength;
  gaze->enableGazeDelayClick = gazeClick;
  gaze->detectRayNear = true;
  gazeObject->SetActive(true);
  return gaze;
}

// What Begin creates and Finish completes. The builders use it in between to hang trackers and
// behaviours on the right object.
struct CameraParts {
  GameObject* root = nullptr;
  CameraContainer* container = nullptr;
  GameObject* cameraObject = nullptr;
  Engine::Camera* camera = nullptr;
};

// The container, its camera object (inactive until Finish) with the camera.
CameraParts Begin(const char* name, Transform* parent) {
  CameraParts p;
  p.root = GameObject::Create(name, parent);
  // Inactive until Finish, so components added in between can have their fields set before they go
  // live. A builder that leaves out Finish returns a camera that stays off.
  p.root->SetActive(false);
  p.container = p.root->AddComponent<CameraContainer>();
  p.cameraObject = GameObject::Create("HeadTracker", p.root->transform());
  p.camera = p.cameraObject->AddComponent<Engine::Camera>();
  p.camera->fieldOfView = kHeadsetFieldOfView;
  p.camera->nearClipPlane = kNearClip;
  p.camera->farClipPlane = kFarClip;
  p.camera->backgroundColor = kBackground;
  p.container->mainCamera = p.camera;
  p.container->headTrackerTransform = p.cameraObject->transform();
  return p;
}

// Expects a behaviour that already sits on the camera object. The gaze and the container's link to
// the behaviour are set before the activation, so anything else a builder wires belongs before
// this call.
GameObject* Finish(CameraParts& p, CustomMainCameraBehaviour* behaviour, bool gazeClick = true) {
  behaviour->gazeInput = AddGaze(p.cameraObject->transform(), gazeClick);
  p.container->customBehaviour = behaviour;
  p.root->SetActive(true);
  return p.root;
}

// Device, finger and final poses beside the camera, the combined tracker on it, and the screen
// input whose drags turn the finger pose.
struct Tracking {
  CombinedHeadTracker* combined = nullptr;
  ScreenInputDevice* screen = nullptr;
  Transform* device = nullptr;
};
// The three poses are siblings of the camera object, not children, so the camera's own rotation
// does not carry them along. The device pose gets no tracker here: a builder that has a sensor
// adds one to t.device. withAdjust adds the adjusting pose for those cameras.
Tracking AddTracking(CameraParts& p, bool withAdjust) {
  Tracking t;
  Transform* root = p.root->transform();
  t.device = GameObject::Create("DevicePose", root)->transform();
  Transform* finger = GameObject::Create("FingerPose", root)->transform();
  Transform* final = GameObject::Create("FinalPose", root)->transform();
  auto* fingerTracker = finger->gameObject()->AddComponent<FingerHeadTracker>();
  t.combined = p.cameraObject->AddComponent<CombinedHeadTracker>();
  t.combined->devicePose = t.device;
  t.combined->fingerPose = finger;
  t.combined->finalPose = final;
  if (withAdjust) t.combined->devicePoseAdjust = GameObject::Create("DevicePoseAdjusted", root)->AddComponent<DeviceHeadAdjust>();
  t.screen = p.cameraObject->AddComponent<ScreenInputDevice>();
  auto* raw = p.cameraObject->AddComponent<RawScreenInputReaction>();
  // Bound to the camera object because the screen device added just above sits there.
  raw->autoBindSource = p.cameraObject;
  // The subscription is tied to the finger tracker, which the handler receives as f; the handler
  // captures nothing, so it holds no pointer of its own.
  raw->onRawDragEvent.SubscribeFor(Engine::Ref<FingerHeadTracker>(fingerTracker),
                                   [](FingerHeadTracker* f, Engine::Vector2 delta) { f->OnRawTouchMove(delta); });
  return t;
}

GameObject* BuildNoVR(Transform* parent) {
  CameraParts p = Begin(RigTemplates::NO_VR_CAMERA, parent);
  Tracking t = AddTracking(p, false);
  // No sensor feeds the device pose of this camera, so the finger pose is what turns the view.
  t.combined->enableHardwareHeadTrack = false;
  auto* behaviour = p.cameraObject->AddComponent<NoVRMainCameraBehaviour>();
  behaviour->screenInput = t.screen;
  // Touch points on a flat screen; the gaze shows its cursor near targets but never clicks.
  return Finish(p, behaviour, false);
}

GameObject* BuildPico(Transform* parent) {
  CameraParts p = Begin(RigTemplates::PICO_VR_CAMERA, parent);
  // The head pose component sits on the camera object itself; without AddTracking there are no
  // separate device and finger poses, and drags do not turn this view.
  p.cameraObject->AddComponent<PicoHeadPose>();
  return Finish(p, p.cameraObject->AddComponent<PicoCameraBehaviour>());
}

// Shared by the cameras that differ in behaviour type and key alone. The tracker is on the camera
// object, unlike in BuildCardboard, where it is on the device pose and is combined with the
// finger's.
template <class Behaviour>
GameObject* BuildEngineXR(const char* name, Transform* parent) {
  CameraParts p = Begin(name, parent);
  p.cameraObject->AddComponent<DeviceHeadTracker>();
  return Finish(p, p.cameraObject->AddComponent<Behaviour>());
}

GameObject* BuildCardboard(Transform* parent) {
  CameraParts p = Begin(RigTemplates::CARDBOARD_CAMERA, parent);
  Tracking t = AddTracking(p, true);
  auto* device = t.device->gameObject()->AddComponent<DeviceHeadTracker>();
  // The same tracker is given to the combined tracker and, below, to the behaviour, so both work
  // with one sensor source.
  t.combined->headTracker = device;
  auto* behaviour = p.cameraObject->AddComponent<CardboardMainCameraBehaviour>();
  behaviour->deviceTracker = device;
  behaviour->screenInput = t.screen;
  return Finish(p, behaviour);
}

GameObject* BuildQuendalCardboard(Transform* parent) {
  CameraParts p = Begin(RigTemplates::QUENDAL_CARDBOARD_CAMERA, parent);
  Tracking t = AddTracking(p, true);
  // The gyro tracker goes on the device pose, which the combined tracker already refers to, so it
  // needs no further link here.
  t.device->gameObject()->AddComponent<GyroHeadTracker>();
  auto* behaviour = p.cameraObject->AddComponent<QuendalCardboardMainCamBehaviour>();
  behaviour->screenInput = t.screen;
  // On the root and not on the camera object, but still before Finish, so it goes live together
  // with the rest.
  p.root->AddComponent<QuendalCardboardUIOverlayBehaviour>();
  return Finish(p, behaviour);
}

GameObject* BuildSmartphone(Transform* parent) {
  CameraParts p = Begin(RigTemplates::SMARTPHONE_GYRO_CAMERA, parent);
  Tracking t = AddTracking(p, true);
  auto* gyro = t.device->gameObject()->AddComponent<GyroHeadTracker>();
  auto* behaviour = p.cameraObject->AddComponent<SmartphoneMainCameraBehaviour>();
  behaviour->gyroTracker = gyro;
  behaviour->screenInput = t.screen;
  // The gaze does not click here, as with the flat screen camera; its cursor is still built.
  return Finish(p, behaviour, false);
}

GameObject* BuildSimpleGyro(Transform* parent) {
  CameraParts p = Begin(RigTemplates::SIMPLE_GYRO_CAMERA, parent);
  auto* behaviour = p.cameraObject->AddComponent<SimpleGyroCameraBehaviour>();
  // A fixed sibling of the camera: it keeps its own pose while the camera turns.
  behaviour->referenceTransform = GameObject::Create("GyroReference", p.root->transform())->transform();
  return Finish(p, behaviour);
}

GameObject* BuildEventSystem(Transform* parent) {
  GameObject* go = GameObject::Create(RigTemplates::EVENT_SYSTEM, parent);
  go->AddComponent<UIEventSystem>();
  go->AddComponent<EventSystemThresholdSetter>()->thresholdInch = kEventSystemThresholdInch;
  return go;
}

GameObject* BuildRig(Transform* parent) {
  GameObject* root = GameObject::Create(RigTemplates::USER_RIG, parent);
  root->SetActive(false);
  auto* rig = root->AddComponent<UserRigManager>();
  // Both defines hold template keys, so building the rig creates no camera or controller. The keys
  // have to be registered by the time the rig instantiates them.
  rig->cameraDefine = RigTemplates::DefaultCameraDefine();
  rig->controllerDefine = ControllerTemplates::DefaultControllerDefine();
  rig->defaultEventSystemTemplate = RigTemplates::EVENT_SYSTEM;
  rig->stubCamera = GameObject::Create("StubCamera", root->transform());
  // The head and hands are empty transforms that start at the rig's origin.
  rig->headTransform = GameObject::Create("Head", root->transform())->transform();
  rig->leftHandTransform = GameObject::Create("LeftHand", root->transform())->transform();
  rig->rightHandTransform = GameObject::Create("RightHand", root->transform())->transform();
  root->SetActive(true);
  return root;
}

void RegisterOnce(const char* key, Engine::Prefab::Factory factory) {
  // The first registration of a key stays, so repeated calls are harmless and a template
  // registered earlier under the same key is kept.
  if (!Engine::Templates::Get(key)) Engine::Templates::Register(key, std::move(factory));
}

}  // namespace

void EyeGazeCursorVisual::OnLateFrame() {
  EyeGazeRayCursor* c = cursor.Get();
  // Once the cursor is gone, the dot and the disc keep the state of the last frame.
  if (!c) return;
  if (Engine::MeshRenderer* d = dot.Get()) {
    d->SetEnabled(c->iconEnabled());
    // Starts from the constant each frame so the fade does not build up: at cursor alpha 0.5 the
    // dot stays at 0.5, where scaling the previous colour would give 0.25 on the next frame.
    Color color = kGazeDotColor;
    color.a *= c->cursorAlpha();
    d->propertyBlock().SetColor("_Color", color);
  }
  if (Engine::MeshRenderer* ring = countdown.Get()) {
    // Zero outside a countdown, which both hides the disc and resets its size.
    const float progress = c->isCountingDown() ? c->countdownProgress() : 0.f;
    ring->SetEnabled(c->iconEnabled() && progress > 0.f);
    // The disc grows from the centre with the progress. At 0.4 it is 0.75 * 0.4 = 0.3 wide, the
    // size of the dot drawn above it, so it shows as a ring from there on.
    ring->transform()->SetLocalScale(Engine::Vector3(1, 1, 1) * progress);
  }
}

namespace RigTemplates {

void Register() {
  // Registering stores factories and builds nothing, so the order of these calls does not matter
  // as long as all are done before the first rig is instantiated.
  ControllerTemplates::Register();
  RegisterOnce(EVENT_SYSTEM, BuildEventSystem);
  RegisterOnce(NO_VR_CAMERA, BuildNoVR);
  RegisterOnce(PICO_VR_CAMERA, BuildPico);
  // A factory takes just the parent, so the lambda supplies the behaviour type and the key.
  RegisterOnce(ENGINE_XR_CAMERA, [](Transform* p) { return BuildEngineXR<EngineXRCameraBehaviour>(ENGINE_XR_CAMERA, p); });
  RegisterOnce(WAVE_VR_CAMERA, [](Transform* p) { return BuildEngineXR<WaveCameraBehaviour>(WAVE_VR_CAMERA, p); });
  RegisterOnce(CARDBOARD_CAMERA, BuildCardboard);
  RegisterOnce(QUENDAL_CARDBOARD_CAMERA, BuildQuendalCardboard);
  RegisterOnce(SMARTPHONE_GYRO_CAMERA, BuildSmartphone);
  RegisterOnce(SIMPLE_GYRO_CAMERA, BuildSimpleGyro);
  RegisterOnce(USER_RIG, BuildRig);
}

CameraDefineAsset DefaultCameraDefine() {
  // Designated initializers must follow the order in which the struct declares its fields; a new
  // template goes in at its declared place.
  return {.noVRCameraTemplate = NO_VR_CAMERA,
          .simpleGyroCameraTemplate = SIMPLE_GYRO_CAMERA,
          .engineXRCameraTemplate = ENGINE_XR_CAMERA,
          .cardboardCameraTemplate = CARDBOARD_CAMERA,
          .picoVRCameraTemplate = PICO_VR_CAMERA,
          .waveVRCameraTemplate = WAVE_VR_CAMERA,
          .smartphoneGyroCameraTemplate = SMARTPHONE_GYRO_CAMERA,
          .quendalCardboardCameraTemplate = QUENDAL_CARDBOARD_CAMERA};
}

}  // namespace RigTemplates

UserRigManager* UserRigManager::CreateRigObject() {
  // Registering here lets a caller create a rig without any setup; on later calls the keys are
  // already taken and nothing changes.
  RigTemplates::Register();
  GameObject* go = Engine::Templates::Instantiate(RigTemplates::USER_RIG);
  // Null when the template gives no object or the object has no UserRigManager, so callers have to
  // check the result.
  return go ? go->GetComponent<UserRigManager>() : nullptr;
}

}  // namespace Orvanta
