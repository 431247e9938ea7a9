// The player contract over the engine's own video player: the queued actions one at a time, the
// readiness while they run, the frame-accurate seek, the end of the last two frames, looping
// without end events, volume on both outputs and the frozen queue after an error.
#include <gtest/gtest.h>

#include "scenes/EnginePlayerController.hpp"
#include "tests/engine/test_video_media.hpp"
#include "tests/scenes/ScenesTestSupport.hpp"

namespace {

using namespace Orvanta;
using Action = PlaybackControllerBase::ActionQueueName;
using OrvantaTest::AppWorld;
using OrvantaTest::PlayerEvents;

// Runs the player against a real one-second clip of 24 frames and records the events it raises. A
// test usually loads and waits for readiness, issues calls that fill the action queue, then steps
// the host until the queue has drained. Checks made right after a call see the queue before any
// action has run; checks after Idle see the finished result.
class EnginePlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The limit is static and shared by every player in the process, so the old value is saved
    // here and put back in TearDown. Otherwise it would leak into later tests.
    previousWait_ = Engine::VideoPlayer::DefaultFrameWaitLimit();
    Engine::VideoPlayer::SetDefaultFrameWaitLimit(OrvantaVideoTest::kFrameWait);
    // Sleeping 1 ms per frame gives the decoder real time to work; the 3000 steps allowed below
    // then last at least about 3 seconds.
    world_.host.SetRealSleepPerFrameMs(1);
    clip_ = OrvantaVideoTest::MakeClip("engine-1s.mp4", "--size 64x32 --duration 1 --rate 24");
    player_ = Engine::GameObject::Create("Player")->AddComponent<EnginePlayerController>();
    events_.emplace(*player_);
  }
  void TearDown() override { Engine::VideoPlayer::SetDefaultFrameWaitLimit(previousWait_); }
  // An error also ends the wait with true, so a bad clip fails quickly in later checks; false
  // means that neither state came within 3000 steps.
  bool LoadAndWait(bool loop = false) {
    player_->Load(clip_, false, loop);
    return world_.host.StepUntil([&] { return player_->isPlayReady() || player_->hasError; }, 3000);
  }
  // Both conditions are needed, because a running action and the waiting ones are tracked
  // separately.
  bool Idle() { return world_.host.StepUntil([&] { return !player_->isDoingAction && player_->actionQueue.empty(); }, 3000); }

  AppWorld world_;
  double previousWait_ = 0;
  std::string clip_;
  EnginePlayerController* player_ = nullptr;
  std::optional<PlayerEvents> events_;
};

TEST_F(EnginePlayerTest, LoadIsQueuedAndReadinessWaitsForTheActions) {
  player_->SeekToPercent(0.5f);  // before the duration is known: nothing
  EXPECT_TRUE(player_->actionQueue.empty());
  player_->Load(clip_, false, false);
  EXPECT_EQ(player_->actionQueue, std::deque<Action>{Action::load});
  EXPECT_FALSE(player_->isPlayReady());
  // This loads the clip again while the first load is still queued, yet one ready event is
  // expected.
  ASSERT_TRUE(LoadAndWait());
  EXPECT_EQ(events_->ready, 1);
  EXPECT_EQ(player_->totalDuration, 1000);
  EXPECT_TRUE(player_->isDataReady);

  player_->Pause();
  world_.host.Step();
  EXPECT_TRUE(player_->isDoingAction);
  EXPECT_FALSE(player_->isPlayReady()) << "not ready while an action runs";
  EXPECT_EQ(events_->pause, 0) << "raised one frame later by the action";
  ASSERT_TRUE(Idle());
  EXPECT_EQ(events_->pause, 1);
  EXPECT_TRUE(player_->isPlayReady());
}

