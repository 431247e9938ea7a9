#pragma once
// Stand-in for the Pico headset SDK: controller connection, the proximity sensor, the controller's
// keys and the head pose. Linux has no headset, so a script (a test, a developer tool) feeds them.
//
// Keys are named as the engine's key codes ("Escape" is the headset's back button). A key set down
// or up is seen by the next frame's input phase: GetKeyDown/GetKeyUp hold for exactly that frame,
// GetKey for every frame while the key is down.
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

  static Quaternion headRotation();
  static Vector3 headPosition();
  static void SetHeadPose(const Vector3& position, const Quaternion& rotation);

  // Headset worn, no controller, no key down, head at the origin.
  static void ResetForTests();
};

}  // namespace Engine::Platform
