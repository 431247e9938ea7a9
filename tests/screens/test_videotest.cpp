// The device video test: what it stores for each kind of device and player outcome.
#include <gtest/gtest.h>

#include "screens/CheckVideoCompatScript.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/AppManager.hpp"
#include "engine/video/VideoClip.hpp"
#include "test_startup_support.hpp"
#include "tools/content-server/ContentServer.hpp"

namespace {

using namespace StartupTest;
using Orvanta::CheckVideoCompatScript;
using Orvanta::DataContainer;
using Q = Orvanta::MediaQualityType;

// Kinds of test clip: one that plays, one that shows a new frame only every 4 s (a stall), a file
// that is no video, and none at all.
enum class Clip { Plays, Stalls, Broken, Missing };

// Gives each kind of clip the simplest input that has its outcome. A missing clip is a null
// pointer, so the script under test meets an empty entry in its list.
Engine::VideoClipPtr MakeTestClip(Clip kind) {
  switch (kind) {
    // 24 frames spread over one second, so a new frame comes about every 42 ms.
    case Clip::Plays: return Engine::VideoClip::FromFile(MakeClip("plays.mp4", "--size 64x32 --duration 1 --rate 24"));
    // A rate of 1/4 over 40 s makes ten frames, each shown for 4 s. The file itself is valid, so
    // only the long gaps between frames can fail it.
    case Clip::Stalls: return Engine::VideoClip::FromFile(MakeClip("stalls.mp4", "--size 64x32 --duration 40 --rate 1/4"));
    case Clip::Broken: {
      // Static, so the folder outlives this call: the returned clip refers to the file by its path
      // and may open it much later. Later calls write the same text to the same path again.
      static const TempDir folder;
      const fs::path path = folder.path / "broken.mp4";
      WriteText(path, "this is not a video file");
      return Engine::VideoClip::FromFile(path.string());
    }
    case Clip::Missing: return nullptr;
  }
  return nullptr;
}

class VideoTestFixture : public ::testing::Test {
 protected:
  VideoTestFixture() {
    // The decoder works on its own thread: give it real time between the simulated frames.
    env.host().SetRealSleepPerFrameMs(1);
  }

  // Tests write the stored qualities through this reference before RunTest and read the outcome
  // through it afterwards.
  Orvanta::UserSettingData& settings() { return *DataContainer::instance().userSettingData; }

  // Runs the test object with the four clips until it reports the end.
  CheckVideoCompatScript* RunTest(std::vector<Clip> clips, std::function<void(CheckVideoCompatScript&)> setup = {},
                                  int maxFrames = 4000) {
    Engine::GameObject* go = Engine::GameObject::Create("VideoTest");
    // The object stays inactive while it is put together, so the script does not begin before its
    // player, its clips and the changes made by setup are in place.
    go->SetActive(false);
    auto* player = go->AddComponent<Engine::VideoPlayer>();
    auto* test = go->AddComponent<CheckVideoCompatScript>();
    test->player = player;
    for (Clip kind : clips) test->testClips.push_back(MakeTestClip(kind));
    // Runs after the clips are filled in, so a test can set flags here and also replace single
    // clips or the whole list.
    if (setup) setup(*test);
    go->SetActive(true);
    // Stops at the first frame on which the script reports its end, or after maxFrames. Tests of
    // played clips assert finishedInTime first, because the stored values mean nothing while the
    // run is still going.
    finishedInTime = env.host().StepUntil([test] { return test->videoTestFinished; }, maxFrames);
    return test;
  }

