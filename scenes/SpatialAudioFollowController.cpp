/*
 * Plays a sound file through an audio source and keeps it in step with a scene's player. The
 * decoder holds the stream, a play state and a time base from which it computes its position; its
 * calls raise events. The follower finds or adds the decoder in OnCreate, so Initialize must come
 * after that. Initialize opens the file, ties the decoder to the player's play, pause, end and
 * seek events and starts a short delayed playback. From then on the late frame measures the drift
 * between the two clocks and seeks the decoder when it is too large.
 */
#include "scenes/SpatialAudioFollowController.hpp"

#include <cmath>

#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/audio/AudioListener.hpp"
#include "xr/UserRigManager.hpp"

namespace Orvanta {

using Engine::Debug;

// ---- decoder ----

void SpatialAudioDecoder::OnCreate() {
  auto* s = GetComponent<Engine::AudioSource>();
  if (!s) s = gameObject()->AddComponent<Engine::AudioSource>();
  s->playOnAwake = false;
  s->spatialBlend = 0.f;  // a B-format field is played around the listener
  source_ = s;
}

// A failed open leaves stream_ null and the state Invalid, so later Play, Stop and Seek calls
// return without effect and elapsedMs gives 0. The return value tells the caller, and the Error
// event tells the subscribers.
bool SpatialAudioDecoder::Open(const std::string& path) {
  std::string error;
  stream_ = Engine::SoundFileStream::Open(path, &error);
  if (!stream_) {
    Debug::LogError("SpatialAudioDecoder.Open(): cannot open \"" + path + "\": " + error);
    state_ = PlayState::Invalid;
    events.Raise(EventType::Error);
    return false;
  }
  if (auto* s = source_.Get()) s->SetStream(stream_);
  state_ = PlayState::Stopped;
  baseMs_ = 0;
  playedAtBase_ = 0;
  events.Raise(EventType::Opened);
  return true;
}

void SpatialAudioDecoder::Play() {
  auto* s = source_.Get();
  // A repeated call is ignored, so the player's play event and the follower's delayed start can
  // both arrive without starting the source twice or raising Playing twice.
  if (!stream_ || !s || state_ == PlayState::Playing) return;
  if (state_ == PlayState::Paused)
    s->UnPause();
  else
    s->Play();
  state_ = PlayState::Playing;
  events.Raise(EventType::Playing);
}

void SpatialAudioDecoder::Pause() {
  auto* s = source_.Get();
  if (!s || state_ != PlayState::Playing) return;
  s->Pause();
  state_ = PlayState::Paused;
  events.Raise(EventType::Paused);
}

void SpatialAudioDecoder::Stop() {
  auto* s = source_.Get();
  if (!stream_ || state_ == PlayState::Invalid) return;
  if (s) s->Stop();
  state_ = PlayState::Stopped;
  events.Raise(EventType::Stopped);
}

void SpatialAudioDecoder::Seek(double ms) {
  auto* s = source_.Get();
  if (!stream_ || !s) return;
  bool playing = state_ == PlayState::Playing;
  // What was queued is dropped on stop; the stream jumps, then plays on from there.
  s->Stop();
  double clamped = std::max(0.0, ms);
  // Milliseconds become frames: 1500 ms at 48000 Hz is frame 72000.
  stream_->Seek(static_cast<std::int64_t>(clamped / 1000.0 * stream_->sampleRate()));
  s->SetStream(stream_);
  // New time base: elapsedMs adds the frames played from here on to the target time, so both
  // values must be renewed together after the stream has moved.
  baseMs_ = clamped;
  playedAtBase_ = s->streamFramesPlayed();
  // Restarted directly on the source, since state_ stayed Playing and Play() would return at once.
  if (playing) s->Play();
  events.Raise(EventType::Seeked);
}

double SpatialAudioDecoder::elapsedMs() const {
  auto* s = source_.Get();
  if (!stream_ || !s || stream_->sampleRate() <= 0) return 0;
  // With a base of 10000 ms and 24000 frames played since at 48000 Hz, the result is 10500 ms.
  return baseMs_ + static_cast<double>(s->streamFramesPlayed() - playedAtBase_) * 1000.0 / stream_->sampleRate();
}

SpatialAudioDecoder::PlayState SpatialAudioDecoder::playState() const { return state_; }

void SpatialAudioDecoder::SetVolume(float volume) {
  if (auto* s = source_.Get()) s->volume = volume;
}
float SpatialAudioDecoder::volume() const {
  auto* s = source_.Get();
  return s ? s->volume : 0.f;
}

void SpatialAudioDecoder::OnFrame() {
  // Leaving the Playing state here makes Ended fire once per playback, not on each later frame.
  if (state_ == PlayState::Playing && stream_ && stream_->ended()) {
    state_ = PlayState::Stopped;
    events.Raise(EventType::Ended);
  }
}

// ---- follower ----

namespace {
const char* EventName(SpatialAudioDecoder::EventType type) {
  switch (type) {
    case SpatialAudioDecoder::EventType::Opened: return "Opened";
    case SpatialAudioDecoder::EventType::Playing: return "Playing";
    case SpatialAudioDecoder::EventType::Paused: return "Paused";
    case SpatialAudioDecoder::EventType::Stopped: return "Stopped";
    case SpatialAudioDecoder::EventType::Seeked: return "Seeked";
    case SpatialAudioDecoder::EventType::Ended: return "Ended";
    case SpatialAudioDecoder::EventType::Error: return "Error";
  }
  return "Unknown";
}
}  // namespace

void SpatialAudioFollowController::OnCreate() {
  // Zero point of sceneTime, and so of lastSync.
  createdAt_ = Engine::Time::time();
  auto* d = GetComponent<SpatialAudioDecoder>();
  if (!d) d = gameObject()->AddComponent<SpatialAudioDecoder>();
  spatialPlayer = d;
  Engine::Ref<SpatialAudioFollowController> self(this);
  decoderToken_ = d->events.SubscribeFor(self, [](SpatialAudioFollowController* f, SpatialAudioDecoder::EventType t) {
    f->EventCallback(t);
  });
}

void SpatialAudioFollowController::EventCallback(SpatialAudioDecoder::EventType type) {
  Debug::LogFormat("SpatialAudioFollowController.EventCallback(): {0}", EventName(type));
}

void SpatialAudioFollowController::Unsubscribe() { playerSubs_.Reset(); }

void SpatialAudioFollowController::Initialize(const std::string& path, PlaybackControllerBase* externalTimer) {
  // A follower used again for a later load is subscribed once, to the player of that load.
  Unsubscribe();
  filePath = path;
  originPlayer = externalTimer;
  auto* d = spatialPlayer.Get();
  opened = d && d->Open(path);
  Debug::LogFormat("SpatialAudioFollowController.Initialize(): open result={0} path={1}", opened, path);
  // The player's events are subscribed even when the file failed to open; the decoder ignores them
  // without a stream.
  if (!d) return;
  if (externalTimer) {
    d->syncMode = SpatialAudioDecoder::SyncMode::External;
    Engine::Ref<SpatialAudioFollowController> self(this);
    playerSubs_.AddFor(externalTimer->onPlayEvent, self, [](SpatialAudioFollowController* f) {
      if (auto* dec = f->spatialPlayer.Get()) dec->Play();
    });
    playerSubs_.AddFor(externalTimer->onPauseEvent, self, [](SpatialAudioFollowController* f) {
      if (auto* dec = f->spatialPlayer.Get()) dec->Pause();
    });
    playerSubs_.AddFor(externalTimer->onEndEvent, self, [](SpatialAudioFollowController* f) {
      if (auto* dec = f->spatialPlayer.Get()) dec->Stop();
    });
    playerSubs_.AddFor(externalTimer->onSeekEvent, self, [](SpatialAudioFollowController* f) {
      // To where the player goes (its time after the seek), not where it was.
      if (auto* dec = f->spatialPlayer.Get()) dec->Seek(f->GetOriginalPlayerTimeMs());
    });
  } else {
    d->syncMode = SpatialAudioDecoder::SyncMode::Internal;
  }
  // A delayed start left from an earlier Initialize is stopped first, so two of them never run
  // side by side.
  playDelay_.Stop();
  if (opened) playDelay_ = StartTask(Play_Delay());
}

// Starts the track two frames after loading, waits until it plays and then makes a first drift
// check. The decoder is fetched anew after each wait because it may be gone by then; the wait
// condition also ends in that case, so the task does not hang.
Engine::Task SpatialAudioFollowController::Play_Delay() {
  co_await Engine::NextFrame();
  co_await Engine::NextFrame();
  if (auto* d = spatialPlayer.Get()) d->Play();
  co_await Engine::NextFrame();
  co_await Engine::WaitUntil([this] {
    auto* d = spatialPlayer.Get();
    return !d || d->playState() == SpatialAudioDecoder::PlayState::Playing;
  });
  co_await Engine::NextFrame();
  Update_Sync();
}

void SpatialAudioFollowController::SetVolume(float targetVol) {
  if (auto* d = spatialPlayer.Get()) d->SetVolume(targetVol);
}

// The time the track should be at, in ms. With a player this is its clock plus the offset: 10000
// becomes 10280 with the default of 280. Without one it is the decoder's own time, which makes the
// drift zero.
int SpatialAudioFollowController::GetOriginalPlayerTimeMs() const {
  auto* p = originPlayer.Get();
  auto* d = spatialPlayer.Get();
  if (!p) return d ? static_cast<int>(d->elapsedMs()) : 0;
  return p->currentTime() + (useOffset ? externalSyncTimeOffset : 0);
}

float SpatialAudioFollowController::sceneTime() const { return Engine::Time::time() - createdAt_; }

void SpatialAudioFollowController::Update_Sync() {
  auto* d = spatialPlayer.Get();
  if (!d) return;
  const int playerTime = GetOriginalPlayerTimeMs();
  const int drift = std::abs(playerTime - static_cast<int>(d->elapsedMs()));
  // Drift under 80 ms is left alone. From 80 to 699 ms it is corrected only once 5 seconds have
  // passed since lastSync, and from 700 ms at once. For a target of 10280, a track at 10100 is 180
  // off and waits for the interval, while one at 9500 is 780 off and jumps immediately.
  if (drift < minDeltaDiff) return;
  const float now = sceneTime();
  if (drift < maxDeltaDiff && now - lastSync < syncInterval) return;
  // Returning here leaves lastSync as it was, so a skipped correction does not use up the
  // interval.
  if (!originPlayer.Get() || d->playState() != SpatialAudioDecoder::PlayState::Playing) return;
  d->SetExternalClock(playerTime);
  lastSync = now;
}

void SpatialAudioFollowController::OnLateFrame() {
  Update_Sync();
  auto* d = spatialPlayer.Get();
  if (originPlayer.Get() && d && d->playState() == SpatialAudioDecoder::PlayState::Playing) {
    // Handed over on each late frame while the track plays, so the sound field follows the current
    // camera.
    if (auto* s = d->source()) s->fieldHeadRotation = UserRigManager::GetActiveCameraQuaternion();
  }
  test_DecoderPlayState = d ? static_cast<int>(d->playState()) : -1;
  test_VideoPlayTimeMs = GetOriginalPlayerTimeMs();
  test_PlaytimeMS = d ? static_cast<int>(d->elapsedMs()) : 0;
}

void SpatialAudioFollowController::OnDestroy() {
  Unsubscribe();
  if (auto* d = spatialPlayer.Get()) {
    // Unsubscribed before Stop, whose Stopped event would otherwise still call back into this
    // follower. The decoder is a separate component, so its head rotation is released as well.
    d->events.Unsubscribe(decoderToken_);
    d->Stop();
    if (auto* s = d->source()) s->fieldHeadRotation.reset();
  }
}

}  // namespace Orvanta
