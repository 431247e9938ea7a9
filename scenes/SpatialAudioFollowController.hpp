#pragma once
// The spatial-audio track of a video scene (first-order B-format, WAV or Ogg), played around the
// listener and slaved to the scene's player: it follows play, pause, end and seek, corrects drift
// against the player's clock with fixed thresholds (plus a fixed offset on the headset) and turns
// the listener with the user's head.
#include <memory>
#include <string>

#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Task.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/SoundFileStream.hpp"
#include "scenes/PlaybackControllerBase.hpp"

namespace Orvanta {

// The file decoder of the spatial track: a sound file streamed through an audio source on the same
// object, with its own clock or an external one.
class SpatialAudioDecoder : public Engine::Component {
 public:
  enum class PlayState { Playing, Paused, Stopped, Invalid };
  enum class SyncMode { Internal, External };
  enum class EventType { Opened, Playing, Paused, Stopped, Seeked, Ended, Error };

  bool Open(const std::string& path);
  SyncMode syncMode = SyncMode::Internal;
  void Play();
  void Pause();
  void Stop();
  void Seek(double ms);
  double elapsedMs() const;
  PlayState playState() const;
  // Jumps the track to the external clock (ms).
  void SetExternalClock(double ms) { Seek(ms); }
  void SetVolume(float volume);
  float volume() const;
  Engine::AudioSource* source() const { return source_.Get(); }
  Engine::Event<EventType> events;

  void OnCreate() override;
  void OnFrame() override;

 private:
  std::shared_ptr<Engine::SoundFileStream> stream_;
  Engine::Ref<Engine::AudioSource> source_;
  PlayState state_ = PlayState::Invalid;
  double baseMs_ = 0;              // the track's time when the source's frame count was last reset
  std::int64_t playedAtBase_ = 0;  // the source's played frames at that point
};

class SpatialAudioFollowController : public Engine::Component {
 public:
  static constexpr float syncInterval = 5.0f;
  static constexpr int minDeltaDiff = 80;
  static constexpr int maxDeltaDiff = 700;

  Engine::Ref<SpatialAudioDecoder> spatialPlayer;
  std::string filePath;
  Engine::Ref<PlaybackControllerBase> originPlayer;
  float lastSync = 0;
  int externalSyncTimeOffset = 280;
  bool useOffset = true;  // the device is the headset
  bool opened = false;

  // Debug mirrors.
  int test_DecoderPlayState = 0;
  int test_VideoPlayTimeMs = 0;
  int test_PlaytimeMS = 0;

  void Initialize(const std::string& path, PlaybackControllerBase* externalTimer);
  void SetVolume(float targetVol);
  int GetOriginalPlayerTimeMs() const;
  // Seconds since the follower was made: the clock of lastSync.
  float sceneTime() const;
  void Update_Sync();

  void OnCreate() override;
  void OnLateFrame() override;
  void OnDestroy() override;

 private:
  void Unsubscribe();
  Engine::Task Play_Delay();
  void EventCallback(SpatialAudioDecoder::EventType type);

  Engine::Subscriptions playerSubs_;
  Engine::EventToken decoderToken_ = 0;
  Engine::TaskHandle playDelay_;
  float createdAt_ = 0;  // times are seconds since the follower was made
};

}  // namespace Orvanta