  // Members are built in this order and destroyed in reverse: the log capture starts once the
  // environment exists and ends before it is torn down.
  DeviceEnvironment env;
  LogCapture log;
  bool finishedInTime = false;
};

// One device whose result is known without playing: the two qualities stored before the run and
// the two expected after it.
struct DecidedCase {
  const char* name;
  // False switches to the standard headset. True keeps the device that the environment sets up by
  // itself.
  bool highQuality;
  Q storedMax;
  Q storedStreaming;
  Q expectedMax;
  Q expectedStreaming;
};

// Cases where a stored result or the kind of headset settles the answer.
class DecidedWithoutPlaying : public VideoTestFixture, public ::testing::WithParamInterface<DecidedCase> {};

TEST_P(DecidedWithoutPlaying, FinishesAtOnceWithSuccess) {
  const DecidedCase& c = GetParam();
  if (!c.highQuality) DeviceEnvironment::UseStandardHeadset();
  settings().SetMaxVideoType(c.storedMax);
  settings().SetStreamingQuality(c.storedStreaming);
  // All four clips would play, and the limit is one frame, so the decision has to be made without
  // waiting for a clip.
  CheckVideoCompatScript* test = RunTest({Clip::Plays, Clip::Plays, Clip::Plays, Clip::Plays}, {}, 1);
  EXPECT_TRUE(test->videoTestFinished);
  EXPECT_TRUE(test->videoTestSuccess);
  EXPECT_EQ(settings().maxVideoType(), c.expectedMax);
  EXPECT_EQ(settings().streamingQuality(), c.expectedStreaming);
  // Without this line in the log no clip reached preparation. The flags alone would not tell a
  // quick decision from a real playback.
  EXPECT_FALSE(log.Has("CheckVideoCompatScript ready to prepare"));
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DecidedWithoutPlaying,
    ::testing::Values(DecidedCase{"StoredResultKept", false, Q::res3k, Q::resHD, Q::res3k, Q::resHD},
                      DecidedCase{"HighQualityHeadsetKeepsLowerStreaming", true, Q::raw, Q::resFullHD, Q::res4k, Q::resFullHD},
                      DecidedCase{"HighQualityHeadsetRaisesUnsetStreaming", true, Q::raw, Q::raw, Q::res4k, Q::res4k},
                      DecidedCase{"HighQualityHeadsetRaisesThumbStreaming", true, Q::raw, Q::thumb, Q::res4k, Q::res4k}),
    [](const auto& info) { return std::string(info.param.name); });

// One run on the standard headset: the clip at each quality, the screen, and what must be stored
// and reported.
struct PlayCase {
  const char* name;
  std::vector<Clip> clips;  // 4K, 3K, 1080p, 720p
  int screenWidth;
  int screenHeight;
  Q expectedMax;
  bool expectedSuccess;
  // 0 when no error was recorded. An error from an earlier clip stays even when a later clip
  // plays, so success and a code other than 0 can occur together.
  int expectedErrorCode;
};

class PlayedClips : public VideoTestFixture, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlayedClips, StoreTheFirstQualityThatPlays) {
  const PlayCase& c = GetParam();
  DeviceEnvironment::UseStandardHeadset();
  Engine::Application::profile().screenWidth = c.screenWidth;
  Engine::Application::profile().screenHeight = c.screenHeight;
  // Starts at full HD so that the last check has something to catch: when only 720p plays, the
  // streaming quality has to come down as well. A larger enum value means a lower quality, which
  // is why that check asks for greater or equal.
  settings().SetStreamingQuality(Q::resFullHD);
  CheckVideoCompatScript* test = RunTest(c.clips);
  ASSERT_TRUE(finishedInTime);
  EXPECT_EQ(settings().maxVideoType(), c.expectedMax);
  EXPECT_EQ(test->videoTestSuccess, c.expectedSuccess);
  EXPECT_EQ(CheckVideoCompatScript::errorCode(), c.expectedErrorCode);
  // The streaming quality never exceeds what the device plays.
  EXPECT_GE(static_cast<int>(settings().streamingQuality()), static_cast<int>(settings().maxVideoType()));
}

// With stalls at 4K and 3K the third clip decides, giving full HD and code 0: a stall by itself
// records nothing while a later clip plays. If all four stall, HD is stored without success and
// the code is 401. A broken or missing clip records 403, and a later failure by stalling does not
// replace it. On the 1280x720 screen the result is full HD although the 4K clip would play.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PlayedClips,
    ::testing::Values(
        PlayCase{"FourKPlaysOnLargeScreen", {Clip::Plays, Clip::Plays, Clip::Plays, Clip::Plays}, 1920, 1080, Q::res4k, true, 0},
        PlayCase{"SmallScreenCapsAtFullHD", {Clip::Plays, Clip::Plays, Clip::Plays, Clip::Plays}, 1280, 720, Q::resFullHD, true, 0},
        PlayCase{"StallsMoveToNextQuality", {Clip::Stalls, Clip::Stalls, Clip::Plays, Clip::Plays}, 1920, 1080, Q::resFullHD, true, 0},
        PlayCase{"PlayerErrorMovesOnAndStaysRecorded", {Clip::Broken, Clip::Plays, Clip::Plays, Clip::Plays}, 1920, 1080, Q::res3k, true, 403},
        PlayCase{"MissingClipFailsAndMovesOn", {Clip::Missing, Clip::Missing, Clip::Missing, Clip::Plays}, 1920, 1080, Q::resHD, true, 403},
        PlayCase{"NothingPlaysStoresHDWith401", {Clip::Stalls, Clip::Stalls, Clip::Stalls, Clip::Stalls}, 1920, 1080, Q::resHD, false, 401},
        PlayCase{"NothingPlaysAfterPlayerErrors", {Clip::Broken, Clip::Missing, Clip::Broken, Clip::Stalls}, 1920, 1080, Q::resHD, false, 403}),
    [](const auto& info) { return std::string(info.param.name); });

