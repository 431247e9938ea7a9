#include "engine/video/VideoPlayer.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/Log.hpp"
#include "engine/Time.hpp"

namespace Engine {

namespace {
std::atomic<int> gMaxVideoSize{0};
std::atomic<double> gDefaultFrameWait{0.1};
}  // namespace

void VideoPlayer::SetMaxVideoSize(int pixels) { gMaxVideoSize = std::max(0, pixels); }
int VideoPlayer::MaxVideoSize() { return gMaxVideoSize; }
void VideoPlayer::SetDefaultFrameWaitLimit(double seconds) { gDefaultFrameWait = std::max(0.0, seconds); }
double VideoPlayer::DefaultFrameWaitLimit() { return gDefaultFrameWait; }

VideoPlayer::~VideoPlayer() { decoder_.Close(); }

std::string VideoPlayer::CurrentSource() const {
  if (source == VideoSource::Url) return url;
  return clip ? clip->originalPath() : std::string();
}

void VideoPlayer::Prepare() {
  std::string src = CurrentSource();
  if (open_ && src == openedSource_) return;  // already opening or open
  decoder_.Close();
  prepared_ = false;
  startedPending_ = false;
  openedSource_ = src;
  if (src.empty()) {
    open_ = false;
    playWhenPrepared_ = false;
    pendingError_ = source == VideoSource::Url ? "VideoPlayer has no URL to play" : "VideoPlayer has no clip to play";
    return;
  }
  VideoDecoder::Options options = decoder_.options();
  options.decodeAudio = audioOutputMode != VideoAudioOutputMode::None;
  options.maxVideoSide = MaxVideoSize();
  decoder_.SetOptions(options);
  decoder_.SetLooping(isLooping);
  decoder_.Open(src);
  open_ = true;
}

void VideoPlayer::Play() {
  if (!prepared_) {
    playWhenPrepared_ = true;
    Prepare();
    return;
  }
  if (decoder_.isPlaying()) return;
  decoder_.Play();
  startedPending_ = true;
}

void VideoPlayer::Pause() {
  playWhenPrepared_ = false;
  if (prepared_) decoder_.Pause();
}

void VideoPlayer::Stop() {
  decoder_.Close();
  open_ = false;
  prepared_ = false;
  playWhenPrepared_ = false;
  startedPending_ = false;
  openedSource_.clear();
}

void VideoPlayer::SetFrame(std::int64_t f) {
  if (prepared_) decoder_.SeekToFrame(f);
}

void VideoPlayer::SetTime(double seconds) {
  if (prepared_) decoder_.SeekToTime(seconds);
}

std::uint64_t VideoPlayer::frameCount() const {
  return prepared_ ? static_cast<std::uint64_t>(std::max<std::int64_t>(decoder_.info().frameCount, 0)) : 0;
}

double VideoPlayer::time() const {
  if (!prepared_) return 0;
  double len = decoder_.info().duration;
  double t = std::max(0.0, decoder_.clock());
  return len > 0 ? std::min(t, len) : t;
}

void VideoPlayer::Fail(const std::string& message) {
  Debug::LogError(message);
  errorReceived.Raise(message);
}

void VideoPlayer::EnsureTexture() {
  const VideoInfo& info = decoder_.info();
  if (!texture_) texture_ = std::make_shared<Texture2D>(info.width, info.height);
  else if (texture_->width() != info.width || texture_->height() != info.height) texture_->Resize(info.width, info.height);
  texture_->name = std::filesystem::path(openedSource_).stem().string();
}

void VideoPlayer::Update(float deltaSeconds) {
  if (!pendingError_.empty()) {
    std::string message = std::move(pendingError_);
    pendingError_.clear();
    Fail(message);
  }
  if (!open_) return;
  if (CurrentSource() != openedSource_) {  // the source was changed under the open medium
    Stop();
    return;
  }

  VideoDecoderEvent ev;
  while (open_ && decoder_.PollEvent(ev)) {
    switch (ev.type) {
      case VideoDecoderEventType::Opened:
        prepared_ = true;
        EnsureTexture();
        prepareCompleted.Raise();
        if (playWhenPrepared_ && prepared_) {
          playWhenPrepared_ = false;
          decoder_.Play();
          startedPending_ = true;
        }
        break;
      case VideoDecoderEventType::Warning:
        Debug::LogWarning(ev.message);
        break;
      case VideoDecoderEventType::Error:
        // The medium is gone; a later Prepare or Play tries it again.
        decoder_.Close();
        open_ = false;
        prepared_ = false;
        playWhenPrepared_ = false;
        startedPending_ = false;
        openedSource_.clear();
        Fail(ev.message);
        return;
    }
  }
  if (!prepared_) return;

  decoder_.SetLooping(isLooping);
  decoder_.SetSpeed(playbackSpeed);
  VideoPresentResult r = decoder_.Advance(deltaSeconds, skipOnDrop, frameWaitLimit);
  if (startedPending_) {
    startedPending_ = false;
    started.Raise();
  }
  if (r.frameChanged && prepared_ && texture_ && decoder_.TakeFrame(texture_->pixels())) frameReady.Raise(frame());
  for (int i = 0; i < r.framesDropped && prepared_; ++i) frameDropped.Raise();
  if (r.seekCompleted && prepared_) seekCompleted.Raise();
  if (r.loopPointReached && prepared_) loopPointReached.Raise();
}

std::uint16_t VideoPlayer::GetAudioChannelCount(std::uint16_t track) const {
  return track == 0 && prepared_ ? static_cast<std::uint16_t>(decoder_.info().audioChannels) : 0;
}

std::uint32_t VideoPlayer::GetAudioSampleRate(std::uint16_t track) const {
  return track == 0 && prepared_ ? static_cast<std::uint32_t>(decoder_.info().audioSampleRate) : 0;
}

void VideoPlayer::SetDirectAudioVolume(std::uint16_t track, float volume) {
  if (track == 0) volume_ = std::clamp(volume, 0.f, 1.f);
}
float VideoPlayer::GetDirectAudioVolume(std::uint16_t track) const { return track == 0 ? volume_.load() : 0.f; }
void VideoPlayer::SetDirectAudioMute(std::uint16_t track, bool mute) {
  if (track == 0) mute_ = mute;
}
bool VideoPlayer::GetDirectAudioMute(std::uint16_t track) const { return track == 0 && mute_.load(); }

int VideoPlayer::ReadAudio(float* out, int frames) {
  int channels = 0;
  int n = decoder_.ReadAudio(out, frames, &channels);
  const float gain = mute_ ? 0.f : volume_.load();
  if (gain != 1.f)
    for (int i = 0; i < n * channels; ++i) out[i] *= gain;
  return n;
}

void VideoPlayer::OnStart() {
  if (playOnAwake && !CurrentSource().empty()) Play();
}

void VideoPlayer::OnFrame() { Update(Time::unscaledDeltaTime()); }

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::OnDestroy() { Stop(); }

}  // namespace Engine
