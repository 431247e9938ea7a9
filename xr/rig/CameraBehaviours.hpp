#pragma once
// The camera behaviours, one per head device (the class names tell which). Each sits on the camera
// object of its camera template; the template links its trackers, gaze input and screen input.
#include <memory>
#include <string>

#include "xr/UserRigManager.hpp"
#include "xr/XRTypes.hpp"
#include "xr/input/ScreenInput.hpp"
#include "xr/tracking/HeadTracking.hpp"

namespace Orvanta {

// Headsets whose XR layer turns the camera.
class EngineXRCameraBehaviour : public CustomMainCameraBehaviour {
 public:
  void OnCreate() override;
  void OnStart() override;
  // Recentres the XR layer's tracking.
  void Reorientation() override;
  void SetVisualElementVisible(bool visible) override;
};

// The cardboard modes: the stereo VR view follows the device pose alone and points with the gaze;
// the flat view is turned by touch (finger drags) and points by touch. Both cardboard behaviours
// share this on their own bases.
template <class Base>
class CardboardBehaviour : public Base, public IVRModeChangedListener {
 public:
  Engine::Ref<ScreenInputDevice> screenInput;
  Engine::Ref<Engine::GameObject> finalPoseDebugLine;
  Engine::Ref<CombinedHeadTracker> combinedTracker;

  // The VR mode decides.
  void SetGazeActive(bool) override {}
  void LookAtCenterForward() override {
    if (CombinedHeadTracker* tracker = combinedTracker.Get()) tracker->CenterActualView();
  }
  void OnVRModeChanged(bool enable) override;

 protected:
  // The creation step after the base's: tracker, gaze off, screen edges, the VR-mode listener.
  void CreateCardboard();
};

class CardboardMainCameraBehaviour : public CardboardBehaviour<EngineXRCameraBehaviour> {
 public:
  Engine::Ref<DeviceHeadTracker> deviceTracker;
  void OnCreate() override;
};

class QuendalCardboardMainCamBehaviour : public CardboardBehaviour<CustomMainCameraBehaviour> {
 public:
  void OnCreate() override;
  void SetVisualElementVisible(bool visible) override;
};

// The own cardboard mode's overlay widgets (set by its template; nothing reads them).
class QuendalCardboardUIOverlayBehaviour : public Engine::Component {
 public:
  Engine::Ref<Engine::GameObject> switchVRButton, scanQRButton, closeButton, splitLine, profileParamText,
      continueButton, continuePanel;
};

// The Pico headset: the SDK turns the head; its proximity sensor gives the focus.
class PicoCameraBehaviour : public CustomMainCameraBehaviour {
 public:
  void OnStart() override;
};

// The plain-gyro camera: a processor chosen by the device model turns it.
class SimpleGyroCameraBehaviour : public CustomMainCameraBehaviour {
 public:
  static constexpr const char* kOrbitDeviceModel = "rockchip 6360A";
  Engine::TransformRef<> referenceTransform;
  std::string deviceModel;
  std::unique_ptr<CameraProcessorBase> processor;

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void ToggleVRFocus(bool) override {}
};

// A phone held in the hand: the gyroscope and finger drags turn the view.
class SmartphoneMainCameraBehaviour : public CustomMainCameraBehaviour {
 public:
  Engine::Ref<GyroHeadTracker> gyroTracker;
  Engine::Ref<ScreenInputDevice> screenInput;
  Engine::Ref<Engine::GameObject> finalPoseDebugLine;
  Engine::Ref<CombinedHeadTracker> combinedTracker;

  void OnCreate() override;
  void LookAtCenterForward() override;
};

class WaveCameraBehaviour : public CustomMainCameraBehaviour {
 public:
  void OnCreate() override;
};

// The Pico SDK's head tracking on the camera: the head pose of the SDK, each frame.
class PicoHeadPose : public Engine::Component {
 public:
  void OnFrame() override;
};

}  // namespace Orvanta
