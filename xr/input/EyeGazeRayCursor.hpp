#pragma once
// The cursor of the head-gaze ray: a small dot just in front of whatever the gaze hits, growing
// with its distance so that it keeps the same apparent size, fading in near ray targets and out
// away from them (with auto-hide), and running the gaze-click countdown; when the countdown
// completes it confirms the click (gazeClickConfirmEvent, which the gaze device hears).
//
// It sits below the gaze origin (the head camera). What a renderer draws: the transform (local
// position and scale), cursorAlpha() for the dot's colour, iconEnabled, and, while the countdown
// runs, countdownProgress() from 0 to 1.
//
// A stop cancels a running countdown at once, whatever started it, so a dwell never confirms a
// target the gaze has left.
#include "engine/Task.hpp"
#include "xr/input/RayInput.hpp"

namespace Orvanta {

class EyeGazeRayCursor : public RayCursorBase {
 public:
  static constexpr float HOVER_OBJECT_DISTANCE = 0.05f;
  static constexpr const char* KEY_IS_HOVER_PARAM = "isHover";
  static constexpr const char* KEY_SPEEDMULTI = "delaySpeedMultiplier";
  static constexpr float defaultCursorEndScale = 0.04f;
  static constexpr float kRestDistance = 5.f;

  // The countdown animation: gazeTotalFrame frames at gazeFPS.
  int gazeTotalFrame = 80;
  int gazeFPS = 40;
  // Without the countdown animation a plain timer confirms after the delay.
  bool hasCountdownAnimation = true;

  void OnCreate() override;
  void OnFrame() override;

  void EnableCursor() override;
  void DisableCursor() override;
  void CursorApproaching() override { SetCursorAlpha(1.f); }
  void CursorDistancing() override;
  void CursorEnter(RayInputReaction*, const Engine::Vector3&, bool) override {}
  void CursorStay(RayInputReaction* target, const Engine::Vector3& worldPoint, bool isInteractive) override;
  void CursorExit(RayInputReaction* target) override;
  void CursorDown() override { StopGazeClickDelay(); }
  void CursorUp() override {}
  // The project's gaze-click time.
  void StartGazeClickDelay() override;
  void StartGazeClickDelay(int customDelayTimeMS) override;
  void StopGazeClickDelay() override;
  void SetCursorAutoHide(bool on) override;
  void SetCursorAlpha(float targetAlpha) override;

  void SetCursorDistance(float distance);

  int defaultGazeTimeMS() const { return defaultGazeTimeMS_; }
  bool iconEnabled() const { return iconEnabled_; }
  float cursorAlpha() const { return alpha_; }
  // The countdown: running (the animation's "isHover"), its speed ("delaySpeedMultiplier"), and
  // how far it has come.
  bool isCountingDown() const { return countingDown_ || delayTask_.IsRunning(); }
  float countdownSpeed() const { return speed_; }
  float countdownProgress() const { return progress_; }

 private:
  Engine::Task FadeTask(float target);
  Engine::Task DelayTask(float seconds);

  int defaultGazeTimeMS_ = 2000;
  bool iconEnabled_ = true;
  float alpha_ = 1.f;
  bool countingDown_ = false;
  float speed_ = 1.f;
  float progress_ = 0.f;
  double elapsed_ = 0;
  Engine::TaskHandle fadingTask_;
  Engine::TaskHandle delayTask_;
};

}  // namespace Orvanta
