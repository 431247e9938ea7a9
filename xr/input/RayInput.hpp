#pragma once
// Ray input: a ray device casts one ray per frame from its own transform (the head camera for the
// gaze, a controller for pointing), finds the targets (RayInputReaction) it touches and the one on
// top, and tells targets and cursor what happened. A click (confirm) comes from a gaze kept on a
// target until the cursor's countdown ends, a confirm key pressed and released on the same target,
// or (where switched on) a release of the primary mouse button.
//
// Which target is on top: the nearest high-priority one if any; else the nearest that is not low
// priority; when every target hit is low priority, the farthest. A blocking target hides the
// targets behind it from the hit set (high-priority ones excepted), but not from the top choice:
// a target behind a blocker can be the top while it is not in the hit set (it gets no ray-in).
#include <vector>

#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Task.hpp"
#include "engine/physics/Physics.hpp"
#include "xr/input/InputCore.hpp"
#include "xr/input/KeyInput.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

using RayTargetSet = ReactionSet<RayInputReaction>;

// The ray casts shared by the ray and screen devices.
class InputUtility {
 public:
  // Every hit along the ray (no cap on their number), nearest first, with priority and blocking:
  // fills `result` (emptied first) with the targets in the hit set and gives the top and its
  // world hit point (none and zero when nothing was hit).
  static void GetRaycastResult(const Engine::Ray& ray, float rayLength, int includedLayers, RayTargetSet& result,
                               RayInputReaction*& firstGIR, Engine::Vector3& firstGIRPoint, bool debugRay = false);
  static void GetRaycastResult(const Engine::Ray& ray, float rayLength, int includedLayers, RayTargetSet& result,
                               bool debugRay = false);
  // A sphere swept along the ray: every target touched whose rayApprochDetection is on (no
  // priority, no blocking).
  // The bound target of a device: a new one unbinds the earlier (Unbind), joins and gets Bind();
  // the bound one gets Bind() again only with duplicateBind.
  static void BindSingle(RayTargetSet& bound, RayInputReaction* target);
  // Empties the set, then gives each former member Unbind().
  static void UnbindAll(RayTargetSet& bound);
  // Members of a that are not in b, in a's order.
  static std::vector<RayInputReaction*> Except(const RayTargetSet& a, const RayTargetSet& b);
  static void CopyInto(RayTargetSet& to, const RayTargetSet& from);
  // Targets in `now` and not in `last` get RayIn, then those in `last` and not in `now` RayOut;
  // `last` becomes a copy of `now`.
  static void EnterAndLeave(const RayTargetSet& now, RayTargetSet& last, int deviceId);
  static void GetRayApprochResult(const Engine::Ray& ray, float rayLength, float sphereRadius, int includedLayers,
                                  RayTargetSet& result, bool debugRay = false);
};

// What a ray device drives at the end of its ray. A cursor that offers gaze clicks runs its
// countdown from StartGazeClickDelay, stops it on StopGazeClickDelay, and calls ConfirmGazeClick()
// when the countdown completes.
class RayCursorBase : public Engine::Component {
 public:
  Engine::Event<> gazeClickConfirmEvent;
  bool autoHideCursor = false;

  virtual void EnableCursor() = 0;
  virtual void DisableCursor() = 0;
  virtual void CursorApproaching() = 0;
  virtual void CursorDistancing() = 0;
  // isInteractive: the target clicks on a resting gaze.
  virtual void CursorEnter(RayInputReaction* target, const Engine::Vector3& worldPoint, bool isInteractive) = 0;
  virtual void CursorStay(RayInputReaction* target, const Engine::Vector3& worldPoint, bool isInteractive) = 0;
  virtual void CursorExit(RayInputReaction* target) = 0;
  virtual void CursorDown() = 0;
  virtual void CursorUp() = 0;
  virtual void StartGazeClickDelay() = 0;
  virtual void StartGazeClickDelay(int customDelayTimeMS) = 0;
  virtual void StopGazeClickDelay() = 0;
  virtual void SetCursorAutoHide(bool on) { autoHideCursor = on; }
  virtual void SetCursorAlpha(float targetAlpha) {}
  virtual void ConfirmGazeClick() { gazeClickConfirmEvent.Raise(); }
};

