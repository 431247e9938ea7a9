#pragma once
// Inside engine/audio only (it includes OpenAL): one OpenAL source playing a clip's buffer or a
// queue of buffers fed from an AudioStream, and the small helpers the device and the sources share.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <optional>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "engine/Math.hpp"
#include "engine/audio/AudioStream.hpp"
#include "engine/media/AudioClip.hpp"

namespace Engine {
enum class AudioRolloffMode;
}

namespace Engine::AudioInternal {

// The engine is left-handed (x right, y up, z forward); OpenAL is right-handed with -z forward.
inline Vector3 ToAl(const Vector3& v) { return {v.x, v.y, -v.z}; }

// The OpenAL format for buffers of 1, 2 or 4 (B-format) channels, by what the device offers; 0 for
// a count it cannot play.
ALenum BufferFormat(int channels);
// Uploads interleaved float frames into buffer, as floats or converted to 16 bits.
void UploadBuffer(ALuint buffer, const float* samples, int frames, int channels, int rate);
// The buffer of a clip as a source plays it: its own channels (1, 2 or 4) or a mono mix-down
// (for 3D sources and for channel counts OpenAL cannot take). Shared by the sources playing the
// clip; released once no one holds the clip. 0 without a device or for an empty clip.
ALuint ClipBuffer(const AudioClipPtr& clip, bool mono);
// The channel count a clip is played with (see ClipBuffer).
int PlayedChannels(const AudioClip& clip, bool mono);

struct VoiceSettings {
  bool spatial = false;  // placed in 3D (mono) rather than played straight (2D)
  bool loop = false;
  float gain = 1;
  float pitch = 1;
  float minDistance = 1;
  float maxDistance = 500;
  bool linearRolloff = false;
  Vector3 position{0, 0, 0};  // world position, engine frame
  // B-format: heard as by a head with this world rotation instead of the listener's.
  bool ownHead = false;
  Quaternion headRotation{1, 0, 0, 0};
};

class Voice {
 public:
  // Creates an OpenAL source on the open device (alive() false when that failed).
  Voice();
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  // Deletes the OpenAL objects; the voice then does nothing. Idempotent.
  void Release();
  // The source exists on the device that is open now.
  bool alive() const;

  // Clip playback: the buffer (0 detaches) and the channel count it was made with.
  void SetBuffer(ALuint buffer, int channels);
  // Stream playback (null detaches); stops what played.
  void SetStream(AudioStreamPtr stream);
  bool streaming() const;

  void Apply(const VoiceSettings& settings);
  // Plays from a frame (clips) or goes on reading the stream.
  void Play(std::int64_t startFrame);
  void Pause();
  void Resume();
  void Stop();
  bool isPlaying() const;
  bool isPaused() const;
  // The play cursor in frames of the buffer (clips); frames played (streams).
  std::int64_t offsetFrames() const;
  void SetOffsetFrames(std::int64_t frame);

  // Streams: unqueues what was played and queues what the stream has ready; restarts after an
  // underrun. Called by the audio thread or the loopback render.
  void Pump();
  // Streams: frames played so far (the audio clock).
  std::int64_t framesPlayed() const;
  // Streams: the last out.size() frames played of a channel (zeros before the first).
  void RecentSamples(int channel, std::span<float> out) const;

 private:
  enum class Want { Stopped, Playing, Paused };
  struct Queued {
    ALuint buffer;
    int frames;
  };
  std::int64_t FramesPlayedLocked() const;
  void DropQueueLocked();

  mutable std::mutex mutex_;
  std::uint64_t generation_ = 0;
  ALuint source_ = 0;
  int channels_ = 0;
  Want want_ = Want::Stopped;
  // Streaming.
  AudioStreamPtr stream_;
  int streamChannels_ = 0;
  int streamRate_ = 0;
  std::vector<ALuint> buffers_;  // all of this voice's queue buffers
  std::vector<ALuint> free_;
  std::deque<Queued> queue_;
  std::int64_t unqueuedFrames_ = 0;  // frames played by buffers no longer queued
  std::int64_t headReadIndex_ = 0;   // read index (frames since attach) of the queue's first frame
  std::int64_t readIndex_ = 0;       // frames read from the stream since attach
  bool ended_ = false;               // the stream ended and its last buffer has played
  std::vector<float> scratch_;     // frames read but not queued yet (scratchFrames_ of them)
  int scratchFrames_ = 0;
  std::vector<float> history_;       // ring of the last kHistoryFrames frames read, interleaved
};

using VoicePtr = std::shared_ptr<Voice>;
// A new voice on the open device, known to the device (pumped when streaming, released on Close).
VoicePtr CreateVoice();

}  // namespace Engine::AudioInternal
