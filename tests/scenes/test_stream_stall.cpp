// A streamed video that stalls mid-play, served by the content server: the plug-in back-end's
// player raises its stall event when the data stops, its unstall event and plays on to the end
// when the data comes back, and fails cleanly (one error, no hang, closable) when it never does.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "scenes/PluginPlayerController.hpp"
#include "tests/engine/test_video_media.hpp"
#include "tests/scenes/ScenesTestSupport.hpp"
#include "tests/support/LogCapture.hpp"
#include "tools/content-server/ContentServer.hpp"

namespace {

using namespace Orvanta;
using namespace std::chrono_literals;
using Orvanta::Tools::Fault;
using OrvantaTest::AppWorld;
using OrvantaTest::PlayerEvents;

namespace fs = std::filesystem;

class StreamStall : public testing::Test {
 protected:
  void SetUp() override {
    previousWait_ = Engine::VideoPlayer::DefaultFrameWaitLimit();
    previousTimeout_ = Engine::VideoPlayer::NetworkTimeout();
    // Three seconds of clip: its first half arrives, then the stream holds.
    const std::string clip = OrvantaVideoTest::MakeClip("stall-3s.mp4", "--size 160x80 --duration 3 --rate 24");
    const fs::path project = fs::path(OrvantaVideoTest::MediaPath("stall-project"));
    fs::create_directories(project / "media");
    fs::copy_file(clip, project / "media" / "clip.mp4", fs::copy_options::overwrite_existing);
    clipBytes_ = fs::file_size(clip);
    server_ = std::make_unique<Tools::ContentServer>(Tools::ContentServerOptions{
        .projectFolder = project, .stateFolder = {}, .port = 0, .threads = 4, .log = [](const std::string&) {}});
    ASSERT_TRUE(server_->Start());
    player_ = Engine::GameObject::Create("Player")->AddComponent<PluginPlayerController>();
    events_.emplace(*player_);
    // The decoder reads the stream on its own thread in real time.
    world_.host.SetRealSleepPerFrameMs(1);
  }
  void TearDown() override {
    Engine::VideoPlayer::SetDefaultFrameWaitLimit(previousWait_);
    Engine::VideoPlayer::SetNetworkTimeout(previousTimeout_);
    server_->Stop();
  }

  // Streams the clip and plays it until the first frames have been shown.
  void StreamAndPlay() {
    player_->Load(server_->Url("/media/clip.mp4"), true, false);
    ASSERT_TRUE(world_.host.StepUntil([&] { return player_->isPlayReady() || player_->hasError; }, 3000));
    ASSERT_FALSE(player_->hasError);
    ASSERT_TRUE(world_.host.StepUntil([&] { return player_->currentTime() > 200; }, 600));
  }

  AppWorld world_;
  double previousWait_ = 0, previousTimeout_ = 0;
  std::uintmax_t clipBytes_ = 0;
  std::unique_ptr<Tools::ContentServer> server_;
  PluginPlayerController* player_ = nullptr;
  std::optional<PlayerEvents> events_;
};

TEST_F(StreamStall, StallRaisesTheEventAndPlaybackGoesOnWhenTheDataComes) {
  server_->InjectFault("/media/clip.mp4", Fault::PauseAfter(clipBytes_ / 2, 700ms).Times(1));
  StreamAndPlay();
  ASSERT_TRUE(world_.host.StepUntil([&] { return events_->stalled > 0; }, 3000)) << "time " << player_->currentTime();
  EXPECT_EQ(events_->unstalled, 0);
  const int heldAt = player_->currentTime();
  EXPECT_GT(heldAt, 200);
  EXPECT_LT(heldAt, 2900) << "the stall comes before the end of the clip";
  EXPECT_TRUE(player_->shouldPlaying);
  EXPECT_FALSE(player_->hasError);

  // The server sends the rest: playback moves on and reaches the end.
  ASSERT_TRUE(world_.host.StepUntil([&] { return events_->unstalled > 0; }, 6000));
  EXPECT_EQ(events_->stalled, 1);
  ASSERT_TRUE(world_.host.StepUntil([&] { return events_->end > 0; }, 6000));
  EXPECT_GT(player_->currentTime(), heldAt);
  EXPECT_FALSE(player_->hasError);
  EXPECT_EQ(server_->RequestCount("/media/clip.mp4"), 1u) << "one stream, held and resumed";
}

TEST_F(StreamStall, StreamThatNeverComesBackFailsTheMediumCleanly) {
  Engine::VideoPlayer::SetNetworkTimeout(0.5);
  server_->InjectFault("/media/clip.mp4", Fault::PauseAfter(clipBytes_ / 2).Times(1));
  OrvantaTest::LogCapture log;
  StreamAndPlay();
  ASSERT_TRUE(world_.host.StepUntil([&] { return player_->hasError; }, 6000)) << "the player gives up";
  EXPECT_EQ(events_->stalled, 1) << "the stall was reported before the failure";
  EXPECT_EQ(events_->end, 0);
  EXPECT_EQ(log.Count(Engine::LogType::Error, "VideoPlayer read error"), 1);
  // Nothing more happens, and the player closes.
  world_.host.Step(60);
  EXPECT_EQ(log.Count(Engine::LogType::Error, "VideoPlayer read error"), 1);
  Engine::Object::Destroy(player_->gameObject());
  world_.host.Step();
}

}  // namespace
