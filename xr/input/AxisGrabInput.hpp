#pragma once
// Named axes as actions, and grabbing objects by hand.
//
// An axis device reads the numbered axes ("InputAxis_1" .. "InputAxis_28") each frame, reports
// every change of value and fires the axis's action once per rise above the trigger threshold.
// Where the axis values come from is the device's reader (nothing reads any axis until one is
// set; no axis is defined by default).
//
// A grab device is the hand's contact volume: whoever reports its contacts calls OnContactEnter /
// OnContactExit; its "Grab" action (SetGrabButton) grabs the object touched and releases it, and a
// held object may replace the controller's key layout while it is held (replaceControllerEvent).
#include <functional>
#include <string>
#include <vector>

#include <tsl/ordered_map.h>

#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "xr/input/KeyInput.hpp"

namespace Engine {
class Collider;
}

namespace Orvanta {

// One entry of the input settings' axis table.
struct InputManagerAxesItem {
  std::string name, descriptiveName, descriptiveNegativeName, negativeButton, positiveButton, altNegativeButton,
      altPositiveButton;
  float gravity = 0;
  float dead = 0.001f;
  float sensitivity = 1;
  bool snap = false;
  bool invert = false;
  int type = 2;  // joystick axis
  int axis = 0;  // 0-based
  int joyNum = 0;

  InputManagerAxesItem() = default;
  // From a name and a 1-based axis number.
  InputManagerAxesItem(std::string axisName, int axisNumber) : name(std::move(axisName)), axis(axisNumber - 1) {}

  // The 28 numbered axes the axis device reads.
  static std::vector<InputManagerAxesItem> GetAllInputAxesItems();
};

class AxisInputReaction : public InputReaction {
 public:
  using ValueListener = std::function<void(float)>;
  using Listener = std::function<void()>;

  Engine::EventToken AddAxisValueChangeEvent(const std::string& action, ValueListener listener);
  Engine::EventToken AddAxisActionEvent(const std::string& action, Listener listener);
  void RemoveAxisValueChangedEvent(const std::string& action, Engine::EventToken token);
  void RemoveAxisActionEvent(const std::string& action, Engine::EventToken token);
  void AxisValueChanged(const std::string& action, float value);
  void AxisActionTrigger(const std::string& action);
  void AutoBind(Engine::GameObject* source) override;

 private:
  ActionEventMap<Engine::Event<float>> axisValueChangedEventDict_;
  ActionEventMap<Engine::Event<>> axisActionEventDict_;
};

class AxisInputDevice : public InputDevice, public IInputSource<AxisInputReaction> {
 public:
  using AxisReader = std::function<float(const std::string& axisName)>;
  float actionTriggerThreshold = 0.2f;

  void OnFrame() override;
  void SetAxisReader(AxisReader reader) { reader_ = std::move(reader); }

  void AddAxisAction(int axisId, const std::string& actionName);
  void AddAxisActionDict(const tsl::ordered_map<int, std::string>& map);

  void BindReaction(AxisInputReaction* reaction) override { bindedAxisReactionSet_.Add(reaction); }
  void UnbindReaction(AxisInputReaction* reaction) override { bindedAxisReactionSet_.Remove(reaction); }
  void RefreshAllReaction() override { bindedAxisReactionSet_.Purge(); }
  void ClearAllReaction() override { bindedAxisReactionSet_.Clear(); }

 private:
  AxisReader reader_;
  ReactionSet<AxisInputReaction> bindedAxisReactionSet_;
  tsl::ordered_map<int, std::string> axisIdNameDict_, axisIdActionDict_;
  tsl::ordered_map<int, float> axisIdCurrentValueDict_;
  tsl::ordered_map<int, bool> axisIdActionTriggerStatDict_;
};

// What a released object's motion is given to.
class GrabBody : public Engine::Component {
 public:
  Engine::Vector3 velocity{0, 0, 0};
  Engine::Vector3 angularVelocity{0, 0, 0};
};

class GrabInputReaction : public InputReaction {
 public:
  Engine::TransformRef<> targetGrabTransform;  // follows the hand; by default this object's
  Engine::Ref<GrabBody> targetRigidbody;       // by default the body on targetGrabTransform
  bool overrideKeyInput = false;               // holding it replaces the controller's key layout
  std::string newKeyInputDictText;             // JSON object of key name to action name
  Engine::Ref<KeyInputReaction> newKeyReaction;

  void OnStart() override;
  void OnFrame() override;
  void GrabOn(Engine::Transform* sourceTransform);
  void GrabRelease();
  bool isGrabing() const { return isGrabing_; }
  Engine::Transform* grabSourceTransform() const { return grabSourceTransform_.Get(); }

  virtual void Update_GrabPosition();
  virtual void Update_GrabRotation();

 private:
  Engine::TransformRef<> grabSourceTransform_;
  bool isGrabing_ = false;
};

class GrabInputDevice : public InputDevice, public IInputSource<GrabInputReaction> {
 public:
  // (grabbing, the object grabbed, the layout text, the key reaction that takes the keys)
  Engine::Event<bool, Engine::GameObject*, const std::string&, KeyInputReaction*> replaceControllerEvent;

  void SetGrabButton(KeyInputReaction* keyReaction);
  void SetVelocity(const Engine::Vector3& velocity, const Engine::Vector3& angularVelocity);
  void GrabInputDown();
  void GrabInputUp();
  // Contacts of the hand's volume.
  void OnContactEnter(Engine::Collider* other);
  void OnContactExit(Engine::Collider* other);

  GrabInputReaction* grabDetected() const { return grabDetected_.Get(); }
  GrabInputReaction* currentGrabing() const { return currentGrabing_.Get(); }

  void BindReaction(GrabInputReaction* reaction) override { bindedReactionSet_.Add(reaction); }
  void UnbindReaction(GrabInputReaction* reaction) override { bindedReactionSet_.Remove(reaction); }
  void RefreshAllReaction() override { bindedReactionSet_.Purge(); }
  // Lets go of a held object (without velocities or the replace event), then unbinds everything.
  void ClearAllReaction() override;

 private:
  ReactionSet<GrabInputReaction> bindedReactionSet_;
  Engine::Ref<GrabInputReaction> grabDetected_, currentGrabing_;
  Engine::Vector3 currentVelocity_{0, 0, 0}, currentAngularVelocity_{0, 0, 0};
};

}  // namespace Orvanta
