#pragma once
// Stand-in for the headset's hardware video-player plug-in: one media player component with the
// calls the app makes on the plug-in (open, looping, play, pause, seek, volume, mute, time, the
// output texture and its flip, the stereo packing) and the plug-in's event list, delivering
// (player, event kind, error code) on the main thread.
//
// Linux has no such plug-in; this one plays through the engine's video player (the same FFmpeg
// decoding core as the engine back-end) on the same object. A stream whose clock stops advancing
// while it is meant to play for stallSeconds of real time reports Stalled, and Unstalled when it
// moves again.
#include <cstdint>
#include <string>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Texture.hpp"
#include "engine/render/Material.hpp"
#include "engine/video/VideoPlayer.hpp"

namespace Engine::Platform {

enum class MediaPlayerEventType {
  MetaDataReady,
  ReadyToPlay,
  Started,
  FirstFrameReady,
  FinishedPlaying,
  Closing,
  Error,
  SubtitleChange,
  Stalled,
  Unstalled,
  ResolutionChanged,
  StartedSeeking,
  FinishedSeeking,
  StartedBuffering,
  FinishedBuffering,
  PropertiesChanged,
  PlaylistItemChanged,
  PlaylistFinished,
};
const char* ToString(MediaPlayerEventType type);

enum class MediaPlayerErrorCode { None, LoadFailed, DecodeFailed };
const char* ToString(MediaPlayerErrorCode code);

enum class StereoPacking { None, TopBottom, LeftRight };
enum class StereoEye { Both, Left, Right };

class MediaPlayerPlugin : public Component {
 public:
  // Opens an absolute path or URL; with autoPlay it plays once ready. False when nothing can be
  // opened (an empty address); the failure itself arrives as an Error event.
  bool OpenMedia(const std::string& pathOrUrl, bool autoPlay);
  void CloseMedia();
  const std::string& mediaPath() const { return path_; }

  // The control (null until a medium was opened, as on the device).
  bool hasControl() const { return hasControl_; }
  void SetLooping(bool loop);
  bool IsLooping() const;
  bool IsPlaying() const;
  bool IsFinished() const { return finished_; }
  bool CanPlay() const;
  double GetCurrentTimeMs() const;
  double GetDurationMs() const;
  void SeekMs(double ms);
  void SetVolume(float volume);  // 0 to 1
  float GetVolume() const { return volume_; }
  void MuteAudio(bool mute);
  bool IsMuted() const { return muted_; }
  void Play();
  void Pause();

  // The first output texture: the luma plane of the current frame (the picture itself is the
  // planes, bound to materials with ApplyPlanesTo). Null before the first frame.
  TexturePtr GetTexture() const;
  const VideoPlaneTextures& planes() const;
  void ApplyPlanesTo(MaterialProperties& material) const { planes().ApplyTo(material); }
  // Frames of this build never need a vertical flip (planes are stored bottom-up); tests set it to
  // stand for a device whose decoder delivers them the other way up.
  bool RequiresVerticalFlip() const { return requiresFlip_; }
  void SetRequiresVerticalFlipForTests(bool flip) { requiresFlip_ = flip; }
  int videoWidth() const;
  int videoHeight() const;

  StereoPacking stereoPacking = StereoPacking::None;
  // Forced audio output device (used only on Windows).
  std::string forceAudioOutputDeviceName;
  // The sound of the medium for an AudioSource (already scaled by volume and mute).
  AudioStreamPtr audioStream() const;
  VideoPlayer* videoPlayer() const { return player_.Get(); }

  double stallSeconds = 1.0;

  Event<MediaPlayerPlugin*, MediaPlayerEventType, MediaPlayerErrorCode>& events() { return events_; }

  // The material functions of the plug-in: the stereo eye mode and packing written into a
  // material ("_StereoEye" and "_StereoMode" ints, the packing as the media shaders read it: 1 top-bottom,
  // 2 left-right; "_StereoDebugTint" off).
  static void SetupStereoEyeModeMaterial(MaterialProperties& material, StereoEye eye);
  static void SetupStereoMaterial(MaterialProperties& material, StereoPacking packing, bool debugTint);

  void OnCreate() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void Raise(MediaPlayerEventType type, MediaPlayerErrorCode code = MediaPlayerErrorCode::None);
  VideoPlayer* EnsurePlayer();

  Ref<VideoPlayer> player_;
  Subscriptions subs_;
  Event<MediaPlayerPlugin*, MediaPlayerEventType, MediaPlayerErrorCode> events_;
  std::string path_;
  bool hasControl_ = false;
  bool prepared_ = false;
  bool failed_ = false;  // an error is terminal for the medium
  bool finished_ = false;
  bool firstFrame_ = false;
  bool stalled_ = false;
  bool requiresFlip_ = false;
  bool muted_ = false;
  float volume_ = 1.f;
  double lastTime_ = -1;
  double stillSince_ = -1;
};

}  // namespace Engine::Platform
