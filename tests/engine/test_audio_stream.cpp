// Streamed sources on the loopback device: what a stream delivers is played in order, the played
// count is the audio clock, running dry and ending, pause and stop, and four-channel B-format
// streams whose sound field turns with the listener.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/audio/Spectrum.hpp"
#include "test_audio_support.hpp"

using namespace OrvantaAudioTest;
using Engine::AudioDevice;
using Engine::AudioSource;
using Engine::Vector3;

namespace {

class AudioStreamTest : public AudioFixture {
 protected:
  AudioSource* MakeStreamSource(const std::shared_ptr<TestStream>& stream) {
    auto* s = Engine::GameObject::Create("streamed")->AddComponent<AudioSource>();
    s->SetStream(stream);
    return s;
  }
};

TEST_F(AudioStreamTest, PlaysWhatTheStreamDeliversAndCountsPlayedFrames) {
  auto stream = std::make_shared<TestStream>(2);
  auto tone = MakeTone(440, 1.f, 2);
  stream->Push(tone->samples);
  AudioSource* s = MakeStreamSource(stream);
  EXPECT_FALSE(s->hasAudioClock());
  s->Play();
  host.Step();
  auto out = Render(12000);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_TRUE(s->hasAudioClock());
  EXPECT_EQ(s->streamFramesPlayed(), 12000);
  EXPECT_FLOAT_EQ(s->time(), 0.25f);
  // A stereo stream goes straight to the outputs: the rendered samples are the stream's.
  for (size_t i = 0; i < out.size(); i += 997) EXPECT_NEAR(out[i], tone->samples[i], 1e-3f) << i;
  auto spectrum = s->GetSpectrumData(64, 0, Engine::FFTWindow::Rectangular);
  EXPECT_EQ(ArgMax(spectrum), 1);  // 440 Hz in 375 Hz steps
  Render(12000);
  EXPECT_EQ(s->streamFramesPlayed(), 24000);
}

TEST_F(AudioStreamTest, RunningDryIsSilentUntilDataComesAndEndStopsIt) {
  auto stream = std::make_shared<TestStream>(1);
  stream->Push(MakeTone(440, 0.1f)->samples);
  AudioSource* s = MakeStreamSource(stream);
  s->Play();
  host.Step();
  auto out = Render(9600);
  EXPECT_GT(Rms(out, 0, 0, 4800), 0.1f);
  EXPECT_LT(Peak(out, 4800), 1e-6f);
  EXPECT_EQ(s->streamFramesPlayed(), 4800);
  EXPECT_TRUE(s->isPlaying());  // waiting for more
  stream->Push(MakeTone(440, 0.1f)->samples);
  out = Render(9600);
  EXPECT_GT(Rms(out, 0, 0, 4800), 0.1f);
  EXPECT_EQ(s->streamFramesPlayed(), 9600);
  stream->End();
  Render(256);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FALSE(s->hasAudioClock());
}

TEST_F(AudioStreamTest, SmallDeliveriesAreGatheredAndPlayGapless) {
  // A producer that hands over 100 frames at a time, as fast as the mixer takes them.
  auto stream = std::make_shared<TestStream>(1);
  const auto tone = MakeTone(440, 0.5f);
  size_t pushed = 0;
  auto deliver = [&](size_t frames) {
    for (; frames > 0 && pushed < tone->samples.size(); frames -= 100, pushed += 100)
      stream->Push(std::vector<float>(tone->samples.begin() + static_cast<std::ptrdiff_t>(pushed),
                                      tone->samples.begin() + static_cast<std::ptrdiff_t>(pushed + 100)));
  };
  deliver(1000);
  AudioSource* s = MakeStreamSource(stream);
  s->Play();
  host.Step();
  std::vector<float> out;
  for (int i = 0; i < 20; ++i) {
    deliver(1000);
    auto block = Render(1000);
    out.insert(out.end(), block.begin(), block.end());
  }
  // Played in order and without a gap once started.
  for (size_t f = 0; f < 20000; f += 331) EXPECT_NEAR(out[f * 2], out[f * 2 + 1], 1e-6f);
  size_t start = 0;
  while (start < 20000 && std::abs(out[start * 2]) < 1e-6f) ++start;
  EXPECT_LT(start, 100u);
  EXPECT_GT(Rms(out, 0, 1000, 20000), 0.2f);
  float gap = 1;
  for (size_t f = start + 10; f + 10 < 20000; f += 10) gap = std::min(gap, Rms(out, 0, f, f + 10));
  EXPECT_GT(gap, 0.01f);
  EXPECT_EQ(s->streamFramesPlayed(), 20000);
}

TEST_F(AudioStreamTest, PauseHoldsTheClockAndStopDropsWhatWasQueued) {
  auto stream = std::make_shared<TestStream>(1);
  stream->Push(MakeTone(440, 1.f)->samples);
  AudioSource* s = MakeStreamSource(stream);
  s->Play();
  host.Step();
  Render(4800);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_LT(Peak(Render(4800)), 1e-6f);
  EXPECT_EQ(s->streamFramesPlayed(), 4800);
  s->UnPause();
  EXPECT_GT(Rms(Render(4800), 0), 0.1f);
  EXPECT_EQ(s->streamFramesPlayed(), 9600);
  s->Stop();
  EXPECT_LT(Peak(Render(4800)), 1e-6f);
  EXPECT_EQ(s->streamFramesPlayed(), 9600);  // what was read ahead is dropped, not counted
  EXPECT_GT(stream->framesRead(), 9600);
  s->Play();  // goes on with what the stream has now
  EXPECT_GT(Rms(Render(4800), 0), 0.1f);
  EXPECT_EQ(s->streamFramesPlayed(), 14400);
}

TEST_F(AudioStreamTest, AudioThreadFeedsTheStream) {
  AudioDevice::Close();
  Engine::AudioDeviceOptions o;
  o.kind = Engine::AudioDeviceOptions::Kind::Loopback;
  o.sampleRate = kRate;
  o.feedOnThread = true;
  ASSERT_TRUE(AudioDevice::Open(o));
  auto stream = std::make_shared<TestStream>(1);
  stream->Push(MakeTone(440, 0.5f)->samples);
  stream->End();
  AudioSource* s = MakeStreamSource(stream);
  s->Play();
  host.Step();
  std::vector<float> out;
  for (int rendered = 0; rendered < 24000; rendered += 1000) {
    // Wait until the thread has queued well ahead of the mixer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (stream->framesRead() < std::min(24000, rendered + 3072) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto block = Render(1000);
    out.insert(out.end(), block.begin(), block.end());
  }
  EXPECT_GT(Rms(out, 0, 23000, 24000), 0.1f);  // never ran dry
  EXPECT_EQ(s->streamFramesPlayed(), 24000);
}

TEST(AudioOutputDeviceTest, OutputDeviceMixesInRealTimeAndTheAudioThreadFeedsStreams) {
  // OpenAL's null output (the test programs allow no other) mixes on its own clock like a card.
  const char* drivers = std::getenv("ALSOFT_DRIVERS");
  if (!drivers || std::string(drivers) != "null") GTEST_SKIP() << "needs ALSOFT_DRIVERS=null";
  Engine::TestHost host;
  ASSERT_TRUE(AudioDevice::Open(Engine::AudioDeviceOptions{}));
  EXPECT_FALSE(AudioDevice::isLoopback());
  EXPECT_GT(AudioDevice::sampleRate(), 0);
  auto stream = std::make_shared<TestStream>(2);
  stream->Push(MakeTone(440, 2.f, 2)->samples);
  auto* s = Engine::GameObject::Create("streamed")->AddComponent<AudioSource>();
  s->SetStream(stream);
  s->Play();
  host.Step();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (s->streamFramesPlayed() < kRate / 4 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(s->streamFramesPlayed(), kRate / 4);
  EXPECT_TRUE(s->hasAudioClock());
  EXPECT_GT(stream->framesRead(), s->streamFramesPlayed());  // the thread reads ahead of the mixer
  AudioDevice::Close();
}

// B-format: a tone from the right of the room, heard by a listener facing various ways.
class AudioBFormatTest : public AudioStreamTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { OpenDevice(/*hrtf=*/GetParam()); }
};

TEST_P(AudioBFormatTest, SoundFieldTurnsWithTheListener) {
  ASSERT_TRUE(AudioDevice::capabilities().bformat);
  struct Case {
    const char* name;
    Vector3 from;
    float yaw;
    int louder;  // 1 right, -1 left, 0 even
  } cases[] = {
      {"right, facing forward", {1, 0, 0}, 0, 1},   {"right, turned round", {1, 0, 0}, 180, -1},
      {"right, facing it", {1, 0, 0}, 90, 0},       {"ahead, turned left", {0, 0, 1}, -90, 1},
      {"left, facing forward", {-1, 0, 0}, 0, -1},
  };
  Engine::AudioListener* listener = MakeListener();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    listener->transform()->SetRotation(Engine::Math::Euler(0, c.yaw, 0));
    auto stream = std::make_shared<TestStream>(4);
    stream->Push(EncodeBFormat(1000, kRate / 2, c.from));
    auto* s = MakeStreamSource(stream);
    s->Play();
    host.Step();
    Render(2048);
    const auto out = Render(9600);
    const float balance = Rms(out, 1) / std::max(Rms(out, 0), 1e-9f);
    EXPECT_GT(Rms(out, 0) + Rms(out, 1), 0.05f);
    if (c.louder > 0) EXPECT_GT(balance, 1.5f);
    else if (c.louder < 0) EXPECT_LT(balance, 1 / 1.5f);
    else EXPECT_NEAR(balance, 1.f, 0.2f);
    Engine::Object::DestroyImmediate(s->gameObject());
  }
}

