// The media scene life cycle run on its own (no application object: the scene's test data), for
// the image and video scenes: opening, the fade, the loading count on every path, the error ids
// with their texts, the start seek, the end command, the close, and bad media.
#include <gtest/gtest.h>

#include "appstate/CommandExecuter.hpp"
#include "engine/audio/AudioDevice.hpp"
#include "foundation/net/CacheManager.hpp"
#include "scenes/ImageSceneScripts.hpp"
#include "scenes/PluginPlayerController.hpp"
#include "scenes/VideoSceneScripts.hpp"
#include "tests/engine/test_video_media.hpp"
#include "tests/scenes/ScenesTestSupport.hpp"
#include "tests/support/LogCapture.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;
using OrvantaTest::LogCapture;

// Draws a plain red picture of w by h pixels with the shell's convert command and returns its path
// in the media folder. A failed command is only recorded as a test failure: the path is still
// returned, so the caller runs on without a file.
std::string MakeImage(const std::string& name, int w, int h) {
  std::string out = OrvantaVideoTest::MediaPath(name);
  EXPECT_TRUE(OrvantaVideoTest::RunShell("convert -size " + std::to_string(w) + "x" + std::to_string(h) + " xc:red '" + out + "'"));
  return out;
}

// Fills in what the scene script would otherwise get from the application. The id 70 has to agree
// in the scene, the source and the address, since it ties the three together. A caller changes
// single fields of the result before it opens the scene.
TestSceneData SceneData(MediaSourceType type, const std::string& path, MediaViewType view = MediaViewType::sphere) {
  TestSceneData data;
  data.scene = std::make_shared<SceneDataModel>(7, "Test scene");
  data.scene->mediaSourceId = 70;
  data.mainSource = MediaSourceData(70, type, "medium", view, MediaStereoType::none);
  data.mediaUrl.id = 70;
  data.mediaUrl.fileName = "medium";
  // An image with an empty path skips this branch and ends with an empty address, which is how the
  // "no address" case is made.
  if (type == MediaSourceType::image && !path.empty()) {
    // Images come through the cache: the file stands cached under a server address (inside the
    // cache's folder, as every cache entry must).
    data.mediaUrl.url = "http://127.0.0.1:9/" + std::filesystem::path(path).filename().string();
    // A path without a file still gets its address but no cache entry, so the load itself has to
    // meet the failure.
    if (std::filesystem::exists(path)) {
      const std::filesystem::path folder = ZemkoLib::CacheManager::cacheProcessor()->cacheContentFolder();
      std::filesystem::create_directories(folder);
      const std::filesystem::path cached = folder / std::filesystem::path(path).filename();
      // Without overwrite_existing the copy would throw when a file of that name is still in the
      // cache folder.
      std::filesystem::copy_file(path, cached, std::filesystem::copy_options::overwrite_existing);
      ZemkoLib::CacheManager::AddItem(data.mediaUrl, cached.string());
    }
  } else {
    data.mediaUrl.url = path;  // a video's cached path, or a stream's address
  }
  data.startPosMS = 0;
  data.autoPlay = true;
  return data;
}

class MediaScenes : public testing::Test {
 protected:
  void SetUp() override {
    // The limit is a static default shared by the video players, so the old value is kept here and
    // put back in TearDown.
    previousWait_ = Engine::VideoPlayer::DefaultFrameWaitLimit();
    Engine::VideoPlayer::SetDefaultFrameWaitLimit(OrvantaVideoTest::kFrameWait);
    // Loading also takes real time outside the frame loop. With one millisecond of sleep in each
    // frame, a limit of 3000 frames leaves at least about three seconds for it.
    world_.host.SetRealSleepPerFrameMs(1);
  }
  void TearDown() override { Engine::VideoPlayer::SetDefaultFrameWaitLimit(previousWait_); }

  // Builds a scene object around the given script type. The object stays inactive until the
  // animation and the test data are in place, so the script finds both when it first runs. No
  // frame has run on return, which lets a test attach listeners first.
  template <class Script>
  Script* Open(TestSceneData data) {
    auto* go = Engine::GameObject::Create("MediaScene");
    go->SetActive(false);
    auto* script = go->AddComponent<Script>();
    script->sceneOpenCloseAnim = go->AddComponent<MediaSceneOnOffAnim>();
    script->sceneTestData = std::move(data);
    go->SetActive(true);
    return script;
  }
  // Gives false when the scene has not opened within the frame limit. Callers assert on it,
  // because the checks that follow read the mesh, the material or the player of an opened scene.
  bool StepUntilOpened(MediaSceneScript* s, int frames = 3000) {
    return world_.host.StepUntil([s] { return s->isOpened(); }, frames);
  }

  AppWorld world_;
  double previousWait_ = 0;
};

