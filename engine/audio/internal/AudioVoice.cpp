/*
 * Drives one OpenAL source that plays either a single uploaded buffer or a stream passed through a
 * small queue of reused buffers. SetBuffer or SetStream picks the content, Apply writes the
 * settings, and the play controls record the wanted state in want_. A stream sounds only as long
 * as Pump is called again and again: it takes back played buffers, refills them and restarts a
 * source that ran dry. mutex_ guards this shared state, and the methods ending in Locked expect it
 * to be held. generation_ tells whether the source still belongs to the current device.
 */
#include "engine/audio/internal/AudioVoice.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.hpp"

namespace Engine::AudioInternal {
namespace {
constexpr int kQueueBuffers = 4;
constexpr int kQueueFrames = 1024;       // per buffer: 4 x 1024 frames is about 85 ms at 48 kHz
constexpr int kHistoryFrames = 16384;    // enough for the largest spectrum (2 x 8192 frames)
}  // namespace

// Returns 0 for a layout the device cannot take, such as 3 channels, or 4 without B-format
// support. UploadBuffer then leaves the buffer untouched, and SetStream falls back to one channel.
ALenum BufferFormat(int channels) {
  const auto& caps = AudioDevice::capabilities();
  switch (channels) {
    case 1: return caps.float32 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_MONO16;
    case 2: return caps.float32 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_STEREO16;
    case 4:
      if (!caps.bformat) return 0;
      return caps.float32 ? AL_FORMAT_BFORMAT3D_FLOAT32 : AL_FORMAT_BFORMAT3D_16;
    default: return 0;
  }
}

void UploadBuffer(ALuint buffer, const float* samples, int frames, int channels, int rate) {
  const ALenum format = BufferFormat(channels);
  if (!format || frames <= 0) return;
  const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels);
  if (AudioDevice::capabilities().float32) {
    alBufferData(buffer, format, samples, static_cast<ALsizei>(count * sizeof(float)), rate);
    return;
  }
  // Without float support the samples become 16-bit. Clamping comes first because a value such as
  // 1.5 would not fit; it becomes 32767, and -1.0 becomes -32767.
  std::vector<std::int16_t> pcm(count);
  for (size_t i = 0; i < count; ++i)
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.f, 1.f) * 32767.f));
  alBufferData(buffer, format, pcm.data(), static_cast<ALsizei>(count * sizeof(std::int16_t)), rate);
}

// Gives the channel count a clip is played with: a 6-channel clip, or a 4-channel one without
// B-format support, counts as 1.
int PlayedChannels(const AudioClip& clip, bool mono) {
  if (mono) return 1;
  if (clip.channels == 1 || clip.channels == 2) return clip.channels;
  if (clip.channels == 4 && AudioDevice::capabilities().bformat) return 4;
  return 1;
}

Voice::Voice() : generation_(AudioDevice::generation()) {
  if (!AudioDevice::isOpen()) return;
  // Clears any earlier error so that the check below speaks only for alGenSources. If that fails,
  // source_ stays 0 and the other methods do nothing.
  alGetError();
  alGenSources(1, &source_);
  if (alGetError() != AL_NO_ERROR) source_ = 0;
}

Voice::~Voice() { Release(); }

void Voice::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The names are deleted only while the device generation they were made under is current; under
  // another one the same numbers could belong to different objects. Only the stream's own buffers
  // are deleted here, while one given to SetBuffer is merely detached.
  if (source_ && generation_ == AudioDevice::generation()) {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
  }
  source_ = 0;
  buffers_.clear();
  free_.clear();
  queue_.clear();
  stream_.reset();
  want_ = Want::Stopped;
}

bool Voice::alive() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return source_ != 0 && generation_ == AudioDevice::generation();
}

void Voice::SetBuffer(ALuint buffer, int channels) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!source_) return;
  // The source must be stopped before its buffer changes, since OpenAL refuses to swap the buffer
  // of a playing or paused source.
  alSourceStop(source_);
  DropQueueLocked();
  stream_.reset();
  alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer));
  // A buffer of 0 leaves channels_ at 0, which makes Play return without starting anything.
  channels_ = buffer ? channels : 0;
  want_ = Want::Stopped;
}