// A plain cursor: a dot at the ray's end that never clicks on its own.
class RayCursorDefault : public RayCursorBase {
 public:
  static constexpr float HOVER_OBJECT_DISTANCE = 0.05f;
  float defaultCursorDistance = 5.f;
  float defaultCursorEndScale = 0.04f;
  Engine::TransformRef<> rayCone;       // at the ray's origin
  Engine::TransformRef<> rayEndCursor;  // the end dot
  // Where the dot draws: the target surface's sorting layer and one above its order.
  int cursorSortingLayer = 0;
  int cursorSortingOrder = 0;

  void EnableCursor() override;
  void DisableCursor() override;
  void CursorApproaching() override {}
  void CursorDistancing() override {}
  void CursorEnter(RayInputReaction* target, const Engine::Vector3& worldPoint, bool isInteractive) override;
  void CursorStay(RayInputReaction* target, const Engine::Vector3& worldPoint, bool isInteractive) override;
  void CursorExit(RayInputReaction* target) override;
  void CursorDown() override {}
  void CursorUp() override {}
  void StartGazeClickDelay() override {}
  void StartGazeClickDelay(int) override {}
  void StopGazeClickDelay() override {}
  virtual void SetCursorDistance(float distance);
};

class RayInputDevice : public InputDevice, public IInputSource<RayInputReaction> {
 public:
  static constexpr float AREA_DETECTION_RADIUS = 0.6f;
  static constexpr float GAZE_THREADSHOLD_DEGREE = 1.0f;

  float rayLength = 100.f;
  int includedLayers = Engine::Physics::DefaultRaycastLayers;
  bool enableGazeDelayClick = false;
  bool enableGazeClickProtection = false;  // after a click the gaze click waits for a head turn
  bool enableExtraConfirmClick = false;    // the primary mouse button also clicks
  bool detectRayNear = false;
  bool showDebugRay = false;

  RayInputDevice() = default;
  // The cursor set up with the device (subscribed to at creation).
  explicit RayInputDevice(RayCursorBase* editorCursor) : cursor_(editorCursor) {}

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

  void SetEnableGazeClick(bool on);
  void SetGazeClickable(bool on);
  void SetEnableGazeClickDefaultConfirmButton(bool on) { enableExtraConfirmClick = on; }
  // The "Confirm" action of a key reaction becomes this device's confirm key.
  void SetConfirmButtonClick(KeyInputReaction* keyReaction);
  void RemoveConfirmButtonClick(KeyInputReaction* keyReaction);
  void SetNewCursor(RayCursorBase* cursor);
  void SetEnableCursor(bool on);
  void SetAutoHideCursor(bool on);
  RayCursorBase* cursor() const { return cursor_.Get(); }
  bool isCursorExist() const { return isCursorExist_; }

  // Makes the target the bound one (the device holds at most one).
  void BindReaction(RayInputReaction* target) override;
  void UnbindReaction(RayInputReaction* target) override;
  void RefreshAllReaction() override { bindedReactionSet_.Purge(); }
  void ClearAllReaction() override;

  void GazeInputDown();
  void GazeInputUp();
  // The click on the top target.
  void GazeClickConfirm();
  void ClearTopReaction();

  RayInputReaction* activeTopReaction() const { return activeTopReaction_.Get(); }
  const RayTargetSet& activeInputReaction() const { return activeInputReaction_; }
  const RayTargetSet& bindedReactionSet() const { return bindedReactionSet_; }
  bool gazeDelayClickable() const { return gazeDelayClickable_; }
  bool isGazeInputDown() const { return isGazeInputDown_; }
  std::string GetStatusInfo() const;
  void Debug_Print() const;

 private:
  Engine::Task RearmGazeClickTask();

  Engine::Ref<RayCursorBase> cursor_;
  Engine::EventToken cursorToken_ = 0;
  bool isCursorExist_ = false;
  bool gazeDelayClickable_ = false;
  RayTargetSet bindedReactionSet_;
  Engine::Ref<RayInputReaction> activeTopReaction_;
  RayTargetSet activeInputReaction_, lastInputReaction_, activeNearInputReaction_;
  int lastNearCount_ = 0;
  bool isGazeInputDown_ = false;
  bool isGazeInputDown_TopSwitched_ = false;
  Engine::TaskHandle rearmTask_;
  struct ConfirmKey {
    Engine::Ref<KeyInputReaction> reaction;
    KeyInputReaction::DownUpTokens tokens;
  };
  std::vector<ConfirmKey> confirmKeys_;
};

}  // namespace Orvanta
