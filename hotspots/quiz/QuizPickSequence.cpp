/*
 * Carries a quiz from a picked answer to its result, as tasks that reach the quiz through
 * QuizPickHost. Pick starts Run, which locks input, waits, shows the result and then either
 * reopens the untried answers or holds, waits for the sound and closes. The task handle and
 * handedOver_ decide together whether a new pick is let in. A separate polling loop waits for
 * speech input.
 */
#include "hotspots/quiz/QuizPickSequence.hpp"

#include <algorithm>

#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "hotspots/quiz/QuizLayout.hpp"

namespace Orvanta {

namespace {
// The audio point starts a sound this long after it is asked to.
constexpr float kSoundStartDelay = 0.2f;
}  // namespace

// A wrong result sets handedOver_ one frame before its task ends, so a pick in that frame is
// already let in.
bool QuizPickSequence::busy() const { return answerTask_.IsRunning() && !handedOver_; }

bool QuizPickSequence::Pick(Engine::Component& owner, QuizPickHost& host, int index, bool isCorrect, int resolveTimeMs,
                            int showResultTimeMs) {
  if (busy()) {
    Engine::Debug::LogFormat("QuizPickSequence.Pick(): answer {0} ignored, the answer before it is still resolving",
                             index);
    return false;
  }
  handedOver_ = false;
  answerTask_ = owner.StartTask(Run(host, index, isCorrect, resolveTimeMs, showResultTimeMs));
  return true;
}

void QuizPickSequence::Stop() {
  if (answerTask_.IsRunning()) answerTask_.Stop();
  answerTask_ = {};
}

void QuizPickSequence::Reset() {
  answered_ = false;
  choseAnswer_.clear();
}

Engine::Task QuizPickSequence::Run(QuizPickHost& host, int index, bool isCorrect, int resolveTimeMs,
                                   int showResultTimeMs) {
  const bool mesh = family_ == QuizFamily::mesh;
  // Resolving: the pick is marked and locked, the hotspot's sound stops.
  host.SetAnswerActive(index);
  host.SetAnswerInteractable(index, false);
  host.StopSound();
  if (mesh)
    host.SetCloseButtonInteractable(false);
  else
    host.SetAnswerGroupInteractable(false);
  choseAnswer_.push_back(index);
  co_await Engine::WaitSeconds(static_cast<float>(QuizLayout::WholeSeconds(resolveTimeMs)));

  // Result.
  if (mesh) host.PlayAnswerSound(index);
  host.SetAnswerResult(index, isCorrect);
  if (isCorrect) {
    answered_ = true;
    host.SetAllAnswerNoInteract();
    if (!mesh) host.SetCloseButtonInteractable(false);
  } else if (mesh) {
    host.SetCloseButtonInteractable(true);
    const int count = host.answerCount();
    // With four answers and picks 0 and 2 made, 1 and 3 open again; the tried ones stay locked.
    for (int i = 0; i < count; ++i)
      if (std::find(choseAnswer_.begin(), choseAnswer_.end(), i) == choseAnswer_.end())
        host.SetAnswerInteractable(i, true);
    handedOver_ = true;
  } else {
    // Lifts the group lock alone: a picked answer keeps its own lock from the start of its run.
    host.SetAnswerGroupInteractable(true);
    handedOver_ = true;
  }
  co_await Engine::NextFrame();
  if (!isCorrect) co_return;

  // Hold, then close once the answer's sound has ended.
  co_await Engine::WaitSeconds(static_cast<float>(QuizLayout::WholeSeconds(showResultTimeMs)));
  co_await WaitForSound(host);
  host.CloseQuiz();
}

Engine::Task QuizPickSequence::WaitForSound(QuizPickHost& host) {
  const float began = Engine::Time::time();
  float lastCursor = -1;
  while (true) {
    const QuizSoundState s = host.SoundState();
    if (!s.loading && !s.playing) co_return;
    if (s.playing && s.looping) {
      // A cursor that falls from 2.9 to 0.1 has wrapped.
      if (lastCursor >= 0 && s.time < lastCursor) co_return;  // reached its end once
      // Covers a wrap the cursor test missed: a 3 second clip ends the wait after 3.2 seconds. A
      // length of 0 is skipped, as it would end the wait after 0.2.
      if (s.length > 0 && Engine::Time::time() - began >= s.length + kSoundStartDelay) co_return;
      lastCursor = s.time;
    }
    co_await Engine::NextFrame();
  }
}

Engine::Task QuizSpeechSetup::Run(std::function<bool()> ready, std::function<void()> onReady,
                                  std::function<void()> onGiveUp) {
  int count = 0;
  while (true) {
    // Asked before the first wait, so a set-up that is ready at once costs no frame.
    if (ready && ready()) {
      if (onReady) onReady();
      co_return;
    }
    co_await Engine::NextFrame();
    co_await Engine::NextFrame();
    if (++count > SPEECH_GIVE_UP_ROUNDS) break;
  }
  if (onGiveUp) onGiveUp();
}

}  // namespace Orvanta
