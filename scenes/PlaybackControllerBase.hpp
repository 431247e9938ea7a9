#pragma once
// The player contract of the video scenes. Two back-ends fill it: PluginPlayerController over the
// headset's video-player plug-in and EnginePlayerController over the engine's own video player.
// Callers use only this contract: load, play, pause, seek, volume, mute, stereo packing, the frame
// texture, the read-only state and the seven events (which carry no arguments).
//
// With registerAppCommand (a constructor argument, so it is known when the player is created) the
// player handles the scene commands playPause, play, pause and playContinue, and pauses across an
// application focus loss, resuming at the stored position when focus comes back.
#include <string>

#include "appstate/CommandExecuter.hpp"
#include "content/MediaQualityType.hpp"
#include "engine/Event.hpp"
#include "engine/Texture.hpp"
#include "engine/video/VideoPlayer.hpp"
#include "scenes/TimeRef.hpp"

namespace Orvanta {

class PlaybackControllerBase : public TimeRef {
 public:
  enum class ActionQueueName { load = 0, play = 1, pause = 2, seek = 3 };

  explicit PlaybackControllerBase(bool registerAppCommand = true) : registerAppCommand(registerAppCommand) {}

  const bool registerAppCommand;
  std::string uri;
  bool isLoop = false;
  bool isAutoPlay = false;

  Engine::Event<> onPlayerReadyEvent;
  Engine::Event<> onPlayEvent;
  Engine::Event<> onPauseEvent;
  Engine::Event<> onSeekEvent;
  Engine::Event<> onEndEvent;
  Engine::Event<> onStalledEvent;
  Engine::Event<> onUnstalledEvent;

  bool previousFocus = true;
  bool shouldPlaying = false;  // the user's intent, not the decoder's state
  bool wasVideoPlaying = false;
  float wasVideoPosition = 0;  // ms

  virtual bool isPlaying() const = 0;
  virtual bool isEnd() const = 0;
  virtual float currentPlayProgress() const = 0;
  virtual void Load(const std::string& url, bool autoPlay, bool loop);
  virtual void SetStereoContent(bool isStereo, MediaStereoType sType) {}
  virtual void SetAudioOutputDevice(const std::string& deviceName) {}
  virtual void SeekTo(int position) = 0;
  virtual void SeekToPercent(float percent) = 0;  // fraction of the duration, 0 to 1
  virtual void SetAudioVolume(float percent) = 0;  // 0 to 100
  virtual void SetMute(bool shouldMute) = 0;
  virtual void PlayerEnd();
  virtual void VideoFocusChanged(bool isFocused);
  // The current video frame's texture (the luma plane), or null.
  virtual Engine::TexturePtr GetCurrentTexture() const = 0;
  // The current frame's planes for a material with the shader "Unlit/VideoYUV"; null textures
  // before the first frame.
  virtual const Engine::VideoPlaneTextures& planes() const = 0;
  // The video's own sound for an AudioSource (volume and mute already applied), or null.
  virtual Engine::AudioStreamPtr audioStream() const { return nullptr; }
  // Size of the current frame in pixels; 0 before the first.
  virtual int textureWidth() const { return 0; }
  virtual int textureHeight() const { return 0; }

  void SwitchPlayPause();

  void OnCreate() override;
  void OnDestroy() override;

 protected:
  void OnPlayerReady() { onPlayerReadyEvent.Raise(); }
  void OnPlay() { onPlayEvent.Raise(); }
  void OnPause() { onPauseEvent.Raise(); }
  void OnSeek() { onSeekEvent.Raise(); }
  void OnEnd() { onEndEvent.Raise(); }
  void OnStalled() { onStalledEvent.Raise(); }
  void OnUnstalled() { onUnstalledEvent.Raise(); }

 private:
  void RegisterAppCommands();
  void UnregisterAppCommands();

  Engine::EventToken focusToken_ = 0;
  std::vector<std::pair<CommandType, Engine::EventToken>> commandTokens_;
};

}  // namespace Orvanta
