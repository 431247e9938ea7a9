/*
 * Fits a flat-screen camera to the screen size it has last recorded. OnCreate records the size,
 * OnStart derives the first field of view from it, and OnFrame repeats the edge and view setup
 * when the size differs. Field-of-view changes pass through SetCameraFOV, which keeps the camera
 * and the touch rays on one angle.
 */
#include "xr/NoVRMainCameraBehaviour.hpp"

#include "content/AppUtility.hpp"
#include "engine/Log.hpp"
#include "engine/input/Input.hpp"

namespace Orvanta {

void NoVRMainCameraBehaviour::OnCreate() {
  CreateBase();
  ApplyScreenEdge();
  // Recorded here so that OnStart has an aspect to work with and OnFrame reacts only to later
  // changes.
  screenSize_ = Engine::Input::screenSize();
  LogCreated("NoVRMainCameraBehaviour");
}

void NoVRMainCameraBehaviour::OnStart() {
  CustomMainCameraBehaviour::OnStart();
  ApplyFieldOfView();
}

void NoVRMainCameraBehaviour::OnFrame() {
  const Engine::Vector2 size = Engine::Input::screenSize();
  if (size == screenSize_) return;
  Engine::Debug::LogFormat("NoVRMainCameraBehaviour.Update() screen size changed: {0}*{1}", size.x, size.y);
  // Stored before the calls below, because ApplyFieldOfView reads screenSize_ rather than the
  // local size.
  screenSize_ = size;
  ApplyScreenEdge();
  // A resized window keeps the horizontal view: the vertical one follows the new aspect.
  ApplyFieldOfView();
}

void NoVRMainCameraBehaviour::ApplyScreenEdge() {
  if (ScreenInputDevice* screen = screenInput.Get()) screen->SetScreenEdge(0.1f, 0.2f);
}

void NoVRMainCameraBehaviour::ApplyFieldOfView() {
  // A zero height would divide by zero; the previous view stays until a usable size arrives.
  if (screenSize_.x <= 0 || screenSize_.y <= 0) return;
  SetCameraFOV(AppUtility::CalculateVerticalFOV(HORIZONTAL_FOV, screenSize_.x / screenSize_.y));
}

void NoVRMainCameraBehaviour::SetCameraFOV(int targetFOV) {
  CustomMainCameraBehaviour::SetCameraFOV(targetFOV);
  // Touches become rays through the same view.
  if (ScreenInputDevice* screen = screenInput.Get()) screen->SwitchEventCamera(transform(), static_cast<float>(targetFOV));
}

void NoVRMainCameraBehaviour::SetEyePropertyToTargetCam(Engine::Camera* targetCam, Engine::XR::XRNode) {
  Engine::Camera* camera = mainCam();
  if (!targetCam || !camera) return;
  targetCam->transform()->SetLocalPosition(camera->transform()->localPosition());
  targetCam->fieldOfView = camera->fieldOfView;
  targetCam->aspect = camera->aspect;
  targetCam->nearClipPlane = camera->nearClipPlane;
  targetCam->farClipPlane = camera->farClipPlane;
}

}  // namespace Orvanta
