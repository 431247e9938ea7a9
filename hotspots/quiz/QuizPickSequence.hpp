#pragma once
// What happens after a quiz answer is picked, in both families: the picked answer is marked and
// locked, the wait to resolve, the result with the answer's sound, and either the untried answers
// open again (wrong) or the result holds, the sound ends and the quiz closes (right).
//
// The sequence runs as a task owned by the hotspot's component, so it ends with the hotspot's
// object. One sequence runs at a time: a pick that arrives while one resolves or holds is ignored
// (it is logged), so a sequence can never unlock or close a quiz again after a newer one took
// over. A wrong result hands over at once: from the moment it opens the untried answers again the
// next pick starts a new sequence.
//
// A looping answer sound does not hold the quiz open: the wait for the sound ends when the sound
// has reached its end once (its play cursor wrapped), or at the latest one clip length after the
// wait began.
#include <functional>
#include <vector>

#include "engine/Object.hpp"
#include "engine/Task.hpp"

namespace Orvanta {

enum class QuizFamily { mesh, canvas };

// The sound the quiz plays (its audio point) as the sequence sees it.
struct QuizSoundState {
  bool loading = false;   // a requested sound is still being fetched
  bool playing = false;   // loaded and playing (a delayed start counts)
  bool looping = false;
  float time = 0;         // play cursor, seconds
  float length = 0;       // clip length, seconds
};

// The parts of a quiz hotspot that the sequence drives.
class QuizPickHost {
 public:
  virtual ~QuizPickHost() = default;
  virtual int answerCount() const = 0;
  virtual void SetAnswerActive(int index) = 0;
  virtual void SetAnswerInteractable(int index, bool interactable) = 0;
  virtual void SetAnswerResult(int index, bool isCorrect) = 0;
  virtual void SetAllAnswerNoInteract() = 0;
  // The canvas view's lock of all answers at once (mesh views have none).
  virtual void SetAnswerGroupInteractable(bool interactable) { (void)interactable; }
  virtual void SetCloseButtonInteractable(bool interactable) = 0;
  virtual void StopSound() = 0;
  // Plays the sound of the displayed answer, when it has one (mesh quizzes).
  virtual void PlayAnswerSound(int index) { (void)index; }
  virtual QuizSoundState SoundState() const = 0;
  // Closes the content (ActivateContent(false, false)).
  virtual void CloseQuiz() = 0;
};

class QuizPickSequence {
 public:
  explicit QuizPickSequence(QuizFamily family) : family_(family) {}

  // Starts the sequence for the pick on `owner` (which must outlive it: the task is owned by it).
  // False, with a log line, when another sequence is still resolving or holding.
  bool Pick(Engine::Component& owner, QuizPickHost& host, int index, bool isCorrect, int resolveTimeMs,
            int showResultTimeMs);
  // Ends a running sequence (the content closes).
  void Stop();
  // The content opens: no answer given or tried yet.
  void Reset();

  bool busy() const;
  bool answered() const { return answered_; }
  const std::vector<int>& choseAnswer() const { return choseAnswer_; }
  const Engine::TaskHandle& answerTask() const { return answerTask_; }

 private:
  Engine::Task Run(QuizPickHost& host, int index, bool isCorrect, int resolveTimeMs, int showResultTimeMs);
  Engine::Task WaitForSound(QuizPickHost& host);

  QuizFamily family_;
  Engine::TaskHandle answerTask_;
  bool handedOver_ = false;  // the running sequence opened the answers again
  bool answered_ = false;
  std::vector<int> choseAnswer_;
};

// The speech set-up of a mesh quiz: asks `ready` every second frame; when it holds, runs
// `onReady` and ends. After SPEECH_GIVE_UP_ROUNDS unanswered rounds (242 frames) it runs
// `onGiveUp` and ends.
struct QuizSpeechSetup {
  static constexpr int SPEECH_GIVE_UP_ROUNDS = 120;
  static Engine::Task Run(std::function<bool()> ready, std::function<void()> onReady, std::function<void()> onGiveUp);
};

}  // namespace Orvanta
