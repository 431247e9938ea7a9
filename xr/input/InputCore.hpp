#pragma once
// The input library's base: devices read one kind of input each frame (keys, axes, rays, the
// screen, grabbing) and call the reactions bound to them; reactions are components on the objects
// that consume the input and turn those calls into named events.
//
// Devices register with DeviceManager for an id that is never reused. Bound reactions are held
// through weak handles: a destroyed reaction is never called, and the bound sets drop destroyed
// entries when the device is enabled, disabled and on every engine scene change.
//
//   auto* keys = root->AddComponent<KeyInputDevice>();
//   auto* reaction = root->AddComponent<KeyInputReaction>();
//   keys->AddKeyAction("Escape", InputConstant::Key_Back);
//   reaction->AddClickEvent(InputConstant::Key_Back, [] { Back(); });
//   keys->BindReaction(reaction);
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <tsl/ordered_map.h>

#include "engine/Event.hpp"
#include "engine/Object.hpp"

namespace Orvanta {

struct InputConstant {
  static constexpr const char* Name_DefaultSortingLayer = "Default";
  static constexpr const char* Key_Confirm_EngineDefault = "Fire1";
  static constexpr const char* Key_Confirm = "Confirm";
  static constexpr const char* Key_Back = "Back";
  static constexpr const char* Key_Grab = "Grab";
  static constexpr float Key_Input_ClickTime = 0.35f;
  static constexpr bool Key_Input_ClickTime_Unlimit = true;
  static constexpr int Axis_Count_Min = 1;
  static constexpr int Axis_Count_Max = 28;
  // "InputAxis_" followed by the axis number.
  static std::string Axis_Name_ID(int i) { return "InputAxis_" + std::to_string(i); }
};

enum class InputStatus { empty = 0, down = 1, hold = 2, up = 3 };

// Device ids: none is -1 (ids start at 0).
inline constexpr int kNoInputDevice = -1;

template <class T>
class IInputSource {
 public:
  virtual ~IInputSource() = default;
  virtual void BindReaction(T* reaction) = 0;
  virtual void UnbindReaction(T* reaction) = 0;
};

// A set of reactions in the order they were bound, held weakly.
template <class T>
class ReactionSet {
 public:
  bool Contains(const T* r) const {
    return std::any_of(items_.begin(), items_.end(), [r](const Engine::Ref<T>& e) { return e == r; });
  }
  bool Add(T* r) {
    if (!r || r->IsDestroyed() || Contains(r)) return false;
    items_.emplace_back(r);
    return true;
  }
  bool Remove(const T* r) {
    return std::erase_if(items_, [r](const Engine::Ref<T>& e) { return e == r; }) > 0;
  }
  // Drops the entries whose object is gone.
  void Purge() { std::erase_if(items_, [](const Engine::Ref<T>& e) { return !e.IsAlive(); }); }
  void Clear() { items_.clear(); }
  bool Empty() const { return items_.empty(); }
  size_t Size() const { return items_.size(); }
  // The live members now: what a dispatch walks, so a change made by a reaction while it runs
  // takes effect afterwards.
  std::vector<T*> Snapshot() const {
    std::vector<T*> out;
    out.reserve(items_.size());
    for (const auto& e : items_)
      if (T* r = e.Get()) out.push_back(r);
    return out;
  }
  const std::vector<Engine::Ref<T>>& items() const { return items_; }

 private:
  std::vector<Engine::Ref<T>> items_;
};

// Reactions keep one event per action name, created on first use.
template <class Ev>
using ActionEventMap = tsl::ordered_map<std::string, std::shared_ptr<Ev>>;
template <class Ev>
Ev& ActionEventIn(ActionEventMap<Ev>& map, const std::string& action) {
  auto it = map.find(action);
  if (it == map.end()) it = map.emplace(action, std::make_shared<Ev>()).first;
  return *it->second;
}
// Raises the action's event, when it has one (which a listener may remove meanwhile).
template <class Ev, class... A>
void RaiseActionEvent(const ActionEventMap<Ev>& map, const std::string& action, A&&... args) {
  auto it = map.find(action);
  if (it == map.end()) return;
  const std::shared_ptr<Ev> ev = it->second;
  ev->Raise(std::forward<A>(args)...);
}

class InputDevice : public Engine::Component {
 public:
  int deviceID() const { return deviceID_; }
  bool isPause() const { return isPause_; }
  virtual void SetInputPause(bool shouldPause) { isPause_ = shouldPause; }

  // Drops bound reactions that were destroyed.
  virtual void RefreshAllReaction() = 0;
  // Unbinds everything.
  virtual void ClearAllReaction() = 0;

  // Subclasses that override these call the base first.
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  int deviceID_ = kNoInputDevice;
  bool isPause_ = false;
  Engine::Subscriptions subscriptions_;
};

class InputReaction : public Engine::Component {
 public:
  // When set, the reaction binds itself to the device of its kind on this object before its first
  // frame.
  Engine::Ref<Engine::GameObject> autoBindSource;

  void OnStart() override;
  virtual void AutoBind(Engine::GameObject* source) {}

 protected:
  // Binds `self` to the IInputSource<T> component on the source; logs when there is none.
  template <class T>
  static void AutoBindTo(Engine::GameObject* source, T* self) {
    if (!source) return;
    for (const auto& c : source->components())
      if (auto* device = dynamic_cast<IInputSource<T>*>(c.get()); device && !c->IsDestroyed()) {
        device->BindReaction(self);
        return;
      }
    LogMissingSource(source);
  }

 private:
  static void LogMissingSource(Engine::GameObject* source);
};

// The registry of devices: a device's id is its slot; a destroyed device leaves its slot empty, so
// ids are never reused.
class DeviceManager {
 public:
  static int RequestDeviceId(InputDevice* device);
  // The device in the slot; logs and gives null for an empty or unknown slot.
  static InputDevice* GetDeviceById(int id);
  static void RemoveDeviceById(int id);
  static size_t deviceCount();
};

}  // namespace Orvanta
