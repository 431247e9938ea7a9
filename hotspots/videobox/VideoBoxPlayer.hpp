#pragma once
// The playing part of a video box, shared by the mesh panel and the canvas view: the box's own
// player of the hardware video-player plug-in (on the same object), its sound through an audio
// source, the cached file or the streamed address of the video, a delayed play that retries,
// skips, the end of the video, and the pause while the application has lost focus.
//
// Each box has its own player, so several boxes play at once. A box whose video cannot be opened
// (no source, an address that is not http or https, a file that is not a video) reports
// closeAvailableEvent at once, so its close button shows; a skip before the duration is known is
// dropped; a focus regain after the end does not start the video again.
#include <cstdint>
#include <string>

#include "content/MediaSourceUrlStruct.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/platform/MediaPlayerPlugin.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "foundation/net/CacheKey.hpp"

namespace Orvanta {

// Which view the box belongs to: it names the box in its log lines and decides the canvas
// view's differences (no events of its own, the close graphic waits for the first frame).
enum class VideoBoxFamily { mesh, canvas };

class VideoBoxPlayer : public Engine::Component {
 public:
  // Tries of PlayDelay are this many frames apart.
  static constexpr int PLAY_RETRY_FRAMES = 30;

  VideoBoxFamily family = VideoBoxFamily::mesh;
  Engine::Ref<Engine::Platform::MediaPlayerPlugin> player;
  Engine::Ref<Engine::AudioSource> audioSource;
  // Shows the video's planes (shader "Unlit/VideoYUV") when set.
  Engine::Ref<Engine::MeshRenderer> meshRenderer;

  Engine::Event<> videoPlayFinishedEvent;      // the end, or a skip past it
  Engine::Event<> videoPlayStatusChangedEvent; // playing started or stopped
  // The close button may show: the first frame is there, or the video cannot be played (kept by
  // ResetValue: the box's own view listens to it).
  Engine::Event<> closeAvailableEvent;

  bool videoLoaded = false;
  ZemkoLib::CacheKey videoKey;
  std::string videoUrl;
  bool lastIsPlaying = false;
  bool shouldVideoPlay = false;
  bool finishedPlaying = false;

  bool isPlaying() const;
  // The mesh panel's record: its address is the record's url.
  void SetVideoKey(const MediaSourceUrlStruct& record);
  // The canvas view's generic key: its address comes from the cache.
  void SetVideoKey(const ZemkoLib::CacheKey& key);
  void SetSpatialize(bool spatialize);
  void LoadVideo();
  void UnloadVideo();
  void SetVolume(int volumePercent);
  void SetPlayVideo(bool shouldPlay);
  Engine::Task PlayDelay();
  void SetForward(int deltaTimeMs);
  void PlayerEventCallback(Engine::Platform::MediaPlayerPlugin* mp, Engine::Platform::MediaPlayerEventType type,
                           Engine::Platform::MediaPlayerErrorCode code);
  void AppFocusChanged(bool isFocus);
  void ResetValue();

  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;
  void OnLateFrame() override;
  void OnDestroy() override;

 private:
  const char* name() const { return family == VideoBoxFamily::mesh ? "VideoBoxMeshPanel" : "VideoBoxUIView"; }
  Engine::Platform::MediaPlayerPlugin* Player();
  Engine::AudioSource* Source();
  void RaiseFinished();
  void FeedSound();

  Engine::Subscriptions playerSubs_;
  Engine::Subscriptions seekSubs_;
  Engine::EventToken focusToken_ = 0;
  bool seeking_ = false;
  int seekFrames_ = 0;
};

}  // namespace Orvanta
