// The audio point: sounds fetched through the content cache from the content server on loopback,
// played 0.2 s after they are asked for, their strength measured every sixth frame; failures end
// the load; a reset drops a clip still on its way.
#include <gtest/gtest.h>

#include "engine/audio/AudioDevice.hpp"
#include "engine/audio/AudioListener.hpp"
#include "scenes/elements/AudioPointController.hpp"
#include "tests/scenes/elements/ElementsTestSupport.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::ServedWorld;

// Runs audio points through load, playback, strength measurement, failure and reset, with real
// encoded tones fetched over HTTP. The fixture installs a catalogue whose ids stand for good,
// undecodable and missing files, and each test loads by id and steps the world until the point
// reports the end of the load. Timing is checked by counting stepped frames, so the order of
// asking to play, loading and stepping decides what a test proves.
class AudioPointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::AudioDeviceOptions o;
    o.kind = Engine::AudioDeviceOptions::Kind::Loopback;
    o.renderEachFrame = true;
    ASSERT_TRUE(Engine::AudioDevice::Open(o));
    Engine::GameObject::Create("Listener")->AddComponent<Engine::AudioListener>();
    mp3 = OrvantaTest::MakeMp3();
    ogg = OrvantaTest::MakeOgg();
    // An empty string means libsndfile could not write the format. A fatal failure here skips the
    // test body, while TearDown still runs.
    ASSERT_FALSE(ogg.empty());
    ASSERT_FALSE(mp3.empty()) << "libsndfile writes MP3 through LAME";
    MediaSourceDict sources;
    sources[7] = ServedWorld::AudioSource(7, MediaQualityType::typeMp3, served.Serve("tone.mp3", mp3));
    sources[8] = ServedWorld::AudioSource(8, MediaQualityType::raw, served.Serve("tone.ogg", ogg));
    sources[9] = ServedWorld::AudioSource(9, MediaQualityType::raw, served.Serve("broken.ogg", "not a sound at all"));
    // The URL is built without Serve(), so no file stands behind it.
    sources[10] = ServedWorld::AudioSource(10, MediaQualityType::raw, served.server->Url("/missing.ogg"));
    served.InstallMedia(sources);
    point = MakePoint();
  }
  void TearDown() override { Engine::AudioDevice::Close(); }

  AudioPointController* MakePoint() {
    auto* go = Engine::GameObject::Create("AudioPoint");
    go->transform()->SetPosition({0, 0, 2});
    auto* source = go->AddComponent<Engine::AudioSource>();
    source->spatialBlend = 1.f;
    return go->AddComponent<AudioPointController>();
  }
  AudioContentModel Content(int id, float volume = 100) {
    AudioContentModel content(id);
    content.audioLoop = true;
    content.audioVolumePercent = volume;
    return content;
  }
  // The end of a load includes failure, so callers check IsAudioLoaded() separately.
  bool Loaded(AudioPointController* p) {
    return served.StepUntil([p] { return p->IsAudioLoadFinished(); });
  }
  // Frames from now until the point's strength first becomes non-zero (-1: not within the limit).
  int FramesUntilStrength(int limit = 120) {
    // Steps before it looks, so a result of 12 means the strength was first seen after the twelfth
    // step.
    for (int f = 1; f <= limit; ++f) {
      served.world.host.Step();
      if (point->GetAudioStrength() > 0) return f;
    }
    return -1;
  }

  ServedWorld served;
  std::string mp3, ogg;
  AudioPointController* point = nullptr;
};

