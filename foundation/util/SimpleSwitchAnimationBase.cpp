/*
 * Moves one value between its off and on ends, either at once or over several frames, and reports
 * the status change separately from the value. Switch() cancels the running task, then either
 * calls Switch_Immediately() or starts SwitchRoutine(). The routine continues from currentValue_,
 * so reversing halfway does not jump.
 */
#include "foundation/util/SimpleSwitchAnimationBase.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Math.hpp"
#include "engine/Time.hpp"

namespace ZemkoLib {

bool SimpleSwitchAnimationBase::isDoingAnim() const {
  return gameObject() && gameObject()->activeInHierarchy() && switchTask_.IsRunning();
}

// With the default ends 1 and 0 this is 0.02.
float SimpleSwitchAnimationBase::valueDeadZone() const { return std::fabs(onValue() - offValue()) * 0.02f; }

void SimpleSwitchAnimationBase::Switch(bool statusOnOff, bool immediate) {
  // The old routine must end first, or two routines would write currentValue_ towards different
  // targets.
  switchTask_.Stop();
  switchTask_ = {};
  if (immediate || !gameObject()->activeInHierarchy()) {
    Switch_Immediately(statusOnOff);
    return;
  }
  switchTask_ = StartTask(SwitchRoutine(statusOnOff));
}

void SimpleSwitchAnimationBase::Switch_Immediately(bool statusOnOff) {
  currentValue_ = statusOnOff ? onValue() : offValue();
  UpdateValue(currentValue_);
  SetOnOffStatus(statusOnOff);
}

void SimpleSwitchAnimationBase::ResetValue() {
  const bool status = defaultStatus();
  SetOnOffStatus(status);
  currentValue_ = status ? onValue() : offValue();
  UpdateValue(currentValue_);
}

float SimpleSwitchAnimationBase::GetNextValue(float current, float target) const {
  // The clamp keeps a long frame from overshooting: speed 12 at 0.1 s gives 1.2, cut to 1. At 1/60
  // s the factor is 0.2, so 0 moves to 0.2, then 0.36 on the way to 1.
  const float t = Engine::Math::Clamp01(valueSpeed() * Engine::Time::smoothDeltaTime());
  return current + (target - current) * t;
}

void SimpleSwitchAnimationBase::OnStart() {
  if (!ResetOnEnableDisable) ResetValue();
}

void SimpleSwitchAnimationBase::OnEnable() {
  if (ResetOnEnableDisable) ResetValue();
}

void SimpleSwitchAnimationBase::OnDisable() {
  if (ResetOnEnableDisable) ResetValue();
}

Engine::Task SimpleSwitchAnimationBase::SwitchRoutine(bool statusOnOff) {
  const float targetValue = statusOnOff ? onValue() : offValue();
  const float targetThreshold = statusOnOff ? thresholdStatusOn() : thresholdStatusOff();
  // Min and max are needed since the threshold may lie on either side of the target. By default,
  // switching off has the band 0 to 1 and flips the status on the first step from 1, while
  // switching on has the band 1 to 1 and normally flips at the snap.
  const float bandLow = std::min(targetValue, targetThreshold);
  const float bandHigh = std::max(targetValue, targetThreshold);
  bool thresholdReached = false;
  Switch_Begin(statusOnOff);
  co_await Engine::NextFrame();

  // The dead-zone test comes before the step, so the snap lands on the frame after the value
  // entered the dead zone.
  while (std::fabs(currentValue_ - targetValue) > valueDeadZone()) {
    currentValue_ = GetNextValue(currentValue_, targetValue);
    UpdateValue(currentValue_);
    if (!thresholdReached && bandLow <= currentValue_ && currentValue_ <= bandHigh) {
      thresholdReached = true;
      SetOnOffStatus(statusOnOff);
    }
    co_await Engine::NextFrame();
  }
  // A step with factor 1 can land exactly on the target; that value lies in the band, so the
  // status is already set.
  if (currentValue_ != targetValue) {
    currentValue_ = targetValue;
    UpdateValue(targetValue);
    if (!thresholdReached) SetOnOffStatus(statusOnOff);
  }
}

}  // namespace ZemkoLib
