/*
 * Plays one medium at a time by steering a background decoder and moving its finished planes into
 * textures. Prepare hands the source to the decoder, and Update then polls the decoder's events,
 * advances its clock and raises the player's own events. open_ means a source has been handed
 * over, prepared_ that its Opened event has been handled; until then the getters give neutral
 * values such as 0. Event handlers may stop the player in the middle of Update, so Update tests
 * these flags again after raising.
 */
#include "engine/video/VideoPlayer.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/Log.hpp"
#include "engine/Time.hpp"

namespace Engine {

namespace {
// Shared by all players. The size limit and the timeout are read when Prepare opens a medium; the
// frame wait is copied into a player at construction, so a later change does not reach existing
// players.
std::atomic<int> gMaxVideoSize{0};
std::atomic<double> gDefaultFrameWait{0.0};
std::atomic<double> gNetworkTimeout{VideoDecoder::Options{}.ioTimeoutSeconds};
}  // namespace

void VideoPlayer::SetMaxVideoSize(int pixels) { gMaxVideoSize = std::max(0, pixels); }
int VideoPlayer::MaxVideoSize() { return gMaxVideoSize; }
void VideoPlayer::SetDefaultFrameWaitLimit(double seconds) { gDefaultFrameWait = std::max(0.0, seconds); }
double VideoPlayer::DefaultFrameWaitLimit() { return gDefaultFrameWait; }
// The floor of 0.05 seconds keeps a zero or negative timeout from reaching the decoder.
void VideoPlayer::SetNetworkTimeout(double seconds) { gNetworkTimeout = std::max(0.05, seconds); }
double VideoPlayer::NetworkTimeout() { return gNetworkTimeout; }

VideoPlayer::~VideoPlayer() { decoder_.Close(); }

// A null clip gives an empty string, which Prepare turns into an error and OnStart takes as
// nothing to play.
std::string VideoPlayer::CurrentSource() const {
  if (source == VideoSource::Url) return url;
  return clip ? clip->originalPath() : std::string();
}

void VideoPlayer::Prepare() {
  std::string src = CurrentSource();
  if (open_ && src == openedSource_) return;  // already opening or open
  decoder_.Close();
  prepared_ = false;
  // A started event still owed to the previous medium must not be raised for the new one.
  startedPending_ = false;
  openedSource_ = src;
  if (src.empty()) {
    open_ = false;
    playWhenPrepared_ = false;
    // The error is kept for the next Update, because events are raised only from there.
    pendingError_ = source == VideoSource::Url ? "VideoPlayer has no URL to play" : "VideoPlayer has no clip to play";
    return;
  }
  // Starting from the decoder's current options keeps the fields that are not set here. A change
  // of audioOutputMode while a medium is open takes effect at the next opening.
  VideoDecoder::Options options = decoder_.options();
  options.decodeAudio = audioOutputMode != VideoAudioOutputMode::None;
  options.maxVideoSide = MaxVideoSize();
  options.ioTimeoutSeconds = NetworkTimeout();
  decoder_.SetOptions(options);
  decoder_.SetLooping(isLooping);
  decoder_.Open(src);
  open_ = true;
}

void VideoPlayer::Play() {
  if (!prepared_) {
    // Set before Prepare, which clears it again when there is no source; otherwise isPlaying would
    // stay true with nothing opening.
    playWhenPrepared_ = true;
    Prepare();
    return;
  }
  if (decoder_.isPlaying()) return;
  decoder_.Play();
  startedPending_ = true;
}

void VideoPlayer::Pause() {
  // This also cancels a Play that is still waiting for the medium to open; the opening itself goes
  // on.
  playWhenPrepared_ = false;
  if (prepared_) decoder_.Pause();
}

// planes_ and pendingError_ are left alone: the last picture stays in the textures, and an error
// from a failed Prepare is still reported by the next Update.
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
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge number.
  return prepared_ ? static_cast<std::uint64_t>(std::max<std::int64_t>(decoder_.info().frameCount, 0)) : 0;
}

double VideoPlayer::time() const {
  if (!prepared_) return 0;
  double len = decoder_.info().duration;
  double t = std::max(0.0, decoder_.clock());
  // The clock may run slightly past the end: 10.02 in a medium of 10 seconds reads as 10. Without
  // a positive duration only the lower bound applies.
  return len > 0 ? std::min(t, len) : t;
}

void VideoPlayer::Fail(const std::string& message) {
  Debug::LogError(message);
  errorReceived.Raise(message);
}

namespace {
// Makes t a texture of this size and format, keeping the object (materials hold it).
void FitTexture(TexturePtr& t, int width, int height, TextureFormat format, const std::string& name) {
  if (!t) t = std::make_shared<Texture2D>(width, height, format);
  else if (t->width() != width || t->height() != height || t->format() != format) t->Resize(width, height, format);
  t->name = name;
  t->wrapMode = TextureWrapMode::Clamp;
}
}  // namespace

void VideoPlayer::EnsureTextures(VideoPlaneLayout layout, int width, int height) {
  const std::string name = std::filesystem::path(openedSource_).stem().string();
  // Chroma sizes round up so that odd pictures are covered: 1919 x 1079 gives 960 x 540.
  const int cw = (width + 1) / 2, ch = (height + 1) / 2;
  planes_.layout = layout;
  FitTexture(planes_.y, width, height, TextureFormat::R8, name);
  if (layout == VideoPlaneLayout::NV12) {
    FitTexture(planes_.uv, cw, ch, TextureFormat::RG8, name + " UV");
    planes_.u.reset();
    planes_.v.reset();
  } else {
    FitTexture(planes_.u, cw, ch, TextureFormat::R8, name + " U");
    FitTexture(planes_.v, cw, ch, TextureFormat::R8, name + " V");
    planes_.uv.reset();
  }
}