TEST_F(MediaScenes, ImageSceneShowsTheImageAndOpens) {
  auto* s = Open<Image2DSceneScript>(SceneData(MediaSourceType::image, MakeImage("scene.png", 64, 32)));
  ASSERT_TRUE(s->singleSceneDebug);
  world_.host.Step();
  EXPECT_TRUE(s->targetOpen());
  // One load is pending after the first frame. The count has to be back at 0 once the scene is
  // open, or the scene would still look busy.
  EXPECT_EQ(s->loadingCount, 1);
  ASSERT_TRUE(StepUntilOpened(s));
  EXPECT_EQ(s->loadingCount, 0);
  auto* mesh = s->meshController.Get();
  ASSERT_NE(mesh, nullptr);
  auto texture = mesh->GetMainRenderer()->sharedMaterial->GetTexture("_MainTex");
  ASSERT_NE(texture, nullptr);
  // A width of 64 shows that the texture is the 64 by 32 file and not some placeholder.
  EXPECT_EQ(texture->width(), 64);
  // White is the end of the fade-in: the texture is multiplied by 1 and shows unchanged. Black is
  // the other end, checked after the close.
  EXPECT_EQ(mesh->GetMainRenderer()->sharedMaterial->GetColor("_Color"), Engine::Color(1, 1, 1, 1));
  // An image has no running time to follow, whereas the video scene gives its player here.
  EXPECT_EQ(s->timeRef(), nullptr);

  // Closing fades out first; then both flags are down and the mesh is black again.
  s->CloseCurrentScene(false);
  EXPECT_FALSE(s->targetOpen());
  // targetOpen is the wish and drops at once; isOpened is the state and holds until the fade-out
  // has run.
  EXPECT_TRUE(s->isOpened());
  ASSERT_TRUE(world_.host.StepUntil([s] { return !s->isOpened(); }, 300));
  EXPECT_EQ(mesh->GetMainRenderer()->sharedMaterial->GetColor("_Color"), Engine::Color(0, 0, 0, 1));
}

TEST_F(MediaScenes, ImageErrorsRaise510OnceAndStillOpen) {
  // With the limit at 64, a picture of 65 by 16 is refused for its width alone, and one of 64 by
  // 64 just passes.
  Engine::Application::profile().maxTextureSize = 64;
  struct Case {
    const char* name;
    std::string path;
    // Null means that no error is expected, an empty text means an error whose reason is not
    // compared, and any other text has to match loadFailReason exactly.
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"larger than the device's largest texture", MakeImage("big.png", 65, 16), "image size too big"},
      {"exactly the largest texture", MakeImage("max.png", 64, 64), nullptr},
      {"not an image", OrvantaVideoTest::WriteBytes("not-image.png", "garbage"), ""},
      {"missing file", OrvantaVideoTest::MediaPath("none.png"), ""},
      {"no address", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so that the count below covers this case alone.
    LogCapture log;
    auto* s = Open<Image2DSceneScript>(SceneData(MediaSourceType::image, c.path));
    // Set after activation but before the first frame. Being an object of its own, it can be told
    // apart from a loaded picture by its pointer alone.
    s->defaultBackgroundTexture = std::make_shared<Engine::Texture2D>(2, 2);
    ASSERT_TRUE(StepUntilOpened(s));
    const int errors = log.Count(Engine::LogType::Error, "MediaSceneScriptBase.SceneErrorReceived(): ImageSceneScriptBase.SetImage(): image can't be show.");
    EXPECT_EQ(errors, c.reason ? 1 : 0);
    if (c.reason && *c.reason) EXPECT_EQ(s->loadFailReason, c.reason);
    if (c.reason) {
      EXPECT_EQ(s->meshController->GetMainRenderer()->sharedMaterial->GetTexture("_MainTex"), s->defaultBackgroundTexture);
    }
    // An immediate close needs no frame: isOpened is already down on the next line.
    s->CloseCurrentScene(true);
    EXPECT_FALSE(s->isOpened());
    // The scene is removed and a frame is run before the next case opens its own, so that two
    // scenes do not overlap.
    Engine::Object::Destroy(s->gameObject());
    world_.host.Step();
  }
}

TEST_F(MediaScenes, ViewParametersGiveTheViewAngleAndTheSphere) {
  auto data = SceneData(MediaSourceType::image, MakeImage("half.png", 64, 32));
  // The angles arrive as text. "180" becomes 180, while "abc" is no number and counts as 0, which
  // gives the view angle (180, 0).
  data.mainSource.viewParameter = MediaSourceData::ViewParameters{{"xAngle", "180"}, {"yAngle", "abc"}};
  auto* s = Open<Image2DSceneScript>(data);
  ASSERT_TRUE(StepUntilOpened(s));
  EXPECT_EQ(s->viewAngle, Engine::Vector2(180, 0));
  auto* sphere = s->meshController->mediaMeshModifierObject.Get()->GetComponent<SphereMeshCreator>();
  // An x angle of 180 selects the half sphere's mesh in place of the full one.
  EXPECT_EQ(sphere->targetMeshFilter->sharedMesh, sphere->sphere180);
}

