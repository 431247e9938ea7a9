/*
 * Drives a VideoPlayer on the same object and turns its signals into one stream of typed events.
 * EnsurePlayer finds or adds the player and subscribes to it; OpenMedia clears the state of the
 * last medium and starts loading. The callbacks then set the flags that later calls depend on, and
 * OnFrame watches the playback clock to raise the stall events. Play, Pause and SeekMs do nothing
 * until OpenMedia has taken control, while volume and mute are remembered for the next medium.
 */
#include "engine/platform/MediaPlayerPlugin.hpp"

#include "engine/Time.hpp"

namespace Engine::Platform {

const char* ToString(MediaPlayerEventType type) {
  // Without a default case, compilers that check enum switches can warn about a new event type. A
  // value outside the enum ends at "Unknown".
  switch (type) {
    case MediaPlayerEventType::MetaDataReady: return "MetaDataReady";
    case MediaPlayerEventType::ReadyToPlay: return "ReadyToPlay";
    case MediaPlayerEventType::Started: return "Started";
    case MediaPlayerEventType::FirstFrameReady: return "FirstFrameReady";
    case MediaPlayerEventType::FinishedPlaying: return "FinishedPlaying";
    case MediaPlayerEventType::Closing: return "Closing";
    case MediaPlayerEventType::Error: return "Error";
    case MediaPlayerEventType::SubtitleChange: return "SubtitleChange";
    case MediaPlayerEventType::Stalled: return "Stalled";
    case MediaPlayerEventType::Unstalled: return "Unstalled";
    case MediaPlayerEventType::ResolutionChanged: return "ResolutionChanged";
    case MediaPlayerEventType::StartedSeeking: return "StartedSeeking";
    case MediaPlayerEventType::FinishedSeeking: return "FinishedSeeking";
    case MediaPlayerEventType::StartedBuffering: return "StartedBuffering";
    case MediaPlayerEventType::FinishedBuffering: return "FinishedBuffering";
    case MediaPlayerEventType::PropertiesChanged: return "PropertiesChanged";
    case MediaPlayerEventType::PlaylistItemChanged: return "PlaylistItemChanged";
    case MediaPlayerEventType::PlaylistFinished: return "PlaylistFinished";
  }
  return "Unknown";
}

const char* ToString(MediaPlayerErrorCode code) {
  switch (code) {
    case MediaPlayerErrorCode::None: return "None";
    case MediaPlayerErrorCode::LoadFailed: return "LoadFailed";
    case MediaPlayerErrorCode::DecodeFailed: return "DecodeFailed";
  }
  return "Unknown";
}

void MediaPlayerPlugin::OnCreate() { EnsurePlayer(); }

// The set-up runs only when player_ yields nothing, so repeated calls do not subscribe twice. A
// VideoPlayer already on the object is reused, and its source and audio output mode are
// overwritten.
VideoPlayer* MediaPlayerPlugin::EnsurePlayer() {
  if (auto* p = player_.Get()) return p;
  VideoPlayer* p = gameObject()->GetComponent<VideoPlayer>();
  if (!p) p = gameObject()->AddComponent<VideoPlayer>();
  player_ = p;
  // Drops subscriptions made for an earlier player before new ones are added.
  subs_.Reset();
  p->source = VideoSource::Url;
  p->audioOutputMode = VideoAudioOutputMode::Direct;
  subs_.Add(p->prepareCompleted, [this] {
    // Set before the events go out, so a listener that asks CanPlay or GetDurationMs already gets
    // the prepared answer.
    prepared_ = true;
    Raise(MediaPlayerEventType::MetaDataReady);
    Raise(MediaPlayerEventType::ReadyToPlay);
  });
  subs_.Add(p->started, [this] { Raise(MediaPlayerEventType::Started); });
  subs_.Add(p->frameReady, [this](std::int64_t) {
    // Later frames are ignored until OpenMedia clears the flag.
    if (firstFrame_) return;
    firstFrame_ = true;
    Raise(MediaPlayerEventType::FirstFrameReady);
  });
  subs_.Add(p->loopPointReached, [this] {
    // A looping medium raises FinishedPlaying at each loop point and runs on. Otherwise the player
    // is paused before the event, so a listener that calls Play restarts from 0 and is not paused
    // again afterwards.
    if (auto* vp = player_.Get(); vp && !vp->isLooping) {
      finished_ = true;
      vp->Pause();
    }
    Raise(MediaPlayerEventType::FinishedPlaying);
  });
  subs_.Add(p->errorReceived, [this](const std::string&) {
    failed_ = true;
    // An error before preparation counts as a failed load, one after it as a failed decode.
    Raise(MediaPlayerEventType::Error, prepared_ ? MediaPlayerErrorCode::DecodeFailed : MediaPlayerErrorCode::LoadFailed);
  });
  return p;
}

bool MediaPlayerPlugin::OpenMedia(const std::string& pathOrUrl, bool autoPlay) {
  VideoPlayer* p = EnsurePlayer();
  if (!p) return false;
  // Comes before the new state is written, so listeners get Closing while path_ and the flags
  // still describe the old medium.
  if (hasControl_) CloseMedia();
  path_ = pathOrUrl;
  hasControl_ = true;
  prepared_ = finished_ = firstFrame_ = stalled_ = failed_ = false;
  // No position from zero up equals -1, so the first check in OnFrame takes the moving branch and
  // starts the stall timer.
  lastTime_ = stillSince_ = -1;
  if (pathOrUrl.empty()) {
    // Control is already taken at this point, so failed_ is what keeps Play and SeekMs from
    // acting.
    failed_ = true;
    Raise(MediaPlayerEventType::Error, MediaPlayerErrorCode::LoadFailed);
    return false;
  }
  p->url = pathOrUrl;
  // Applied to each medium before it starts, which also covers values set while there was no
  // player.
  p->SetDirectAudioVolume(0, volume_);
  p->SetDirectAudioMute(0, muted_);
  if (autoPlay)
    p->Play();
  else
    p->Prepare();
  return true;
}

void MediaPlayerPlugin::CloseMedia() {
  if (!hasControl_) return;
  // Raised before the player stops and the flags clear, so listeners can still read the position
  // and duration.
  Raise(MediaPlayerEventType::Closing);
  if (auto* p = player_.Get()) p->Stop();
  hasControl_ = prepared_ = finished_ = false;
}

void MediaPlayerPlugin::SetLooping(bool loop) {
  if (auto* p = EnsurePlayer()) p->isLooping = loop;
}
bool MediaPlayerPlugin::IsLooping() const {
  auto* p = player_.Get();
  return p && p->isLooping;
}
bool MediaPlayerPlugin::IsPlaying() const {
  auto* p = player_.Get();
  return hasControl_ && p && !finished_ && p->isPlaying();
}
bool MediaPlayerPlugin::CanPlay() const { return hasControl_ && prepared_; }
double MediaPlayerPlugin::GetCurrentTimeMs() const {
  auto* p = player_.Get();
  // The player counts in seconds. Before preparation the answer is 0.
  return p && prepared_ ? p->time() * 1000.0 : 0.0;
}
double MediaPlayerPlugin::GetDurationMs() const {
  auto* p = player_.Get();
  return p && prepared_ ? p->length() * 1000.0 : 0.0;
}
void MediaPlayerPlugin::SeekMs(double ms) {
  auto* p = player_.Get();
  if (!p || !hasControl_ || failed_) return;
  // Clearing this lets a later Play go on from the new position; otherwise it would rewind to the
  // start.
  finished_ = false;
  // 1500 becomes 1.5 seconds, and negative values go to the start.
  p->SetTime(ms < 0 ? 0 : ms / 1000.0);
}
void MediaPlayerPlugin::SetVolume(float volume) {
  // Held within 0 to 1, so 1.7 is stored as 1. The stored value is what OpenMedia applies later.
  volume_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
  if (auto* p = player_.Get()) p->SetDirectAudioVolume(0, volume_);
}
void MediaPlayerPlugin::MuteAudio(bool mute) {
  muted_ = mute;
  if (auto* p = player_.Get()) p->SetDirectAudioMute(0, mute);
}
void MediaPlayerPlugin::Play() {
  auto* p = player_.Get();
  if (!p || !hasControl_ || failed_) return;
  // After the end, Play means play again from the start.
  if (finished_) {
    finished_ = false;
    p->SetTime(0);
  }
  p->Play();
}
void MediaPlayerPlugin::Pause() {
  if (auto* p = player_.Get(); p && hasControl_) p->Pause();
}

TexturePtr MediaPlayerPlugin::GetTexture() const {
  auto* p = player_.Get();
  // Null until a frame has been reported for the opened medium; planes() has no such condition.
  return p && firstFrame_ ? p->planes().y : nullptr;
}
const VideoPlaneTextures& MediaPlayerPlugin::planes() const {
  // The result is a reference, so the empty set has to outlive the call.
  static const VideoPlaneTextures none;
  auto* p = player_.Get();
  return p ? p->planes() : none;
}
int MediaPlayerPlugin::videoWidth() const {
  auto* p = player_.Get();
  return p ? p->width() : 0;
}
int MediaPlayerPlugin::videoHeight() const {
  auto* p = player_.Get();
  return p ? p->height() : 0;
}
AudioStreamPtr MediaPlayerPlugin::audioStream() const {
  auto* p = player_.Get();
  return p ? p->audioStream() : nullptr;
}

void MediaPlayerPlugin::SetupStereoEyeModeMaterial(MaterialProperties& material, StereoEye eye) {
  // The enum's number is passed on as it is, so renumbering StereoEye changes what the material
  // receives.
  material.SetInt("_StereoEye", static_cast<int>(eye));
}
void MediaPlayerPlugin::SetupStereoMaterial(MaterialProperties& material, StereoPacking packing, bool debugTint) {
  material.SetInt("_StereoMode", static_cast<int>(packing));
  material.SetInt("_StereoDebugTint", debugTint ? 1 : 0);
}

void MediaPlayerPlugin::OnFrame() {
  auto* p = player_.Get();
  if (!p || !hasControl_ || !prepared_) return;
  // A clock that holds while the medium should play: the stream has stalled.
  double now = Time::realtimeSinceStartup();
  double t = p->time();
  // At speed 0 the clock stands still by request, which must not count as a stall.
  bool playing = IsPlaying() && p->playbackSpeed > 0;
  // Movement or a pause restarts the timer. With stallSeconds at 2 and the last movement seen at
  // 10.0, Stalled comes on the first frame at or after 12.0.
  if (!playing || t != lastTime_) {
    lastTime_ = t;
    stillSince_ = now;
    // A pause during a stall keeps stalled_ set; Unstalled then waits until the clock moves while
    // playing.
    if (stalled_ && playing) {
      stalled_ = false;
      Raise(MediaPlayerEventType::Unstalled);
    }
    return;
  }
  // Testing stalled_ limits the event to one for each stall.
  if (!stalled_ && now - stillSince_ >= stallSeconds) {
    stalled_ = true;
    Raise(MediaPlayerEventType::Stalled);
  }
}

void MediaPlayerPlugin::OnDestroy() {
  // The callbacks hold this, so a signal from a player that lives longer would otherwise reach a
  // destroyed object. No Closing is raised here.
  subs_.Reset();
  events_.Clear();
}

void MediaPlayerPlugin::Raise(MediaPlayerEventType type, MediaPlayerErrorCode code) { events_.Raise(this, type, code); }

}  // namespace Engine::Platform
