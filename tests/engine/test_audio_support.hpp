#pragma once
// What the audio tests share: tones made in memory, a stream fed by the test, levels of rendered
// output, and a fixture that owns a loopback device and a test host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <numbers>
#include <span>
#include <vector>

#include "engine/Log.hpp"
#include "engine/Object.hpp"
#include "engine/TestHost.hpp"
#include "engine/audio/AudioDevice.hpp"
#include "engine/audio/AudioListener.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioStream.hpp"

namespace OrvantaAudioTest {

constexpr int kRate = 48000;

// A sine tone: `channels` equal channels (or only channel `only` when it is >= 0).
inline Engine::AudioClipPtr MakeTone(float hz, float seconds, int channels = 1, float amplitude = 0.5f,
                                     int rate = kRate, int only = -1) {
  auto clip = std::make_shared<Engine::AudioClip>();
  clip->name = "tone";
  clip->channels = channels;
  clip->frequency = rate;
  const int frames = static_cast<int>(seconds * rate);
  clip->samples.resize(static_cast<size_t>(frames) * channels);
  for (int f = 0; f < frames; ++f) {
    const float v = amplitude * std::sin(2.f * std::numbers::pi_v<float> * hz * f / rate);
    for (int c = 0; c < channels; ++c)
      clip->samples[static_cast<size_t>(f) * channels + c] = (only < 0 || only == c) ? v : 0.f;
  }
  return clip;
}

// A first-order ambisonic (FuMa B-format: W, X front, Y left, Z up) signal of a tone coming from
// a direction in the engine's frame (x right, y up, z forward).
inline std::vector<float> EncodeBFormat(float hz, int frames, Engine::Vector3 dir, float amplitude = 0.5f) {
  dir = glm::normalize(dir);
  std::vector<float> out(static_cast<size_t>(frames) * 4);
  for (int f = 0; f < frames; ++f) {
    const float s = amplitude * std::sin(2.f * std::numbers::pi_v<float> * hz * f / kRate);
    float* o = out.data() + static_cast<size_t>(f) * 4;
    o[0] = s * std::numbers::sqrt2_v<float> / 2.f;
    o[1] = s * dir.z;   // front
    o[2] = -s * dir.x;  // left
    o[3] = s * dir.y;   // up
  }
  return out;
}

// A stream the test fills: frames become readable as they are pushed.
class TestStream : public Engine::AudioStream {
 public:
  TestStream(int channels, int rate = kRate) : channels_(channels), rate_(rate) {}
  int sampleRate() const override { return rate_; }
  int channels() const override { return channels_; }
  int Read(float* out, int frames) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const int n = std::min<int>(frames, static_cast<int>(data_.size() / channels_));
    for (int i = 0; i < n * channels_; ++i) {
      out[i] = data_.front();
      data_.pop_front();
    }
    read_ += n;
    return n;
  }
  bool ended() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_ && data_.empty();
  }
  void Push(const std::vector<float>& samples) {
    std::lock_guard<std::mutex> lock(mutex_);
    data_.insert(data_.end(), samples.begin(), samples.end());
  }
  void End() {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
  }
  std::int64_t framesRead() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return read_;
  }

 private:
  mutable std::mutex mutex_;
  std::deque<float> data_;
  int channels_, rate_;
  bool ended_ = false;
  std::int64_t read_ = 0;
};

// Root mean square of one channel (0 left, 1 right) of interleaved stereo frames [from, to).
inline float Rms(const std::vector<float>& stereo, int channel, size_t from = 0, size_t to = SIZE_MAX) {
  const size_t frames = stereo.size() / 2;
  to = std::min(to, frames);
  if (from >= to) return 0.f;
  double sum = 0;
  for (size_t f = from; f < to; ++f) sum += double(stereo[f * 2 + channel]) * stereo[f * 2 + channel];
  return static_cast<float>(std::sqrt(sum / double(to - from)));
}

inline float Peak(const std::vector<float>& stereo, size_t fromFrame = 0) {
  float m = 0;
  for (size_t i = fromFrame * 2; i < stereo.size(); ++i) m = std::max(m, std::abs(stereo[i]));
  return m;
}

inline int ArgMax(std::span<const float> values) {
  return static_cast<int>(std::max_element(values.begin(), values.end()) - values.begin());
}

// Lines the engine logs while it lives.
struct LogLines {
  std::vector<std::string> lines;
  Engine::EventToken token;
  LogLines() {
    token = Engine::Debug::logMessageReceived().Subscribe(
        [this](const std::string& m, const std::string&, Engine::LogType) { lines.push_back(m); });
  }
  ~LogLines() { Engine::Debug::logMessageReceived().Unsubscribe(token); }
  int Count(const std::string& text) const { return static_cast<int>(std::count(lines.begin(), lines.end(), text)); }
};

// A loopback device at 48 kHz (HRTF as asked) and a test host at 60 Hz.
class AudioFixture : public testing::Test {
 protected:
  void OpenDevice(bool hrtf = false, bool renderEachFrame = false) {
    Engine::AudioDeviceOptions o;
    o.kind = Engine::AudioDeviceOptions::Kind::Loopback;
    o.sampleRate = kRate;
    o.hrtf = hrtf;
    o.renderEachFrame = renderEachFrame;
    o.captureSeconds = renderEachFrame ? 10 : 0;
    ASSERT_TRUE(Engine::AudioDevice::Open(o));
  }
  void SetUp() override { OpenDevice(); }
  void TearDown() override { Engine::AudioDevice::Close(); }

  // A source on a new object at a position.
  Engine::AudioSource* MakeSource(Engine::AudioClipPtr clip, Engine::Vector3 position = {0, 0, 0},
                                  float spatialBlend = 0.f) {
    auto* go = Engine::GameObject::Create("source");
    go->transform()->SetPosition(position);
    auto* s = go->AddComponent<Engine::AudioSource>();
    s->SetClip(std::move(clip));
    s->spatialBlend = spatialBlend;
    return s;
  }
  Engine::AudioListener* MakeListener(float yawDegrees = 0.f) {
    auto* go = Engine::GameObject::Create("listener");
    go->transform()->SetRotation(Engine::Math::Euler(0, yawDegrees, 0));
    return go->AddComponent<Engine::AudioListener>();
  }
  std::vector<float> Render(int frames) { return Engine::AudioDevice::Render(frames); }

  Engine::TestHost host{60};
};

}  // namespace OrvantaAudioTest
