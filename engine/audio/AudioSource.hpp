#pragma once
// A sound emitter on a game object: plays a clip (decoded samples) or a stream (a video's audio
// track, a long file) through the audio device.
//
// Settings are plain fields; the device applies them, and moves the source to its object's world
// position, once per frame (and at once on Play). Without an output device every call does
// nothing: the source reports not playing, a time of its pending cursor and a zero spectrum.
//
// 2D and 3D: spatialBlend below 0.5 plays the sound straight to the outputs (stereo as stereo, a
// mono clip centred, no distance attenuation); 0.5 and above places it at the object's position,
// attenuated between minDistance and maxDistance by rolloffMode and panned (with HRTF when the
// device renders for headphones). OpenAL only places mono sound, so a 3D source plays a mono
// mix-down of a stereo clip; mono streams are placed like mono clips, stereo streams always play
// 2D. Four-channel clips and streams are first-order ambisonics (B-format W, X, Y, Z): the sound
// field is played around the listener and turns with the listener's orientation (or with
// fieldHeadRotation); it is not attenuated by distance. A clip's samples are uploaded to the
// device once, when it is first played; changing them afterwards is not heard.
//
// Streams: SetStream attaches an AudioStream; Play starts pulling from it, Pause holds what is
// queued, Stop drops what is queued (the stream itself is not rewound). The stream is fed from the
// audio thread (real device) or from AudioDevice::Render (loopback). streamFramesPlayed() is the
// audio clock of the stream: frames that have gone out of the mixer since the stream was attached.
//
// Disabling the component stops it; enabling it plays when playOnAwake is set. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/audio/AudioStream.hpp"
#include "engine/audio/Spectrum.hpp"
#include "engine/media/AudioClip.hpp"

namespace Engine {

namespace AudioInternal {
class Voice;
}

enum class AudioRolloffMode { Logarithmic = 0, Linear = 1 };

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  // The clip to play. Setting it stops the source and detaches a stream.
  const AudioClipPtr& clip() const { return clip_; }
  void SetClip(AudioClipPtr clip);
  // The stream to play instead of a clip. Setting it stops the source and clears the clip.
  const AudioStreamPtr& stream() const { return stream_; }
  void SetStream(AudioStreamPtr stream);

  bool playOnAwake = false;  // play when enabled (off unless a template turns it on)
  bool loop = false;   // clips only: start over at the end
  bool mute = false;
  float volume = 1.f;  // linear gain, clamped to [0, 1]
  float pitch = 1.f;   // playback rate
  float spatialBlend = 0.f;  // 0: 2D, 1: 3D (see above)
  // Kept for the code that sets it; HRTF is the device's choice for every 3D source.
  bool spatialize = false;
  float minDistance = 1.f;    // full volume up to here (3D)
  float maxDistance = 500.f;  // attenuation stops here (Logarithmic) or reaches silence (Linear)
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  // B-format only: when set, the sound field is heard as by a head with this world rotation
  // instead of through the AudioListener (an ambisonic player that tracks the head itself).
  std::optional<Quaternion> fieldHeadRotation;

  // Plays from the start (or from a time set while stopped); restarts a playing source.
  void Play();
  // Plays after `seconds` of the engine's unscaled clock; the source counts as playing meanwhile.
  void PlayDelayed(float seconds);
  // Plays the clip once at a world position from a temporary object that goes when it has ended.
  static void PlayClipAtPoint(AudioClipPtr clip, const Vector3& position, float volume = 1.f);
  void Stop();
  void Pause();
  void UnPause();

  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // The play cursor in seconds (clips: position in the clip; streams: time played). Setting it on
  // a clip seeks, or sets where the next Play starts; streams cannot seek.
  float time() const;
  void SetTime(float seconds);
  std::int64_t timeSamples() const;
  void SetTimeSamples(std::int64_t frame);

  // The magnitude spectrum of what the source plays now: samples.size() values (a power of two
  // from 64 to 8192) over the last 2 * samples.size() frames of the channel before the play
  // cursor, scaled by the source's volume (0 when muted), before 3D attenuation and panning. Value
  // k is frequency k * rate / (2 * samples.size()) at the clip's or stream's own rate: with 64
  // values at 48 kHz, 375 Hz apart, 0 Hz to 23.6 kHz (see Spectrum.hpp for the scaling). Zeros
  // when the source is not playing (also while a delayed start waits), for a channel it does not
  // have or a size that is not valid.
  void GetSpectrumData(std::span<float> samples, int channel, FFTWindow window) const;
  std::vector<float> GetSpectrumData(int values = 64, int channel = 0,
                                     FFTWindow window = FFTWindow::Rectangular) const;

  // Streams: frames played since the stream was attached, and whether that count is a clock
  // (false without a device or while not playing, so a video falls back to its own clock).
  std::int64_t streamFramesPlayed() const;
  bool hasAudioClock() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The sources enabled now, in the order they were enabled (the device updates them).
  static const std::vector<AudioSource*>& liveSources();
  // The device's per-frame step for every live source: delayed starts, settings, position,
  // temporary objects that have finished.
  static void UpdateAll();

 private:
  void StartNow();
  void Sync();
  bool EnsureVoice();
  void ReleaseVoice();
  bool wantsSpatial() const { return spatialBlend >= 0.5f; }
  int playedChannels() const;
  float effectiveGain() const;

  AudioClipPtr clip_;
  AudioStreamPtr stream_;
  std::shared_ptr<AudioInternal::Voice> voice_;
  std::uint64_t voiceGeneration_ = 0;
  bool voiceMono_ = false;      // the voice holds the clip's mono mix-down
  bool scheduled_ = false;      // PlayDelayed is waiting
  double startAt_ = 0;          // unscaled time the delayed start is due
  double remainingDelay_ = 0;   // kept while a delayed start is paused
  bool paused_ = false;
  std::int64_t pendingFrame_ = 0;  // where the next Play starts (clips)
  bool oneShot_ = false;           // a PlayClipAtPoint object: destroyed once finished
  bool startedOnce_ = false;       // the one-shot has started playing
};

}  // namespace Engine
