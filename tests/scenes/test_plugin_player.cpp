// The player contract over the hardware video-player plug-in's stand-in: the plug-in's events on
// the contract, play/pause/seek and the end, the scene playback commands, focus loss and regain,
// volume, and the error path of media that cannot play.
#include <gtest/gtest.h>

#include "appstate/AppManager.hpp"
#include "appstate/CommandExecuter.hpp"
#include "scenes/PluginPlayerController.hpp"
#include "tests/engine/test_video_media.hpp"
#include "tests/scenes/ScenesTestSupport.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;
using OrvantaTest::PlayerEvents;

// Each test gets a player of its own with a recorder on its events. The player is made in SetUp
// without a medium, so a test chooses what to load and whether to wait for it.
class PluginPlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    previousWait_ = Engine::VideoPlayer::DefaultFrameWaitLimit();
    Engine::VideoPlayer::SetDefaultFrameWaitLimit(OrvantaVideoTest::kFrameWait);
    // One second at 24 frames a second: a frame lasts about 42 ms, which sets the tolerances of
    // the position checks.
    clip_ = OrvantaVideoTest::MakeClip("plugin-1s.mp4", "--size 64x32 --duration 1 --rate 24");
    player_ = Engine::GameObject::Create("Player")->AddComponent<PluginPlayerController>();
    events_.emplace(*player_);
    // Opening runs on the decoding thread: give it real time between frames.
    world_.host.SetRealSleepPerFrameMs(1);
  }
  void TearDown() override { Engine::VideoPlayer::SetDefaultFrameWaitLimit(previousWait_); }

  // Loads without looping or autoplay and waits for either outcome. True means only that the
  // player has settled, perhaps with an error, so a caller that needs playback also checks
  // hasError.
  bool LoadAndWait(const std::string& path) {
    player_->Load(path, false, false);
    return world_.host.StepUntil([&] { return player_->isPlayReady() || player_->hasError; }, 3000);
  }

  // Declared first and so destroyed last, after the event recorder that was built on one of its
  // objects.
  AppWorld world_;
  double previousWait_ = 0;
  std::string clip_;
  PluginPlayerController* player_ = nullptr;
  std::optional<PlayerEvents> events_;
};

TEST_F(PluginPlayerTest, LoadPlayEndAndRestartFollowThePluginEvents) {
  ASSERT_TRUE(LoadAndWait(clip_));
  EXPECT_FALSE(player_->hasError);
  EXPECT_TRUE(player_->isDataReady);
  // Durations and positions are in milliseconds.
  EXPECT_NEAR(player_->totalDuration, 1000, 50);
  EXPECT_EQ(events_->ready, 1);
  EXPECT_FALSE(player_->isPlaying());

  player_->Play(-1);
  EXPECT_EQ(events_->play, 1);  // raised inside Play
  EXPECT_TRUE(player_->shouldPlaying);
  ASSERT_TRUE(world_.host.StepUntil([&] { return events_->end > 0; }, 600));
  EXPECT_EQ(events_->end, 1);
  EXPECT_TRUE(player_->isEnd());
  // The end of a medium that does not loop also clears the wish to play, without a call to Pause.
  EXPECT_FALSE(player_->shouldPlaying);
  EXPECT_GE(player_->currentTime(), 900);

  // Play(-1) after the end starts from 0.
  player_->Play(-1);
  world_.host.Step(3);
  EXPECT_FALSE(player_->isEnd());
  // A time below 300 shows a restart, as the position was at least 900 before.
  EXPECT_LT(player_->currentTime(), 300);
  EXPECT_TRUE(player_->isPlaying());

  // Play(position) always seeks first (on the plug-in: no seek event); SeekTo raises its event at
  // once, before the seek has completed.
  player_->Play(500);
  EXPECT_EQ(events_->seek, 0);
  world_.host.Step(2);
  // Allows the seek to land on a frame just before 500, since one frame covers about 42 ms.
  EXPECT_GE(player_->currentTime(), 450);
  player_->SeekTo(100);
  EXPECT_EQ(events_->seek, 1);
  // Progress is a fraction of the duration, so for a clip of about 1000 ms it is close to the time
  // divided by 1000. The margin covers a duration that is up to 50 ms off.
  EXPECT_NEAR(player_->currentPlayProgress(), player_->currentTime() / 1000.f, 0.06f);
}

