// The playing part of the video boxes on the plug-in back-end: a short clip from the cache and one
// streamed from the content server, play, pause, the end, skips, the focus pause, two boxes at once
// with their sound through OpenAL's loopback device, and videos that cannot be played.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "appstate/AppManager.hpp"
#include "appstate/LumoraCacheProcessor.hpp"
#include "engine/audio/AudioDevice.hpp"
#include "foundation/net/CacheManager.hpp"
#include "hotspots/videobox/VideoBoxPlayer.hpp"
#include "hotspots/videobox/VideoBoxTemplates.hpp"
#include "hotspots/videobox/VideoBoxViews.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "tests/appstate/AppTestSupport.hpp"
#include "tests/engine/test_audio_support.hpp"
#include "tests/engine/test_video_media.hpp"
#include "tools/content-server/ContentServer.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace {

using namespace Orvanta;
namespace fs = std::filesystem;
using OrvantaTest::AppWorld;
using ZemkoLib::CacheManager;

// The tests drive a player in the order its owners use: set the key, load, then ask for play.
// Loading only opens the video, and play takes effect over later frames, so the tests step until a
// position, state or event is reached. Clips come from the cache or from a local server, and sound
// goes into a loopback device whose samples can be read back. Events are counted, so a missing or
// doubled one shows.
struct BoxEvents {
  int finished = 0, status = 0, closeAvailable = 0;
  Engine::Subscriptions subs;
  // The handlers point at this object, so it must stay in place while the box can still raise
  // events.
  explicit BoxEvents(VideoBoxPlayer& box) {
    subs.Add(box.videoPlayFinishedEvent, [this] { ++finished; });
    subs.Add(box.videoPlayStatusChangedEvent, [this] { ++status; });
    subs.Add(box.closeAvailableEvent, [this] { ++closeAvailable; });
  }
};

// The id is part of the file name, so records with different ids use different files in the cache.
MediaSourceUrlStruct Record(int id, std::string url) {
  MediaSourceUrlStruct r;
  r.id = id;
  r.quality = MediaQualityType::resHD;
  r.url = std::move(url);
  r.fileName = "clip" + std::to_string(id) + ".mp4";
  return r;
}

class VideoBoxPlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    // This limit and the audio device are shared by all players, so TearDown puts the one back and
    // closes the other.
    previousWait_ = Engine::VideoPlayer::DefaultFrameWaitLimit();
    Engine::VideoPlayer::SetDefaultFrameWaitLimit(OrvantaVideoTest::kFrameWait);
    Engine::AudioDeviceOptions o;
    // A loopback device renders into memory, so the sound can be measured on a machine without a
    // sound card. Rendering with each frame keeps it in step with the frames the tests run.
    o.kind = Engine::AudioDeviceOptions::Kind::Loopback;
    o.renderEachFrame = true;
    o.captureSeconds = 10;
    o.hrtf = false;
    // A failed open ends the set-up, and the test body is then not run.
    ASSERT_TRUE(Engine::AudioDevice::Open(o));
    CacheManager::SetCacheProcessor(std::make_shared<LumoraCacheProcessor>("demo"));
    world_.host.SetRealSleepPerFrameMs(1);
  }
  void TearDown() override {
    Engine::AudioDevice::Close();
    Engine::VideoPlayer::SetDefaultFrameWaitLimit(previousWait_);
  }

  // The family decides among other things which view's name stands in the log lines:
  // VideoBoxMeshPanel for mesh, VideoBoxUIView for canvas.
  VideoBoxPlayer* MakeBox(VideoBoxFamily family = VideoBoxFamily::mesh) {
    auto* box = Engine::GameObject::Create("VideoBox")->AddComponent<VideoBoxPlayer>();
    box->family = family;
    return box;
  }
  // A record whose file is in the project's cache.
  MediaSourceUrlStruct Cached(int id, const std::string& file) {
    // No test server is started for this address, so a clip that plays must have come from the
    // cache. That takes both the copied file and the entry that ties the record to its path.
    MediaSourceUrlStruct r = Record(id, "http://127.0.0.1:9/media/clip" + std::to_string(id) + ".mp4");
    fs::path dst = fs::path(CacheManager::cacheProcessor()->cacheContentFolder()) / r.fileName;
    fs::create_directories(dst.parent_path());
    fs::copy_file(file, dst, fs::copy_options::overwrite_existing);
    CacheManager::AddItem(r, dst.string());
    return r;
  }
  // False means that the frames ran out. With a sleep of 1 ms in each, 1500 frames last at least
  // about 1.5 s, so longer waits need a larger count.
  bool Until(const std::function<bool()>& cond, int frames = 1500) { return world_.host.StepUntil(cond, frames); }
  static double Ms(VideoBoxPlayer* box) { return box->player->GetCurrentTimeMs(); }

  AppWorld world_;
  double previousWait_ = 0;
};

