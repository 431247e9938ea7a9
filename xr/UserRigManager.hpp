#pragma once
// The user rig: the one persistent object that stands for the user, and the static queries through
// which the rest of the app reaches it. Every query copes with a missing rig.
#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/platform/XRLayer.hpp"
#include "xr/rig/ControllerInput.hpp"

namespace Orvanta {

// Base of the camera behaviours written per head device.
class CustomMainCameraBehaviour : public Engine::Component {
 public:
  // Re-centres the view on the scene's forward direction (nothing on headsets).
  virtual void LookAtCenterForward() {}
  // Shows or hides the camera's visual elements (the cursor).
  virtual void SetVisualElementVisible(bool visible) {}
  virtual void SwitchStereoContentMode(bool isStereoContent) {}
  virtual void SetInputPause(bool pause);
  // The main camera's vertical field of view in whole degrees.
  virtual void SetCameraFOV(int targetFOV) { cameraFieldOfView_ = targetFOV; }
  int cameraFieldOfView() const { return cameraFieldOfView_; }

 private:
  int cameraFieldOfView_ = 60;
};

// On the root of each camera template: its camera, the camera behaviour written for the head device
// and the transform that carries the head rotation, all set by the template.
class CameraContainer : public Engine::Component {
 public:
  // The template's camera component (the renderer's camera once it is there).
  Engine::Ref<Engine::Component> mainCamera;
  Engine::Ref<CustomMainCameraBehaviour> customBehaviour;
  Engine::TransformRef<Engine::Transform> headTrackerTransform;

  Engine::Component* GetCamera() const { return mainCamera.Get(); }
  CustomMainCameraBehaviour* GetCustomBehaviour() const { return customBehaviour.Get(); }
  Engine::Transform* GetHeadTrackerTransform() const { return headTrackerTransform.Get(); }
};

class UserRigManager : public Engine::Component {
 public:
  static UserRigManager* instance() { return instance_.Get(); }

  // Node transforms: children of the rig that follow head and hands.
  Engine::Transform* headTransform = nullptr;
  Engine::Transform* rightHandTransform = nullptr;
  Engine::Transform* leftHandTransform = nullptr;
  Engine::Ref<CameraContainer> activeCameraInstance;
  Engine::Ref<VRControllerInputCombinerBase> rightHandControllerInstance;
  Engine::Ref<VRControllerInputCombinerBase> leftHandControllerInstance;

  // The user settings' enableController, followed while the rig lives.
  bool useController() const { return useController_; }

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  // World position of the rig (zero without one).
  static Engine::Vector3 GetUserCenterPosition();
  static void ShowVisualObjects(bool shouldShow);
  static void SetInputPause(bool shouldPause);
  static void SetEnableStereoCamera(bool isStereo);
  // The active camera container's camera (none without one).
  static Engine::Component* GetActiveCamera();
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

  inline static Engine::Ref<UserRigManager> instance_;
  bool useController_ = false;
  Engine::Subscriptions subscriptions_;
};

}  // namespace Orvanta