void Voice::SetStream(AudioStreamPtr stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!source_) return;
  alSourceStop(source_);
  DropQueueLocked();
  alSourcei(source_, AL_BUFFER, 0);
  stream_ = std::move(stream);
  want_ = Want::Stopped;
  // Three counters start together but mean different things: unqueuedFrames_ is the base of the
  // play clock, readIndex_ counts frames queued from the stream, and headReadIndex_ is the stream
  // index of the first frame in the queue. They part when Stop drops frames that were queued but
  // not heard.
  unqueuedFrames_ = headReadIndex_ = readIndex_ = 0;
  ended_ = false;
  history_.clear();
  channels_ = 0;
  if (!stream_) return;
  streamChannels_ = stream_->channels();
  streamRate_ = stream_->sampleRate();
  // A stream with a layout the device cannot take plays its first channel (W of B-format) alone.
  channels_ = BufferFormat(streamChannels_) ? streamChannels_ : 1;
  // The queue buffers are made once and reused by later streams. All of them are free here,
  // because the old queue has just been dropped.
  if (buffers_.empty()) {
    buffers_.resize(kQueueBuffers);
    alGenBuffers(kQueueBuffers, buffers_.data());
  }
  free_ = buffers_;
  // The history keeps the stream's own channel count, even when only the first channel is played,
  // so RecentSamples can still read the others.
  history_.assign(static_cast<size_t>(kHistoryFrames) * static_cast<size_t>(std::max(1, streamChannels_)), 0.f);
}

bool Voice::streaming() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stream_ != nullptr;
}

void Voice::Apply(const VoiceSettings& s) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!source_) return;
  const auto& caps = AudioDevice::capabilities();
  const bool bformat = channels_ == 4;
  const bool placed = s.spatial && channels_ == 1;
  alSourcef(source_, AL_GAIN, std::clamp(s.gain, 0.f, 1.f));
  // OpenAL needs a pitch above zero, so a setting of 0 or less plays at 0.01 instead of stopping.
  alSourcef(source_, AL_PITCH, std::clamp(s.pitch, 0.01f, 10.f));
  // Looping stays off for streams: a looping source does not mark its queued buffers as processed,
  // so Pump would never get one back to refill.
  alSourcei(source_, AL_LOOPING, (!stream_ && s.loop) ? AL_TRUE : AL_FALSE);
  if (placed) {
    const Vector3 p = ToAl(s.position);
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(source_, AL_POSITION, p.x, p.y, p.z);
    alSourcef(source_, AL_REFERENCE_DISTANCE, std::max(0.f, s.minDistance));
    // The maximum is kept from falling below the minimum: 10 and 5 give 10 for both.
    alSourcef(source_, AL_MAX_DISTANCE, std::max(s.minDistance, s.maxDistance));
    alSourcef(source_, AL_ROLLOFF_FACTOR, 1.f);
    if (caps.sourceDistanceModel)
      alSourcei(source_, AL_DISTANCE_MODEL, s.linearRolloff ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
  } else {
    // B-format turns with the listener, so it stays in world space (or turns against a head
    // rotation of its own, relative to the listener); everything else is heard as if at the
    // listener's head.
    alSourcei(source_, AL_SOURCE_RELATIVE, bformat && !s.ownHead ? AL_FALSE : AL_TRUE);
    alSource3f(source_, AL_POSITION, 0.f, 0.f, 0.f);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 0.f);
  }
  if (bformat) {
    // The field's front and up as the head sees them.
    const Quaternion toHead = s.ownHead ? glm::inverse(s.headRotation) : Quaternion(1, 0, 0, 0);
    const Vector3 at = ToAl(toHead * Math::forward), up = ToAl(toHead * Math::up);
    const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
    alSourcefv(source_, AL_ORIENTATION, orientation);
  }
  if (caps.spatializeControl) alSourcei(source_, AL_SOURCE_SPATIALIZE_SOFT, placed ? AL_TRUE : AL_FALSE);
  // Stereo goes straight to the matching outputs, past any virtual speaker or HRTF rendering.
  if (caps.directChannels) alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, channels_ == 2 ? AL_TRUE : AL_FALSE);
}

