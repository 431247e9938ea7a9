#include "engine/platform/PicoSdk.hpp"

#include <map>

#include "engine/Loop.hpp"
#include "engine/Runtime.hpp"

namespace Engine::Platform {

namespace {

struct KeyState {
  bool requested = false;  // set by the script, applied in the next input phase
  bool held = false;
  bool down = false;       // this frame
  bool up = false;         // this frame
};

struct State {
  std::map<int, int> controllers;
  int proximity = PicoSdk::ProximityNear;
  std::map<std::string, KeyState, std::less<>> keys;
  Vector3 headPosition{0, 0, 0};
  Quaternion headRotation{1, 0, 0, 0};
  Event<const std::string&> controllerStatusChanged;
};

void ApplyKeys(State& s) {
  for (auto& [name, key] : s.keys) {
    key.down = key.requested && !key.held;
    key.up = !key.requested && key.held;
    key.held = key.requested;
  }
}

// The stand-in's state, owned by the engine runtime; its keys advance in the input phase.
struct Device {
  State state;
  EventToken pump = Loop::AddPump(LoopPhase::Input, [this] { ApplyKeys(state); });
  Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  ~Device() { Loop::RemovePump(LoopPhase::Input, pump); }
};

State& S() { return Runtime::Current().Service<Device>(ServiceStage::Engine).state; }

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
  int& current = S().controllers[index];
  if (current == state) return;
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
  s.keys.clear();
  s.headPosition = {0, 0, 0};
  s.headRotation = {1, 0, 0, 0};
  s.controllerStatusChanged.Clear();
}

}  // namespace Engine::Platform
