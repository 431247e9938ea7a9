/*
 * Decodes a sound file block by block with libsndfile and hands out interleaved floats in the
 * channel layout chosen when it was opened. Open checks the file and fixes rate, layout and
 * length; Read then advances position_, which Seek moves and ended compares with the length. The
 * decoder handle, position_ and loop_ change only under mutex_ once the stream is in use.
 */
#include "engine/audio/SoundFileStream.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace Engine {

std::shared_ptr<SoundFileStream> SoundFileStream::Open(const std::filesystem::path& path, std::string* error,
                                                       AmbisonicOrder order) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    // With no handle to ask, sf_strerror(nullptr) gives the reason the last open failed.
    if (error) *error = std::string("cannot read ") + path.string() + ": " + sf_strerror(nullptr);
    return nullptr;
  }
  if (info.channels <= 0 || info.samplerate <= 0) {
    sf_close(file);
    if (error) *error = "no sound in " + path.string();
    return nullptr;
  }
  std::shared_ptr<SoundFileStream> s(new SoundFileStream());
  s->file_ = file;
  s->rate_ = info.samplerate;
  s->fileChannels_ = info.channels;
  // A six-channel file is delivered as 2 channels; Read drops the other four.
  s->outChannels_ = info.channels == 1 || info.channels == 4 ? info.channels : 2;
  s->frames_ = info.frames;
  s->order_ = order;
  return s;
}

SoundFileStream::~SoundFileStream() {
  if (file_) sf_close(static_cast<SNDFILE*>(file_));
}

int SoundFileStream::Read(float* out, int frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!file_ || frames <= 0) return 0;
  auto* file = static_cast<SNDFILE*>(file_);
  scratch_.resize(static_cast<size_t>(frames) * static_cast<size_t>(fileChannels_));
  int done = 0;
  while (done < frames) {
    const sf_count_t got = sf_readf_float(file, scratch_.data(), frames - done);
    if (got <= 0) {
      // At the end of a looping file Read rewinds and goes on filling: at frame 900 of 1000, a
      // request for 256 gets 100 frames, then 156 from the start. A position of 0 here means that
      // even the start yields nothing, so stopping avoids an endless loop.
      if (!loop_ || frames_ <= 0 || position_ == 0) break;
      sf_seek(file, 0, SEEK_SET);
      position_ = 0;
      continue;
    }
    for (sf_count_t f = 0; f < got; ++f) {
      const float* in = scratch_.data() + f * fileChannels_;
      float* o = out + static_cast<size_t>(done + f) * static_cast<size_t>(outChannels_);
      // An AmbiX frame of 1.0, 0.2, 0.3, 0.4 comes out as 0.707, 0.4, 0.2, 0.3.
      if (fileChannels_ == 4 && order_ == AmbisonicOrder::AmbiX) {
        o[0] = in[0] / std::sqrt(2.f);  // W: SN3D to FuMa's -3 dB
        o[1] = in[3];                   // X (ACN 3)
        o[2] = in[1];                   // Y (ACN 1)
        o[3] = in[2];                   // Z (ACN 2)
      } else {
        std::copy_n(in, outChannels_, o);
      }
    }
    done += static_cast<int>(got);
    position_ += got;
  }
  return done;
}

bool SoundFileStream::ended() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !loop_ && position_ >= frames_;
}

std::int64_t SoundFileStream::position() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return position_;
}

void SoundFileStream::Seek(std::int64_t frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!file_) return;
  frame = std::clamp<std::int64_t>(frame, 0, frames_);
  const sf_count_t at = sf_seek(static_cast<SNDFILE*>(file_), frame, SEEK_SET);
  // A failed seek keeps the old position, so the count still matches what was last known of the
  // decoder.
  position_ = at < 0 ? position_ : at;
}

void SoundFileStream::SetLoop(bool loop) {
  std::lock_guard<std::mutex> lock(mutex_);
  loop_ = loop;
}

}  // namespace Engine
