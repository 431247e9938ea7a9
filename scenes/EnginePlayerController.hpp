#pragma once
// The player contract over the engine's own video player (on the same object) and its audio
// source. Every command is queued and run as a short task, one at a time; while one runs the
// player is not ready. Seeks are frame-accurate: the player runs forward to the frame of the
// requested time and pauses there (bounded by the last frame, the loop point and a time-out).
#include <deque>

#include "engine/Task.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/video/VideoPlayer.hpp"
#include "scenes/PlaybackControllerBase.hpp"

namespace Orvanta {

class EnginePlayerController : public PlaybackControllerBase {
 public:
  using PlaybackControllerBase::PlaybackControllerBase;

  // A seek that has not reached its frame in this time ends where it is.
  inline static float seekTimeoutSeconds = 5.f;

  Engine::Ref<Engine::VideoPlayer> player;
  Engine::Ref<Engine::AudioSource> playerAudio;
  // Debug mirrors.
  float showTime = 0, showFrame = 0, showTotalFrame = 0;
  bool showIsPlaying = false, showPrepared = false;
  std::deque<ActionQueueName> actionQueue;
  bool isDoingAction = false;
  int seekPosition = 0;

  bool isPlayReady() const override;
  int currentTime() const override;
  void Play(int position) override;
  void Pause() override;
  bool isPlaying() const override;
  bool isEnd() const override;
  float currentPlayProgress() const override;
  void Load(const std::string& url, bool autoPlay, bool loop) override;
  void SeekTo(int position) override;
  void SeekToPercent(float percent) override;
  void SetAudioVolume(float percent) override;
  void SetMute(bool shouldMute) override;
  void PlayerEnd() override;
  Engine::TexturePtr GetCurrentTexture() const override;
  const Engine::VideoPlaneTextures& planes() const override;
  Engine::AudioStreamPtr audioStream() const override;
  int textureWidth() const override;
  int textureHeight() const override;

  void OnCreate() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void UpdateAction();
  Engine::Task LoadAction();
  Engine::Task PlayAction();
  Engine::Task PauseAction();
  Engine::Task SeekToAction();
  void SetAudioEnabled(bool enabled);

  Engine::Subscriptions subs_;
  bool errorSeen_ = false;
  bool loopSeen_ = false;
};

}  // namespace Orvanta
