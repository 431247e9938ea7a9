#pragma once
// The engine's own video player: a component that plays a clip or a URL into a texture.
//
// Decoding runs on a background thread (VideoDecoder); presentation follows the player's clock,
// which Update advances on the main thread (OnFrame does it with the engine's unscaled frame
// time). Every event is raised from Update, on the main thread. Failures do not throw: they are
// logged as errors and raised through errorReceived.
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Texture.hpp"
#include "engine/video/VideoClip.hpp"
#include "engine/video/VideoDecoder.hpp"

namespace Engine {

enum class VideoSource { VideoClip, Url };
enum class VideoAudioOutputMode { None, Direct };

class VideoPlayer : public Component {
 public:
  VideoPlayer() = default;
  ~VideoPlayer() override;

  // What to play: `clip` when source is VideoClip, else `url` (a local path, "file://" path, or
  // http(s) URL). Changing the one in use while a medium is open stops the player; the next
  // Prepare or Play opens the new one.
  VideoSource source = VideoSource::VideoClip;
  VideoClipPtr clip;
  std::string url;

  bool playOnAwake = false;   // Play when the component starts
  bool isLooping = false;     // at the end go on from frame 0 (loopPointReached is raised each time)
  bool skipOnDrop = true;     // skip frames to keep up with the clock (each one raises frameDropped)
  float playbackSpeed = 1.f;  // clock rate; 0 holds the picture
  VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::Direct;
  // How long Update may wait for a frame that is due but not decoded yet; when it still has not
  // come, the clock holds (slow decoding slows playback instead of stalling the frame loop).
  double frameWaitLimit = DefaultFrameWaitLimit();

  // Opens the source and decodes its first frame; prepareCompleted follows (or errorReceived).
  void Prepare();
  // Plays; prepares first when needed. After the end of a non-looping medium it starts again.
  void Play();
  void Pause();
  // Stops and releases the medium: not prepared, frame -1, time 0. The texture object is kept.
  void Stop();

  bool isPrepared() const { return prepared_; }
  bool isPlaying() const { return playWhenPrepared_ || (prepared_ && decoder_.isPlaying()); }
  bool isPaused() const { return prepared_ && !decoder_.isPlaying(); }

  // Index of the frame in texture(), -1 before the first. Setting it seeks (frame-accurately);
  // seekCompleted follows once the frame is shown.
  std::int64_t frame() const { return prepared_ ? decoder_.currentFrame() : -1; }
  void SetFrame(std::int64_t frame);
  std::uint64_t frameCount() const;
  double frameRate() const { return prepared_ ? decoder_.info().frameRate : 0; }
  // The player's clock in seconds.
  double time() const;
  void SetTime(double seconds);
  double length() const { return prepared_ ? decoder_.info().duration : 0; }
  bool canSetTime() const { return true; }
  int width() const { return prepared_ ? decoder_.info().width : 0; }
  int height() const { return prepared_ ? decoder_.info().height : 0; }
  // The current frame (RGBA, bottom-up); null until the first prepare.
  TexturePtr texture() const { return texture_; }

  // The medium's sound for an audio output (track 0 only): interleaved floats at
  // audioSampleRate(), scaled by the direct volume and mute. Callable from an audio thread.
  std::uint16_t audioTrackCount() const { return prepared_ && decoder_.info().hasAudio ? 1 : 0; }
  std::uint16_t GetAudioChannelCount(std::uint16_t track = 0) const;
  std::uint32_t GetAudioSampleRate(std::uint16_t track = 0) const;
  void SetDirectAudioVolume(std::uint16_t track, float volume);
  float GetDirectAudioVolume(std::uint16_t track) const;
  void SetDirectAudioMute(std::uint16_t track, bool mute);
  bool GetDirectAudioMute(std::uint16_t track) const;
  int ReadAudio(float* out, int frames);

  Event<> prepareCompleted;
  Event<> started;
  Event<> loopPointReached;
  Event<> seekCompleted;
  Event<> frameDropped;
  Event<std::int64_t> frameReady;  // the frame index now in texture()
  Event<const std::string&> errorReceived;

  // Advances the player by deltaSeconds of its clock and raises what happened. Main thread.
  void Update(float deltaSeconds);

  // The largest picture side the device shows (its texture limit): larger videos fail as
  // unsupported. 0: no limit.
  static void SetMaxVideoSize(int pixels);
  static int MaxVideoSize();
  static void SetDefaultFrameWaitLimit(double seconds);
  static double DefaultFrameWaitLimit();

  void OnStart() override;
  void OnFrame() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::string CurrentSource() const;
  void Fail(const std::string& message);
  void EnsureTexture();

  VideoDecoder decoder_;
  std::string openedSource_;
  bool open_ = false;      // a medium is opening or open
  bool prepared_ = false;
  bool playWhenPrepared_ = false;
  bool startedPending_ = false;
  std::string pendingError_;
  TexturePtr texture_;
  std::atomic<float> volume_{1.f};
  std::atomic<bool> mute_{false};
};

}  // namespace Engine