TEST_F(AudioPointTest, PlaysTheCachedSoundADelayAfterItArrivesAndMeasuresItsStrength) {
  for (int id : {7, 8}) {
    SCOPED_TRACE(id);
    // Both rounds share one point; the reset clears the finished flag of the first, which would
    // otherwise end the second wait at once.
    point->ResetValue();
    point->SetCheckStrength(true);
    // Asked for before the load, so the delay runs from the clip's arrival.
    point->SwitchPlayAudio(true);
    point->LoadAudio(Content(id, 50));
    ASSERT_TRUE(Loaded(point));
    ASSERT_TRUE(point->IsAudioLoaded());
    EXPECT_FLOAT_EQ(point->spotAudioSource->volume, 0.5f);
    EXPECT_TRUE(point->spotAudioSource->loop);
    // 0.2 s at 60 Hz is 12 frames; the first measurement after that comes within six frames.
    const int frames = FramesUntilStrength();
    EXPECT_GE(frames, 12);
    EXPECT_LE(frames, 12 + 6 + 1);

    std::vector<float> seen;
    for (int f = 0; f < 24; ++f) {
      served.world.host.Step();
      seen.push_back(point->GetAudioStrength());
    }
    int changes = 0;
    for (size_t i = 1; i < seen.size(); ++i) changes += seen[i] != seen[i - 1] ? 1 : 0;
    // 24 frames hold four measurements six frames apart, and one on the first frame has no
    // predecessor to differ from. The lower bound leaves room for neighbouring measurements that
    // happen to be equal.
    EXPECT_GE(changes, 2);
    EXPECT_LE(changes, 4) << "a measurement every sixth frame";

    point->SwitchPlayAudio(false);
    EXPECT_EQ(point->GetAudioStrength(), 0.f);
    EXPECT_FALSE(point->IsAudioPlaying());
    // Two measurement periods, enough for a measurement still running to show up.
    served.world.host.Step(12);
    EXPECT_EQ(point->GetAudioStrength(), 0.f);
  }
  EXPECT_EQ(ZemkoLib::CacheManager::GetCachedFilePath(served.catalogue->GetMediaSourceMainUrl(8, MediaQualityType::typeMp3), false)
                .empty(),
            false)
      << "the sound went through the cache";
}

TEST_F(AudioPointTest, AskedToPlayLaterStartsADelayAfterTheAsk) {
  point->SetCheckStrength(true);
  point->LoadAudio(Content(8));
  ASSERT_TRUE(Loaded(point));
  EXPECT_FALSE(point->IsAudioPlaying());
  // Longer than the 19 frames a requested start may take, so a sound starting unasked would be
  // noticed.
  served.world.host.Step(20);
  EXPECT_EQ(point->GetAudioStrength(), 0.f);
  point->SwitchPlayAudio(true);
  const int frames = FramesUntilStrength();
  EXPECT_GE(frames, 12);
  EXPECT_LE(frames, 19);
  // The measurement is already on and no frame is stepped before the check, so the call itself
  // must do the zeroing.
  point->SetCheckStrength(true);
  EXPECT_EQ(point->GetAudioStrength(), 0.f) << "switching the measurement zeroes it";
}

TEST_F(AudioPointTest, EveryFailureEndsTheLoadWithoutAClip) {
  struct Case {
    const char* name;
    std::function<void(AudioPointController*)> load;
  };
  const Case cases[] = {
      {"no content", [](AudioPointController* p) { p->LoadAudio(nullptr); }},
      {"unknown source", [this](AudioPointController* p) { p->LoadAudio(Content(42)); }},
      {"undecodable file", [this](AudioPointController* p) { p->LoadAudio(Content(9)); }},
      {"missing file", [this](AudioPointController* p) { p->LoadAudio(Content(10)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh point for each case, so no failure inherits the state of the one before.
    AudioPointController* p = MakePoint();
    p->SwitchPlayAudio(true);
    c.load(p);
    ASSERT_TRUE(Loaded(p));
    EXPECT_FALSE(p->IsAudioLoaded());
    EXPECT_FALSE(p->spotAudioSource->enabled()) << "the source is switched off";
    // Outlasts the 12-frame delay, so the play requested before the load would have begun by now.
    served.world.host.Step(20);
    EXPECT_FALSE(p->IsAudioPlaying());
  }
  auto* bare = Engine::GameObject::Create("NoSource")->AddComponent<AudioPointController>();
  bare->LoadAudio(Content(8));
  // No frame is stepped after LoadAudio(), so the end must be reported within that call.
  EXPECT_TRUE(bare->IsAudioLoadFinished()) << "a point without a source reports its end too";
  EXPECT_FALSE(bare->IsAudioLoaded());
}

TEST_F(AudioPointTest, AResetDropsTheClipOnItsWayAndThePendingPlay) {
  point->SwitchPlayAudio(true);
  point->LoadAudio(Content(8));
  // Follows the load without a frame between them, while the clip is still outstanding.
  point->ResetValue();
  EXPECT_FALSE(point->shouldAudioPlay());
  EXPECT_FALSE(point->IsAudioLoadFinished());
  served.world.host.Step(120);
  EXPECT_FALSE(point->IsAudioLoaded()) << "the earlier use's clip is not applied";
  // A dropped load does not report an end either.
  EXPECT_FALSE(point->IsAudioLoadFinished());
  EXPECT_FALSE(point->IsAudioPlaying());
}

}  // namespace
