// The video-box hotspots of both families placed from their records: the mesh stack of box,
// control strip and close button, a clip from the content server opened on show and played on
// open, the play/pause icon, a skip past the end closing a close-after-play box, reopening from
// the start, and boxes without a video.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "appstate/DataContainer.hpp"
#include "appstate/LumoraCacheProcessor.hpp"
#include "appstate/SceneDataManagerTest.hpp"
#include "foundation/net/CacheManager.hpp"
#include "hotspots/ControlSlideBehaviour.hpp"
#include "hotspots/videobox/VideoBoxHotspots.hpp"
#include "hotspots/videobox/VideoBoxTemplates.hpp"
#include "hotspots/videobox/VideoBoxViews.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"
#include "tests/appstate/test_scene_catalog_support.hpp"
#include "tests/engine/test_video_media.hpp"
#include "tests/hotspots/HotspotTestSupport.hpp"
#include "tools/content-server/ContentServer.hpp"

namespace {

using namespace Orvanta;
namespace fs = std::filesystem;

// Hotspots are placed from a record, shown and then driven through their own calls for open, pause
// and skip, while the tests watch the player inside the box. The source id in the model becomes an
// address through the catalogue that ServeClip installs. ServeClip therefore has to run before
// Make, because showing a hotspot already opens its video. Opening the content is a later,
// separate step that starts the playing.
HotspotData VideoModel(int sourceId, bool showControl, int contentSize = 16) {
  HotspotData model;
  model.type = HotspotType::videoBox;
  model.label = "Trailer";
  // The families scale this differently: 16 gives a mesh box 0.9 high, which is 1.6 wide at 16:9,
  // and 40 gives a canvas box 800 wide.
  model.contentSize = contentSize;
  model.videoContent = VideoContentModel(sourceId);
  model.videoContent.showControl = showControl;
  // A percentage; the player is later expected to report 0.7.
  model.videoContent.videoVolumePercent = 70;
  return model;
}

class VideoHotspotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The limit is a default for all players, so the old value is kept and put back in TearDown.
    previousWait_ = Engine::VideoPlayer::DefaultFrameWaitLimit();
    Engine::VideoPlayer::SetDefaultFrameWaitLimit(OrvantaVideoTest::kFrameWait);
    world.host.SetRealSleepPerFrameMs(1);
    ZemkoLib::CacheManager::SetCacheProcessor(std::make_shared<LumoraCacheProcessor>("demo"));
  }
  void TearDown() override { Engine::VideoPlayer::SetDefaultFrameWaitLimit(previousWait_); }

  // A catalogue whose medium 31 is the clip on the content server.
  void ServeClip(const std::string& clip) {
    fs::create_directories(dir.path / "project" / "media");
    fs::copy_file(clip, dir.path / "project" / "media" / "trailer.mp4", fs::copy_options::overwrite_existing);
    Tools::ContentServerOptions options;
    options.projectFolder = dir.path / "project";
    options.log = [](const std::string&) {};
    // The server is a member and not a local, since the clip is fetched long after this function
    // returns.
    server.emplace(options);
    ASSERT_TRUE(server->Start());
    auto catalogue = SceneDataManagerTest::CreateInstance("demo");
    catalogue->SetNewSceneCollectionData(OrvantaTest::MakeDoc(
        {.start = 1, .scenes = {{.id = 1, .media = {31}}}, .urls = {{31, server->Url("/media/trailer.mp4")}}}));
    DataContainer::instance().InitSceneDataManager(catalogue);
  }
  // Gives null when the hotspot could not be placed, so callers check it before use. The frames
  // after the show give the hotspot time to build its parts and open its video.
  template <class T>
  T* Make(const Engine::Prefab* prefab, const HotspotData& model) {
    T* h = HotspotTest::Place<T>(prefab, container->transform(), HotspotTest::HotspotRecord(model));
    if (h) h->SetShow(true);
    world.host.Step(4);
    return h;
  }

  // Members are destroyed in reverse order, so the server is gone before the folder it serves is
  // removed.
  OrvantaTest::AppWorld world;
  OrvantaTest::TempDir dir;
  std::optional<Tools::ContentServer> server;
  Engine::GameObject* container = Engine::GameObject::Create("Container");
  double previousWait_ = 0;
};