TEST_F(VideoBoxPlayerTest, CachedClipPlaysPausesEndsAndStartsAgainFromTheStart) {
  const std::string clip = OrvantaVideoTest::MakeClip("box-1s-audio.mp4", "--size 64x32 --duration 1 --rate 24 --audio");
  auto* box = MakeBox();
  // Connected before anything is loaded, so the counts below cover the box's whole life.
  BoxEvents ev(*box);
  OrvantaTest::LogCapture log;
  box->SetVideoKey(Cached(31, clip));
  box->SetSpatialize(false);
  box->LoadVideo();
  // Asked of the cache by the test itself, so the log line proves that the box opened the local
  // file and not the address.
  const std::string cachedPath = CacheManager::GetCachedFilePath(box->videoKey, false);
  ASSERT_FALSE(cachedPath.empty());
  EXPECT_EQ(log.Count(Engine::LogType::Log, "VideoBoxMeshPanel.LoadVideo(): video load called. url=" + cachedPath), 1);
  EXPECT_TRUE(box->videoLoaded);
  EXPECT_FALSE(box->isPlaying()) << "loading does not start the video";

  box->SetPlayVideo(true);
  // The box keeps the web address as its videoUrl although it plays the cached file. The line
  // break in this text belongs to the mesh family; the canvas one has a space there.
  EXPECT_EQ(log.Count(Engine::LogType::Log, "VideoBoxMeshPanel.SetPlayVideo(): shouldPlay=True\r\n videoUrl=http://"), 1);
  ASSERT_TRUE(Until([&] { return box->isPlaying() && Ms(box) > 200; }));
  // One change for the start; the pause further down makes it two.
  EXPECT_EQ(ev.status, 1);
  // Its sound is played through the box's audio source.
  ASSERT_TRUE(box->audioSource);
  EXPECT_TRUE(box->audioSource->isPlaying());
  // These frames render more sound before the captured samples are taken and their loudness is
  // compared with near silence.
  world_.host.Step(10);
  auto heard = Engine::AudioDevice::TakeCaptured();
  EXPECT_GT(OrvantaAudioTest::Rms(heard, 0), 0.01f);

  box->SetPlayVideo(false);
  world_.host.Step(3);
  EXPECT_FALSE(box->isPlaying());
  EXPECT_EQ(ev.status, 2);
  const double pausedAt = Ms(box);
  world_.host.Step(20);
  // Twenty more frames would have moved a running clip by 20 ms or more, so a change under 1 ms
  // means it stands still.
  EXPECT_NEAR(Ms(box), pausedAt, 1.0);

  box->SetPlayVideo(true);
  ASSERT_TRUE(Until([&] { return ev.finished > 0; }));
  EXPECT_TRUE(box->finishedPlaying);
  EXPECT_FALSE(box->isPlaying());
  EXPECT_EQ(log.Count(Engine::LogType::Log, "VideoBoxMeshPanel.PlayerEventCallback() Finished Playing."), 1);

  // Opening again after the end starts from 0.
  box->SetPlayVideo(false);
  box->SetPlayVideo(true);
  ASSERT_TRUE(Until([&] { return box->isPlaying(); }));
  world_.host.Step(5);
  // Five frames later it must still be playing, so the end reached before is not taken for a new
  // one.
  EXPECT_TRUE(box->isPlaying());
  EXPECT_FALSE(box->finishedPlaying);
  // The clip is 1000 ms long, so a position under 500 cannot be the old end.
  EXPECT_LT(Ms(box), 500);

  box->UnloadVideo();
  EXPECT_FALSE(box->videoLoaded);
  EXPECT_FALSE(box->player->hasControl());
}