// A warning in the log is enough to fail a clip that would otherwise play, even though the player
// itself reports no error.
TEST_F(VideoTestFixture, LoggedUnsupportedLineFailsTheClipWith402) {
  DeviceEnvironment::UseStandardHeadset();
  // A platform library that complains once, as the first clip starts to play.
  bool sent = false;
  Engine::EventToken token = Engine::Debug::logMessageReceived().Subscribe(
      [&sent](const std::string& text, const std::string&, Engine::LogType) {
        if (!sent && text.find("CheckVideoCompatScript ready to play") != std::string::npos) {
          // Set before the warning goes out, so just one clip is hit and the next one that logs
          // the same line plays undisturbed.
          sent = true;
          Engine::Debug::LogWarning("MediaCodec: unsupported profile for this stream");
        }
      });
  CheckVideoCompatScript* test = RunTest({Clip::Plays, Clip::Plays, Clip::Plays, Clip::Plays});
  // The handler holds a reference to a local variable, so it has to go before the test returns.
  // This comes ahead of the assertion because a failed ASSERT returns at once.
  Engine::Debug::logMessageReceived().Unsubscribe(token);
  ASSERT_TRUE(finishedInTime);
  // The 4K clip fails and the 3K clip plays, so 3K is stored with success while 402 remains as the
  // recorded code.
  EXPECT_EQ(settings().maxVideoType(), Q::res3k);
  EXPECT_TRUE(test->videoTestSuccess);
  EXPECT_EQ(CheckVideoCompatScript::errorCode(), 402);
  EXPECT_EQ(log.Count("CheckVideoCompatScript.AppLogMonitor Log detected, type=Warning"), 1);
}

TEST_F(VideoTestFixture, PlayerErrorAboutAnUnsupportedFormatCountsAs402) {
  DeviceEnvironment::UseStandardHeadset();
  // Null until setup runs inside RunTest. The handler sees the later value because it captures the
  // variable by reference, and it checks for null before use.
  Engine::VideoPlayer* player = nullptr;
  bool sent = false;
  Engine::EventToken token = Engine::Debug::logMessageReceived().Subscribe(
      [&](const std::string& text, const std::string&, Engine::LogType) {
        if (!sent && player && text.find("CheckVideoCompatScript ready to play") != std::string::npos) {
          sent = true;
          // Raises the player's error event by hand, so no clip in such a format is needed. A
          // player error counts as 403 elsewhere; the text about an unsupported format turns it
          // into 402.
          player->errorReceived.Raise("decoder: unsupported pixel format yuv444p12");
        }
      });
  CheckVideoCompatScript* test = RunTest({Clip::Plays, Clip::Plays, Clip::Plays, Clip::Plays},
                                         [&](CheckVideoCompatScript& script) { player = script.player.Get(); });
  Engine::Debug::logMessageReceived().Unsubscribe(token);
  ASSERT_TRUE(finishedInTime);
  // Shows that the error was really raised, so the result below cannot come from some other
  // failure.
  EXPECT_TRUE(sent);
  EXPECT_EQ(settings().maxVideoType(), Q::res3k);
  EXPECT_TRUE(test->videoTestSuccess);
  EXPECT_EQ(CheckVideoCompatScript::errorCode(), 402);
  EXPECT_EQ(log.Count("CheckVideoCompatScript.AppLogMonitor Log detected, type=Error"), 1);
}