TEST_F(PluginPlayerTest, LoopingMediumRaisesAnEndEachLapAndKeepsPlaying) {
  player_->Load(clip_, true, true);
  // With both flags set, the wish to play stands right after Load, before the medium has opened.
  EXPECT_TRUE(player_->shouldPlaying);
  ASSERT_TRUE(world_.host.StepUntil([&] { return events_->end >= 2; }, 600));
  EXPECT_TRUE(player_->shouldPlaying);
  EXPECT_TRUE(player_->isPlaying());
  // Each lap raises the end event, but the player itself never counts as ended, unlike one that
  // does not loop.
  EXPECT_FALSE(player_->isEnd());
}

TEST_F(PluginPlayerTest, SceneCommandsDrivePlayback) {
  ASSERT_TRUE(LoadAndWait(clip_));
  // No frame runs between these commands, so the checks read shouldPlaying, which changes inside
  // the command. The first playPause starts and the second pauses.
  CommandExecuter::ExecuteCommand(CommandType::playPause, std::nullopt);
  EXPECT_TRUE(player_->shouldPlaying);
  CommandExecuter::ExecuteCommand(CommandType::playPause, std::nullopt);
  EXPECT_FALSE(player_->shouldPlaying);
  CommandExecuter::ExecuteCommand(CommandType::play, std::nullopt);
  EXPECT_TRUE(player_->shouldPlaying);
  CommandExecuter::ExecuteCommand(CommandType::pause, std::nullopt);
  EXPECT_FALSE(player_->shouldPlaying);
  // Two of each: one from the toggle and one from the direct command.
  EXPECT_EQ(events_->play, 2);
  EXPECT_EQ(events_->pause, 2);

  // playContinue at the end does nothing.
  player_->Play(900);
  // Starting at 900 leaves about a tenth of a second to the end.
  ASSERT_TRUE(world_.host.StepUntil([&] { return player_->isEnd(); }, 600));
  // The count already holds the earlier starts, so it is compared with this value and not with 0.
  int plays = events_->play;
  CommandExecuter::ExecuteCommand(CommandType::playContinue, std::nullopt);
  EXPECT_EQ(events_->play, plays);

  // A destroyed player no longer handles the commands.
  Engine::Object::Destroy(player_->gameObject());
  world_.host.Step();
  events_.reset();
  CommandExecuter::ExecuteCommand(CommandType::play, std::nullopt);  // must not touch the player
}

TEST_F(PluginPlayerTest, FocusLossAndRegainRestoreThePosition) {
  ASSERT_TRUE(LoadAndWait(clip_));
  struct Case {
    bool playing;
    bool playsAfter;
  };
  for (Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.playing);
    // Both cases start from a known place in the clip, and the paused one is stopped only after
    // two frames have run.
    player_->Play(400);
    world_.host.Step(2);
    if (!c.playing) player_->Pause();
    world_.host.Step(1);
    int at = player_->currentTime();
    AppManager::onAppFocusEvent.Raise(false);
    EXPECT_FALSE(player_->shouldPlaying);
    AppManager::onAppFocusEvent.Raise(false);  // a repeated value is ignored
    // The first loss already stopped the player. If the repeated one were handled too, it would
    // store false here and the playing case would not resume.
    EXPECT_EQ(player_->wasVideoPlaying, c.playing);
    EXPECT_NEAR(player_->wasVideoPosition, at, 1);
    // Moves away from the stored position, so that the regain has to seek back and cannot pass by
    // standing still.
    player_->SeekTo(0);
    world_.host.Step(2);
    AppManager::onAppFocusEvent.Raise(true);
    world_.host.Step(1);
    EXPECT_EQ(player_->shouldPlaying, c.playsAfter);
    // Back at the stored position (to the frame that holds it: 24 frames a second).
    EXPECT_GE(player_->currentTime(), at - 45);
    // The upper bound leaves room for the frame played since the regain: with at = 430, times from
    // 385 to 629 pass.
    EXPECT_LT(player_->currentTime(), at + 200);
  }
}

