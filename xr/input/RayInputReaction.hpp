#pragma once
// A target of the gaze, controller and screen rays, next to its collider. Ray devices tell it when
// a ray enters it, rests on it as the top target, leaves it, presses and releases on it, clicks it
// (onConfirmEvent: a gaze kept on it until the countdown ends, a confirm key, a click or a tap),
// and when it becomes or stops being a device's bound target (the last one clicked).
//
// Listeners are Engine::Event handlers; subscribe with SubscribeFor(weakHandle, f) so that a
// destroyed listener is dropped, never called.
#include <vector>

#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "xr/input/InputCore.hpp"

namespace Orvanta {

class RayInputReaction : public InputReaction {
 public:
  bool blockRay = false;             // hides the targets behind it from the hit set (high priority excepted)
  bool highPriority = false;         // wins the top place over nearer targets that are not high priority
  bool lowPriority = false;          // gives the top place up to any target hit after it
  bool rayApprochDetection = true;   // takes part in the near-area detection
  bool gazeDelayClickConfirm = false;  // a gaze resting on the target clicks it after the countdown
  bool gazeDelayClickConfirmUseCustomTime = false;
  int gazeDelayClickConfirmCustomTimeMS = 2000;
  bool duplicateBind = false;        // a click on the bound target raises onBindEvent again
  bool autoSetSurfaceSorting = false;  // takes its sorting from the canvas above it before the first frame
  bool autoSetDeepSearch = false;
  int SurfaceSortingLayer = 0;       // the cursor draws on this sorting layer,
  int surfaceSortingOrder = 0;       // one above this order

  Engine::Event<> onRayInEvent, onRayOutEvent;
  Engine::Event<Engine::Vector3> onRayStayEvent;  // hit point in the target's local space
  Engine::Event<> onRayDownEvent, onRayUpEvent;   // the release also comes when the last ray leaves
  Engine::Event<> onConfirmEvent;
  Engine::Event<> onBindEvent, onUnbindEvent;

  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override;
  void OnDestroy() override;

  void RayIn(int deviceId);
  void RayOut(int deviceId);
  void RayStay(int deviceId, const Engine::Vector3& localPoint);
  void RayDown() { onRayDownEvent.Raise(); }
  void RayUp() { onRayUpEvent.Raise(); }
  void Confirm() { onConfirmEvent.Raise(); }
  void Bind() { onBindEvent.Raise(); }
  void Unbind() { onUnbindEvent.Raise(); }

  // Between enable and disable.
  bool isAlive() const { return isAlive_; }
  int activeRayCount() const { return static_cast<int>(activeRaySet_.size()); }
  // The devices whose rays are on the target, in the order they entered.
  const std::vector<int>& activeRaySet() const { return activeRaySet_; }
  // The most recently entered device still on the target; kNoInputDevice when none is.
  int lasyRayDeviceId() const { return lasyRayDeviceId_; }

  static bool IsReactionAlive(const RayInputReaction* target) {
    return target && !target->IsDestroyed() && target->isAlive_;
  }

 private:
  bool isAlive_ = false;
  std::vector<int> activeRaySet_;
  int lasyRayDeviceId_ = kNoInputDevice;
};

}  // namespace Orvanta