TEST_P(AudioBFormatTest, FieldWithItsOwnHeadRotationIgnoresTheListener) {
  // The listener faces forward and then turns round; the field follows only its own head.
  struct Case {
    float listenerYaw, headYaw;
    Vector3 from;
    bool rightLouder;
  } cases[] = {
      {0, 0, {1, 0, 0}, true},     {180, 0, {1, 0, 0}, true},  {0, 180, {1, 0, 0}, false},
      {180, 180, {1, 0, 0}, false}, {0, 90, {0, 0, 1}, false},  {180, -90, {0, 0, 1}, true},
  };
  Engine::AudioListener* listener = MakeListener();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "listener " << c.listenerYaw << ", head " << c.headYaw);
    listener->transform()->SetRotation(Engine::Math::Euler(0, c.listenerYaw, 0));
    auto stream = std::make_shared<TestStream>(4);
    stream->Push(EncodeBFormat(1000, kRate / 2, c.from));
    auto* s = MakeStreamSource(stream);
    s->fieldHeadRotation = Engine::Math::Euler(0, c.headYaw, 0);
    s->Play();
    host.Step();
    Render(2048);
    const auto out = Render(9600);
    const float balance = Rms(out, 1) / std::max(Rms(out, 0), 1e-9f);
    if (c.rightLouder) EXPECT_GT(balance, 1.5f);
    else EXPECT_LT(balance, 1 / 1.5f);
    Engine::Object::DestroyImmediate(s->gameObject());
  }
}

INSTANTIATE_TEST_SUITE_P(Hrtf, AudioBFormatTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Hrtf" : "Panned"; });

}  // namespace
