#pragma once
// The user rig: the one persistent object that stands for the user. At its creation it creates the
// camera for the running head device, the UI event system and a controller for each hand; it
// chooses the input node (head gaze or a hand controller) again on every node change of the XR
// facade and every change of the user settings, and copies the head and hand poses to its three
// node transforms every frame. The rest of the app reaches it through the static queries, which
// all cope with a missing rig.
//
// Each camera template holds a CameraContainer (camera, camera behaviour, head-tracker transform);
// the camera behaviour is written for its head device and wires focus, reorientation and the gaze
// ray input.
#include <functional>
#include <string>

#include "content/XRDeviceTypes.hpp"
#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/platform/XRLayer.hpp"
#include "engine/render/Camera.hpp"
#include "xr/input/RayInput.hpp"
#include "xr/rig/ControllerInput.hpp"

namespace Orvanta {

// Base of the camera behaviours written per head device. It sits on the camera's object.
class CustomMainCameraBehaviour : public Engine::Component {
 public:
  Engine::Ref<Engine::Camera> m_MainCam;
  Engine::Ref<Engine::Camera> leftCam, rightCam;  // eye cameras of the template, optional
  Engine::Ref<Engine::Camera> externalScreenCam;  // renders to a separate monitor, optional
  Engine::Ref<RayInputDevice> gazeInput;          // the head-gaze ray
  bool showDebugLine = false;
  Engine::Ref<Engine::GameObject> mainCamDebugLine;

  // The camera of this object, kept once found.
  Engine::Camera* mainCam();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  // Receives the main camera; called with nothing at creation (nothing then happens).
  virtual void InitCamera(const std::function<void(Engine::Camera*)>& setter);
  // The gaze input works only while the app has the XR focus.
  virtual void ToggleVRFocus(bool enable);
  virtual void SetEyePropertyToTargetCam(Engine::Camera* targetCam, Engine::XR::XRNode node) {}
  virtual void SwitchStereoContentMode(bool isStereoContent) {}
  // Re-centres the view on the scene's forward direction (nothing on headsets).
  virtual void LookAtCenterForward() {}
  virtual void Reorientation() {}
  // Shows or hides the camera's visual elements (the cursor).
  virtual void SetVisualElementVisible(bool visible) {}
  // The gaze input's object is active exactly when the head is the input node.
  virtual void SetGazeActive(bool active);
  virtual void SetInputPause(bool pause);
  // The main camera's vertical field of view in whole degrees.
  virtual void SetCameraFOV(int targetFOV);
  int cameraFieldOfView() const { return cameraFieldOfView_; }

 protected:
  // The creation step every behaviour runs first; the subclasses log their own name after theirs.
  void CreateBase();
  static void LogCreated(const char* className);
  Engine::Subscriptions subscriptions_;

 private:
  int cameraFieldOfView_ = 60;
};

// On the root of each camera template: its camera, the camera behaviour written for the head device
// and the transform that carries the head rotation, all set by the template.
class CameraContainer : public Engine::Component {
 public:
  Engine::Ref<Engine::Camera> mainCamera;
  Engine::Ref<CustomMainCameraBehaviour> customBehaviour;
  Engine::TransformRef<Engine::Transform> headTrackerTransform;

  Engine::Camera* GetCamera() const { return mainCamera.Get(); }
  CustomMainCameraBehaviour* GetCustomBehaviour() const { return customBehaviour.Get(); }
  Engine::Transform* GetHeadTrackerTransform() const { return headTrackerTransform.Get(); }
};

// The camera template per head device (template keys).
struct CameraDefineAsset {
  std::string noVRCameraTemplate, simpleGyroCameraTemplate, engineXRCameraTemplate, cardboardCameraTemplate,
      picoVRCameraTemplate, waveVRCameraTemplate, smartphoneGyroCameraTemplate, quendalCardboardCameraTemplate;
  const std::string& GetCameraContainerTemplate(XRHeadDeviceType headDevice) const;
};

class UserRigManager : public Engine::Component {
 public:
  static constexpr const char* MAIN_CAMERA_TAG = "MainCamera";
  static constexpr float kControllerRecheckSeconds = 1.f;

  static UserRigManager* instance() { return instance_.Get(); }

  // Set by the rig template before the rig is created.
  CameraDefineAsset cameraDefine;
  Engine::Ref<Engine::GameObject> stubCamera;
  std::string cameraAttachmentTemplate;
  NodeControllerDefineAsset controllerDefine;
  std::string defaultEventSystemTemplate;
  bool debugDisableUpdate = false;

  // Node transforms: children of the rig that follow head and hands.
  Engine::Transform* headTransform = nullptr;
  Engine::Transform* rightHandTransform = nullptr;
  Engine::Transform* leftHandTransform = nullptr;
  bool forceControllerStateUpdate = false;
  Engine::Ref<CameraContainer> activeCameraInstance;
  Engine::Ref<VRControllerInputCombinerBase> rightHandControllerInstance;
  Engine::Ref<VRControllerInputCombinerBase> leftHandControllerInstance;
  Engine::XR::XRNode usedControllerNode = Engine::XR::XRNode::RightHand;

  // The user settings' enableController, followed while the rig lives.
  bool useController() const { return useController_; }

  // The rig made from its template (the first one; a second one destroys itself).
  static UserRigManager* CreateRigObject();

  void OnCreate() override;
  void OnStart() override;
  void OnLateFrame() override;
  void OnDestroy() override;

  // Chooses the input node again (also the handler of the facade's node changes).
  void RefreshInputStatus();
  void Update_NodeTransform();

  // World position of the rig (zero without one).
  static Engine::Vector3 GetUserCenterPosition();
  static void ShowVisualObjects(bool shouldShow);
  static void SetInputPause(bool shouldPause);
  static void SetEnableStereoCamera(bool isStereo);
  // The active camera container's camera (none without one).
  static Engine::Camera* GetActiveCamera();
  static CustomMainCameraBehaviour* GetActiveCameraBehaviour();
  // World rotation of the head tracker (identity without one).
  static Engine::Quaternion GetActiveCameraQuaternion();
  // Its world Euler angles in degrees (zero without one).
  static Engine::Vector3 GetActiveCameraRotation();
  // The head, left-hand or right-hand transform; none for any other node or without a rig.
  static Engine::Transform* GetNodeTransform(Engine::XR::XRNode node);
  // Turns the rig about its own up axis; 0 is ignored.
  static void RotateUserHorizontal(float angleDegree);
  // Sets the rig's local yaw (horizontal) and pitch (vertical) to 0, keeping the rest.
  static void ResetUserRotation(bool horizontal, bool vertical);

 private:
  template <class F>
  static void ForEachController(F&& f);
  void ReadSettings();
  void CreateCamera();
  void CreateControllers();
  bool HandAvailable(Engine::XR::XRNode node) const;
  Engine::Task RecheckControllersTask();

  inline static Engine::Ref<UserRigManager> instance_;
  bool useController_ = false;
  bool isInstance_ = false;
  Engine::Subscriptions subscriptions_;
  Engine::TaskHandle recheckTask_;
};

}  // namespace Orvanta