TEST_F(VideoHotspotTest, MeshStacksBoxStripAndCloseButton) {
  struct Case {
    bool showControl;
    float closeY;
  };
  // The box is 0.9 high and the next part starts 0.03 below it, at -0.93. That is the strip when
  // there is one, and the close button then moves 0.8 further down to -1.73; otherwise the button
  // takes that place itself.
  for (Case c : {Case{true, -1.73f}, Case{false, -0.93f}}) {
    SCOPED_TRACE(c.showControl ? "with controls" : "without controls");
    auto* h = Make<Hotspot_VideoBoxMesh>(VideoBoxTemplates::VideoHotspotMesh(), VideoModel(31, c.showControl));
    ASSERT_TRUE(h && h->videoBox && h->closeButton);
    EXPECT_NEAR(h->videoBox->GetBoxSize().y, 0.9f, 1e-5f);
    EXPECT_NEAR(h->closeButton->transform()->localPosition().y, c.closeY, 1e-5f);
    if (c.showControl) {
      ASSERT_TRUE(h->controlSlidePanel);
      EXPECT_NEAR(h->controlSlidePanel->transform()->localPosition().y, -0.93f, 1e-5f);
      ASSERT_TRUE(h->playPauseButton && h->fastForwardButton && h->fastBackwardButton);
      EXPECT_EQ(h->controlSlidePanel->elementCount(), 3);
    } else {
      EXPECT_FALSE(h->controlSlidePanel);
    }
    // The hotspot object can still be read after it is given back, but it must have let go of the
    // parts it took for this record.
    HotspotTest::GiveBack(h);
    world.host.Step(2);
    EXPECT_FALSE(h->videoBox);
    EXPECT_FALSE(h->closeButton);
  }
  // The clip of the next test lasts 2 s, so one skip of this length passes its end from any
  // position.
  EXPECT_EQ(Hotspot_VideoBoxMesh::fastSkipTimeMS(), 5000);
}

TEST_F(VideoHotspotTest, MeshPlaysFromTheServerAndCloseAfterPlayClosesOnASkipPastTheEnd) {
  ServeClip(OrvantaVideoTest::MakeClip("hs-2s-audio.mp4", "--size 64x32 --duration 2 --rate 24 --audio"));
  HotspotData model = VideoModel(31, true);
  model.closeAfterPlay = true;
  auto* h = Make<Hotspot_VideoBoxMesh>(VideoBoxTemplates::VideoHotspotMesh(), model);
  ASSERT_TRUE(h && h->videoBox);
  VideoBoxPlayer* playback = h->videoBox->playback.Get();
  // Id 31 has been looked up in the catalogue and replaced by the server's address.
  EXPECT_EQ(playback->videoUrl, server->Url("/media/trailer.mp4"));
  EXPECT_TRUE(playback->videoLoaded) << "a show opens the video";
  EXPECT_FALSE(playback->isPlaying());

  h->OnFeatureTrigger();
  EXPECT_TRUE(h->contentActivated());
  ASSERT_TRUE(world.host.StepUntil([&] { return playback->isPlaying() && playback->player->GetCurrentTimeMs() > 200; }, 1500));
  // The model's 70 percent on the player's scale of 0 to 1.
  EXPECT_FLOAT_EQ(playback->player->GetVolume(), 0.7f);
  EXPECT_EQ(h->playTexture, DefaultMediaAssetContainer::GetTextureByCommand(CommandType::play));

  h->VideoPlayPause();
  world.host.Step(3);
  EXPECT_FALSE(playback->isPlaying());
  // A pause stops the video but leaves the content open; only the end or a close ends it.
  EXPECT_TRUE(h->contentActivated());
  h->VideoPlayPause();
  ASSERT_TRUE(world.host.StepUntil([&] { return playback->isPlaying(); }, 600));

  h->VideoForward();  // 5 s past a 2 s clip: the end, and the content closes
  // Checked without stepping a frame: the skip itself reports the end, and the close follows
  // within the same call.
  EXPECT_FALSE(h->contentActivated());
  EXPECT_TRUE(playback->finishedPlaying);

  // Opening again plays from the start.
  h->OnFeatureTrigger();
  ASSERT_TRUE(world.host.StepUntil([&] { return playback->isPlaying(); }, 600));
  world.host.Step(5);
  // The skip had left the player at the end, near 2000, so a small position shows that it went
  // back.
  EXPECT_LT(playback->player->GetCurrentTimeMs(), 1000);
  h->SetShow(false);
  world.host.Step(2);
  EXPECT_FALSE(playback->videoLoaded) << "a hide closes the video";
}

