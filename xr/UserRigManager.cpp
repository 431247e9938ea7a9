/*
 * Builds the user's rig and decides which input source is live. OnCreate reads the settings, then
 * creates the camera and the controllers, and only then calls RefreshInputStatus, which needs all
 * three to choose a node and switch the matching objects. Later node and settings events lead back
 * to that method, while the late frame step copies poses. Static calls start from instance_ and
 * reach the camera behaviour through the active container, so each link on that path may be null.
 */
#include "xr/UserRigManager.hpp"

#include "appstate/AppManager.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/NavigationManager.hpp"
#include "content/AppFeatureOption.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "xr/VRSystemManager.hpp"

namespace Orvanta {

using Engine::XR::XRNode;

// ---- camera behaviour base ----

Engine::Camera* CustomMainCameraBehaviour::mainCam() {
  // Looks the camera up again once the kept reference has died; the result is still null if the
  // object has no camera.
  if (!m_MainCam.IsAlive()) m_MainCam = gameObject()->GetComponent<Engine::Camera>();
  return m_MainCam.Get();
}

void CustomMainCameraBehaviour::OnCreate() { CreateBase(); }

void CustomMainCameraBehaviour::CreateBase() {
  m_MainCam = gameObject()->GetComponent<Engine::Camera>();
  // The cast drops the fraction, so a camera at 60.5 degrees is recorded as 60. Without a camera
  // the field keeps its initial 60.
  if (Engine::Camera* camera = m_MainCam.Get()) cameraFieldOfView_ = static_cast<int>(camera->fieldOfView);
  InitCamera(nullptr);
  const Engine::Ref<CustomMainCameraBehaviour> self(this);
  // Both handlers call virtual methods, so a subclass changes its response by overriding.
  // NoVRMainCameraBehaviour, for one, ignores focus through its empty ToggleVRFocus.
  subscriptions_.AddFor(AppManager::onAppFocusEvent, self, [](CustomMainCameraBehaviour* b, bool f) { b->ToggleVRFocus(f); });
  subscriptions_.AddFor(VRSystemManager::onVRReorientationTriggerEvent(), self,
                        [](CustomMainCameraBehaviour* b) { b->Reorientation(); });
  if (Engine::GameObject* line = mainCamDebugLine.Get()) line->SetActive(showDebugLine);
  if (RayInputDevice* gaze = gazeInput.Get()) {
    gaze->SetEnableCursor(true);
    if (AppFeatureOption::DefaultBehaviourOptions::AUTOHIDE_EYEGAZE_POINTER) gaze->SetAutoHideCursor(true);
  }
}

void CustomMainCameraBehaviour::LogCreated(const char* className) {
  Engine::Debug::Log(std::string(className) + ": created");
}

void CustomMainCameraBehaviour::OnStart() {
  // The extra camera's whole object goes, not just the component, when no external screen is in
  // use. A subclass that overrides OnStart has to call this one to keep that step.
  if (!VRSystemManager::useExternalScreen())
    if (Engine::Camera* external = externalScreenCam.Get()) {
      Engine::Object::Destroy(external->gameObject());
      externalScreenCam.Reset();
    }
}

// Ends the focus and reorientation subscriptions made in CreateBase; an override has to call this
// to keep that.
void CustomMainCameraBehaviour::OnDestroy() { subscriptions_.Reset(); }

void CustomMainCameraBehaviour::InitCamera(const std::function<void(Engine::Camera*)>& setter) {
  // The setter may receive null when the object has no camera, so it must check its argument.
  if (setter) setter(mainCam());
}

void CustomMainCameraBehaviour::ToggleVRFocus(bool enable) {
  // Switches the input device alone, whereas SetGazeActive switches its whole object. The two
  // states are independent: regaining focus does not reactivate an object that a hand controller
  // has displaced.
  if (RayInputDevice* gaze = gazeInput.Get()) gaze->SetEnabled(enable);
}

void CustomMainCameraBehaviour::SetGazeActive(bool active) {
  Engine::Debug::LogFormat("CustomMainCameraBehaviour.SetGazeActive() set gaze object active={0}", active);
  if (RayInputDevice* gaze = gazeInput.Get()) gaze->gameObject()->SetActive(active);
}

void CustomMainCameraBehaviour::SetInputPause(bool pause) {
  Engine::Debug::LogFormat("CustomMainCameraBehaviour.SetInputPause() set SetInputPause={0}", pause);
  if (RayInputDevice* gaze = gazeInput.Get()) gaze->SetInputPause(pause);
}

void CustomMainCameraBehaviour::SetCameraFOV(int targetFOV) {
  // Recorded even without a camera, so cameraFieldOfView() reports the last requested angle rather
  // than what a camera shows.
  cameraFieldOfView_ = targetFOV;
  if (Engine::Camera* camera = mainCam()) camera->fieldOfView = static_cast<float>(targetFOV);
}

// ---- camera define ----

const std::string& CameraDefineAsset::GetCameraContainerTemplate(XRHeadDeviceType headDevice) const {
  // Head devices without a case of their own share the engine XR template, for example HTCVive,
  // OculusRift and Unknown. The result refers to a member string, so it must not outlive this
  // asset.
  switch (headDevice) {
    case XRHeadDeviceType::None: return noVRCameraTemplate;
    case XRHeadDeviceType::Cardboard: return cardboardCameraTemplate;
    case XRHeadDeviceType::PicoHead: return picoVRCameraTemplate;
    case XRHeadDeviceType::SimpleGyroCam: return simpleGyroCameraTemplate;
    case XRHeadDeviceType::WaveVR: return waveVRCameraTemplate;
    case XRHeadDeviceType::smartphoneGyro: return smartphoneGyroCameraTemplate;
    case XRHeadDeviceType::quendalCardboardCam: return quendalCardboardCameraTemplate;
    default: return engineXRCameraTemplate;
  }
}

// ---- the rig ----

void UserRigManager::OnCreate() {
  // A second rig leaves before isInstance_ is set and before it creates or subscribes to anything.
  // OnStart then does nothing for it, and OnDestroy leaves the first rig's instance_ alone.
  if (instance_.IsAlive() && instance_ != this) {
    Engine::Object::Destroy(gameObject());
    return;
  }
  instance_ = this;
  isInstance_ = true;
  Engine::DontDestroyOnLoad(gameObject());
  // Navigation turns the user through these; like the static calls they cope with a missing rig.
  NavigationManager::rigActions = {.rotateUserHorizontal = [](float angleDegree) { RotateUserHorizontal(angleDegree); },
                                   .resetUserRotation = [](bool horizontal, bool vertical) {
                                     ResetUserRotation(horizontal, vertical);
                                   }};
  usedControllerNode = XRNode::RightHand;
  ReadSettings();
  CreateCamera();
  if (!defaultEventSystemTemplate.empty()) Engine::Templates::Instantiate(defaultEventSystemTemplate, transform());
  CreateControllers();

  const Engine::Ref<UserRigManager> self(this);
  // usedControllerNode already holds RightHand. Without the force, a first choice of the right
  // hand would look unchanged and return early, leaving the left controller and the gaze in
  // whatever state their templates gave them.
  forceControllerStateUpdate = true;
  RefreshInputStatus();
  subscriptions_.AddFor(VRSystemManager::onNodeChangedEvent(), self, [](UserRigManager* rig) { rig->RefreshInputStatus(); });
  // Has to follow CreateControllers, since it reaches only controllers that already exist.
  if (AppFeatureOption::DefaultBehaviourOptions::AUTOHIDE_EYEGAZE_POINTER)
    ForEachController([](VRControllerInputCombinerBase& c) { c.SetAutoHideCursor(true); });
  subscriptions_.AddFor(DataContainer::instance().OnSettingChangedEvent, self, [](UserRigManager* rig) {
    // The setting is read before the refresh, which decides by useController_. Switching
    // controllers off while the right hand is in use thus moves the node to Head and brings the
    // gaze back.
    rig->ReadSettings();
    rig->RefreshInputStatus();
  });
}

void UserRigManager::CreateCamera() {
  Engine::Debug::LogFormat("UserRigManager: head device {0}",
                           Engine::Json::EnumValueName(VRSystemManager::xrHeadDevice()).value_or("?"));
  // The stub and any earlier camera are discarded before the template is looked up, so they are
  // gone even if no new camera can be made.
  if (Engine::GameObject* stub = stubCamera.Get()) Engine::Object::Destroy(stub);
  stubCamera.Reset();
  if (CameraContainer* previous = activeCameraInstance.Get()) Engine::Object::Destroy(previous->gameObject());
  activeCameraInstance.Reset();
  const std::string& key = cameraDefine.GetCameraContainerTemplate(VRSystemManager::xrHeadDevice());
  // Without a template the rig runs on with no active container, and GetActiveCamera and
  // GetActiveCameraBehaviour return null.
  if (key.empty()) return;
  Engine::GameObject* go = Engine::Templates::Instantiate(key, transform());
  CameraContainer* container = go ? go->GetComponent<CameraContainer>() : nullptr;
  // Reached both when instantiation yields nothing and when the created object lacks the
  // component. activeCameraInstance stays empty in either case.
  if (!container) {
    Engine::Debug::LogErrorFormat("UserRigManager: the camera template {0} has no camera container", key);
    return;
  }
  activeCameraInstance = container;
  // Zeroing the container and then the camera drops offsets stored in the template, so the
  // container sits at the rig's origin.
  container->transform()->SetLocalPosition({0, 0, 0});
  if (Engine::Camera* camera = container->GetCamera()) {
    camera->gameObject()->tag = MAIN_CAMERA_TAG;
    camera->transform()->SetLocalScale({1, 1, 1});
    camera->transform()->SetLocalPosition({0, 0, 0});
  }
  // The attachment is parented to the head tracker rather than to the rig, so it moves with the
  // head.
  if (!cameraAttachmentTemplate.empty())
    if (Engine::Transform* tracker = container->GetHeadTrackerTransform())
      if (Engine::GameObject* attachment = Engine::Templates::Instantiate(cameraAttachmentTemplate, tracker)) {
        attachment->transform()->SetLocalScale({1, 1, 1});
        attachment->transform()->SetLocalPosition({0, 0, 0});
      }
}

void UserRigManager::CreateControllers() {
  for (const XRNode node : {XRNode::LeftHand, XRNode::RightHand}) {
    const std::string key =
        controllerDefine.GetControllerTemplate(node, VRSystemManager::xrControllerDevice(), VRSystemManager::xrSystem());
    // A hand without a template keeps an empty reference. HandAvailable then reports false for it,
    // and the choice falls to the other hand or the gaze.
    if (key.empty()) continue;
    Engine::Debug::LogFormat("UserRigManager: controller {0} for {1}",
                             Engine::Json::EnumValueName(VRSystemManager::xrControllerDevice()).value_or("?"),
                             Engine::XR::XRNodeName(node));
    Engine::GameObject* go = Engine::Templates::Instantiate(key, transform());
    VRControllerInputCombinerBase* controller = go ? go->GetComponent<VRControllerInputCombinerBase>() : nullptr;
    if (!controller) continue;
    // The same template may serve either hand, so the controller is told its node before the rig
    // keeps it.
    controller->SetControllerNode(node);
    (node == XRNode::LeftHand ? leftHandControllerInstance : rightHandControllerInstance) = controller;
  }
}

void UserRigManager::OnStart() {
  // A rejected duplicate can still get here, and it must not start a recheck of its own.
  if (!isInstance_) return;
  if (useController_) recheckTask_ = StartTask(RecheckControllersTask());
}

Engine::Task UserRigManager::RecheckControllersTask() {
  co_await Engine::WaitSeconds(kControllerRecheckSeconds);
  // Forced so that the active states are applied again a second after the start, even when the
  // chosen node is the same as before.
  forceControllerStateUpdate = true;
  RefreshInputStatus();
}

void UserRigManager::OnDestroy() {
  // Nothing calls into a destroyed rig.
  subscriptions_.Reset();
  // A recheck still waiting would otherwise resume and work on the members of a destroyed rig.
  recheckTask_.Stop();
  // A duplicate being destroyed must not clear the reference to the rig that is in use.
  if (instance_ == this) instance_.Reset();
}

void UserRigManager::ReadSettings() {
  const auto& settings = DataContainer::instance().userSettingData;
  // Missing settings count as controllers off, which leaves the head gaze as input.
  useController_ = settings && settings->enableController();
}

bool UserRigManager::HandAvailable(XRNode node) const {
  // A hand without a controller object cannot point: the gaze stays.
  const auto& instance = node == XRNode::LeftHand ? leftHandControllerInstance : rightHandControllerInstance;
  return instance.IsAlive() && VRSystemManager::IsControllerAvailable(node);
}

void UserRigManager::RefreshInputStatus() {
  // Head is the fallback and the right hand wins over the left. With only the left hand available
  // the node becomes LeftHand: the left controller's object is switched on, the right one and the
  // gaze off.
  XRNode node = XRNode::Head;
  if (useController_) {
    if (HandAvailable(XRNode::RightHand)) node = XRNode::RightHand;
    else if (HandAvailable(XRNode::LeftHand)) node = XRNode::LeftHand;
  }
  // Repeated events with the same outcome stop here, so objects are not switched and the log is
  // not filled for nothing.
  if (node == usedControllerNode && !forceControllerStateUpdate) return;
  usedControllerNode = node;
  Engine::Debug::LogFormat("UserRigManager.RefreshInputStatus() controller node changed, node={0}",
                           Engine::XR::XRNodeName(node));
  if (auto* left = leftHandControllerInstance.Get()) left->gameObject()->SetActive(node == XRNode::LeftHand);
  if (auto* right = rightHandControllerInstance.Get()) right->gameObject()->SetActive(node == XRNode::RightHand);
  if (auto* behaviour = GetActiveCameraBehaviour()) behaviour->SetGazeActive(node == XRNode::Head);
  // Cleared only after the states have been applied; one forced refresh uses up the request.
  forceControllerStateUpdate = false;
}

void UserRigManager::OnLateFrame() {
  if (!debugDisableUpdate) Update_NodeTransform();
}

void UserRigManager::Update_NodeTransform() {
  // Values are copied in local space, so source and target need equivalent parents for the poses
  // to agree. A turn of the rig reaches the node transforms through their parent, not through this
  // copy.
  auto copy = [](const Engine::Transform* from, Engine::Transform* to) {
    if (!from || !to) return;
    to->SetLocalPosition(from->localPosition());
    to->SetLocalRotation(from->localRotation());
  };
  // When a source is missing, its node transform simply keeps the last pose it received.
  if (CameraContainer* container = activeCameraInstance.Get()) copy(container->GetHeadTrackerTransform(), headTransform);
  if (auto* left = leftHandControllerInstance.Get()) copy(left->transform(), leftHandTransform);
  if (auto* right = rightHandControllerInstance.Get()) copy(right->transform(), rightHandTransform);
}

template <class F>
void UserRigManager::ForEachController(F&& f) {
  // Uses the rig without a null check, so callers make sure an instance exists first. In OnCreate
  // this holds because instance_ is set at the top.
  UserRigManager* rig = instance();
  for (auto* controller : {rig->rightHandControllerInstance.Get(), rig->leftHandControllerInstance.Get()})
    if (controller) f(*controller);
}

Engine::Vector3 UserRigManager::GetUserCenterPosition() {
  UserRigManager* rig = instance();
  return rig ? rig->transform()->position() : Engine::Vector3(0, 0, 0);
}

void UserRigManager::ShowVisualObjects(bool shouldShow) {
  // Needed for ForEachController, which would dereference a missing rig.
  if (!instance()) return;
  ForEachController([&](VRControllerInputCombinerBase& c) { c.SetShowController(shouldShow); });
  if (auto* behaviour = GetActiveCameraBehaviour()) behaviour->SetVisualElementVisible(shouldShow);
}

void UserRigManager::SetInputPause(bool shouldPause) {
  if (!instance()) return;
  ForEachController([&](VRControllerInputCombinerBase& c) { c.SetInputPause(shouldPause); });
  if (auto* behaviour = GetActiveCameraBehaviour()) behaviour->SetInputPause(shouldPause);
}

namespace {
CameraContainer* ActiveContainer() {
  UserRigManager* rig = UserRigManager::instance();
  return rig ? rig->activeCameraInstance.Get() : nullptr;
}
Engine::Transform* ActiveHeadTracker() {
  CameraContainer* container = ActiveContainer();
  return container ? container->GetHeadTrackerTransform() : nullptr;
}
}  // namespace

void UserRigManager::SetEnableStereoCamera(bool isStereo) {
  if (auto* behaviour = GetActiveCameraBehaviour()) behaviour->SwitchStereoContentMode(isStereo);
}

Engine::Camera* UserRigManager::GetActiveCamera() {
  CameraContainer* container = ActiveContainer();
  return container ? container->GetCamera() : nullptr;
}

CustomMainCameraBehaviour* UserRigManager::GetActiveCameraBehaviour() {
  CameraContainer* container = ActiveContainer();
  return container ? container->GetCustomBehaviour() : nullptr;
}

Engine::Quaternion UserRigManager::GetActiveCameraQuaternion() {
  Engine::Transform* tracker = ActiveHeadTracker();
  // The tracker lies below the rig, so this world rotation includes turns made by
  // RotateUserHorizontal as well as the head's own.
  return tracker ? tracker->rotation() : Engine::Math::Identity();
}

Engine::Vector3 UserRigManager::GetActiveCameraRotation() {
  Engine::Transform* tracker = ActiveHeadTracker();
  return tracker ? tracker->eulerAngles() : Engine::Vector3(0, 0, 0);
}

Engine::Transform* UserRigManager::GetNodeTransform(XRNode node) {
  UserRigManager* rig = instance();
  if (!rig) return nullptr;
  switch (node) {
    case XRNode::Head: return rig->headTransform;
    case XRNode::LeftHand: return rig->leftHandTransform;
    case XRNode::RightHand: return rig->rightHandTransform;
    // CenterEye ends here too, although the XR systems watch it; callers have to handle null.
    default: return nullptr;
  }
}

void UserRigManager::RotateUserHorizontal(float angleDegree) {
  UserRigManager* rig = instance();
  if (!rig || angleDegree == 0) return;
  Engine::Debug::Log("UserRigManager.RotateUserHorizontal(), Rotate requested, angle=" + Engine::ToText(angleDegree));
  // Turns add to the present rotation: two calls with 45 leave the rig turned by 90.
  rig->transform()->Rotate(Engine::Vector3(0, angleDegree, 0));
}

void UserRigManager::ResetUserRotation(bool horizontal, bool vertical) {
  UserRigManager* rig = instance();
  if (!rig) return;
  // All three angles are read and written back so that the unselected ones survive. With angles
  // (10, 90, 0), horizontal alone gives (10, 0, 0) and vertical alone gives (0, 90, 0).
  Engine::Vector3 euler = rig->transform()->localEulerAngles();
  if (vertical) euler.x = 0;
  if (horizontal) euler.y = 0;
  rig->transform()->SetLocalEulerAngles(euler);
}

}  // namespace Orvanta