TEST_F(EnginePlayerTest, PlayAtAPositionSeeksFrameAccuratelyThenPlays) {
  ASSERT_TRUE(LoadAndWait());
  player_->Play(500);
  EXPECT_EQ(player_->actionQueue, (std::deque<Action>{Action::seek, Action::play}));
  EXPECT_TRUE(player_->shouldPlaying);
  world_.host.StepUntil([&] { return events_->seek > 0; }, 3000);
  ASSERT_EQ(events_->seek, 1);
  // 500 ms of a 24 fps clip is frame 12.
  EXPECT_GE(player_->player->frame(), 12);
  EXPECT_LT(player_->player->frame(), 15);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(events_->play, 1);
  EXPECT_TRUE(player_->isPlaying());
}

TEST_F(EnginePlayerTest, TwoSeeksInOneFrameBothGoToTheLaterPosition) {
  ASSERT_TRUE(LoadAndWait());
  player_->SeekTo(200);
  player_->SeekTo(750);
  // The first seek must already land near 750 ms, not 200: the later call replaces the target
  // before either action runs. Each action still raises its own event, hence two in the end.
  ASSERT_TRUE(world_.host.StepUntil([&] { return events_->seek == 1; }, 3000));
  EXPECT_GE(player_->currentTime(), 740);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(events_->seek, 2);
  EXPECT_GE(player_->currentTime(), 740);
  EXPECT_LT(player_->currentTime(), 800);
}

TEST_F(EnginePlayerTest, TheLastTwoFramesCountAsTheEndAndEndsAreRaisedUnlessLooping) {
  ASSERT_TRUE(LoadAndWait());
  const auto count = static_cast<std::int64_t>(player_->player->frameCount());
  // With 24 frames this is 21 * 1000 / 24 + 1 = 876 ms, which falls in frame 21, the last one
  // before the end zone of frames 22 and 23. The extra millisecond keeps integer division from
  // landing one frame early.
  player_->SeekTo(static_cast<int>((count - 3) * 1000 / 24) + 1);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(player_->player->frame(), count - 3);
  EXPECT_FALSE(player_->isEnd());
  player_->Play(-1);
  ASSERT_TRUE(world_.host.StepUntil([&] { return events_->end > 0; }, 600));
  EXPECT_EQ(events_->end, 1);
  EXPECT_FALSE(player_->shouldPlaying);
}

TEST_F(EnginePlayerTest, LoopingRaisesNoEnd) {
  ASSERT_TRUE(LoadAndWait(true));
  player_->Play(-1);
  world_.host.Step(24 * 3);
  EXPECT_EQ(events_->end, 0);
  // Without this check, a player that had stopped would also pass as having raised no end.
  EXPECT_TRUE(player_->isPlaying());
}

TEST_F(EnginePlayerTest, VolumeAndMuteReachBothOutputs) {
  ASSERT_TRUE(LoadAndWait());
  // Percent maps to a 0 to 1 volume, so 40 gives 0.4. Placing 0 before 40 also shows that sound
  // returns after silence.
  for (float percent : {100.f, 0.f, 40.f}) {
    player_->SetAudioVolume(percent);
    EXPECT_FLOAT_EQ(player_->player->GetDirectAudioVolume(0), percent / 100.f);
    EXPECT_FLOAT_EQ(player_->playerAudio->volume, percent / 100.f);
  }
  player_->SetMute(true);
  EXPECT_TRUE(player_->player->GetDirectAudioMute(0));
  EXPECT_TRUE(player_->playerAudio->mute);
}

TEST_F(EnginePlayerTest, AfterAnErrorQueuedActionsNeverRun) {
  player_->Load(OrvantaVideoTest::WriteBytes("engine-bad.mp4", "not a video at all"), false, false);
  ASSERT_TRUE(world_.host.StepUntil([&] { return player_->hasError; }, 3000));
  // A failure may carry no text, so hasError is the flag to test, not the message.
  EXPECT_TRUE(player_->errorMessage.empty());
  player_->Play(1000);
  world_.host.Step(30);
  // Play with a position queues a seek and a play; both are still waiting after 30 steps.
  EXPECT_EQ(player_->actionQueue.size(), 2u);
  EXPECT_EQ(events_->play, 0);
  EXPECT_FALSE(player_->isPlayReady());
}

}  // namespace