// Restarts a buffer even when it is playing, but leaves a playing stream alone and ignores
// startFrame for streams. The lock ends before Pump is called because Pump takes the same mutex,
// which cannot be locked twice by one thread.
void Voice::Play(std::int64_t startFrame) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!source_) return;
    if (!stream_) {
      if (!channels_) return;
      alSourceStop(source_);
      // An offset set on a stopped source applies when it starts.
      if (startFrame > 0) alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(startFrame));
      alSourcePlay(source_);
      want_ = Want::Playing;
      return;
    }
    if (want_ == Want::Playing) return;
    want_ = Want::Playing;
    ended_ = false;
  }
  Pump();
}

void Voice::Pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!source_ || want_ != Want::Playing) return;
  alSourcePause(source_);
  // Pump checks want_ before it refills or starts the source, so this is what keeps a paused
  // stream from being started again.
  want_ = Want::Paused;
}

void Voice::Resume() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!source_ || want_ != Want::Paused) return;
    want_ = Want::Playing;
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // Only a source that is really paused is started here. A buffer that had already ended is not
    // replayed, and a stream that had run dry is left to Pump, which removes the played buffers
    // first.
    if (state == AL_PAUSED) alSourcePlay(source_);
    if (!stream_) return;
  }
  Pump();
}

void Voice::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!source_) return;
  if (stream_) {
    // The clock is read before the queue goes, since it depends on the source's offset. With 5000
    // frames played and 7000 queued in total, the count stays at 5000 and the other 2000 are lost.
    const std::int64_t played = FramesPlayedLocked();
    alSourceStop(source_);
    DropQueueLocked();
    unqueuedFrames_ = played;
  } else {
    alSourceStop(source_);
    alSourceRewind(source_);
  }
  want_ = Want::Stopped;
}

bool Voice::isPlaying() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!source_ || generation_ != AudioDevice::generation()) return false;
  // A stream that is waiting for data still counts as playing; it ends only when Pump finds it
  // finished and the queue empty.
  if (stream_) return want_ == Want::Playing && !ended_;
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

bool Voice::isPaused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return source_ && want_ == Want::Paused;
}

std::int64_t Voice::offsetFrames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!source_) return 0;
  if (stream_) return FramesPlayedLocked();
  ALint state = 0, offset = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING && state != AL_PAUSED) return 0;
  alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
  return offset;
}

void Voice::SetOffsetFrames(std::int64_t frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!source_ || stream_) return;
  alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(std::max<std::int64_t>(0, frame)));
}

void Voice::DropQueueLocked() {
  if (!source_) return;
  alSourcei(source_, AL_BUFFER, 0);  // detaches every queued buffer of a stopped source
  for (const Queued& q : queue_) free_.push_back(q.buffer);
  queue_.clear();
  // The dropped frames are already in readIndex_, so the head moves up to it and the next queued
  // buffer gets the right place in the history. Frames gathered but not yet queued are discarded
  // as well.
  headReadIndex_ = readIndex_;
  scratchFrames_ = 0;
}

std::int64_t Voice::FramesPlayedLocked() const {
  if (!source_ || queue_.empty()) return unqueuedFrames_;
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  // A stopped source reports offset 0, which would make the clock jump back, so the whole queue is
  // counted instead.
  if (state == AL_STOPPED) {
    // Ran dry: every queued buffer has played.
    std::int64_t sum = unqueuedFrames_;
    for (const Queued& q : queue_) sum += q.frames;
    return sum;
  }
  if (state != AL_PLAYING && state != AL_PAUSED) return unqueuedFrames_;
  ALint offset = 0;
  alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
  // The offset runs from the start of the queue and includes played buffers not yet taken back:
  // 2048 unqueued frames and an offset of 300 make 2348.
  return unqueuedFrames_ + offset;
}

std::int64_t Voice::framesPlayed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stream_ ? FramesPlayedLocked() : 0;
}

