#pragma once
// The video scenes: the scene's video on the media mesh through the player contract, started once
// the scene has faded in, with its own sound, the start position navigation asked for, the
// player's failures reported, and the scene's end command when the video ends.
#include <memory>

#include "engine/audio/AudioSource.hpp"
#include "scenes/MediaSceneScript.hpp"
#include "scenes/PlaybackControllerBase.hpp"
#include "scenes/SpatialAudioFollowController.hpp"

namespace Orvanta {

// Shows the player's frames on a renderer: the planes bound for "Unlit/VideoYUV" each frame.
class PlayerMeshApplier : public Engine::Component {
 public:
  Engine::Ref<PlaybackControllerBase> player;
  Engine::Ref<MediaRenderer> targetRenderer;
  void OnLateFrame() override;
};

// Plays the player's own sound through an audio source on the same object; paused while the
// player does not play. Volume and mute are the player's (its stream applies them).
class PlayerAudioOutput : public Engine::Component {
 public:
  Engine::Ref<PlaybackControllerBase> player;
  void OnFrame() override;
  void OnDestroy() override;

  // Attaches the stream to the source and plays, pauses or resumes the source with the player.
  static void Follow(Engine::AudioSource& source, const Engine::AudioStreamPtr& stream, bool playing);

 private:
  Engine::AudioSource* Source();
  Engine::Ref<Engine::AudioSource> source_;
};

class VideoSceneScriptBase : public MediaSceneScript {
 public:
  // A player that neither becomes ready nor fails in this time fails the scene (522).
  inline static float openTimeoutSeconds = 30.f;

  Engine::Ref<PlaybackControllerBase> player;  // editor data: either back-end
  Engine::Ref<PlayerMeshApplier> meshApplier;
  Engine::Vector2 viewAngle{0, 0};
  int startPos = 0;
  bool autoPlay = false;
  Engine::Ref<SpatialAudioFollowController> spatialAudioFollower;

  // The player of the open scene when it is a video scene, else null.
  static PlaybackControllerBase* GetCurrentPlayer();

  std::string videoPath() const;
  bool shouldFilePathWithPrefix() const override { return false; }
  TimeRef* timeRef() const override { return player.Get(); }
  void CloseCurrentScene(bool immediate) override;
  // The end command, once per end of a video that does not loop (a looping scene's laps are not
  // ends of the scene, whichever back-end reports them).
  void VideoPlaysToEnd() {
    if (!usedScene_ || !usedScene_->loop) OnSceneEnd();
  }
  // Whether the player failed (its own error, a time-out while opening, or no medium to load).
  bool playerFailed() const;

  void OnCreate() override;
  void OnDestroy() override;

 protected:
  void RefreshMediaInfo() override;
  void CreateTestEnvironment() override;
  void LoadMediaMesh() override;
  void LoadSceneMedia() override;
  void RefreshCurrentMedia() override;
  void LoadMediaInteraction_InitManager() override;
  bool IsLoadFinished() const override;
  Engine::Task LoadSceneFinish_Extra() override;

 private:
  Engine::Task LoadMainMedia_Async(std::shared_ptr<LoadingScope> loading);
  Engine::Task CreateSpatialAudioObject();
  Engine::EventToken endToken_ = 0;
  bool openTimedOut_ = false;
  bool loadIssued_ = false;  // without a scene record nothing is loaded: the scene fails
};

class MonoVideoSceneScript : public VideoSceneScriptBase {};

class StereoVideoSceneScript : public VideoSceneScriptBase {
 public:
  bool isStereo() const override { return true; }

 protected:
  void LoadMediaMesh() override;
  void LoadSceneMedia() override;
};

}  // namespace Orvanta
