// The spatial-audio follower: it follows the player's play, pause, end and seek, corrects drift by
// its thresholds, and its B-format track is heard from the side it comes from (loopback device).
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <numbers>

#include "engine/audio/AudioDevice.hpp"
#include "engine/audio/AudioListener.hpp"
#include "scenes/SpatialAudioFollowController.hpp"
#include "xr/UserRigManager.hpp"
#include "tests/engine/test_video_media.hpp"
#include "tests/scenes/ScenesTestSupport.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;

// The loopback device and the files written here share this rate, so a number of frames means the
// same length of time in both.
constexpr int kRate = 48000;

// A player whose clock the test sets.
class FakePlayer : public PlaybackControllerBase {
 public:
  FakePlayer() : PlaybackControllerBase(false) {}
  int timeMs = 0;
  bool playing = false;
  bool isPlayReady() const override { return true; }
  int currentTime() const override { return timeMs; }
  // A negative position leaves the clock where it is, so Play(-1) resumes and Play(0) starts over.
  // The state changes before OnPlay() is raised, so a subscriber that asks the player back sees it
  // playing.
  void Play(int position) override {
    if (position >= 0) timeMs = position;
    playing = true;
    OnPlay();
  }
  void Pause() override {
    playing = false;
    OnPause();
  }
  bool isPlaying() const override { return playing; }
  bool isEnd() const override { return false; }
  float currentPlayProgress() const override { return 0; }
  // The clock moves before OnSeek() is raised; in the other order a subscriber reading
  // currentTime() during the event would jump to the old time.
  void SeekTo(int position) override {
    timeMs = position;
    OnSeek();
  }
  void SeekToPercent(float) override {}
  void SetAudioVolume(float) override {}
  void SetMute(bool) override {}
  Engine::TexturePtr GetCurrentTexture() const override { return nullptr; }
  const Engine::VideoPlaneTextures& planes() const override { return planes_; }
  // Raises the end event by hand: isEnd() is fixed at false and the clock has no length to run
  // out.
  void End() { OnEnd(); }

 private:
  Engine::VideoPlaneTextures planes_;
};

// A first-order ambisonic file (AmbiX: W, Y, Z, X with SN3D weights) of a tone from a direction
// (x right, y up, z forward).
std::string WriteAmbisonicTone(const std::string& name, Engine::Vector3 dir, float seconds) {
  std::string path = OrvantaVideoTest::MediaPath(name);
  // Normalised so that the three direction weights together have length 1 whatever the caller
  // passes. A zero vector has no direction and must not be given.
  dir = glm::normalize(dir);
  const int frames = static_cast<int>(seconds * kRate);
  std::vector<float> samples(static_cast<size_t>(frames) * 4);
  for (int f = 0; f < frames; ++f) {
    float s = 0.4f * std::sin(2.f * std::numbers::pi_v<float> * 440.f * f / kRate);
    float* o = samples.data() + static_cast<size_t>(f) * 4;
    o[0] = s;
    // The file's Y axis points left while dir.x points right, hence the minus sign. For a tone
    // from {-1, 0, 0} this channel is +s and the two after it are 0.
    o[1] = -s * dir.x;  // Y: left
    o[2] = s * dir.y;   // Z: up
    o[3] = s * dir.z;   // X: front
  }
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 4;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // An EXPECT with its own null check, because the ASSERT macros return without a value and cannot
  // stand in a function that returns a string.
  EXPECT_NE(f, nullptr);
  if (f) {
    sf_writef_float(f, samples.data(), frames);
    sf_close(f);
  }
  return path;
}

// Root mean square of one channel of interleaved stereo, 0 for left and 1 for right. An empty
// buffer gives 0 instead of a division by zero.
float Rms(const std::vector<float>& stereo, int channel) {
  double sum = 0;
  size_t n = stereo.size() / 2;
  for (size_t i = 0; i < n; ++i) sum += stereo[2 * i + channel] * stereo[2 * i + channel];
  return n ? static_cast<float>(std::sqrt(sum / n)) : 0.f;
}

class SpatialAudio : public testing::Test {
 protected:
  void SetUp() override {
    Engine::AudioDeviceOptions o;
    o.kind = Engine::AudioDeviceOptions::Kind::Loopback;
    o.sampleRate = kRate;
    ASSERT_TRUE(Engine::AudioDevice::Open(o));
    Engine::GameObject::Create("Listener")->AddComponent<Engine::AudioListener>();
    player = Engine::GameObject::Create("Player")->AddComponent<FakePlayer>();
    follower = Engine::GameObject::Create("Follower")->AddComponent<SpatialAudioFollowController>();
    follower->useOffset = false;
  }
  // Runs before the fixture's members are destroyed, so the device closes while the world and its
  // objects still exist.
  void TearDown() override { Engine::AudioDevice::Close(); }
  SpatialAudioDecoder& decoder() { return *follower->spatialPlayer.Get(); }
  // Initialises the follower before the player starts, so that it is subscribed when the play
  // event comes, then gives the decoder six frames to reach Playing. A failed ASSERT in here ends
  // this helper but not the test that called it.
  void StartPlaying(const std::string& path) {
    follower->Initialize(path, player);
    ASSERT_TRUE(follower->opened);
    player->Play(-1);
    world.host.Step(6);
    ASSERT_EQ(decoder().playState(), SpatialAudioDecoder::PlayState::Playing);
  }

  AppWorld world;
  FakePlayer* player = nullptr;
  SpatialAudioFollowController* follower = nullptr;
};

