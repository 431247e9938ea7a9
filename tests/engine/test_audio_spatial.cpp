// 3D sound on the loopback device: which ear hears a source, how turning and moving the listener
// and the source change that, distance roll-off, and 2D sources that ignore their position.
#include "test_audio_support.hpp"

using namespace OrvantaAudioTest;
using Engine::AudioRolloffMode;
using Engine::AudioSource;
using Engine::Vector3;

namespace {

// Right-to-left loudness of a stretch of output.
float Balance(const std::vector<float>& out) { return Rms(out, 1) / std::max(Rms(out, 0), 1e-9f); }

class AudioSpatialTest : public AudioFixture, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { OpenDevice(/*hrtf=*/GetParam()); }
  // Renders a stretch after the frame has applied the placement (skipping gain ramps).
  std::vector<float> Settle() {
    host.Step();
    Render(2048);
    return Render(4800);
  }
};

TEST_P(AudioSpatialTest, TheEarNearerTheSourceIsLouderAndTurningSwapsIt) {
  if (GetParam()) {
    ASSERT_TRUE(Engine::AudioDevice::capabilities().hrtf) << "the loopback device renders HRTF";
  }
  struct Case {
    const char* name;
    Vector3 source;
    float yaw;
    bool rightLouder;
  } cases[] = {
      {"right, facing forward", {2, 0, 0}, 0, true},
      {"left, facing forward", {-2, 0, 0}, 0, false},
      {"right, turned round", {2, 0, 0}, 180, false},
      {"left, turned round", {-2, 0, 0}, 180, true},
      {"ahead, turned left", {0, 0, 2}, -90, true},
      {"behind, turned left", {0, 0, -2}, -90, false},
  };
  Engine::AudioListener* listener = MakeListener();
  AudioSource* s = MakeSource(MakeTone(1000, 2.f), {0, 0, 0}, 1.f);
  s->loop = true;
  s->Play();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s->transform()->SetPosition(c.source);
    listener->transform()->SetRotation(Engine::Math::Euler(0, c.yaw, 0));
    const float balance = Balance(Settle());
    if (c.rightLouder) EXPECT_GT(balance, 1.5f);
    else EXPECT_LT(balance, 1 / 1.5f);
  }
}

TEST_P(AudioSpatialTest, SourceAheadIsEvenAndMovingTheListenerMovesTheSound) {
  Engine::AudioListener* listener = MakeListener(90);  // facing +x
  AudioSource* s = MakeSource(MakeTone(1000, 2.f), {3, 0, 0}, 1.f);
  s->loop = true;
  s->Play();
  const float ahead = Balance(Settle());
  EXPECT_GT(ahead, 0.8f);
  EXPECT_LT(ahead, 1.25f);
  // Step past the source: it is now behind; then move to its side (it is at the listener's left).
  listener->transform()->SetRotation(Engine::Math::Identity());
  listener->transform()->SetPosition({6, 0, 0});
  EXPECT_LT(Balance(Settle()), 1 / 1.5f);
}

TEST_P(AudioSpatialTest, StereoClipIn3DIsPlacedAsMonoAndSwitchingModeKeepsTheCursor) {
  // Only the left channel carries sound; placed at the right it is heard at the right.
  AudioSource* s = MakeSource(MakeTone(1000, 2.f, 2, 0.5f, kRate, 0), {2, 0, 0}, 1.f);
  s->Play();
  EXPECT_GT(Balance(Settle()), 1.5f);
  const float at = s->time();
  s->spatialBlend = 0.f;  // 2D: the stereo clip as it is, left only
  auto out = Settle();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GE(s->time(), at);
  EXPECT_GT(Rms(out, 0), 0.1f);
  EXPECT_LT(Rms(out, 1), 1e-4f);
}

TEST_P(AudioSpatialTest, TwoDimensionalSourceIgnoresItsPosition) {
  MakeListener(0);
  AudioSource* s = MakeSource(MakeTone(1000, 2.f), {5, 0, 0}, 0.f);
  s->Play();
  const float balance = Balance(Settle());
  EXPECT_NEAR(balance, 1.f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Hrtf, AudioSpatialTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Hrtf" : "Panned"; });

class AudioDistanceTest : public AudioFixture {};

TEST_F(AudioDistanceTest, RolloffFollowsTheModeBetweenMinAndMaxDistance) {
  struct Case {
    AudioRolloffMode mode;
    float distance;
    float expectedGain;
  } cases[] = {
      {AudioRolloffMode::Logarithmic, 0.5f, 1.f},  {AudioRolloffMode::Logarithmic, 4.f, 0.25f},
      {AudioRolloffMode::Logarithmic, 20.f, 0.125f},  // held at maxDistance 8
      {AudioRolloffMode::Linear, 4.f, 1.f - 3.f / 7.f}, {AudioRolloffMode::Linear, 9.f, 0.f},
  };
  AudioSource* s = MakeSource(MakeTone(1000, 2.f), {0, 0, 1}, 1.f);
  s->loop = true;
  s->maxDistance = 8;
  s->Play();
  host.Step();
  Render(2048);
  const float reference = Rms(Render(4800), 0);  // at minDistance
  ASSERT_GT(reference, 0.05f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " m");
    s->rolloffMode = c.mode;
    s->transform()->SetPosition({0, 0, c.distance});
    host.Step();
    Render(2048);
    EXPECT_NEAR(Rms(Render(4800), 0) / reference, c.expectedGain, 0.02f);
  }
}

}  // namespace
