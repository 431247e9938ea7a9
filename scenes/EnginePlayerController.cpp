/*
 * Runs an engine video player and its audio source through a queue of load, play, pause and seek
 * commands. The public calls only append to the queue; OnFrame takes one command at a time and
 * starts its task, and isDoingAction holds back the next until that task clears it. An error stops
 * the queue. The tasks spread their steps over several frames, and shouldPlaying carries the
 * wanted state across a seek.
 */
#include "scenes/EnginePlayerController.hpp"

#include <cmath>

#include "engine/Log.hpp"
#include "engine/Time.hpp"

namespace Orvanta {

using Engine::Debug;

// Reuses a video player or audio source already on the object and adds one only if it is missing.
// The audio source does not start by itself, since OnFrame drives it from the player's state.
void EnginePlayerController::OnCreate() {
  PlaybackControllerBase::OnCreate();
  actionQueue.clear();
  auto* p = GetComponent<Engine::VideoPlayer>();
  if (!p) p = gameObject()->AddComponent<Engine::VideoPlayer>();
  p->source = Engine::VideoSource::Url;
  p->skipOnDrop = false;
  player = p;
  auto* a = GetComponent<Engine::AudioSource>();
  if (!a) a = gameObject()->AddComponent<Engine::AudioSource>();
  a->playOnAwake = false;
  playerAudio = a;
  Engine::Ref<EnginePlayerController> self(this);
  subs_.AddFor(p->loopPointReached, self, [](EnginePlayerController* c) {
    // Set for looping videos too, before PlayerEnd returns early for them, because a running seek
    // needs it to notice the wrap.
    c->loopSeen_ = true;
    Debug::LogWarning("EnginePlayerController PlayerEnd() called.");
    c->PlayerEnd();
  });
  subs_.AddFor(p->errorReceived, self, [](EnginePlayerController* c, const std::string&) { c->hasError = true; });
  isDoingAction = false;
  shouldPlaying = false;
}

void EnginePlayerController::OnDestroy() {
  subs_.Reset();
  PlaybackControllerBase::OnDestroy();
}

void EnginePlayerController::OnFrame() {
  UpdateAction();
  auto* p = player.Get();
  // The player's own sound follows its play state through the audio source.
  if (auto* a = playerAudio.Get(); a && p) {
    // The stream is set only when it differs, so the source is not given the same stream again
    // each frame.
    if (auto stream = p->audioStream(); stream && a->stream() != stream) a->SetStream(stream);
    // While a load or seek has the source disabled, its play state is left alone.
    if (a->enabled() && a->stream()) {
      if (p->isPlaying() && !a->isPlaying()) {
        if (a->isPaused())
          a->UnPause();
        else
          a->Play();
      } else if (!p->isPlaying() && a->isPlaying()) {
        a->Pause();
      }
    }
  }
  showTime = p ? static_cast<float>(p->time()) : 0;
  showFrame = p ? static_cast<float>(p->frame()) : 0;
  showTotalFrame = p ? static_cast<float>(p->frameCount()) : 0;
  showIsPlaying = isPlaying();
  showPrepared = p && p->isPrepared();
}

void EnginePlayerController::UpdateAction() {
  // After an error the commands still waiting stay in the queue and are not run.
  if (isDoingAction || hasError || actionQueue.empty()) return;
  ActionQueueName next = actionQueue.front();
  actionQueue.pop_front();
  // Set before the task starts, so isPlayReady is already false and no second command can begin.
  isDoingAction = true;
  switch (next) {
    case ActionQueueName::load: StartTask(LoadAction()); break;
    case ActionQueueName::play: StartTask(PlayAction()); break;
    case ActionQueueName::pause: StartTask(PauseAction()); break;
    case ActionQueueName::seek: StartTask(SeekToAction()); break;
  }
}

void EnginePlayerController::SetAudioEnabled(bool enabled) {
  if (auto* a = playerAudio.Get()) a->SetEnabled(enabled);
}

// The player is fetched again after each wait, because it may be gone by the next frame.
Engine::Task EnginePlayerController::LoadAction() {
  isDoingAction = true;
  co_await Engine::NextFrame();
  SetAudioEnabled(false);
  co_await Engine::NextFrame();
  if (auto* p = player.Get()) p->url = uri;
  co_await Engine::NextFrame();
  if (auto* p = player.Get()) p->isLooping = isLoop;
  co_await Engine::NextFrame();
  if (auto* p = player.Get()) p->Prepare();
  // An error ends the load here: the player stays busy for good.
  co_await Engine::WaitUntil([this] { return hasError || !player.Get() || player->isPrepared(); });
  if (hasError || !player.Get()) co_return;
  co_await Engine::NextFrame();
  const double rate = player->frameRate();
  // In milliseconds: 300 frames at 30 per second give 10000. A rate of 0 gives 0, which
  // SeekToPercent treats as unknown.
  totalDuration = rate > 0 ? static_cast<int>(static_cast<double>(player->frameCount()) / rate * 1000.0) : 0;
  co_await Engine::NextFrame();
  isDataReady = true;
  SetAudioEnabled(true);
  OnPlayerReady();
  co_await Engine::NextFrame();
  // This only queues the play; -1 means no seek first. It runs from UpdateAction once
  // isDoingAction is cleared below.
  if (isAutoPlay) Play(-1);
  isDoingAction = false;
}

Engine::Task EnginePlayerController::PlayAction() {
  isDoingAction = true;
  co_await Engine::NextFrame();
  if (auto* p = player.Get()) {
    p->playbackSpeed = 1.f;
    p->Play();
  }
  OnPlay();
  co_await Engine::NextFrame();
  isDoingAction = false;
}

Engine::Task EnginePlayerController::PauseAction() {
  isDoingAction = true;
  co_await Engine::NextFrame();
  if (auto* p = player.Get()) p->Pause();
  OnPause();
  co_await Engine::NextFrame();
  isDoingAction = false;
}

// Jumps to the target frame, lets the player run until it gets there, pauses it and resumes only
// if playing is still wanted. seekPosition is read when the task runs, so of several seeks queued
// before that, all go to the latest position.
Engine::Task EnginePlayerController::SeekToAction() {
  isDoingAction = true;
  SetAudioEnabled(false);  // no sound while the player runs forward to the target
  co_await Engine::NextFrame();
  if (auto* p = player.Get()) p->Play();
  co_await Engine::NextFrame();
  auto* p = player.Get();
  if (!p) co_return;
  const auto frames = static_cast<float>(p->frameCount());
  const auto rate = static_cast<float>(p->frameRate());
  // Without a frame rate or frame count there is no frame to aim at: the seek goes to the start.
  std::int64_t target = 0;
  if (frames > 0 && rate > 0) {
    const float lengthMs = frames / rate * 1000.f;
    // Milliseconds to frame: for 300 frames at 30 per second the length is 10000 ms, so position
    // 2500 gives frame 75.
    target = static_cast<std::int64_t>(static_cast<float>(seekPosition) / lengthMs * frames);
  }
  const std::int64_t last = static_cast<std::int64_t>(p->frameCount()) - 1;
  // Frames count from 0, so a 300-frame video ends at 299 and a later target is pulled back to it.
  // With no frame count, last is -1 and the clamp is skipped.
  if (last >= 0 && target > last) target = last;
  if (target < 0) target = 0;
  // Cleared just before the jump, so an earlier end of the video does not cut this seek short.
  loopSeen_ = false;
  p->SetFrame(target);
  const double deadline = Engine::Time::realtimeSinceStartup() + seekTimeoutSeconds;
  const auto seeking = [this, target, last, deadline] {
    auto* vp = player.Get();
    // After a loop the frame is small again and below the target; without loopSeen_ the wait could
    // run on until the time-out.
    if (!vp || hasError || loopSeen_) return false;
    if (Engine::Time::realtimeSinceStartup() >= deadline) return false;
    return vp->frame() < target && vp->frame() < last;
  };
  co_await Engine::WaitWhile(seeking);
  if (auto* vp = player.Get()) vp->Pause();
  co_await Engine::NextFrame();
  // Read after the wait, so a Pause called, or an end reached, during the seek leaves the player
  // paused.
  if (shouldPlaying)
    if (auto* vp = player.Get()) vp->Play();
  SetAudioEnabled(true);
  OnSeek();
  isDoingAction = false;
}

void EnginePlayerController::Load(const std::string& url, bool autoPlay, bool loop) {
  PlaybackControllerBase::Load(url, autoPlay, loop);
  actionQueue.push_back(ActionQueueName::load);
}

// The seek is queued before the play, so playing starts from the new position; a negative position
// keeps the current one. shouldPlaying changes at once, not when the command runs, so the queued
// seek already sees it.
void EnginePlayerController::Play(int position) {
  if (position >= 0) SeekTo(position);
  actionQueue.push_back(ActionQueueName::play);
  shouldPlaying = true;
}

void EnginePlayerController::Pause() {
  actionQueue.push_back(ActionQueueName::pause);
  shouldPlaying = false;
}

void EnginePlayerController::SeekTo(int position) {
  seekPosition = position;
  actionQueue.push_back(ActionQueueName::seek);
}

void EnginePlayerController::SeekToPercent(float percent) {
  if (totalDuration == 0) return;  // before the duration is known
  // percent is a fraction here: 0.25 of 10000 ms gives 2500. SetAudioVolume, in contrast, takes 0
  // to 100.
  seekPosition = static_cast<int>(static_cast<float>(totalDuration) * percent);
  actionQueue.push_back(ActionQueueName::seek);
}

void EnginePlayerController::SetAudioVolume(float percent) {
  const float v = percent / 100.f;
  // Volume goes to both the player's direct output and the audio source, so the two stay equal; 50
  // becomes 0.5.
  if (auto* p = player.Get()) p->SetDirectAudioVolume(0, v);
  if (auto* a = playerAudio.Get()) a->volume = v;
}

void EnginePlayerController::SetMute(bool shouldMute) {
  if (auto* p = player.Get()) p->SetDirectAudioMute(0, shouldMute);
  if (auto* a = playerAudio.Get()) a->mute = shouldMute;
}

// A looping video reports no end and keeps shouldPlaying.
void EnginePlayerController::PlayerEnd() {
  auto* p = player.Get();
  if (p && p->isLooping) return;  // the engine player loops by itself
  shouldPlaying = false;
  OnEnd();
}

bool EnginePlayerController::isPlaying() const {
  auto* p = player.Get();
  return p && p->isPlaying();
}

bool EnginePlayerController::isPlayReady() const {
  auto* p = player.Get();
  return p && p->isPrepared() && isDataReady && !isDoingAction;
}

bool EnginePlayerController::isEnd() const {
  auto* p = player.Get();
  // The end counts from the next-to-last frame on: with 300 frames, 298 is enough. isPlayReady
  // comes first and also ensures that p is not null.
  return isPlayReady() && p->frame() + 2 >= static_cast<std::int64_t>(p->frameCount());
}

int EnginePlayerController::currentTime() const {
  auto* p = player.Get();
  // A negative frame means no frame to measure from, so the time is 0. Frame 75 at 30 per second
  // gives 2500 ms.
  if (!p || p->frameRate() <= 0 || p->frame() < 0) return 0;
  return static_cast<int>(static_cast<double>(p->frame()) / p->frameRate() * 1000.0);
}

float EnginePlayerController::currentPlayProgress() const {
  auto* p = player.Get();
  if (!p || p->frameCount() == 0 || p->frame() < 0) return 0.f;
  return static_cast<float>(p->frame()) / static_cast<float>(p->frameCount());
}

Engine::TexturePtr EnginePlayerController::GetCurrentTexture() const {
  auto* p = player.Get();
  // Only the Y plane, and null while the frame number is negative; planes() gives the full set.
  return p && p->frame() >= 0 ? p->planes().y : nullptr;
}

const Engine::VideoPlaneTextures& EnginePlayerController::planes() const {
  // Static, because the function returns a reference that must outlive the call.
  static const Engine::VideoPlaneTextures none;
  auto* p = player.Get();
  return p ? p->planes() : none;
}

Engine::AudioStreamPtr EnginePlayerController::audioStream() const {
  // Played by this back-end's own audio source.
  return nullptr;
}

int EnginePlayerController::textureWidth() const {
  auto* p = player.Get();
  return p ? p->width() : 0;
}
int EnginePlayerController::textureHeight() const {
  auto* p = player.Get();
  return p ? p->height() : 0;
}

}  // namespace Orvanta
