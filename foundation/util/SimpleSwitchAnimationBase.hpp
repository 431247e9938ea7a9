#pragma once
// Base of every on/off animation (fades, open/close, show/hide, focus): one value moves each frame
// towards its on or off value, and an on/off status flips once per switch when the value enters the
// band between the target value and the target state's threshold, or at the final snap. Subclasses
// choose the values, the speed and the thresholds and apply the value in UpdateValue.
#include "engine/Object.hpp"
#include "engine/Task.hpp"

namespace ZemkoLib {

class SimpleSwitchAnimationBase : public Engine::Component {
 public:
  // True: back to the default status whenever the component is enabled or disabled (pooled objects
  // always start fresh); false: only once, before the first frame.
  bool ResetOnEnableDisable = true;

  bool isOn() const { return isOn_; }
  float currentValue() const { return currentValue_; }
  // True while the object is active and a switch started by Switch() is still animating.
  bool isDoingAnim() const;
  // Within this distance of the target the value snaps to it: 2 % of the on-off distance.
  float valueDeadZone() const;

  // Animates towards on (true) or off (false). Immediate requests, and objects that are not active
  // in the hierarchy, switch at once.
  void Switch(bool statusOnOff, bool immediate = false);
  // Value first (UpdateValue), then the status.
  void Switch_Immediately(bool statusOnOff);
  // Status first, then the value of the default status; a running switch keeps running.
  void ResetValue();

  // The value one frame further: linear interpolation by speed times the smoothed frame time.
  virtual float GetNextValue(float current, float target) const;

 protected:
  virtual float onValue() const { return 1.f; }
  virtual float offValue() const { return 0.f; }
  virtual float valueSpeed() const { return 12.f; }
  virtual float thresholdStatusOn() const { return 1.f; }
  virtual float thresholdStatusOff() const { return 1.f; }
  virtual bool defaultStatus() const { return false; }

  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;

  // Status hook; overrides follow the status and call the base, which stores it.
  virtual void SetOnOffStatus(bool status) { isOn_ = status; }
  // Called once when an animated switch starts (never for an immediate one).
  virtual void Switch_Begin(bool statusOnOff) {}
  // Applies a new value to what is animated.
  virtual void UpdateValue(float value) = 0;

 private:
  Engine::Task SwitchRoutine(bool statusOnOff);

  bool isOn_ = false;
  float currentValue_ = 0.f;
  Engine::TaskHandle switchTask_;
};

}  // namespace ZemkoLib
