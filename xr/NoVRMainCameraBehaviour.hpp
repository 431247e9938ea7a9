#pragma once
// The camera behaviour of a flat screen without VR: a 100-degree horizontal view at the screen's
// aspect, set before the first frame and again when the window changes size; the screen input's
// edge bands follow the screen's size. Touch (finger drags) turns the view through the template's
// combined tracker.
#include "engine/Math.hpp"
#include "xr/UserRigManager.hpp"
#include "xr/input/ScreenInput.hpp"

namespace Orvanta {

class NoVRMainCameraBehaviour : public CustomMainCameraBehaviour {
 public:
  static constexpr int HORIZONTAL_FOV = 100;
  Engine::Ref<ScreenInputDevice> screenInput;

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void ToggleVRFocus(bool) override {}
  // Copies the main camera's local position, field of view and projection to the target.
  void SetEyePropertyToTargetCam(Engine::Camera* targetCam, Engine::XR::XRNode node) override;
  void SetCameraFOV(int targetFOV) override;

 private:
  void ApplyFieldOfView();
  void ApplyScreenEdge();
  Engine::Vector2 screenSize_{0, 0};
};

}  // namespace Orvanta
