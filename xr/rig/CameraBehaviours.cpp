/*
 * Sets up the camera object for each head device and decides what turns its view and what it
 * points with. Each OnCreate here starts with CreateBase, and each OnStart override also runs the
 * one in CustomMainCameraBehaviour. The cardboard cameras share a template: CreateCardboard
 * prepares the flat state and registers for VR mode changes, after which OnVRModeChanged swaps
 * tracker mode, gaze and screen input together. The gyro camera and PicoHeadPose instead write the
 * transform themselves in every frame.
 */
#include "xr/rig/CameraBehaviours.hpp"

#include "content/AppUtility.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/PicoDesktopInput.hpp"
#include "engine/platform/PicoSdk.hpp"
#include "engine/platform/XRLayer.hpp"
#include "xr/VRSystemManager.hpp"

namespace Orvanta {

namespace {

// Edge bands as fractions: on a 1000 x 500 screen they leave a centre area from 100 to 900 across
// and 100 to 400 up.
constexpr float kScreenEdgeWidth = 0.1f;
constexpr float kScreenEdgeHeight = 0.2f;
constexpr int kFlatHorizontalFov = 100;

// A positive camera aspect wins, then the screen's width over height. The 16:9 fallback avoids
// dividing by zero while the screen size is unknown.
float CameraAspect(Engine::Camera* camera) {
  if (camera && camera->aspect > 0) return camera->aspect;
  const Engine::Vector2 size = Engine::Input::screenSize();
  return size.x > 0 && size.y > 0 ? size.x / size.y : 16.f / 9.f;
}

}  // namespace

// ---- engine XR ----

void EngineXRCameraBehaviour::OnCreate() {
  CreateBase();
  LogCreated("EngineXRCameraBehaviour");
}

void EngineXRCameraBehaviour::OnStart() {
  CustomMainCameraBehaviour::OnStart();
  if (VRSystemManager::xrHeadDevice() == XRHeadDeviceType::GearVR)
    if (RayInputDevice* gaze = gazeInput.Get()) gaze->SetEnableGazeClickDefaultConfirmButton(true);
}

void EngineXRCameraBehaviour::Reorientation() { Engine::XR::XRLayer::Recenter(); }

void EngineXRCameraBehaviour::SetVisualElementVisible(bool visible) {
  if (RayInputDevice* gaze = gazeInput.Get()) gaze->SetEnableCursor(visible);
}

// ---- cardboard ----

template <class Base>
void CardboardBehaviour<Base>::CreateCardboard() {
  // Base is a template parameter, so inherited members need this->, and the template keyword makes
  // GetComponent< parse as a template call.
  combinedTracker = this->gameObject()->template GetComponent<CombinedHeadTracker>();
  if (RayInputDevice* gaze = this->gazeInput.Get()) gaze->gameObject()->SetActive(false);
  if (ScreenInputDevice* screen = screenInput.Get()) screen->SetScreenEdge(kScreenEdgeWidth, kScreenEdgeHeight);
  // Registered after the tracker lookup, so combinedTracker is already filled when OnVRModeChanged
  // reads it.
  VRSystemManager::AddVRModeChangeListener(static_cast<IVRModeChangedListener*>(this));
  if (Engine::GameObject* line = finalPoseDebugLine.Get()) line->SetActive(this->showDebugLine);
}

template <class Base>
void CardboardBehaviour<Base>::OnVRModeChanged(bool enable) {
  if (CombinedHeadTracker* tracker = combinedTracker.Get()) tracker->SetHardwareOnly(enable);
  if (RayInputDevice* gaze = this->gazeInput.Get()) {
    gaze->gameObject()->SetActive(enable);
    gaze->SetEnableGazeClick(enable);
  }
  // Gaze and screen input are opposites: exactly one of them is enabled per mode.
  if (ScreenInputDevice* screen = screenInput.Get()) screen->SetEnabled(!enable);
  if (enable) {
    this->transform()->SetLocalRotation(Engine::Math::Identity());
    return;
  }
  LookAtCenterForward();
  // The horizontal angle is fixed and the vertical one follows the aspect: at 16:9, 100 degrees
  // across correspond to about 67.7 degrees vertically.
  this->SetCameraFOV(AppUtility::CalculateVerticalFOV(kFlatHorizontalFov, CameraAspect(this->mainCam())));
}

// The template's members are defined in this .cpp, so a further base class needs its own
// instantiation here or it will not link.
template class CardboardBehaviour<EngineXRCameraBehaviour>;
template class CardboardBehaviour<CustomMainCameraBehaviour>;

void CardboardMainCameraBehaviour::OnCreate() {
  CreateBase();
  CreateCardboard();
  LogCreated("CardboardMainCameraBehaviour");
}

void QuendalCardboardMainCamBehaviour::OnCreate() {
  CreateBase();
  LogCreated("QuendalCardboardMainCamBehaviour");
  CreateCardboard();
}

void QuendalCardboardMainCamBehaviour::SetVisualElementVisible(bool visible) {
  if (RayInputDevice* gaze = gazeInput.Get()) gaze->SetEnableCursor(visible);
}

// ---- Pico ----

void PicoCameraBehaviour::OnStart() {
  // The field of view is passed on once, so a later change to the camera does not reach the
  // desktop input from here.
  CustomMainCameraBehaviour::OnStart();
  // The proximity sensor needs no start on the stand-in; the desktop's mouse points through this
  // camera's view.
  if (Engine::Camera* camera = mainCam()) Engine::Platform::PicoDesktopInput::SetVerticalFov(camera->fieldOfView);
}

void PicoHeadPose::OnFrame() {
  transform()->SetLocalRotation(Engine::Platform::PicoSdk::headRotation());
  transform()->SetLocalPosition(Engine::Platform::PicoSdk::headPosition());
}

// ---- plain gyroscope ----

void SimpleGyroCameraBehaviour::OnCreate() {
  CreateBase();
  DeviceGyroscope::SetEnabled(true);
  deviceModel = Engine::Application::profile().deviceModel;
  // A case-sensitive substring match, so a longer model name containing the constant also selects
  // the orbit processor.
  if (deviceModel.find(kOrbitDeviceModel) != std::string::npos) processor = std::make_unique<CameraProcessor_VROrbit>();
  else processor = std::make_unique<CameraProcessor_None>();
  LogCreated("SimpleGyroCameraBehaviour");
}

void SimpleGyroCameraBehaviour::OnStart() {
  // Initialize runs as a task; nothing here waits for its end before the base's start.
  if (processor) StartTask(processor->Initialize(referenceTransform.Get()));
  CustomMainCameraBehaviour::OnStart();
}

void SimpleGyroCameraBehaviour::OnFrame() {
  if (processor) transform()->SetLocalRotation(processor->FrameRotation());
}

// ---- smartphone ----

void SmartphoneMainCameraBehaviour::OnCreate() {
  CreateBase();
  combinedTracker = gameObject()->GetComponent<CombinedHeadTracker>();
  if (ScreenInputDevice* screen = screenInput.Get()) screen->SetScreenEdge(kScreenEdgeWidth, kScreenEdgeHeight);
  if (Engine::GameObject* line = finalPoseDebugLine.Get()) line->SetActive(showDebugLine);
  if (GyroHeadTracker* gyro = gyroTracker.Get()) gyro->SetProcessor(std::make_shared<GyroProcessor>());
  LogCreated("SmartphoneMainCameraBehaviour");
}

void SmartphoneMainCameraBehaviour::LookAtCenterForward() {
  if (CombinedHeadTracker* tracker = combinedTracker.Get()) tracker->CenterActualView();
}

void WaveCameraBehaviour::OnCreate() {
  CreateBase();
  LogCreated("WaveCameraBehaviour");
}

}  // namespace Orvanta
