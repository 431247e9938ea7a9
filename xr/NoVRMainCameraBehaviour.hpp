#pragma once
// The camera behaviour of a flat screen without VR: a 100-degree horizontal view at the screen's
// aspect, recomputed whenever the window (the screen) changes size.
#include "engine/Math.hpp"
#include "xr/UserRigManager.hpp"

namespace Orvanta {

class NoVRMainCameraBehaviour : public CustomMainCameraBehaviour {
 public:
  static constexpr int HORIZONTAL_FOV = 100;

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  void ApplyFieldOfView();
  Engine::Vector2 screenSize_{0, 0};
};

}  // namespace Orvanta