TEST_F(PluginPlayerTest, PluginEventsMapOntoTheContract) {
  using Engine::Platform::MediaPlayerErrorCode;
  using Engine::Platform::MediaPlayerEventType;
  // The events are raised by hand on a plug-in without a medium, so none of its own can mix into
  // the counts.
  auto* plugin = player_->player();
  auto raise = [&](MediaPlayerEventType type, MediaPlayerErrorCode code = MediaPlayerErrorCode::None) {
    plugin->events().Raise(plugin, type, code);
  };
  raise(MediaPlayerEventType::Stalled);
  raise(MediaPlayerEventType::Unstalled);
  raise(MediaPlayerEventType::Started);
  raise(MediaPlayerEventType::FirstFrameReady);
  raise(MediaPlayerEventType::StartedBuffering);  // later kinds do nothing
  EXPECT_EQ(events_->stalled, 1);
  EXPECT_EQ(events_->unstalled, 1);
  // Started must not raise a play event, because Play raises it itself and each start would then
  // count twice. FirstFrameReady does not stand for ready either.
  EXPECT_EQ(events_->play + events_->pause + events_->end + events_->ready, 0);
  // Set by hand, as nothing was played, to show that the finish event clears it.
  player_->shouldPlaying = true;
  raise(MediaPlayerEventType::FinishedPlaying);
  EXPECT_EQ(events_->end, 1);
  EXPECT_FALSE(player_->shouldPlaying);
  raise(MediaPlayerEventType::Error, MediaPlayerErrorCode::DecodeFailed);
  EXPECT_TRUE(player_->hasError);
  EXPECT_EQ(player_->errorMessage, "PluginPlayerController.PluginPlayerListener(): MediaPlayer Error called. errorCode=DecodeFailed");
}

TEST_F(PluginPlayerTest, VolumeIsAFractionOfTheSceneVolume) {
  ASSERT_TRUE(LoadAndWait(clip_));
  // The scene gives percent and the plug-in takes a fraction: 50 becomes 0.5.
  for (auto [percent, volume] : {std::pair{100.f, 1.f}, {50.f, 0.5f}, {0.f, 0.f}}) {
    player_->SetAudioVolume(percent);
    EXPECT_FLOAT_EQ(player_->player()->GetVolume(), volume);
  }
  player_->SetMute(true);
  EXPECT_TRUE(player_->player()->IsMuted());
}

TEST_F(PluginPlayerTest, NeutralValuesBeforeAMediumIsOpened) {
  // Nothing has been loaded, so each getter has to answer with a neutral value and not reach for a
  // medium.
  EXPECT_FALSE(player_->isPlaying());
  EXPECT_FALSE(player_->isEnd());
  EXPECT_FALSE(player_->isPlayReady());
  EXPECT_EQ(player_->currentTime(), 0);
  EXPECT_EQ(player_->currentPlayProgress(), 0.f);  // no duration yet: no division
  player_->SetAudioVolume(50);  // no control yet: nothing
  EXPECT_EQ(player_->GetCurrentTexture(), nullptr);
}

TEST_F(PluginPlayerTest, MediaThatCannotPlayEndInTheErrorPath) {
  std::string full = OrvantaVideoTest::ReadBytes(clip_);
  struct Case {
    const char* name;
    std::string path;
  };
  std::vector<Case> cases = {
      {"not a video", OrvantaVideoTest::WriteBytes("plugin-text.mp4", std::string(4000, 'x'))},
      {"zero length", OrvantaVideoTest::WriteBytes("plugin-empty.mp4", "")},
      {"truncated", OrvantaVideoTest::WriteBytes("plugin-cut.mp4", full.substr(0, full.size() / 8))},
      {"missing file", OrvantaVideoTest::MediaPath("plugin-none.mp4")},
      {"no address", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new player for each case, so that an error left by the one before cannot settle the wait.
    auto* p = Engine::GameObject::Create(c.name)->AddComponent<PluginPlayerController>();
    p->Load(c.path, false, false);
    bool settled = world_.host.StepUntil([&] { return p->hasError || p->isPlayReady(); }, 3000);
    ASSERT_TRUE(settled);
    if (!p->hasError) {
      // A cut file may open and fail only while it plays; it must end either way.
      p->Play(-1);
      world_.host.StepUntil([&] { return p->hasError || p->isEnd(); }, 3000);
      EXPECT_TRUE(p->hasError || p->isEnd());
      continue;
    }
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix. The error code after it may differ between the cases.
    EXPECT_EQ(p->errorMessage.rfind("PluginPlayerController.PluginPlayerListener(): MediaPlayer Error called. errorCode=", 0), 0u)
        << p->errorMessage;
    // Playing after an error must neither crash nor make the player ready.
    p->Play(-1);
    world_.host.Step(3);
    EXPECT_FALSE(p->isPlayReady());
  }
}

}  // namespace
