/*
 * Keeps the simulated headset's state in a service of the current runtime, which every call looks
 * up again through S(). Key writes take two steps: a setter stores a request, and a pump in the
 * input phase turns requests into the held, down and up flags that the getters read. Connection,
 * proximity and pose writes are visible at once. An entry that was never set reads as
 * disconnected, not pressed or the identity pose.
 */
#include "engine/platform/PicoSdk.hpp"

#include <map>

#include "engine/Loop.hpp"
#include "engine/Runtime.hpp"
#include "engine/physics/Ray.hpp"

namespace Engine::Platform {

namespace {

// Example: a press requested before frame 10 gives down and held in frame 10 and held alone in
// frame 11; a release requested then gives up in frame 12.
struct KeyState {
  bool requested = false;  // set by the script, applied in the next input phase
  bool held = false;
  bool down = false;       // this frame
  bool up = false;         // this frame
};

struct Pose {
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
};

struct State {
  std::map<int, int> controllers;
  std::map<std::pair<int, int>, KeyState> controllerKeys;  // (controller, key code)
  std::map<int, Pose> controllerPoses;
  int proximity = PicoSdk::ProximityNear;
  // The transparent comparator lets a string_view be looked up without building a std::string.
  std::map<std::string, KeyState, std::less<>> keys;
  Vector3 headPosition{0, 0, 0};
  Quaternion headRotation{1, 0, 0, 0};
  Event<const std::string&> controllerStatusChanged;
};

// Both edges compare the request with the held value of the previous frame, so held must be
// assigned last. A press and release between two input phases leave no edge, because only the
// latest request counts.
void Apply(KeyState& key) {
  key.down = key.requested && !key.held;
  key.up = !key.requested && key.held;
  key.held = key.requested;
}

// Visits every key in each input phase, changed or not, since this is also what clears last
// frame's down and up.
void ApplyKeys(State& s) {
  for (auto& [name, key] : s.keys) Apply(key);
  for (auto& [id, key] : s.controllerKeys) Apply(key);
}

// The stand-in's state, owned by the engine runtime; its keys advance in the input phase.
struct Device {
  State state;
  // The callback captures this, so the object must keep its address; that is why copying is
  // deleted below.
  EventToken pump = Loop::AddPump(LoopPhase::Input, [this] { ApplyKeys(state); });
  Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  // Unregisters the callback before state is destroyed, or the loop would call into a dead object.
  ~Device() { Loop::RemovePump(LoopPhase::Input, pump); }
};

State& S() { return Runtime::Current().Service<Device>(ServiceStage::Engine).state; }

// Null for a name that was never set; the getters read that as not pressed, and a query adds no
// entry.
const KeyState* FindKey(std::string_view name) {
  auto& keys = S().keys;
  auto it = keys.find(name);
  return it == keys.end() ? nullptr : &it->second;
}

}  // namespace

int PicoSdk::GetControllerConnectionState(int index) {
  auto it = S().controllers.find(index);
  return it == S().controllers.end() ? 0 : it->second;
}

void PicoSdk::SetControllerConnectionState(int index, int state) {
  // A new entry starts at 0, so reporting 0 for an unknown controller counts as no change and
  // raises nothing.
  int& current = S().controllers[index];
  if (current == state) return;
  // Stored before the event, so a handler that queries the state sees the new value. Controller 0
  // becoming connected sends "0,1".
  current = state;
  S().controllerStatusChanged.Raise(std::to_string(index) + "," + std::to_string(state));
}

Event<const std::string&>& PicoSdk::controllerStatusChanged() { return S().controllerStatusChanged; }

int PicoSdk::GetPSensorState() { return S().proximity; }
void PicoSdk::SetPSensorState(int state) { S().proximity = state; }

void PicoSdk::SetKey(std::string_view keyName, bool down) {
  auto& keys = S().keys;
  auto it = keys.find(keyName);
  if (it == keys.end()) it = keys.emplace(std::string(keyName), KeyState{}).first;
  it->second.requested = down;
}

bool PicoSdk::GetKeyDown(std::string_view keyName) {
  const KeyState* key = FindKey(keyName);
  return key && key->down;
}

bool PicoSdk::GetKeyUp(std::string_view keyName) {
  const KeyState* key = FindKey(keyName);
  return key && key->up;
}

bool PicoSdk::GetKey(std::string_view keyName) {
  const KeyState* key = FindKey(keyName);
  return key && key->held;
}

namespace {
const KeyState* FindControllerKey(int controller, int keyCode) {
  auto& keys = S().controllerKeys;
  auto it = keys.find({controller, keyCode});
  return it == keys.end() ? nullptr : &it->second;
}
}  // namespace

void PicoSdk::SetControllerKey(int controller, int keyCode, bool down) {
  // Creates the entry on first use; the getters see the change after the next input phase.
  S().controllerKeys[{controller, keyCode}].requested = down;
}

bool PicoSdk::GetControllerKeyDown(int controller, int keyCode) {
  const KeyState* key = FindControllerKey(controller, keyCode);
  return key && key->down;
}

bool PicoSdk::GetControllerKeyUp(int controller, int keyCode) {
  const KeyState* key = FindControllerKey(controller, keyCode);
  return key && key->up;
}

bool PicoSdk::GetControllerKey(int controller, int keyCode) {
  const KeyState* key = FindControllerKey(controller, keyCode);
  return key && key->held;
}

Vector3 PicoSdk::controllerPosition(int controller) {
  auto it = S().controllerPoses.find(controller);
  return it == S().controllerPoses.end() ? Vector3(0) : it->second.position;
}

Quaternion PicoSdk::controllerRotation(int controller) {
  auto it = S().controllerPoses.find(controller);
  return it == S().controllerPoses.end() ? Quaternion(1, 0, 0, 0) : it->second.rotation;
}

void PicoSdk::SetControllerPose(int controller, const Vector3& position, const Quaternion& rotation) {
  S().controllerPoses[controller] = {position, rotation};
}

// Computes the pose once from the head as it is now. A later head movement does not carry the
// controller along, so the caller has to call this again.
void PicoSdk::SetControllerRayFromScreen(int controller, Vector2 cursor, Vector2 screenSize, float verticalFovDegrees) {
  State& s = S();
  const Vector3 local = ViewDirectionThroughScreenPoint(cursor, screenSize, verticalFovDegrees);
  // Taking up from the head makes the controller roll with it; a local direction straight ahead
  // then yields the head's own rotation.
  const Vector3 up = s.headRotation * Math::up;
  SetControllerPose(controller, s.headPosition, Math::LookRotation(s.headRotation * local, up));
}

Quaternion PicoSdk::headRotation() { return S().headRotation; }
Vector3 PicoSdk::headPosition() { return S().headPosition; }

void PicoSdk::SetHeadPose(const Vector3& position, const Quaternion& rotation) {
  S().headPosition = position;
  S().headRotation = rotation;
}

void PicoSdk::ResetForTests() {
  State& s = S();
  s.controllers.clear();
  s.proximity = ProximityNear;
  // Dropping the entries ends held keys without an up edge.
  s.keys.clear();
  s.controllerKeys.clear();
  s.controllerPoses.clear();
  s.headPosition = {0, 0, 0};
  s.headRotation = {1, 0, 0, 0};
  s.controllerStatusChanged.Clear();
}

}  // namespace Engine::Platform