// The new frame's planes go into the textures by swapping buffers; the textures' old buffers go
// back to the decoder with the next TakeFrame.
void VideoPlayer::ShowFrame() {
  // Fitted for each frame, before the swap, so that the texture sizes match the buffers they
  // receive even when the stream changes size or layout.
  EnsureTextures(frame_.layout, frame_.width, frame_.height);
  planes_.colorSpace = frame_.colorSpace;
  auto put = [](const TexturePtr& t, std::vector<std::uint8_t>& plane) {
    t->pixels().swap(plane);
    t->MarkChanged();
  };
  put(planes_.y, frame_.y);
  if (frame_.layout == VideoPlaneLayout::NV12) {
    put(planes_.uv, frame_.uv);
  } else {
    put(planes_.u, frame_.u);
    put(planes_.v, frame_.v);
  }
  if (targetMaterial) planes_.ApplyTo(*targetMaterial);
}

void VideoPlaneTextures::ApplyTo(MaterialProperties& properties) const {
  properties.SetTexture("_YTex", y);
  if (nv12()) {
    properties.SetTexture("_UVTex", uv);
  } else {
    properties.SetTexture("_UTex", u);
    properties.SetTexture("_VTex", v);
  }
  // Set for both layouts, so a material that showed NV12 before is switched back for I420.
  properties.SetInt("_NV12", nv12() ? 1 : 0);
  properties.SetInt("_ColorSpace", static_cast<int>(colorSpace));
}

bool VideoPlaneTextures::ReadRgba(Texture2D& out) const {
  if (!y || (nv12() ? !uv : !u || !v)) return false;
  VideoFrame f;
  f.layout = layout;
  f.colorSpace = colorSpace;
  f.width = y->width();
  f.height = y->height();
  // The planes are copied, so the conversion leaves the textures' own buffers as they are.
  f.y = y->pixels();
  if (nv12()) {
    f.uv = uv->pixels();
  } else {
    f.u = u->pixels();
    f.v = v->pixels();
  }
  if (out.width() != f.width || out.height() != f.height || out.format() != TextureFormat::RGBA8)
    out.Resize(f.width, f.height, TextureFormat::RGBA8);
  if (!ConvertToRgba(f, out.pixels())) return false;
  out.MarkChanged();
  return true;
}

void VideoPlayer::Update(float deltaSeconds) {
  if (!pendingError_.empty()) {
    // Taken out before raising: if a handler calls Prepare and that fails too, the new error waits
    // for the next Update.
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
  // open_ is tested in each round because a prepareCompleted handler may call Stop.
  while (open_ && decoder_.PollEvent(ev)) {
    switch (ev.type) {
      case VideoDecoderEventType::Opened:
        prepared_ = true;
        // Textures are sized and bound before prepareCompleted, so handlers already find them; the
        // picture itself comes with the first TakeFrame.
        EnsureTextures(decoder_.info().layout, decoder_.info().width, decoder_.info().height);
        planes_.colorSpace = decoder_.info().colorSpace;
        if (targetMaterial) planes_.ApplyTo(*targetMaterial);
        // Each medium has its own stream, so volume and mute must be applied again.
        ApplyGain();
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
        // The state is reset before Fail, so an errorReceived handler can call Prepare or Play at
        // once. The return then leaves the new medium's events to the next Update.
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

  // These are plain public fields that can change at any time, so they are passed on before each
  // step.
  decoder_.SetLooping(isLooping);
  decoder_.SetSpeed(playbackSpeed);
  VideoPresentResult r = decoder_.Advance(deltaSeconds, skipOnDrop, frameWaitLimit);
  if (startedPending_) {
    startedPending_ = false;
    started.Raise();
  }
  if (r.frameChanged && prepared_ && decoder_.TakeFrame(frame_)) {
    ShowFrame();
    frameReady.Raise(frame());
  }
  // One event for each skipped frame, ending early if a handler stops the player.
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

AudioStreamPtr VideoPlayer::audioStream() const { return prepared_ ? decoder_.audioStream() : nullptr; }

void VideoPlayer::ApplyGain() {
  // Without a stream nothing is lost: volume_ and mute_ keep the values until the next medium
  // opens. Muting leaves volume_ untouched, so unmuting restores the level.
  if (auto stream = decoder_.audioStream()) stream->SetGain(mute_ ? 0.f : volume_);
}

void VideoPlayer::SetDirectAudioVolume(std::uint16_t track, float volume) {
  if (track != 0) return;
  volume_ = std::clamp(volume, 0.f, 1.f);
  ApplyGain();
}
float VideoPlayer::GetDirectAudioVolume(std::uint16_t track) const { return track == 0 ? volume_ : 0.f; }
void VideoPlayer::SetDirectAudioMute(std::uint16_t track, bool mute) {
  if (track != 0) return;
  mute_ = mute;
  ApplyGain();
}
bool VideoPlayer::GetDirectAudioMute(std::uint16_t track) const { return track == 0 && mute_; }

int VideoPlayer::ReadAudio(float* out, int frames) {
  auto stream = audioStream();
  return stream ? stream->Read(out, frames) : 0;
}

void VideoPlayer::OnStart() {
  // An empty source is skipped quietly here, whereas calling Play would report an error.
  if (playOnAwake && !CurrentSource().empty()) Play();
}

void VideoPlayer::OnFrame() { Update(Time::unscaledDeltaTime()); }

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::OnDestroy() { Stop(); }

}  // namespace Engine