TEST_F(VideoBoxPlayerTest, StreamsFromTheContentServerWithoutACachedFile) {
  OrvantaTest::TempDir dir;
  const std::string clip = OrvantaVideoTest::MakeClip("box-2s.mp4", "--size 64x32 --duration 2 --rate 24");
  fs::create_directories(dir.path / "project" / "media");
  fs::copy_file(clip, dir.path / "project" / "media" / "trailer.mp4");
  Orvanta::Tools::ContentServerOptions options;
  options.projectFolder = dir.path / "project";
  options.log = [](const std::string&) {};
  Orvanta::Tools::ContentServer server(options);
  ASSERT_TRUE(server.Start());

  auto* box = MakeBox(VideoBoxFamily::canvas);
  OrvantaTest::LogCapture log;
  // The record is not entered in the cache, so the box has to fall back to the address, as the log
  // line shows.
  box->SetVideoKey(Record(40, server.Url("/media/trailer.mp4")));
  box->LoadVideo();
  EXPECT_EQ(log.Count(Engine::LogType::Log, "VideoBoxUIView.LoadVideo(): video load called. url=" + server.Url("/media/trailer.mp4")), 1);
  box->SetPlayVideo(true);
  EXPECT_EQ(log.Count(Engine::LogType::Log, "VideoBoxUIView.SetPlayVideo(): shouldPlay=True videoUrl=http://"), 1);
  ASSERT_TRUE(Until([&] { return box->isPlaying() && Ms(box) > 300; }));
  // A stream may be fetched in several requests, so only the lower limit is fixed.
  EXPECT_GE(server.RequestCount("/media/trailer.mp4"), 1u);
  // The server is a local of this test, so the video is closed and given frames to let go before
  // the server is destroyed.
  box->UnloadVideo();
  world_.host.Step(2);
}

TEST_F(VideoBoxPlayerTest, SkipsClampToTheClipAndAreDroppedWhileSeeking) {
  const std::string clip = OrvantaVideoTest::MakeClip("box-6s.mp4", "--size 32x16 --duration 6 --rate 10");
  auto* box = MakeBox();
  BoxEvents ev(*box);

  // Before the video is open the duration is unknown: nothing is sought, nothing is raised.
  box->SetVideoKey(Cached(32, clip));
  // If an unknown duration counted as 0, any skip forward would seem to pass the end and raise the
  // finished event.
  box->SetForward(5000);
  EXPECT_EQ(ev.finished, 0);
  box->LoadVideo();
  // Loading has only begun here, so the duration is still unknown and the same rule has to hold.
  box->SetForward(5000);
  EXPECT_EQ(ev.finished, 0);
  ASSERT_TRUE(Until([&] { return box->player->CanPlay(); }));
  // At 10 frames a second pictures lie 100 ms apart, so the limit of 150 allows for one frame and
  // a little more.
  ASSERT_NEAR(box->player->GetDurationMs(), 6000, 150);
  const double duration = box->player->GetDurationMs();

  // Sought on the player directly, which moves the position without touching the box's own
  // finished flag.
  box->player->SeekMs(3000);
  ASSERT_TRUE(Until([&] { return std::abs(Ms(box) - 3000) < 150; }));
  // 3000 + 5000 is 8000, past the 6000 of the clip, so the target is cut to the end. The box
  // reports the finish at once and does not wait for the seek to arrive.
  box->SetForward(5000);
  EXPECT_TRUE(box->finishedPlaying);
  EXPECT_EQ(ev.finished, 1);
  EXPECT_EQ(ev.status, 1);
  box->SetForward(-5000);  // still seeking: dropped
  // Had the skip been taken, it would have led back into the clip and cleared this flag, as the
  // last skip of the test does.
  EXPECT_TRUE(box->finishedPlaying);
  ASSERT_TRUE(Until([&] { return Ms(box) > duration - 150; }));
  world_.host.Step(2);

  box->player->SeekMs(2000);
  ASSERT_TRUE(Until([&] { return std::abs(Ms(box) - 2000) < 150; }));
  // The seek has to be over before the next skip, or that one would be dropped too.
  world_.host.Step(2);
  // 2000 - 5000 is -3000, which is cut to 0. Going back into the clip also clears the finished
  // flag left from the first skip.
  box->SetForward(-5000);
  EXPECT_FALSE(box->finishedPlaying);
  ASSERT_TRUE(Until([&] { return Ms(box) < 150; }));
  // Skipping back raises no second finish.
  EXPECT_EQ(ev.finished, 1);
}

