#pragma once
// The rig's templates (editor data): the rig itself, one camera template per head device, the UI
// event system, the head-gaze cursor and its visual.
#include "engine/Object.hpp"
#include "xr/UserRigManager.hpp"
#include "xr/input/EyeGazeRayCursor.hpp"

namespace Engine {
class MeshRenderer;
}

namespace Orvanta {

// Draws the head-gaze cursor's state: the dot's alpha and, while the gaze-click countdown runs, a
// disc behind the dot that grows with it.
class EyeGazeCursorVisual : public Engine::Component {
 public:
  Engine::Ref<EyeGazeRayCursor> cursor;
  Engine::Ref<Engine::MeshRenderer> dot;
  Engine::Ref<Engine::MeshRenderer> countdown;
  void OnLateFrame() override;
};

namespace RigTemplates {

inline constexpr const char* USER_RIG = "UserRig";
inline constexpr const char* EVENT_SYSTEM = "EventSystem";
inline constexpr const char* NO_VR_CAMERA = "NoVRCamera";
inline constexpr const char* SIMPLE_GYRO_CAMERA = "SimpleGyroCamera";
inline constexpr const char* ENGINE_XR_CAMERA = "EngineXRCamera";
inline constexpr const char* CARDBOARD_CAMERA = "CardboardCamera";
inline constexpr const char* PICO_VR_CAMERA = "PicoVRCamera";
inline constexpr const char* WAVE_VR_CAMERA = "WaveVRCamera";
inline constexpr const char* SMARTPHONE_GYRO_CAMERA = "SmartphoneGyroCamera";
inline constexpr const char* QUENDAL_CARDBOARD_CAMERA = "QuendalCardboardCamera";

// Registers the templates once (later calls do nothing).
void Register();
CameraDefineAsset DefaultCameraDefine();

}  // namespace RigTemplates
}  // namespace Orvanta
