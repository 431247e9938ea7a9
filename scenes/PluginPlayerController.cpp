/*
 * Forwards the contract's calls to the plug-in's media player and maps its events back onto the
 * contract's. The non-const player() finds or adds the component and caches it; the const queries
 * read only that cache and answer false, 0 or null while it is empty. Load, Play and Pause record
 * the user's intent in shouldPlaying at once, while readiness, duration, end and errors arrive
 * later through the listener subscribed in OnCreate.
 */
#include "scenes/PluginPlayerController.hpp"

#include <cmath>

#include "engine/Log.hpp"

namespace Orvanta {

using Engine::Debug;
using Engine::Platform::MediaPlayerErrorCode;
using Engine::Platform::MediaPlayerEventType;
using Engine::Platform::MediaPlayerPlugin;

MediaPlayerPlugin* PluginPlayerController::player() {
  // The cached reference is tried first; if it is empty, the object is searched before a component
  // is added, so an existing player is reused. Without a game object the result is null, which
  // callers must check.
  if (auto* p = player_.Get()) return p;
  if (!gameObject()) return nullptr;
  auto* p = gameObject()->GetComponent<MediaPlayerPlugin>();
  if (!p) p = gameObject()->AddComponent<MediaPlayerPlugin>();
  player_ = p;
  return p;
}
const MediaPlayerPlugin* PluginPlayerController::player() const { return player_.Get(); }

void PluginPlayerController::OnCreate() {
  // The base resets isDataReady, hasError and totalDuration, so it runs before the subscription
  // that lets plug-in events set them.
  PlaybackControllerBase::OnCreate();
  if (auto* p = player()) {
    Engine::Ref<PluginPlayerController> self(this);
    listenerToken_ = p->events().SubscribeFor(self, [](PluginPlayerController* c, MediaPlayerPlugin* mp,
                                                       MediaPlayerEventType type, MediaPlayerErrorCode code) {
      c->PluginPlayerListener(mp, type, code);
    });
  }
  shouldPlaying = false;
}

void PluginPlayerController::OnDestroy() {
  // Uses the cached reference, not player(), which could add a new component to an object that is
  // being destroyed.
  if (auto* p = player_.Get()) p->events().Unsubscribe(listenerToken_);
  PlaybackControllerBase::OnDestroy();
}

void PluginPlayerController::PluginPlayerListener(MediaPlayerPlugin* mp, MediaPlayerEventType type,
                                                  MediaPlayerErrorCode code) {
  constexpr const char* prefix = "PluginPlayerController.PluginPlayerListener(): ";
  switch (type) {
    case MediaPlayerEventType::MetaDataReady:
      Debug::Log(std::string(prefix) + "MetaDataReady");
      // The duration is stored before isDataReady is set, so whoever sees the flag can rely on
      // totalDuration having been read.
      totalDuration = static_cast<int>(mp ? mp->GetDurationMs() : 0);
      isDataReady = true;
      break;
    case MediaPlayerEventType::ReadyToPlay:
      Debug::Log(std::string(prefix) + "ReadyToPlay");
      OnPlayerReady();
      break;
    // Only logged: Play raises onPlayEvent itself when the request is made.
    case MediaPlayerEventType::Started:
      Debug::Log(std::string(prefix) + "Started");
      break;
    case MediaPlayerEventType::FinishedPlaying:
      Debug::Log(std::string(prefix) + "FinishedPlaying");
      // Calls OnEnd and not PlayerEnd, because the plug-in loops by itself and PlayerEnd would
      // issue another Play. Handlers run before the intent is cleared; with looping it stays true,
      // since playback goes on.
      OnEnd();
      if (!isLoop) shouldPlaying = false;
      break;
    case MediaPlayerEventType::Error:
      // The contract has no error event, so a failure is visible to callers only through hasError
      // and errorMessage.
      hasError = true;
      errorMessage = std::string(prefix) + "MediaPlayer Error called. errorCode=" + Engine::Platform::ToString(code);
      Debug::LogError(errorMessage);
      break;
    case MediaPlayerEventType::Stalled:
      Debug::Log(std::string(prefix) + "Stalled");
      OnStalled();
      break;
    case MediaPlayerEventType::Unstalled:
      Debug::Log(std::string(prefix) + "Unstalled");
      OnUnstalled();
      break;
    default:
      break;
  }
}

void PluginPlayerController::Load(const std::string& url, bool autoPlay, bool loop) {
  PlaybackControllerBase::Load(url, autoPlay, loop);
  if (auto* p = player()) {
    // Set before and after opening, so that looping does not depend on what OpenMedia does with
    // the flag. isLoop was stored by the base call above.
    p->SetLooping(isLoop);
    p->OpenMedia(url, autoPlay);
    p->SetLooping(isLoop);
  }
  // With autoPlay the plug-in is told to start without a call to Play, so the intent is recorded
  // here. Otherwise a focus loss would not pause the clip and the first toggle would play instead
  // of pause.
  if (autoPlay) shouldPlaying = true;
}

void PluginPlayerController::Play(int position) {
  auto* p = player();
  // Play(5000) seeks to 5000 ms and Play(0) restarts. Play(-1) continues in mid-clip without a
  // seek, but on a finished clip it seeks to 0 first.
  if (p && (position >= 0 || p->IsFinished())) p->SeekMs(position > 0 ? position : 0);
  Debug::Log("PluginPlayerController.Play(): Call");
  if (p) p->Play();
  // Intent and event follow the request, even when there is no plug-in player to carry it out.
  shouldPlaying = true;
  OnPlay();
}

void PluginPlayerController::Pause() {
  Debug::Log("PluginPlayerController.Pause(): Call");
  if (auto* p = player()) p->Pause();
  shouldPlaying = false;
  OnPause();
}

void PluginPlayerController::SeekTo(int position) {
  Debug::LogFormat("PluginPlayerController.SeekTo(): Call, target position ms={0}", position);
  if (auto* p = player()) p->SeekMs(position);
  OnSeek();
}

void PluginPlayerController::SeekToPercent(float percent) {
  // With a duration of 120000 ms, 0.25 seeks to 30000 ms. Before the metadata arrives the duration
  // is 0, so every fraction leads to 0.
  SeekTo(static_cast<int>(static_cast<float>(totalDuration) * percent));
}

void PluginPlayerController::SetAudioVolume(float percent) {
  // Scales the contract's 0 to 100 to the plug-in's fraction: 40 becomes 0.4. A call made while
  // the plug-in has no control is dropped, not kept for later.
  if (auto* p = player(); p && p->hasControl()) p->SetVolume(percent / 100.f);
}

void PluginPlayerController::SetMute(bool shouldMute) {
  Debug::LogFormat("PluginPlayerController.SetMute(): Call, should mute={0}", shouldMute);
  if (auto* p = player()) p->MuteAudio(shouldMute);
}

void PluginPlayerController::SetStereoContent(bool isStereo, MediaStereoType sType) {
  // A mono medium leaves the packing as it was. For stereo, every type other than topBottom is
  // treated as left-right.
  if (!isStereo) return;
  if (auto* p = player())
    p->stereoPacking = sType == MediaStereoType::topBottom ? Engine::Platform::StereoPacking::TopBottom
                                                           : Engine::Platform::StereoPacking::LeftRight;
  if (stereoProcessor) Debug::Log("PluginPlayerController.SetStereoContent(): the stereo updater follows the active camera");
}

void PluginPlayerController::SetAudioOutputDevice(const std::string& deviceName) {
  // The forced output device exists only on Windows; the device never has one.
  (void)deviceName;
}

bool PluginPlayerController::isPlaying() const {
  auto* p = player();
  return p && p->hasControl() && p->IsPlaying();
}
bool PluginPlayerController::isEnd() const {
  auto* p = player();
  return p && p->hasControl() && p->IsFinished();
}
int PluginPlayerController::currentTime() const {
  auto* p = player();
  return p && p->hasControl() ? static_cast<int>(p->GetCurrentTimeMs()) : 0;
}
// Needs the metadata as well as the plug-in's own answer.
bool PluginPlayerController::isPlayReady() const {
  auto* p = player();
  return p && p->hasControl() && p->CanPlay() && isDataReady;
}
// Both values become float before the division, since integers would give 0 until the end: 30000
// of 120000 ms is 0.25.
float PluginPlayerController::currentPlayProgress() const {
  // Before the duration is known there is no progress.
  return totalDuration > 0 ? static_cast<float>(currentTime()) / static_cast<float>(totalDuration) : 0.f;
}
Engine::TexturePtr PluginPlayerController::GetCurrentTexture() const {
  auto* p = player();
  return p ? p->GetTexture() : nullptr;
}
const Engine::VideoPlaneTextures& PluginPlayerController::planes() const {
  // The method returns a reference, so the empty set must outlive the call; one static object
  // serves all players.
  static const Engine::VideoPlaneTextures none;
  auto* p = player();
  return p ? p->planes() : none;
}
Engine::AudioStreamPtr PluginPlayerController::audioStream() const {
  auto* p = player();
  return p ? p->audioStream() : nullptr;
}
int PluginPlayerController::textureWidth() const {
  auto* p = player();
  // The texture test keeps the contract's promise of size 0 before the first frame.
  return p && p->GetTexture() ? p->videoWidth() : 0;
}
int PluginPlayerController::textureHeight() const {
  auto* p = player();
  return p && p->GetTexture() ? p->videoHeight() : 0;
}

void PluginPlayerController::OnFrame() {
  auto* p = player();
  showShouldPlaying = shouldPlaying;
  showTime = static_cast<float>(currentTime());
  showTotalTime = static_cast<float>(totalDuration);
  showIsPlaying = isPlaying();
  showOpened = p && p->hasControl();
}

}  // namespace Orvanta