TEST_F(VideoBoxPlayerTest, FocusLossPausesAndRegainPlaysOnlyWhilePlayIsWanted) {
  const std::string clip = OrvantaVideoTest::MakeClip("box-1s-audio.mp4", "--size 64x32 --duration 1 --rate 24 --audio");
  for (VideoBoxFamily family : {VideoBoxFamily::mesh, VideoBoxFamily::canvas}) {
    SCOPED_TRACE(family == VideoBoxFamily::mesh ? "mesh" : "canvas");
    auto* box = MakeBox(family);
    // Both passes use id 33; the second copies over the first one's file.
    box->SetVideoKey(Cached(33, clip));
    box->LoadVideo();
    ASSERT_TRUE(Until([&] { return box->player->CanPlay(); }));

    // Play not wanted: focus changes do nothing.
    AppManager::onAppFocusEvent.Raise(true);
    world_.host.Step(3);
    EXPECT_FALSE(box->isPlaying());

    box->SetPlayVideo(true);
    ASSERT_TRUE(Until([&] { return box->isPlaying(); }));
    AppManager::onAppFocusEvent.Raise(false);
    world_.host.Step(3);
    EXPECT_FALSE(box->isPlaying());
    // The pause for lost focus leaves the wish to play standing, and that is how the regain knows
    // it has to resume.
    EXPECT_TRUE(box->shouldVideoPlay);
    AppManager::onAppFocusEvent.Raise(true);
    world_.host.Step(3);
    EXPECT_TRUE(box->isPlaying());

    // After the end a regain does not play it again.
    ASSERT_TRUE(Until([&] { return box->finishedPlaying; }));
    AppManager::onAppFocusEvent.Raise(false);
    AppManager::onAppFocusEvent.Raise(true);
    world_.host.Step(5);
    EXPECT_FALSE(box->isPlaying());
    EXPECT_TRUE(box->finishedPlaying);
    Engine::Object::Destroy(box->gameObject());
    // The destroyed box gets a frame to be removed. The focus event outlives it, so a handler left
    // behind would be called on an object that no longer exists.
    world_.host.Step();
    AppManager::onAppFocusEvent.Raise(false);  // the destroyed box is not called
  }
}

TEST_F(VideoBoxPlayerTest, TwoBoxesPlayAtOnceWithTheirOwnSound) {
  const std::string clip = OrvantaVideoTest::MakeClip("box-2s-audio.mp4", "--size 64x32 --duration 2 --rate 24 --audio");
  auto* a = MakeBox();
  auto* b = MakeBox(VideoBoxFamily::canvas);
  // The content is the same but the ids differ, so each box opens its own file.
  a->SetVideoKey(Cached(34, clip));
  b->SetVideoKey(Cached(35, clip));
  a->SetSpatialize(true);
  a->LoadVideo();
  b->LoadVideo();
  a->SetPlayVideo(true);
  b->SetPlayVideo(true);
  ASSERT_TRUE(Until([&] { return a->isPlaying() && b->isPlaying() && Ms(a) > 300 && Ms(b) > 300; }));
  EXPECT_NE(a->player.Get(), b->player.Get());
  EXPECT_TRUE(a->audioSource->isPlaying());
  EXPECT_TRUE(b->audioSource->isPlaying());
  // Only this box was asked to be spatialized, which sets its source fully to positioned sound.
  EXPECT_FLOAT_EQ(a->audioSource->spatialBlend, 1.f);
  // Given in percent: 50 becomes 0.5 on the player.
  a->SetVolume(50);
  EXPECT_FLOAT_EQ(a->player->GetVolume(), 0.5f);
  world_.host.Step(10);
  EXPECT_GT(OrvantaAudioTest::Rms(Engine::AudioDevice::TakeCaptured(), 0), 0.01f);
  // Stopping one box must leave the other playing, so neither may reach the other's player or
  // source.
  b->SetPlayVideo(false);
  world_.host.Step(5);
  EXPECT_TRUE(a->isPlaying());
  EXPECT_FALSE(b->isPlaying());
}