void Voice::Pump() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!source_ || !stream_ || generation_ != AudioDevice::generation()) return;
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  // OpenAL returns buffers in the order they were queued, so the front entry of queue_ holds the
  // frame count of the one just returned. Both counters advance by it as the offset shrinks by the
  // same amount, which keeps the clock steady.
  for (; processed > 0 && !queue_.empty(); --processed) {
    ALuint b = 0;
    alSourceUnqueueBuffers(source_, 1, &b);
    unqueuedFrames_ += queue_.front().frames;
    headReadIndex_ += queue_.front().frames;
    queue_.pop_front();
    free_.push_back(b);
  }
  if (want_ != Want::Playing) return;

  // Small deliveries are gathered into whole buffers, unless the queue is running short.
  const int inChannels = std::max(1, streamChannels_);
  // The size stays the same for a given stream, so frames gathered by an earlier call are kept in
  // place.
  scratch_.resize(static_cast<size_t>(kQueueFrames) * static_cast<size_t>(inChannels));
  std::vector<float> mono;
  while (!free_.empty()) {
    while (scratchFrames_ < kQueueFrames) {
      const int n = stream_->Read(scratch_.data() + static_cast<size_t>(scratchFrames_) * inChannels,
                                  kQueueFrames - scratchFrames_);
      if (n <= 0) break;
      scratchFrames_ += n;
    }
    std::int64_t queued = 0;
    for (const Queued& q : queue_) queued += q.frames;
    const int n = scratchFrames_;
    // A partial block of 300 frames waits while at least 1024 are queued, but is sent at once when
    // fewer are, or when the stream has ended and no more will come.
    if (n == 0 || (n < kQueueFrames && queued >= kQueueFrames && !stream_->ended())) break;
    for (int f = 0; f < n; ++f) {
      // The history is a ring: stream frame 16385 overwrites slot 1.
      const size_t slot = static_cast<size_t>((readIndex_ + f) % kHistoryFrames) * static_cast<size_t>(inChannels);
      std::copy_n(scratch_.data() + static_cast<size_t>(f) * inChannels, inChannels, history_.data() + slot);
    }
    const float* data = scratch_.data();
    if (channels_ != inChannels) {  // the first channel alone
      mono.resize(static_cast<size_t>(n));
      for (int f = 0; f < n; ++f) mono[static_cast<size_t>(f)] = scratch_[static_cast<size_t>(f) * inChannels];
      data = mono.data();
    }
    const ALuint b = free_.back();
    free_.pop_back();
    UploadBuffer(b, data, n, channels_, streamRate_);
    alSourceQueueBuffers(source_, 1, &b);
    queue_.push_back({b, n});
    readIndex_ += n;
    scratchFrames_ = 0;
  }
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING && !queue_.empty()) alSourcePlay(source_);  // first start, or after running dry
  // The end is reached only when the last buffer has been played and taken back, so it shows on a
  // later call than the one that queued it.
  ended_ = queue_.empty() && scratchFrames_ == 0 && stream_->ended();
}

void Voice::RecentSamples(int channel, std::span<float> out) const {
  std::fill(out.begin(), out.end(), 0.f);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!stream_ || history_.empty() || channel < 0 || channel >= std::max(1, streamChannels_)) return;
  ALint offset = 0, state = 0;
  if (source_) {
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_PAUSED) alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
  }
  // The window ends at the frame now being heard, not at the newest one read, which may be
  // thousands of frames ahead.
  const std::int64_t end = std::min(readIndex_, headReadIndex_ + offset);
  const std::int64_t n = static_cast<std::int64_t>(out.size());
  const int inChannels = std::max(1, streamChannels_);
  for (std::int64_t i = 0; i < n && i < kHistoryFrames; ++i) {
    const std::int64_t frame = end - n + i;
    // Frames before the stream's start, or already overwritten in the ring, stay zero: with 128
    // values and an end at frame 100, the first 28 are zero.
    if (frame < 0 || frame < readIndex_ - kHistoryFrames) continue;
    out[static_cast<size_t>(i)] = history_[static_cast<size_t>(frame % kHistoryFrames) * inChannels + channel];
  }
}

}  // namespace Engine::AudioInternal
