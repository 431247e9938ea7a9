/*
 * Plays one video through a media player component and an audio source that it finds or adds on
 * its own object. The owner sets the key, calls LoadVideo, which opens the media paused, and then
 * SetPlayVideo, whose task waits until the player is ready. shouldVideoPlay holds the owner's wish
 * and finishedPlaying marks the end of the video; the play task, the focus handler and isPlaying
 * go by these rather than by the player alone. OnFrame passes the sound on and reports changes of
 * the playing state, and OnLateFrame passes the picture to the material.
 */
#include "hotspots/videobox/VideoBoxPlayer.hpp"

#include <algorithm>
#include <cctype>

#include "appstate/AppManager.hpp"
#include "engine/Log.hpp"
#include "foundation/net/CacheManager.hpp"
#include "scenes/VideoSceneScripts.hpp"

namespace Orvanta {

using Engine::Debug;
using Engine::Platform::MediaPlayerErrorCode;
using Engine::Platform::MediaPlayerEventType;
using Engine::Platform::MediaPlayerPlugin;

namespace {
// Addresses from the server are streamed only over http and https.
bool IsNetworkAddress(const std::string& url) {
  std::string head = url.substr(0, 8);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}
// A seek whose completion is never reported (a player that failed meanwhile) stops blocking skips
// after this many frames.
constexpr int kSeekGiveUpFrames = 60;
}  // namespace

// Returns the cached player, or finds or adds one and subscribes to it. The subscriptions are made
// only when the cached reference was empty, so repeated calls do not double them. Null only
// without a game object.
MediaPlayerPlugin* VideoBoxPlayer::Player() {
  if (auto* p = player.Get()) return p;
  if (!gameObject()) return nullptr;
  auto* p = GetComponent<MediaPlayerPlugin>();
  if (!p) p = gameObject()->AddComponent<MediaPlayerPlugin>();
  player = p;
  playerSubs_.Reset();
  Engine::Ref<VideoBoxPlayer> self(this);
  playerSubs_.AddFor(p->events(), self,
                     [](VideoBoxPlayer* box, MediaPlayerPlugin* mp, MediaPlayerEventType type, MediaPlayerErrorCode code) {
                       box->PlayerEventCallback(mp, type, code);
                     });
  if (auto* vp = p->videoPlayer()) seekSubs_.AddFor(vp->seekCompleted, self, [](VideoBoxPlayer* box) { box->seeking_ = false; });
  return p;
}

Engine::AudioSource* VideoBoxPlayer::Source() {
  if (auto* s = audioSource.Get()) return s;
  if (!gameObject()) return nullptr;
  auto* s = GetComponent<Engine::AudioSource>();
  if (!s) s = gameObject()->AddComponent<Engine::AudioSource>();
  s->playOnAwake = false;
  audioSource = s;
  return s;
}

void VideoBoxPlayer::OnCreate() {
  Player();
  Source();
}

// Takes the starting state as known, so the first frame does not report it as a change.
void VideoBoxPlayer::OnStart() { lastIsPlaying = isPlaying(); }

void VideoBoxPlayer::OnEnable() {
  finishedPlaying = false;
  // Token 0 means not subscribed, which keeps a repeated enable from subscribing twice.
  if (focusToken_ == 0) {
    Engine::Ref<VideoBoxPlayer> self(this);
    focusToken_ = AppManager::onAppFocusEvent.SubscribeFor(self, [](VideoBoxPlayer* box, bool focus) { box->AppFocusChanged(focus); });
  }
}

void VideoBoxPlayer::OnDisable() {
  AppManager::onAppFocusEvent.Unsubscribe(focusToken_);
  focusToken_ = 0;
}

void VideoBoxPlayer::OnDestroy() {
  OnDisable();
  playerSubs_.Reset();
  seekSubs_.Reset();
}

// After the end this is false even if the player still reports playing, because finishedPlaying
// overrides it.
bool VideoBoxPlayer::isPlaying() const {
  auto* p = player.Get();
  return p && p->hasControl() && p->IsPlaying() && !finishedPlaying;
}

void VideoBoxPlayer::SetVideoKey(const MediaSourceUrlStruct& record) {
  videoKey = record;
  videoUrl = record.url;
}

void VideoBoxPlayer::SetVideoKey(const ZemkoLib::CacheKey& key) {
  videoKey = key;
  // A bare key carries no address, so it is derived here; the record overload above brings its
  // own. LoadVideo needs videoUrl as its fallback.
  videoUrl = ZemkoLib::CacheManager::KeyToUrl(key);
}

void VideoBoxPlayer::SetSpatialize(bool spatialize) {
  if (auto* s = Source()) {
    s->spatialize = spatialize;
    s->spatialBlend = spatialize ? 1.f : 0.f;
  }
}

void VideoBoxPlayer::LoadVideo() {
  auto* p = Player();
  if (!p) return;
  // Already open and ready: a repeated show keeps the video and its position.
  if (p->hasControl() && p->CanPlay() && videoLoaded) return;
  std::string path = videoKey.IsNull() ? std::string() : ZemkoLib::CacheManager::GetCachedFilePath(videoKey, false);
  if (path.empty()) path = videoUrl;
  // A path that differs from videoUrl came from the cache and is a local file, so it skips the
  // http/https test. Any other path must be a network address.
  const bool cached = !path.empty() && path != videoUrl;
  if (path.empty() || (!cached && !IsNetworkAddress(path))) {
    Debug::LogWarning(std::string(name()) + ".LoadVideo(): nothing to play. url=" + path);
    // No first frame will come to raise this event, so it is raised here; listeners would
    // otherwise wait for it in vain.
    closeAvailableEvent.Raise();
    return;
  }
  p->SetLooping(false);
  p->OpenMedia(path, false);
  videoLoaded = true;
  p->Pause();
  Debug::Log(std::string(name()) + ".LoadVideo(): video load called. url=" + path);
}

// Uses the player only if it exists and does not create one. Clearing shouldVideoPlay also makes a
// PlayDelay that is still waiting end without playing.
void VideoBoxPlayer::UnloadVideo() {
  if (auto* p = player.Get()) {
    p->Pause();
    p->CloseMedia();
  }
  if (auto* s = audioSource.Get()) s->SetStream(nullptr);
  videoLoaded = false;
  finishedPlaying = false;
  shouldVideoPlay = false;
  seeking_ = false;
}

void VideoBoxPlayer::SetVolume(int volumePercent) {
  auto* p = player.Get();
  // Turns percent into a factor, 50 into 0.5, and has no effect while the player has no control.
  if (p && p->hasControl()) p->SetVolume(static_cast<float>(volumePercent) / 100.f);
}

void VideoBoxPlayer::SetPlayVideo(bool shouldPlay) {
  if (family == VideoBoxFamily::mesh)
    Debug::LogFormat("VideoBoxMeshPanel.SetPlayVideo(): shouldPlay={0}\r\n videoUrl={1}", shouldPlay ? "True" : "False",
                     videoUrl);
  else
    Debug::Log(std::string("VideoBoxUIView.SetPlayVideo(): shouldPlay=") + (shouldPlay ? "True" : "False") +
               " videoUrl=" + videoUrl);
  // Must be set before the task starts, since PlayDelay reads it after each wait and gives up once
  // it is false.
  shouldVideoPlay = shouldPlay;
  if (shouldPlay) {
    StartTask(PlayDelay());
  } else if (!finishedPlaying) {
    if (auto* p = player.Get()) p->Pause();
  }
}

Engine::Task VideoBoxPlayer::PlayDelay() {
  co_await Engine::NextFrame();
  co_await Engine::WaitUntil([this] {
    auto* p = player.Get();
    return p && p->hasControl() && p->CanPlay();
  });
  co_await Engine::NextFrame();
  // The owner may have closed the box during the waits above.
  if (!shouldVideoPlay) co_return;
  // Playing again after the end starts from the beginning.
  if (finishedPlaying) {
    if (auto* p = player.Get()) p->SeekMs(0);
    finishedPlaying = false;
  }
  // Play is repeated every PLAY_RETRY_FRAMES frames until the player reports playing, the wish is
  // withdrawn or the player is gone.
  while (shouldVideoPlay) {
    auto* p = player.Get();
    if (!p || p->IsPlaying()) co_return;
    p->Play();
    co_await Engine::WaitFrames(PLAY_RETRY_FRAMES);
  }
}

// Skips by a signed number of milliseconds and drops the request while an earlier seek is still
// running. From 2000 ms, -5000 gives -3000 and is held at 0. In a video of 60000 ms, +5000 from
// 58000 gives 63000, which counts as the end and seeks to 59999.
void VideoBoxPlayer::SetForward(int deltaTimeMs) {
  auto* p = player.Get();
  if (!p || !p->hasControl() || !p->CanPlay() || seeking_) return;
  const double duration = p->GetDurationMs();
  if (duration <= 0) {
    Debug::Log(std::string(name()) + ".SetForward(): the duration is not known yet; skip dropped");
    return;
  }
  // Going back from the end makes the video count as unfinished again, so isPlaying can become
  // true.
  if (deltaTimeMs < 0) finishedPlaying = false;
  double target = p->GetCurrentTimeMs() + deltaTimeMs;
  if (target < 0) target = 0;
  if (target > duration) {
    target = duration - 1;
    RaiseFinished();
  }
  seeking_ = true;
  seekFrames_ = 0;
  p->SeekMs(target);
}

void VideoBoxPlayer::RaiseFinished() {
  // Set before the events, because listeners that ask isPlaying must already get false.
  finishedPlaying = true;
  videoPlayFinishedEvent.Raise();
  videoPlayStatusChangedEvent.Raise();
}

void VideoBoxPlayer::PlayerEventCallback(MediaPlayerPlugin*, MediaPlayerEventType type, MediaPlayerErrorCode code) {
  switch (type) {
    // Only the mesh family announces the end to listeners; the canvas family just remembers it, so
    // that the next play starts over.
    case MediaPlayerEventType::FinishedPlaying:
      if (family == VideoBoxFamily::mesh) {
        RaiseFinished();
        Debug::Log("VideoBoxMeshPanel.PlayerEventCallback() Finished Playing.");
      } else {
        finishedPlaying = true;
      }
      break;
    case MediaPlayerEventType::FirstFrameReady:
      closeAvailableEvent.Raise();
      break;
    case MediaPlayerEventType::Error:
      Debug::LogWarning(std::string(name()) + ".PlayerEventCallback(): the video cannot be played. errorCode=" +
                        Engine::Platform::ToString(code) + " url=" + videoUrl);
      // A failed player may never complete its seek, so skips are released here.
      seeking_ = false;
      closeAvailableEvent.Raise();
      break;
    default:
      break;
  }
}

void VideoBoxPlayer::AppFocusChanged(bool isFocus) {
  auto* p = player.Get();
  // Focus changes matter only while the owner wants playback. The wish itself is left alone, so
  // returning focus can resume what losing it paused.
  if (!p || !p->hasControl() || !p->CanPlay() || !shouldVideoPlay) return;
  if (isFocus) {
    if (!finishedPlaying) p->Play();
  } else {
    p->Pause();
  }
}

void VideoBoxPlayer::ResetValue() {
  UnloadVideo();
  videoUrl.clear();
  videoKey = ZemkoLib::CacheKey();
  // Drops the listeners of the previous owner, so a reused player does not call them.
  videoPlayFinishedEvent.Clear();
  videoPlayStatusChangedEvent.Clear();
}

void VideoBoxPlayer::FeedSound() {
  auto* p = player.Get();
  auto* s = audioSource.Get();
  if (!p || !s) return;
  Engine::AudioStreamPtr stream = p->hasControl() ? p->audioStream() : nullptr;
  if (!stream) return;
  PlayerAudioOutput::Follow(*s, stream, p->IsPlaying());
}

void VideoBoxPlayer::OnFrame() {
  // Gives up on the 61st frame after the seek began, if no completion arrived.
  if (seeking_ && ++seekFrames_ > kSeekGiveUpFrames) seeking_ = false;
  FeedSound();
  const bool now = isPlaying();
  // Compares with the last frame, so pauses and starts from whatever cause are reported once per
  // change.
  if (now != lastIsPlaying) {
    lastIsPlaying = now;
    if (family == VideoBoxFamily::mesh) videoPlayStatusChangedEvent.Raise();
  }
}

void VideoBoxPlayer::OnLateFrame() {
  auto* p = player.Get();
  auto* r = meshRenderer.Get();
  // Without a luma plane there is no picture yet, and the material keeps its present shader.
  if (!p || !r || !r->sharedMaterial || !p->planes().y) return;
  r->sharedMaterial->shader = "Unlit/VideoYUV";
  p->ApplyPlanesTo(*r->sharedMaterial);
}

}  // namespace Orvanta
