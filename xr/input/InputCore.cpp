/*
 * Keeps the list of input devices and ties each device's life to it. OnCreate takes a slot and
 * subscribes to scene changes, and OnDestroy empties the slot and drops the subscription. A
 * subclass that skips the base OnCreate therefore keeps the id -1 and cannot be looked up.
 */
#include "xr/input/InputCore.hpp"

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/SceneManager.hpp"

namespace Orvanta {

namespace {
struct DeviceRegistry {
  std::vector<Engine::Ref<InputDevice>> deviceList;
};
DeviceRegistry& Registry() { return Engine::Runtime::Current().Service<DeviceRegistry>(); }
}  // namespace

int DeviceManager::RequestDeviceId(InputDevice* device) {
  auto& list = Registry().deviceList;
  list.emplace_back(device);
  return static_cast<int>(list.size()) - 1;
}

InputDevice* DeviceManager::GetDeviceById(int id) {
  auto& list = Registry().deviceList;
  InputDevice* device = id >= 0 && static_cast<size_t>(id) < list.size() ? list[static_cast<size_t>(id)].Get() : nullptr;
  if (!device)
    Engine::Debug::LogErrorFormat("DeviceManager.GetDeviceById() this device is null! Maybe already destoryed? id={0}", id);
  return device;
}

void DeviceManager::RemoveDeviceById(int id) {
  auto& list = Registry().deviceList;
  // The slot is emptied, not erased: erasing slot 1 of 3 would move device 2 to id 1. An id of -1
  // fails the range check and changes nothing.
  if (id >= 0 && static_cast<size_t>(id) < list.size()) list[static_cast<size_t>(id)].Reset();
}

// Counts slots, including those of destroyed devices.
size_t DeviceManager::deviceCount() { return Registry().deviceList.size(); }

void InputDevice::OnCreate() {
  deviceID_ = DeviceManager::RequestDeviceId(this);
  subscriptions_.AddFor(Engine::SceneManager::activeSceneChanged(), Engine::Ref<InputDevice>(this),
                        [](InputDevice* self, const std::string&, const std::string&) { self->RefreshAllReaction(); });
}

// Only destroyed reactions are dropped here, so live bindings survive disabling and enabling the
// device.
void InputDevice::OnEnable() { RefreshAllReaction(); }
void InputDevice::OnDisable() { RefreshAllReaction(); }

void InputDevice::OnDestroy() {
  DeviceManager::RemoveDeviceById(deviceID_);
  subscriptions_.Reset();
}

void InputReaction::OnStart() {
  if (Engine::GameObject* source = autoBindSource.Get()) AutoBind(source);
}

void InputReaction::LogMissingSource(Engine::GameObject* source) {
  Engine::Debug::LogErrorFormat("InputReaction.AutoBind() no input device of this kind on the source. source={0}",
                                source->name);
}

}  // namespace Orvanta
