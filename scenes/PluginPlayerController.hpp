#pragma once
// The player contract over the headset's hardware video-player plug-in (the plug-in's media player
// component on the same object, added when missing). The plug-in loops by itself and reports
// stalls of a stream; its events are mapped onto the contract's.
#include "engine/platform/MediaPlayerPlugin.hpp"
#include "scenes/PlaybackControllerBase.hpp"

namespace Orvanta {

class PluginPlayerController : public PlaybackControllerBase {
 public:
  using PlaybackControllerBase::PlaybackControllerBase;

  // The plug-in's media player on the same object (created on first use).
  Engine::Platform::MediaPlayerPlugin* player();
  const Engine::Platform::MediaPlayerPlugin* player() const;
  // The plug-in's stereo-material updater: its camera follows the rig's active camera.
  Engine::Ref<Engine::Component> stereoProcessor;

  // Debug mirrors, refreshed each frame; nothing reads them.
  bool showDebugInfoOnUI = false;
  bool showShouldPlaying = false;
  float showTime = 0;
  float showTotalTime = 0;
  bool showIsPlaying = false;
  bool showOpened = false;

  bool isPlayReady() const override;
  int currentTime() const override;
  void Play(int position) override;
  void Pause() override;
  bool isPlaying() const override;
  bool isEnd() const override;
  float currentPlayProgress() const override;
  void Load(const std::string& url, bool autoPlay, bool loop) override;
  void SetStereoContent(bool isStereo, MediaStereoType sType) override;
  void SetAudioOutputDevice(const std::string& deviceName) override;
  void SeekTo(int position) override;
  void SeekToPercent(float percent) override;
  void SetAudioVolume(float percent) override;
  void SetMute(bool shouldMute) override;
  Engine::TexturePtr GetCurrentTexture() const override;
  const Engine::VideoPlaneTextures& planes() const override;
  Engine::AudioStreamPtr audioStream() const override;
  int textureWidth() const override;
  int textureHeight() const override;

  void OnCreate() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void PluginPlayerListener(Engine::Platform::MediaPlayerPlugin* mp, Engine::Platform::MediaPlayerEventType type,
                            Engine::Platform::MediaPlayerErrorCode code);

  Engine::Ref<Engine::Platform::MediaPlayerPlugin> player_;
  Engine::EventToken listenerToken_ = 0;
};

}  // namespace Orvanta