TEST_F(VideoHotspotTest, BoxesWithoutAVideo) {
  OrvantaTest::LogCapture log;
  // Source 0 stands for no video.
  auto* mesh = Make<Hotspot_VideoBoxMesh>(VideoBoxTemplates::VideoHotspotMesh(), VideoModel(0, true));
  ASSERT_TRUE(mesh);
  mesh->OnFeatureTrigger();
  EXPECT_FALSE(mesh->contentActivated()) << "a mesh box without a video does not open";
  mesh->VideoForward();
  mesh->VideoPlayPause();
  // Opening, skipping and pausing have all been tried by now, and the warning has still been
  // written just once.
  EXPECT_EQ(log.Count(Engine::LogType::Warning, "Hotspot_VideoBoxMesh.Load_Step_Immediate(): no video to play"), 1);

  auto* canvas = Make<Hotspot_VideoBoxUI>(VideoBoxTemplates::VideoHotspotUI(), VideoModel(0, false, 40));
  ASSERT_TRUE(canvas && canvas->videoBoxUI);
  EXPECT_FLOAT_EQ(canvas->videoBoxUI->GetBoxSize().x, 800.f);
  canvas->OnFeatureTrigger();
  // Unlike the mesh box, the canvas box opens without a video, so it has to offer a way to close
  // it.
  EXPECT_TRUE(canvas->contentActivated());
  world.host.Step(40);
  EXPECT_TRUE(canvas->videoBoxUI->closeGraphicShown()) << "it can be closed";
  // The request goes from the box to its hotspot, which closes the content.
  canvas->videoBoxUI->OnCloseRequestTriggered();
  EXPECT_FALSE(canvas->contentActivated());
  HotspotTest::GiveBack(canvas);
  HotspotTest::GiveBack(mesh);
  world.host.Step(2);
}

TEST_F(VideoHotspotTest, CanvasBoxPlaysFromTheServerAndHandsOverToTheMeshBox) {
  ServeClip(OrvantaVideoTest::MakeClip("hs-2s-audio.mp4", "--size 64x32 --duration 2 --rate 24 --audio"));
  // Both hotspots use the same medium, so what differs between them is their own player and not
  // the source.
  auto* canvas = Make<Hotspot_VideoBoxUI>(VideoBoxTemplates::VideoHotspotUI(), VideoModel(31, false, 30));
  auto* mesh = Make<Hotspot_VideoBoxMesh>(VideoBoxTemplates::VideoHotspotMesh(), VideoModel(31, false));
  ASSERT_TRUE(canvas && canvas->videoBoxUI && mesh && mesh->videoBox);
  EXPECT_FALSE(canvas->videoBoxUI->closeGraphicShown()) << "until the first frame";
  canvas->OnFeatureTrigger();
  VideoBoxPlayer* a = canvas->videoBoxUI->playback.Get();
  VideoBoxPlayer* b = mesh->videoBox->playback.Get();
  // Waiting for a position past 200 ms makes sure that frames have arrived, which is what the
  // close graphic waits for.
  ASSERT_TRUE(world.host.StepUntil([&] { return a->isPlaying() && a->player->GetCurrentTimeMs() > 200; }, 1500));
  EXPECT_TRUE(canvas->videoBoxUI->closeGraphicShown()) << "shown with the first frame";
  // Opening the mesh box closes the canvas one (one open content per scene): it pauses, the other plays.
  mesh->OnFeatureTrigger();
  ASSERT_TRUE(world.host.StepUntil([&] { return b->isPlaying(); }, 1500));
  EXPECT_FALSE(canvas->contentActivated());
  EXPECT_FALSE(a->isPlaying()) << "closing pauses";
  // Closing the content only pauses; the hotspot is still shown, so its video stays open and can
  // go on without loading again.
  EXPECT_TRUE(a->videoLoaded);
}

}  // namespace
