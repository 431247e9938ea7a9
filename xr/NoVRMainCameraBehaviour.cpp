#include "xr/NoVRMainCameraBehaviour.hpp"

#include "content/AppUtility.hpp"
#include "engine/Log.hpp"
#include "engine/input/Input.hpp"

namespace Orvanta {

void NoVRMainCameraBehaviour::OnCreate() { screenSize_ = Engine::Input::screenSize(); }

void NoVRMainCameraBehaviour::OnStart() { ApplyFieldOfView(); }

void NoVRMainCameraBehaviour::OnFrame() {
  const Engine::Vector2 size = Engine::Input::screenSize();
  if (size == screenSize_) return;
  Engine::Debug::LogFormat("NoVRMainCameraBehaviour.Update() screen size changed: {0}*{1}", size.x, size.y);
  screenSize_ = size;
  // A resized window keeps the horizontal view: the vertical one follows the new aspect.
  ApplyFieldOfView();
}

void NoVRMainCameraBehaviour::ApplyFieldOfView() {
  if (screenSize_.x <= 0 || screenSize_.y <= 0) return;
  SetCameraFOV(AppUtility::CalculateVerticalFOV(HORIZONTAL_FOV, screenSize_.x / screenSize_.y));
}

}  // namespace Orvanta
