/*
 * Places the gaze dot, fades it and times the gaze click. Both ways to start a click delay end in
 * StartGazeClickDelay(int), which stops what is running and then picks a countdown advanced by
 * OnFrame or a DelayTask timer; each finishes in ConfirmGazeClick. Fades go through
 * SetCursorAlpha, which stops the previous FadeTask first, so two fades never pull alpha_ in
 * different directions.
 */
#include "xr/input/EyeGazeRayCursor.hpp"

#include <algorithm>
#include <cmath>

#include "appstate/DataContainer.hpp"
#include "content/AppFeatureOption.hpp"
#include "engine/Time.hpp"
#include "xr/UserRigManager.hpp"

namespace Orvanta {

void EyeGazeRayCursor::OnCreate() {
  SetCursorDistance(kRestDistance);
  iconEnabled_ = AppFeatureOption::DefaultBehaviourOptions::ENABLE_CAMERA_GAZE_VISUALPOINT;
  // 80 frames at 40 per second give 80 / 40 * 1000 = 2000 ms; a gazeFPS of zero or less takes the
  // fixed 2000 instead of dividing by it.
  defaultGazeTimeMS_ = gazeFPS > 0 ? (gazeTotalFrame / gazeFPS) * 1000 : 2000;
}

void EyeGazeRayCursor::OnFrame() {
  if (!countingDown_) return;
  // The animation's time at its speed, summed in double so that a whole number of frames ends it
  // on the frame it should.
  const double length = defaultGazeTimeMS_ / 1000.0;
  elapsed_ += static_cast<double>(Engine::Time::deltaTime()) * speed_;
  progress_ = length > 0 ? static_cast<float>(std::min(1.0, elapsed_ / length)) : 1.f;
  if (elapsed_ < length - 1e-6) return;
  progress_ = 1.f;
  // Cleared before the confirm, so that a countdown started by a listener of the click is not
  // switched off here.
  countingDown_ = false;
  ConfirmGazeClick();
}

void EyeGazeRayCursor::EnableCursor() {
  // Activated first, because SetCursorAlpha fades only on an active cursor and otherwise jumps to
  // the target.
  gameObject()->SetActive(true);
  if (autoHideCursor) SetCursorAlpha(0.f);
}

void EyeGazeRayCursor::DisableCursor() {
  StopGazeClickDelay();
  gameObject()->SetActive(false);
}

void EyeGazeRayCursor::CursorDistancing() {
  if (autoHideCursor) SetCursorAlpha(0.f);
}

void EyeGazeRayCursor::CursorStay(RayInputReaction*, const Engine::Vector3& worldPoint, bool) {
  SetCursorDistance(glm::length(worldPoint - UserRigManager::GetUserCenterPosition()));
}

void EyeGazeRayCursor::CursorExit(RayInputReaction*) {
  StopGazeClickDelay();
  SetCursorDistance(kRestDistance);
}

void EyeGazeRayCursor::StartGazeClickDelay() { StartGazeClickDelay(DataContainer::instance().gazeClickDelayMS()); }

void EyeGazeRayCursor::StartGazeClickDelay(int customDelayTimeMS) {
  StopGazeClickDelay();
  if (!hasCountdownAnimation || !isActiveAndEnabled()) {
    if (isActiveAndEnabled()) delayTask_ = StartTask(DelayTask(static_cast<float>(customDelayTimeMS) / 1000.f));
    return;
  }
  // The animation keeps its length and plays faster or slower: a 1000 ms delay on a 2000 ms
  // animation gives speed 2. Delays below 500 ms, zero included, run at speed 1 and so last the
  // full default time.
  speed_ = customDelayTimeMS < 500 || customDelayTimeMS == defaultGazeTimeMS_
               ? 1.f
               : static_cast<float>(defaultGazeTimeMS_) / static_cast<float>(customDelayTimeMS);
  progress_ = 0.f;
  elapsed_ = 0;
  countingDown_ = true;
}

void EyeGazeRayCursor::StopGazeClickDelay() {
  countingDown_ = false;
  progress_ = 0.f;
  elapsed_ = 0;
  delayTask_.Stop();
}

Engine::Task EyeGazeRayCursor::DelayTask(float seconds) {
  co_await Engine::WaitSeconds(seconds);
  ConfirmGazeClick();
}

void EyeGazeRayCursor::SetCursorAutoHide(bool on) {
  RayCursorBase::SetCursorAutoHide(on);
  if (on) SetCursorAlpha(0.f);
}

void EyeGazeRayCursor::SetCursorAlpha(float targetAlpha) {
  fadingTask_.Stop();
  // An inactive cursor has no frames to fade in: it takes the alpha at once (else a cursor hidden
  // before it first shows would stay visible).
  if (!isActiveAndEnabled()) {
    alpha_ = targetAlpha;
    return;
  }
  fadingTask_ = StartTask(FadeTask(targetAlpha));
}

// Each frame closes a tenth of the remaining gap, which alone would never reach the target, hence
// the snap within 0.04. A fade from 1 to 0 takes 31 steps.
Engine::Task EyeGazeRayCursor::FadeTask(float target) {
  while (true) {
    if (std::abs(alpha_ - target) <= 0.04f) {
      alpha_ = target;
      co_return;
    }
    alpha_ = Engine::Math::Lerp(alpha_, target, 0.1f);
    co_await Engine::NextFrame();
  }
}

// At the rest distance of 5 the dot sits at 4.95 with a scale of 0.04 * 4.95 = 0.198.
void EyeGazeRayCursor::SetCursorDistance(float distance) {
  const float d = distance - HOVER_OBJECT_DISTANCE;
  transform()->SetLocalPosition(Engine::Vector3(0, 0, d));
  transform()->SetLocalScale(Engine::Vector3(1, 1, 1) * (defaultCursorEndScale * d));
}

}  // namespace Orvanta