TEST_F(MediaScenes, StereoImageScenePacksTheMaterial) {
  auto data = SceneData(MediaSourceType::image, MakeImage("stereo.png", 64, 64));
  data.mainSource.stereoType = MediaStereoType::leftRight;
  auto* s = Open<Image3DSceneScript>(data);
  ASSERT_TRUE(StepUntilOpened(s));
  auto& material = *s->meshController->GetMainRenderer()->sharedMaterial;
  // A stereo scene switches the renderer to the controller's 3D material, and the left-right
  // layout is handed to it as stereo mode 2.
  EXPECT_EQ(s->meshController->GetMainRenderer()->sharedMaterial, s->meshController->material3D);
  EXPECT_EQ(material.GetInt("_StereoMode"), 2);
}

TEST_F(MediaScenes, VideoScenePlaysAfterTheFadeInAndRunsItsEndCommandOnce) {
  auto data = SceneData(MediaSourceType::video, OrvantaVideoTest::MakeClip("scene.mp4", "--size 64x32 --duration 1"));
  data.scene->endSceneCommand = SceneCommandModel(CommandType::home);
  int homes = 0;
  // The handler keeps a reference to the local count, so it must not stay registered after the
  // test body; the token is what takes it out again.
  auto token = CommandExecuter::AddCommand(CommandType::home, [&](const auto&) { ++homes; });
  auto* s = Open<MonoVideoSceneScript>(data);
  ASSERT_TRUE(StepUntilOpened(s));
  auto* player = s->player.Get();
  ASSERT_NE(dynamic_cast<PluginPlayerController*>(player), nullptr) << "the video scenes carry the plug-in back-end";
  // The scene's own player is also the one reachable without the scene, and the one that gives the
  // scene its time.
  EXPECT_EQ(VideoSceneScriptBase::GetCurrentPlayer(), player);
  EXPECT_EQ(s->timeRef(), player);
  // With autoplay, playback has already begun by the time the scene counts as opened.
  EXPECT_TRUE(player->isPlaying());
  ASSERT_TRUE(world_.host.StepUntil([&] { return homes > 0; }, 600));
  // Thirty more frames give a wrongly repeated end command the chance to show up in the count.
  world_.host.Step(30);
  EXPECT_EQ(homes, 1);
  auto& material = *s->meshController->GetMainRenderer()->sharedMaterial;
  EXPECT_EQ(material.shader, "Unlit/VideoYUV");
  // The video shader reads its picture from separate plane textures, so a filled _YTex shows that
  // a decoded frame has reached the material.
  EXPECT_NE(material.GetTexture("_YTex"), nullptr);
  CommandExecuter::RemoveCommand(CommandType::home, token);
}

TEST_F(MediaScenes, LoopingVideoRunsNoEndCommandWhileLooping) {
  // The plug-in reports each lap as an end; a looping scene does not end with them.
  auto data = SceneData(MediaSourceType::video, OrvantaVideoTest::MakeClip("loop.mp4", "--size 64x32 --duration 1"));
  data.scene->loop = true;
  // The end command is set although it must not run: if a lap were taken for the end of the scene,
  // homes would rise above 0.
  data.scene->endSceneCommand = SceneCommandModel(CommandType::home);
  int homes = 0;
  auto token = CommandExecuter::AddCommand(CommandType::home, [&](const auto&) { ++homes; });
  auto* s = Open<MonoVideoSceneScript>(data);
  OrvantaTest::PlayerEvents events(*s->player.Get());
  ASSERT_TRUE(StepUntilOpened(s));
  EXPECT_TRUE(s->player->isLoop);
  // Two ends are awaited, so the scene has passed from one lap into the next before the count is
  // checked.
  ASSERT_TRUE(world_.host.StepUntil([&] { return events.end >= 2; }, 600));
  EXPECT_EQ(homes, 0);
  EXPECT_TRUE(s->player->isPlaying());
  CommandExecuter::RemoveCommand(CommandType::home, token);
}