TEST_F(SpatialAudio, DriftIsCorrectedByItsThresholds) {
  StartPlaying(WriteAmbisonicTone("drift.wav", {0, 0, 1}, 4));
  // Nothing renders: the decoder's clock stands at its last correction.
  struct Case {
    int drift;
    double sinceLastSync;
    bool paused;
    bool corrected;
  };
  // The cases sit on both sides of each limit. 79 ms is left alone even after 10 s, 80 ms is
  // corrected after 6 s but not after 1 s, and 700 ms is corrected at once while 699 ms still has
  // to wait. A paused decoder is left alone even at 2000 ms.
  const std::vector<Case> cases = {
      {79, 10, false, false}, {80, 1, false, false}, {80, 6, false, true},
      {700, 0, false, true},  {699, 1, false, false}, {2000, 10, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "drift " << c.drift << " after " << c.sinceLastSync << " s" << (c.paused ? " paused" : ""));
    // Each case starts from 1000 ms, so a correction made by the case before does not carry over.
    // With a drift of 80 the player then stands at 1080.
    decoder().SetExternalClock(1000);
    player->timeMs = 1000 + c.drift;
    // Moves the last correction into the past instead of running frames, which would let the
    // follower's own update run before the call under test.
    follower->lastSync = follower->sceneTime() - static_cast<float>(c.sinceLastSync);
    if (c.paused) decoder().Pause();
    follower->Update_Sync();
    EXPECT_NEAR(decoder().elapsedMs(), c.corrected ? 1000 + c.drift : 1000, 1.0);
    if (c.paused) decoder().Play();
  }
}

TEST_F(SpatialAudio, FollowsThePlayersPauseSeekAndEnd) {
  StartPlaying(WriteAmbisonicTone("follow.wav", {0, 0, 1}, 4));
  player->Pause();
  // No frame is stepped between the player's call and this check, so the follower has to react
  // inside the event itself. The same holds for the play, seek and end below.
  EXPECT_EQ(decoder().playState(), SpatialAudioDecoder::PlayState::Paused);
  player->Play(-1);
  EXPECT_EQ(decoder().playState(), SpatialAudioDecoder::PlayState::Playing);
  // The seek goes to the player's new time, not its old one.
  player->SeekTo(2500);
  EXPECT_NEAR(decoder().elapsedMs(), 2500, 1.0);
  player->End();
  EXPECT_EQ(decoder().playState(), SpatialAudioDecoder::PlayState::Stopped);

  // Initialising again subscribes once; a destroyed follower hears nothing any more.
  follower->Initialize(follower->filePath, player);
  follower->Initialize(follower->filePath, player);
  EXPECT_EQ(player->onSeekEvent.Count(), 1u);
  Engine::Object::Destroy(follower->gameObject());
  // A frame passes between Destroy() and the seek, so the count below is read after the
  // destruction has been carried out.
  world.host.Step();
  player->SeekTo(100);  // must not reach the follower
  EXPECT_EQ(player->onSeekEvent.Count(), 0u);
}

TEST_F(SpatialAudio, TrackIsLouderOnTheSideItComesFromAndTurnsWithTheHead) {
  // The user's rig with a head tracker the test turns.
  auto* rig = Engine::GameObject::Create("Rig")->AddComponent<UserRigManager>();
  auto* container = Engine::GameObject::Create("Camera")->AddComponent<CameraContainer>();
  // The container's own transform serves as the head tracker, so rotating the container is what
  // turns the head.
  container->headTrackerTransform = container->transform();
  rig->activeCameraInstance = container;
  struct Case {
    const char* name;
    Engine::Vector3 from;
    float headYaw;
    bool louderLeft;
  };
  // The third case plays the same left-hand tone as the first with the head turned by 180 degrees,
  // which must move the louder side to the right ear. A follower that ignored the head would pass
  // the first two cases and fail this one.
  for (const Case& c : {Case{"from the left", {-1, 0, 0}, 0, true}, Case{"from the right", {1, 0, 0}, 0, false},
                        Case{"from the left, head turned round", {-1, 0, 0}, 180, false}}) {
    SCOPED_TRACE(c.name);
    container->transform()->SetRotation(Engine::Math::Euler(0, c.headYaw, 0));
    StartPlaying(WriteAmbisonicTone(c.from.x < 0 ? "left.wav" : "right.wav", c.from, 2));
    world.host.Step();  // the follower turns the field late in the frame
    // The first 2048 frames, about 43 ms, are thrown away so that the start of playback does not
    // weigh on the measurement. The 9600 frames after them are 0.2 s, or 88 whole periods of the
    // 440 Hz tone, well inside the two-second file.
    Engine::AudioDevice::Render(2048);
    auto out = Engine::AudioDevice::Render(9600);
    float left = Rms(out, 0), right = Rms(out, 1);
    // The louder side must lead by a factor of 1.3, about 2.3 dB, so that a nearly centred sound
    // does not pass by chance.
    EXPECT_GT(c.louderLeft ? left : right, 1.3f * (c.louderLeft ? right : left)) << left << " " << right;
  }
}

TEST_F(SpatialAudio, FileThatCannotOpenIsReported) {
  // Calls Initialize() directly, since StartPlaying() asserts that the file was opened.
  follower->Initialize(OrvantaVideoTest::MediaPath("no-such.wav"), player);
  EXPECT_FALSE(follower->opened);
  EXPECT_EQ(decoder().playState(), SpatialAudioDecoder::PlayState::Invalid);
}

}  // namespace
