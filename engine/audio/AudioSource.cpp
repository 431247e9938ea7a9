/*
 * Plays a clip or a stream through a voice that is created on demand and replaced when the device
 * or the needed buffer changes. Play goes through StartNow, which obtains the voice, applies the
 * settings and starts it; a delayed start only records a time, and UpdateAll starts it when due.
 * UpdateAll runs from the device's per-frame update and calls Sync on the enabled sources, which
 * is how changed fields and transforms reach a sounding voice. A voice's state counts only while
 * its generation matches the device's.
 */
#include "engine/audio/AudioSource.hpp"

#include <algorithm>

#include "engine/Time.hpp"
#include "engine/audio/AudioDevice.hpp"
#include "engine/audio/internal/AudioVoice.hpp"

namespace Engine {
namespace {
std::vector<AudioSource*>& Live() {
  static auto* list = new std::vector<AudioSource*>();
  return *list;
}
// Tolerance for rounding in the time sums, so a start due exactly now is not put off by a frame.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() {
  std::erase(Live(), this);
  if (voice_) voice_->Release();
}

const std::vector<AudioSource*>& AudioSource::liveSources() { return Live(); }

void AudioSource::ReleaseVoice() {
  if (voice_) voice_->Release();
  voice_.reset();
}

// The voice is released before the old clip is dropped, so it no longer uses that clip's buffer
// when the device purges it. Clip and stream exclude each other, as in SetStream.
void AudioSource::SetClip(AudioClipPtr clip) {
  Stop();
  ReleaseVoice();
  clip_ = std::move(clip);
  stream_.reset();
}

void AudioSource::SetStream(AudioStreamPtr stream) {
  Stop();
  ReleaseVoice();
  stream_ = std::move(stream);
  clip_.reset();
}

// Makes voice_ usable for the current clip or stream, reusing it where possible. False means no
// device, nothing to play, or a voice or buffer that could not be made.
bool AudioSource::EnsureVoice() {
  if (!AudioDevice::EnsureOpen()) return false;
  if (voice_ && (voiceGeneration_ != AudioDevice::generation() || !voice_->alive())) voice_.reset();
  // OpenAL normally positions only mono buffers, so a spatial clip is played mixed down.
  // Four-channel clips are exempt here.
  const bool mono = clip_ && wantsSpatial() && clip_->channels != 4;
  if (voice_ && clip_ && mono != voiceMono_) voice_.reset();  // the other buffer of the clip
  if (voice_) return true;
  if (!clip_ && !stream_) return false;
  voice_ = AudioInternal::CreateVoice();
  if (!voice_) return false;
  voiceGeneration_ = AudioDevice::generation();
  voiceMono_ = mono;
  if (stream_) {
    voice_->SetStream(stream_);
  } else {
    const ALuint buffer = AudioInternal::ClipBuffer(clip_, mono);
    if (!buffer) {
      voice_.reset();
      return false;
    }
    voice_->SetBuffer(buffer, AudioInternal::PlayedChannels(*clip_, mono));
  }
  return true;
}

float AudioSource::effectiveGain() const { return mute ? 0.f : std::clamp(volume, 0.f, 1.f); }

// Pushes the current fields and the transform's position to the voice; does nothing without one.
void AudioSource::Sync() {
  if (!voice_) return;
  // A change between 2D and 3D swaps a stereo clip's buffer; playback goes on where it was.
  const bool mono = clip_ && wantsSpatial() && clip_->channels != 4;
  // The position and play state are read before the voice is released, as they are lost with it.
  // EnsureVoice updates voiceMono_, so the nested Sync skips this branch and only applies the
  // settings before playback resumes. A stopped source falls through to the normal path.
  if (clip_ && mono != voiceMono_) {
    const bool playing = voice_->isPlaying(), paused = voice_->isPaused();
    const std::int64_t at = voice_->offsetFrames();
    ReleaseVoice();
    if (!EnsureVoice()) return;
    if (playing || paused) {
      Sync();
      voice_->Play(at);
      if (paused) voice_->Pause();
      return;
    }
  }
  AudioInternal::VoiceSettings s;
  s.spatial = wantsSpatial();
  s.loop = loop;
  s.gain = effectiveGain();
  s.pitch = pitch;
  s.minDistance = minDistance;
  s.maxDistance = maxDistance;
  s.linearRolloff = rolloffMode == AudioRolloffMode::Linear;
  if (Transform* t = transform()) s.position = t->position();
  s.ownHead = fieldHeadRotation.has_value();
  if (fieldHeadRotation) s.headRotation = *fieldHeadRotation;
  voice_->Apply(s);
}

// The pending position is used once: after SetTimeSamples(1000) on a stopped clip, the first Play
// starts at frame 1000 and the next at 0. startedOnce_ is set even if no voice can be had, so a
// one-shot that fails to start is still cleaned up.
void AudioSource::StartNow() {
  startedOnce_ = true;
  const std::int64_t from = pendingFrame_;
  pendingFrame_ = 0;
  if (!EnsureVoice()) return;
  // Settings go in before Play, so the first samples already have the right gain and position.
  Sync();
  voice_->Play(from);
}

void AudioSource::Play() {
  scheduled_ = false;
  paused_ = false;
  if (!clip_ && !stream_) return;
  StartNow();
}

void AudioSource::PlayDelayed(float seconds) {
  if (seconds <= 0) {
    Play();
    return;
  }
  // Without a device nothing is scheduled; otherwise isPlaying would report a start that cannot
  // happen.
  if ((!clip_ && !stream_) || !AudioDevice::EnsureOpen()) return;
  if (voice_) voice_->Stop();
  paused_ = false;
  scheduled_ = true;
  startAt_ = Time::unscaledTimeAsDouble() + seconds;
}

void AudioSource::PlayClipAtPoint(AudioClipPtr clip, const Vector3& position, float volume) {
  if (!clip || !AudioDevice::EnsureOpen()) return;
  GameObject* go = GameObject::Create("One shot audio");
  go->transform()->SetPosition(position);
  auto* s = go->AddComponent<AudioSource>();
  s->SetClip(std::move(clip));
  s->spatialBlend = 1.f;
  s->volume = volume;
  // Marks the object for UpdateAll to destroy once playback has ended.
  s->oneShot_ = true;
  s->Play();
}

void AudioSource::Stop() {
  scheduled_ = false;
  paused_ = false;
  pendingFrame_ = 0;
  if (voice_) voice_->Stop();
}

void AudioSource::Pause() {
  if (scheduled_ && !paused_) {
    // A paused delay is kept as time left: with 3 s scheduled and paused after 1 s, 2 s remain,
    // and UnPause at time 10 sets the start to 12.
    remainingDelay_ = std::max(0.0, startAt_ - Time::unscaledTimeAsDouble());
    paused_ = true;
  } else if (voice_ && voice_->isPlaying()) {
    voice_->Pause();
    paused_ = true;
  }
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  if (scheduled_) startAt_ = Time::unscaledTimeAsDouble() + remainingDelay_;
  else if (voice_) voice_->Resume();
}

// A pending delayed start counts as playing unless it is paused.
bool AudioSource::isPlaying() const {
  if (scheduled_) return !paused_;
  return voice_ && voiceGeneration_ == AudioDevice::generation() && voice_->isPlaying();
}

std::int64_t AudioSource::timeSamples() const {
  if (voice_ && voiceGeneration_ == AudioDevice::generation() && (voice_->isPlaying() || voice_->isPaused()))
    return voice_->offsetFrames();
  if (stream_) return streamFramesPlayed();
  return pendingFrame_;
}

float AudioSource::time() const {
  const int rate = stream_ ? stream_->sampleRate() : clip_ ? clip_->frequency : 0;
  return rate > 0 ? static_cast<float>(static_cast<double>(timeSamples()) / rate) : 0.f;
}

// Clamps to the last frame, so 5000 on a clip of 1000 frames becomes 999. A voice that is playing
// or paused moves at once; otherwise the frame waits for the next start. Ignored for streams.
void AudioSource::SetTimeSamples(std::int64_t frame) {
  if (!clip_ || stream_) return;
  frame = std::clamp<std::int64_t>(frame, 0, std::max<std::int64_t>(0, clip_->frameCount() - 1));
  if (voice_ && (voice_->isPlaying() || voice_->isPaused())) voice_->SetOffsetFrames(frame);
  else pendingFrame_ = frame;
}

void AudioSource::SetTime(float seconds) {
  if (!clip_ || clip_->frequency <= 0) return;
  SetTimeSamples(static_cast<std::int64_t>(static_cast<double>(std::max(0.f, seconds)) * clip_->frequency));
}

// Analyses the 2n frames just before the playback cursor, scaled by the effective gain, so a muted
// source gives zeros. The output is cleared first, which makes every early return a silent
// spectrum.
void AudioSource::GetSpectrumData(std::span<float> samples, int channel, FFTWindow window) const {
  std::fill(samples.begin(), samples.end(), 0.f);
  const int n = static_cast<int>(samples.size());
  if (!Spectrum::IsValidSize(n) || scheduled_ || !voice_ || !voice_->isPlaying()) return;
  std::vector<float> signal(static_cast<size_t>(2 * n), 0.f);
  if (stream_) {
    voice_->RecentSamples(channel, signal);
  } else {
    if (!clip_ || channel < 0 || channel >= clip_->channels) return;
    const std::int64_t frames = clip_->frameCount();
    const std::int64_t cursor = voice_->offsetFrames();
    for (int i = 0; i < 2 * n; ++i) {
      // With n = 256 and the cursor at 100 the window starts at -412. A looping clip of 1000
      // frames wraps that to 588; a non-looping one leaves those samples zero.
      std::int64_t f = cursor - 2 * n + i;
      if (f < 0) {
        if (!loop) continue;
        f = ((f % frames) + frames) % frames;
      }
      if (f >= frames) continue;
      signal[static_cast<size_t>(i)] = clip_->samples[static_cast<size_t>(f * clip_->channels + channel)];
    }
  }
  const float gain = effectiveGain();
  for (float& s : signal) s *= gain;
  Spectrum::Compute(signal, samples, window);
}

std::vector<float> AudioSource::GetSpectrumData(int values, int channel, FFTWindow window) const {
  std::vector<float> out(static_cast<size_t>(std::max(0, values)), 0.f);
  GetSpectrumData(out, channel, window);
  return out;
}

std::int64_t AudioSource::streamFramesPlayed() const {
  return stream_ && voice_ && voiceGeneration_ == AudioDevice::generation() ? voice_->framesPlayed() : 0;
}

bool AudioSource::hasAudioClock() const {
  return stream_ && voice_ && voiceGeneration_ == AudioDevice::generation() && voice_->isPlaying();
}

void AudioSource::OnEnable() {
  Live().push_back(this);
  AudioDevice::EnsureOpen();
  if (playOnAwake) Play();
}

// Stop also cancels a delayed start, but the voice is kept for reuse; OnDestroy releases it.
void AudioSource::OnDisable() {
  std::erase(Live(), this);
  Stop();
}

void AudioSource::OnDestroy() {
  std::erase(Live(), this);
  ReleaseVoice();
}

void AudioSource::UpdateAll() {
  const double now = Time::unscaledTimeAsDouble();
  const std::vector<AudioSource*> sources = Live();  // a hook may enable or disable sources
  for (AudioSource* s : sources) {
    if (s->IsDestroyed() || std::find(Live().begin(), Live().end(), s) == Live().end()) continue;
    if (s->scheduled_ && !s->paused_ && now + kTimeEpsilon >= s->startAt_) {
      s->scheduled_ = false;
      s->StartNow();
    }
    s->Sync();
    // startedOnce_ keeps a one-shot that has not begun from being destroyed, and the pause check
    // spares one that is only paused.
    if (s->oneShot_ && s->startedOnce_ && !s->isPlaying() && !s->paused_) Object::Destroy(s->gameObject());
  }
}

}  // namespace Engine