TEST_F(MediaScenes, StartPositionSeeksOnlyAboveFiveMilliseconds) {
  // The two values stand on either side of the limit: 5 ms starts without a seek and 6 ms makes
  // exactly one.
  for (auto [start, seeks] : {std::pair{5, 0}, {6, 1}}) {
    SCOPED_TRACE(start);
    auto data = SceneData(MediaSourceType::video, OrvantaVideoTest::MakeClip("seek.mp4", "--size 64x32 --duration 1"));
    data.startPosMS = start;
    data.autoPlay = false;
    auto* s = Open<MonoVideoSceneScript>(data);
    // Attached before any frame has run, because the start seek happens while the scene opens and
    // would otherwise be missed.
    OrvantaTest::PlayerEvents events(*s->player.Get());
    ASSERT_TRUE(StepUntilOpened(s));
    EXPECT_EQ(events.seek, seeks);
    // Without autoplay the scene counts as opened after the fade-in, before playback.
    EXPECT_FALSE(s->player->isPlaying());
    Engine::Object::Destroy(s->gameObject());
    world_.host.Step();
  }
}

TEST_F(MediaScenes, VideoErrorsReport521And522AndTheSceneStaysClosable) {
  struct Case {
    const char* name;
    std::string path;
    // Only the empty path is refused as a wrong format by the scene. The other media get as far as
    // the player and fail there.
    bool expect521;
  };
  // The whole clip is read so that its first 300 bytes can serve as a file that begins like a
  // video and then breaks off.
  std::string full = OrvantaVideoTest::ReadBytes(OrvantaVideoTest::MakeClip("whole.mp4", "--size 64x32 --duration 1"));
  const std::vector<Case> cases = {
      {"no path", "", true},
      {"not a video", OrvantaVideoTest::WriteBytes("text.mp4", std::string(3000, 'x')), false},
      {"zero length", OrvantaVideoTest::WriteBytes("zero.mp4", ""), false},
      {"truncated", OrvantaVideoTest::WriteBytes("cut.mp4", full.substr(0, 300)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    auto data = SceneData(MediaSourceType::video, c.path);
    auto* s = Open<MonoVideoSceneScript>(data);
    ASSERT_TRUE(StepUntilOpened(s));
    EXPECT_EQ(log.Count(Engine::LogType::Error, "VideoSceneScriptBase media file format wrong!"), c.expect521 ? 1 : 0);
    // Expected once in each case, so an empty path logs both errors and the other media only this
    // one.
    EXPECT_EQ(log.Count(Engine::LogType::Error, "VideoSceneScriptBase Error on player! sceneid=7"), 1);
    // The error path has to take its load off the count as well, just as a successful load does.
    EXPECT_EQ(s->loadingCount, 0);
    EXPECT_FALSE(s->player->isPlaying());
    s->CloseCurrentScene(false);
    ASSERT_TRUE(world_.host.StepUntil([s] { return !s->isOpened(); }, 300));
    Engine::Object::Destroy(s->gameObject());
    world_.host.Step();
  }
}

TEST_F(MediaScenes, PlayerThatNeverAnswersFailsTheSceneWith522) {
  // Shorter than the server's stall of three seconds, so the scene gives up before any answer can
  // come. The value is static and is put back to 30 at the end for later tests.
  VideoSceneScriptBase::openTimeoutSeconds = 1.f;
  // A stream server that accepts the connection and never answers.
  httplib::Server server;
  server.Get("/stall.mp4", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    res.set_content("", "video/mp4");
  });
  // The port is taken before the serving thread starts, so the scene's address can already name
  // it.
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  LogCapture log;
  auto data = SceneData(MediaSourceType::video, "http://127.0.0.1:" + std::to_string(port) + "/stall.mp4");
  auto* s = Open<MonoVideoSceneScript>(data);
  ASSERT_TRUE(StepUntilOpened(s, 600));
  EXPECT_EQ(log.Count(Engine::LogType::Error, "VideoSceneScriptBase Error on player!"), 1);
  EXPECT_TRUE(s->playerFailed());
  Engine::Object::Destroy(s->gameObject());
  world_.host.Step();
  // Stopping the server makes the listening call return, and only then can the join finish. The
  // thread uses the local server by reference and so has to end before it goes out of scope.
  server.stop();
  serving.join();
  VideoSceneScriptBase::openTimeoutSeconds = 30.f;
}

TEST_F(MediaScenes, CloseDuringLoadingIsNotUndoneByTheEndOfLoading) {
  auto* s = Open<Image2DSceneScript>(SceneData(MediaSourceType::image, MakeImage("closing.png", 16, 16)));
  world_.host.Step();
  // Closes at once while the first load is still pending; one frame was enough to start it.
  s->CloseCurrentScene(true);
  // Long enough for the load to finish after the close. Its end must lower the count to 0 and yet
  // leave both open flags down.
  world_.host.Step(120);
  EXPECT_FALSE(s->isOpened());
  EXPECT_FALSE(s->targetOpen());
  EXPECT_EQ(s->loadingCount, 0);
}

}  // namespace
