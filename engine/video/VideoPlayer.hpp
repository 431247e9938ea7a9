#pragma once
// The engine's own video player: a component that plays a clip or a URL into textures.
//
// Decoding runs on a background thread (VideoDecoder); presentation follows the player's clock,
// which Update advances on the main thread (OnFrame does it with the engine's unscaled frame
// time) without ever waiting for the decoder: it shows the newest frame that is ready. Every event
// is raised from Update, on the main thread. Failures do not throw: they are logged as errors and
// raised through errorReceived.
//
// The picture is the decoder's YUV planes, one texture each (see VideoPlaneTextures); a material
// with the shader "Unlit/VideoYUV" converts them to colour on the GPU. The sound is a shared
// AudioStream (audioStream()) that an audio thread keeps as long as it needs.
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Texture.hpp"
#include "engine/render/Material.hpp"
#include "engine/video/VideoClip.hpp"
#include "engine/video/VideoDecoder.hpp"

namespace Engine {

enum class VideoSource { VideoClip, Url };
enum class VideoAudioOutputMode { None, Direct };

// The current frame as textures, rows bottom-up like every texture (sample them without a flip),
// each updated in place with MarkChanged() when a new frame is shown:
//   I420 (layout I420): y R8 width x height; u and v R8 of (width+1)/2 x (height+1)/2; uv null.
//   NV12 (layout NV12): y as above; uv RG8 (U in red, V in green) of the chroma size; u, v null.
// colorSpace is the frame's matrix and range, as the shader's int "_ColorSpace" (see
// VideoColorSpace: 0 BT.601 limited, 1 BT.709 limited, 2 BT.601 full, 3 BT.709 full).
struct VideoPlaneTextures {
  TexturePtr y, u, v, uv;
  VideoPlaneLayout layout = VideoPlaneLayout::I420;
  VideoColorSpace colorSpace = VideoColorSpace::Bt601Limited;

  bool nv12() const { return layout == VideoPlaneLayout::NV12; }
  // Binds the planes for "Unlit/VideoYUV": "_YTex", "_UTex" and "_VTex", or "_UVTex" with the int
  // "_NV12" = 1 ("_NV12" = 0 otherwise), and the int "_ColorSpace".
  void ApplyTo(MaterialProperties& properties) const;
  // The picture as RGBA (out is resized to width x height, RGBA8), converted on the CPU with
  // libswscale. For tests and tools that look at pixels: playback never does this. False before
  // the first frame.
  bool ReadRgba(Texture2D& out) const;
};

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
  // How long Update may wait for a frame that is due but not decoded yet. 0 (the default) for
  // real-time playback: Update never waits, the frame shown stays and the clock holds until the
  // due frame comes (slow decoding slows playback instead of stalling the frame loop). Tests that
  // must see every frame on a slow machine set a bounded wait.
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
  // The current frame's planes; the textures are null until the first prepare and are kept (and
  // reused) across media, so a material bound once keeps showing the picture; binding again on
  // frameReady follows a change of layout or colour space within a stream.
  const VideoPlaneTextures& planes() const { return planes_; }
  // When set, the planes are bound to this material (VideoPlaneTextures::ApplyTo) on prepare and on
  // every frame shown; its shader should be "Unlit/VideoYUV".
  MaterialPtr targetMaterial;

  // The medium's sound (track 0 only): interleaved floats at GetAudioSampleRate(), scaled by the
  // direct volume and mute. Null until prepared and for media without sound; each prepared medium
  // has its own stream, which ends when the player stops, changes medium or is destroyed (an audio
  // thread that holds it reads what is left, then sees ended()). Main thread; the stream itself is
  // read from the audio thread.
  AudioStreamPtr audioStream() const;
  std::uint16_t audioTrackCount() const { return prepared_ && decoder_.info().hasAudio ? 1 : 0; }
  std::uint16_t GetAudioChannelCount(std::uint16_t track = 0) const;
  std::uint32_t GetAudioSampleRate(std::uint16_t track = 0) const;
  void SetDirectAudioVolume(std::uint16_t track, float volume);
  float GetDirectAudioVolume(std::uint16_t track) const;
  void SetDirectAudioMute(std::uint16_t track, bool mute);
  bool GetDirectAudioMute(std::uint16_t track) const;
  // Reads audioStream() (main thread: an audio thread keeps the stream instead of the player).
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
  // How long a network read may block before the medium fails (the decoder's ioTimeoutSeconds);
  // applies from the next Prepare.
  static void SetNetworkTimeout(double seconds);
  static double NetworkTimeout();

  void OnStart() override;
  void OnFrame() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::string CurrentSource() const;
  void Fail(const std::string& message);
  void EnsureTextures(VideoPlaneLayout layout, int width, int height);
  void ShowFrame();
  void ApplyGain();

  VideoDecoder decoder_;
  std::string openedSource_;
  bool open_ = false;      // a medium is opening or open
  bool prepared_ = false;
  bool playWhenPrepared_ = false;
  bool startedPending_ = false;
  std::string pendingError_;
  VideoPlaneTextures planes_;
  VideoFrame frame_;  // buffers that go back and forth between the decoder and the textures
  float volume_ = 1.f;
  bool mute_ = false;
};

}  // namespace Engine