TEST_F(VideoBoxPlayerTest, VideosThatCannotPlayLetTheCloseButtonShow) {
  OrvantaTest::TempDir dir;
  const std::string notVideo = (dir.path / "notes.mp4").string();
  std::ofstream(notVideo) << "this is not a video, only text";
  struct Case {
    const char* name;
    // Empty means that no key is set on the box at all.
    std::optional<MediaSourceUrlStruct> record;
  };
  const Case cases[] = {
      {"source 0", std::nullopt},
      {"not a video", Cached(36, notVideo)},
      {"not a web address", Record(37, "/etc/hostname")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* box = MakeBox(VideoBoxFamily::canvas);
    BoxEvents ev(*box);
    if (c.record) box->SetVideoKey(*c.record);
    box->LoadVideo();
    // Play is asked for although nothing can play; the box must still announce that it may be
    // closed, or the user would be stuck in front of it.
    box->SetPlayVideo(true);
    ASSERT_TRUE(Until([&] { return ev.closeAvailable > 0; }, 600));
    // Time for a late start to show itself, should the box still try.
    world_.host.Step(40);
    EXPECT_FALSE(box->isPlaying());
    // Skip, pause and reset have to work on a box that never opened a video. It is then destroyed,
    // so the next case runs alone.
    box->SetForward(5000);
    box->SetPlayVideo(false);
    box->ResetValue();
    Engine::Object::Destroy(box->gameObject());
    world_.host.Step();
  }
}

TEST_F(VideoBoxPlayerTest, ViewsFromTheTemplatesShowTheVideoAndTheCloseButtonWhenDue) {
  const std::string clip = OrvantaVideoTest::MakeClip("box-1s-audio.mp4", "--size 64x32 --duration 1 --rate 24 --audio");
  auto* mesh = VideoBoxTemplates::VideoBoxMesh()->Instantiate(nullptr)->GetComponent<VideoBoxMeshPanel>();
  ASSERT_TRUE(mesh && mesh->playback);
  mesh->SetBoxSize(2.f);
  // Height follows from the width at 16:9: 2 x 9 / 16 = 1.125, and the canvas box below gets 225
  // from 400.
  EXPECT_FLOAT_EQ(mesh->GetBoxSize().y, 1.125f);
  mesh->SetVideoKey(Cached(38, clip));
  mesh->LoadVideo();
  mesh->SetVolume(80);
  mesh->SetPlayVideo(true);
  ASSERT_TRUE(Until([&] { return mesh->isPlaying(); }));
  world_.host.Step(3);
  auto* renderer = mesh->playback->meshRenderer.Get();
  ASSERT_TRUE(renderer && renderer->sharedMaterial);
  // The picture reaches the screen as separate video planes through this shader, and a texture in
  // the slot shows that a frame has been handed over.
  EXPECT_EQ(renderer->sharedMaterial->shader, "Unlit/VideoYUV");
  EXPECT_TRUE(renderer->sharedMaterial->GetTexture("_YTex"));
  int finished = 0;
  mesh->playback->videoPlayFinishedEvent.Subscribe([&] { ++finished; });
  // A reset closes the video and forgets its address, so the next user of the panel does not start
  // with this clip.
  mesh->ResetValue();
  EXPECT_FALSE(mesh->playback->videoLoaded);
  EXPECT_TRUE(mesh->playback->videoUrl.empty());

  auto* canvasObject = Engine::GameObject::CreateWith<Engine::RectTransform>("Canvas");
  canvasObject->AddComponent<Engine::Canvas>();
  for (bool playable : {true, false}) {
    SCOPED_TRACE(playable ? "playable" : "source 0");
    // Each pass takes a new view, so a graphic shown in the first cannot make the second one pass.
    auto* ui = VideoBoxTemplates::VideoBoxUI()->Instantiate(canvasObject->transform())->GetComponent<VideoBoxUIView>();
    ASSERT_TRUE(ui && ui->playback);
    ui->SetBoxSize(400);
    EXPECT_FLOAT_EQ(ui->GetBoxSize().y, 225.f);
    if (playable) ui->SetVideoKey(Cached(39, clip));
    ui->LoadVideo();
    // Checked right after loading, before any frame: the playable box still hides the graphic, and
    // the one without a video has nothing to wait for.
    EXPECT_EQ(ui->closeGraphicShown(), !playable) << "a box without a video can be closed at once";
    ui->SetPlayVideo(true);
    // For the playable box this waits for the first frame; for the other it holds at once.
    ASSERT_TRUE(Until([&] { return ui->closeGraphicShown(); }, 600));
    int closes = 0;
    ui->CloseRequestEvent.Subscribe([&] { ++closes; });
    ui->closeObject->GetComponent<RayInputReaction>()->Confirm();
    EXPECT_EQ(closes, 1);
    ui->ResetValue();
    // The reset has dropped the subscriber, so a further press of the button no longer reaches the
    // earlier owner.
    ui->closeObject->GetComponent<RayInputReaction>()->Confirm();
    EXPECT_EQ(closes, 1);
  }
}

}  // namespace