// The clips are all playable, so the flag alone causes the failures. The code is 401, as when
// every clip stalls, and the log shows that each of the four clips was tried.
TEST_F(VideoTestFixture, ForcedFailureFailsEveryClip) {
  DeviceEnvironment::UseStandardHeadset();
  CheckVideoCompatScript* test =
      RunTest({Clip::Plays, Clip::Plays, Clip::Plays, Clip::Plays}, [](CheckVideoCompatScript& t) { t.forceTestFail = true; });
  ASSERT_TRUE(finishedInTime);
  EXPECT_EQ(settings().maxVideoType(), Q::resHD);
  EXPECT_FALSE(test->videoTestSuccess);
  EXPECT_EQ(CheckVideoCompatScript::errorCode(), 401);
  EXPECT_EQ(log.Count("CheckVideoCompatScript play finished. errorMark=True"), 4);
}

TEST_F(VideoTestFixture, ForcedTestForgetsTheStoredResult) {
  DeviceEnvironment::UseStandardHeadset();
  // Without forceTestCompat a stored result is kept and nothing plays, as in StoredResultKept.
  // Here the stored HD must give way to the 4K that the clips reach.
  settings().SetMaxVideoType(Q::resHD);
  CheckVideoCompatScript* test =
      RunTest({Clip::Plays, Clip::Plays, Clip::Plays, Clip::Plays}, [](CheckVideoCompatScript& t) { t.forceTestCompat = true; });
  ASSERT_TRUE(finishedInTime);
  EXPECT_EQ(settings().maxVideoType(), Q::res4k);
  EXPECT_TRUE(test->videoTestSuccess);
}

TEST_F(VideoTestFixture, EndlessTestEndsAsFailedAtItsTimeOut) {
  DeviceEnvironment::UseStandardHeadset();
  // A 70 s clip at one frame a second never stalls but outlasts the test's time limit; the slow
  // frame rate of the host keeps the run short.
  env.host().SetFrameRate(10);
  const std::string slow = MakeClip("slow.mp4", "--size 64x32 --duration 70 --rate 1");
  // At 10 frames a second, 1000 frames are 100 simulated seconds, while the 60 s limit falls near
  // frame 600. The clip passed in the list is only a filler that setup replaces with the slow one.
  CheckVideoCompatScript* test = RunTest({Clip::Plays}, [&](CheckVideoCompatScript& t) {
    t.testClips = {Engine::VideoClip::FromFile(slow)};
  }, 1000);
  ASSERT_TRUE(finishedInTime);
  EXPECT_EQ(settings().maxVideoType(), Q::resHD);
  EXPECT_FALSE(test->videoTestSuccess);
  EXPECT_EQ(CheckVideoCompatScript::errorCode(), 401);
  EXPECT_TRUE(log.Has("CheckVideoCompatScript test did not end within 60 s"));
}

TEST_F(VideoTestFixture, ClipThatNeverOpensFailsAtItsTimeOutAndTheNextOnePlays) {
  DeviceEnvironment::UseStandardHeadset();
  // The 4K clip comes from a server that sends its headers and then nothing.
  fs::create_directories(env.dir.path / "served");
  // The copy is a playable clip, so only the injected stall can keep it from opening.
  fs::copy_file(MakeClip("plays.mp4", "--size 64x32 --duration 1 --rate 24"), env.dir.path / "served" / "stalled.mp4");
  Orvanta::Tools::ContentServer server({.projectFolder = env.dir.path / "served", .log = [](const std::string&) {}});
  ASSERT_TRUE(server.Start());
  server.InjectFault("/stalled.mp4", Orvanta::Tools::Fault::Stall());
  CheckVideoCompatScript* test = RunTest({Clip::Plays, Clip::Plays, Clip::Plays, Clip::Plays}, [&](CheckVideoCompatScript& t) {
    // Only the 4K entry moves to the server. The other three stay local files, so the run recovers
    // at 3K once the 10 s wait for this clip is over.
    t.testClips[0] = Engine::VideoClip::FromFile(server.Url("/stalled.mp4"));
  });
  ASSERT_TRUE(finishedInTime);
  EXPECT_TRUE(log.Has("CheckVideoCompatScript clip not prepared within 10 s. Continue to next."));
  EXPECT_EQ(settings().maxVideoType(), Q::res3k);
  EXPECT_TRUE(test->videoTestSuccess);
}

}  // namespace
