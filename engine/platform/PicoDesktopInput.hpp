#pragma once
// Feeds the Pico headset stand-in from the desktop's mouse and keyboard (the engine's Input), so a
// person at a window can look around and point:
// - Head: moving the mouse with the right button held, or with no button while Alt (left or right)
//   is held, turns the head. The view follows the mouse: moving right turns the view right (the
//   yaw about +y grows, so the forward axis +z swings towards +x), moving up turns it up (the pitch
//   about +x falls). The pitch stays within +-89 degrees; there is no roll. By default one pixel
//   turns by the vertical field of view over the screen height, so the point under the cursor
//   follows it near the centre.
// - Controller 0: connected on attach; its pose sits at the head and points along the ray through
//   the cursor; the left mouse button is its trigger (PicoSdk::KeyTrigger).
// - Back: Escape or Backspace holds the SDK's "Escape" key (the headset's back button).
// Only changes are written, so a script may still drive the SDK directly between mouse actions.
#include "engine/Math.hpp"
#include "engine/input/KeyCode.hpp"

namespace Engine::Platform {

struct PicoDesktopInputSettings {
  float verticalFovDegrees = 90.f;  // the view the cursor points through
  float degreesPerPixel = 0.f;      // head turn per pixel of mouse movement; 0: fov / screen height
  bool connectController = true;    // report controller 0 as connected while attached
};

class PicoDesktopInput {
 public:
  static void Attach(const PicoDesktopInputSettings& settings = {});
  static void Detach();
  static bool attached();

  // The camera's vertical field of view (the screen size comes from the engine's Input).
  static void SetVerticalFov(float degrees);
  static const PicoDesktopInputSettings& settings();

  // The head's yaw and pitch in degrees as the mouse left them.
  static float yaw();
  static float pitch();
  // Starts turning from this pose (also written to the SDK).
  static void SetYawPitch(float yawDegrees, float pitchDegrees);
};

}  // namespace Engine::Platform
