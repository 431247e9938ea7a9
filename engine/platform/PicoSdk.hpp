#pragma once
// Stand-in for the Pico headset SDK: controller connection, the proximity sensor, the controller's
// keys and the head pose. Linux has no headset, so a script (a test, a developer tool) feeds them.
//
// Keys are named as the engine's key codes ("Escape" is the headset's back button). A key set down
// or up is seen by the next frame's input phase: GetKeyDown/GetKeyUp hold for exactly that frame,
// GetKey for every frame while the key is down. Controller keys (by the SDK's key codes) follow the
// same rule.
//
// With a desktop input attached (engine/platform/PicoDesktopInput.hpp) the window's mouse and
// keyboard feed these: the mouse turns the head, the left button is the trigger of controller 0,
// whose pose points along the ray through the cursor, and Escape or Backspace is the "Escape" key.
#include <string>
#include <string_view>

#include "engine/Event.hpp"
#include "engine/Math.hpp"

namespace Engine::Platform {

class PicoSdk {
 public:
  static constexpr int ControllerConnected = 1;
  static constexpr int ProximityNear = 0;   // headset worn
  static constexpr int ProximityFar = 1;    // headset taken off

  // Connection state of a controller (1: connected); raises controllerStatusChanged on a change.
  static int GetControllerConnectionState(int index);
  static void SetControllerConnectionState(int index, int state);
  static Event<const std::string&>& controllerStatusChanged();

  static int GetPSensorState();
  static void SetPSensorState(int state);

  static void SetKey(std::string_view keyName, bool down);
  static bool GetKeyDown(std::string_view keyName);
  static bool GetKeyUp(std::string_view keyName);
  static bool GetKey(std::string_view keyName);

  // Controller keys by the SDK's key codes.
  static constexpr int KeyApp = 1;
  static constexpr int KeyTouchpad = 2;
  static constexpr int KeyTrigger = 6;
  static void SetControllerKey(int controller, int keyCode, bool down);
  static bool GetControllerKeyDown(int controller, int keyCode);
  static bool GetControllerKeyUp(int controller, int keyCode);
  static bool GetControllerKey(int controller, int keyCode);

  // The tracked pose of a controller (identity at the origin until set).
  static Vector3 controllerPosition(int controller);
  static Quaternion controllerRotation(int controller);
  static void SetControllerPose(int controller, const Vector3& position, const Quaternion& rotation);
  // Points the controller along the ray from the head through a point of the screen: cursor and
  // screen size in pixels (lower left origin), the view's vertical field of view in degrees. The
  // controller sits at the head's position.
  static void SetControllerRayFromScreen(int controller, Vector2 cursor, Vector2 screenSize, float verticalFovDegrees);

  static Quaternion headRotation();
  static Vector3 headPosition();
  static void SetHeadPose(const Vector3& position, const Quaternion& rotation);

  // Headset worn, no controller, no key down, head and controllers at the origin.
  static void ResetForTests();
};

}  // namespace Engine::Platform
