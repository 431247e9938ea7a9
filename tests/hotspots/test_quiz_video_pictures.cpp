// The quiz and the video box as the renderer draws them: a mesh quiz and a mesh video box 6 m
// ahead, drawn offscreen and probed where the answers, the question and the video are. Set
// ORV_RENDER_PNG_DIR to keep the pictures.
#include <gtest/gtest.h>

#include "engine/render/Camera.hpp"
#include "hotspots/quiz/QuizHotspots.hpp"
#include "hotspots/quiz/QuizTemplates.hpp"
#include "hotspots/quiz/QuizViews.hpp"
#include "hotspots/videobox/VideoBoxTemplates.hpp"
#include "hotspots/videobox/VideoBoxViews.hpp"
#include "tests/engine/test_video_media.hpp"
#include "tests/hotspots/HotspotTestSupport.hpp"
#include "tests/support/OffscreenPicture.hpp"
#include "xr/input/RayInputReaction.hpp"
#include "foundation/net/CacheManager.hpp"

#include <filesystem>

namespace {

using namespace Orvanta;
using StartupTest::OffscreenPicture;
using StartupTest::Pixel;

// Each test builds its scene in the fixture's world, steps frames until the content is up, draws
// it through the offscreen picture and reads single pixels at fractions of the picture's size. The
// colours put on the model lie far apart, so the checks are loose inequalities that tolerate
// blending at edges. The picture must be started before the camera is made, and every view hangs
// under the shared container.
class QuizVideoPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    picture.Start();
    auto* camera = Engine::GameObject::Create("Camera")->AddComponent<Engine::Camera>();
    camera->backgroundColor = {0.2f, 0.2f, 0.2f, 1.f};
  }
  void TearDown() override { picture.Stop(); }
  // The product is cut down to a whole pixel: 0.5 of a width of 800 is column 400. Rows count from
  // the top, so 0.55 lies below the middle. A fraction must stay under 1, since 1 would name the
  // column after the last.
  Pixel Centre(float xFraction, float yFraction) const {
    return picture.At(static_cast<int>(picture.width * xFraction), static_cast<int>(picture.height * yFraction));
  }

  // Members are built in this order, so the world exists before the container object is created in
  // it.
  OrvantaTest::AppWorld world;
  OffscreenPicture picture;
  Engine::GameObject* container = Engine::GameObject::Create("Container");
};

TEST_F(QuizVideoPictures, MeshQuizShowsItsQuestionAboveItsAnswersAndMarksAPick) {
  HotspotData model;
  model.type = HotspotType::quiz;
  // The content opens on show; the test calls no trigger.
  model.autoplay = true;
  model.hideCloseButton = true;
  HotspotData_Quiz quiz;
  // With no time between pick and result, two frames are enough to reach the result style.
  quiz.resolveTimeMs = 0;
  quiz.questionText = {"How many degrees does a full panorama cover?", Engine::Color::white(), 36, {0, 0, 0, 0.5f}, 30};
  quiz.answerStyle.textFieldWidth = 12;
  quiz.answerStyle.textSize = 28;
  quiz.answerStyle.textColor = {0.13f, 0.13f, 0.13f, 1.f};
  quiz.answerStyle.textBackgroundColor = {0.93f, 0.93f, 0.93f, 1.f};
  quiz.answerStyle.activeBackgroundColor = {0.2f, 0.4f, 1.f, 1.f};
  quiz.answerStyle.rightBackgroundColor = {0.2f, 0.67f, 0.2f, 1.f};
  quiz.answerStyle.wrongBackgroundColor = {0.8f, 0.2f, 0.2f, 1.f};
  quiz.answers = {{"180", false, std::nullopt}, {"360", true, std::nullopt}, {"720", false, std::nullopt}};
  MediaInteractionDataModel record = HotspotTest::HotspotRecord(model, {0, 0.5f, 6});
  // The quiz travels in the record beside the model, so it has to be stored before the hotspot is
  // placed from that record.
  record.miAdditionalData.insert_or_assign(HotspotConstant::PARAM_HOTSPOT_QUIZ, quiz);
  auto* h = HotspotTest::Place<Hotspot_QuizBoxMesh>(QuizTemplates::QuizHotspotMesh(), container->transform(), record);
  ASSERT_TRUE(h);
  h->transform()->SetLocalPosition({0, 0.5f, 6});
  h->SetShow(true);
  world.host.Step(3);
  ASSERT_TRUE(h->contentActivated());
  picture.Draw("quiz_open");
  // The middle answer hangs just below the hotspot's centre; the question sits above it.
  const Pixel answer = Centre(0.5f, 0.5f + 0.05f);
  // The idle background of 0.93 is about 237 of 255, well over the limit.
  EXPECT_GT(answer.r, 200) << "an idle answer is light grey";
  EXPECT_GT(answer.g, 200);
  const Pixel question = Centre(0.5f, 0.22f);
  EXPECT_LT(question.r, 60) << "the question's dark panel";
  // A pick turns the middle answer to the active, then the right style.
  h->quizBox->answerScripts[1]->answerInputReaction->Confirm();
  picture.Draw("quiz_active");
  world.host.Step(2);
  picture.Draw("quiz_result");
  const Pixel result = Centre(0.5f, 0.5f + 0.05f);
  // Asked of the displayed list, because a displayed position need not be the model's position.
  const bool right = h->quizBox->answerList[1].isCorrect;
  // Right is 0.67 green against 0.2 red, a gap of about 120 of 255; wrong is 0.8 red against 0.2
  // green, about 153. Both clear the margin of 60.
  if (right)
    EXPECT_GT(result.g, result.r + 60);
  else
    EXPECT_GT(result.r, result.g + 60);
}

TEST_F(QuizVideoPictures, MeshVideoBoxShowsItsVideo) {
  const std::string clip = OrvantaVideoTest::MakeClip("pic-red.mp4", "--size 64x32 --duration 1 --rate 24 --pattern rgbtestsrc");
  auto* box = VideoBoxTemplates::VideoBoxMesh()->Instantiate(container->transform())->GetComponent<VideoBoxMeshPanel>();
  box->transform()->SetLocalPosition({0, 0, 4});
  box->SetBoxSize(4.f);
  // The clip stands in the cache under its address.
  const std::string url = "http://127.0.0.1:9/media/pic.mp4";
  // No server is started for the address, so the clip has to be found in the cache. The copy needs
  // its folder to exist, and overwriting lets the test run again over an earlier file.
  const std::filesystem::path cached =
      std::filesystem::path(ZemkoLib::CacheManager::cacheProcessor()->cacheContentFolder()) / "pic.mp4";
  std::filesystem::create_directories(cached.parent_path());
  std::filesystem::copy_file(clip, cached, std::filesystem::copy_options::overwrite_existing);
  ZemkoLib::CacheManager::AddItem(url, cached.string());
  box->playback->SetVideoKey(ZemkoLib::CacheKey(url));
  // The clip plays in real time while the wait below counts frames, so each frame has to take some
  // time.
  world.host.SetRealSleepPerFrameMs(1);
  box->LoadVideo();
  box->SetPlayVideo(true);
  world.host.StepUntil([&] { return box->isPlaying() && box->playback->player->GetCurrentTimeMs() > 300; }, 1500);
  picture.Draw("videobox_playing");
  const Pixel frame = Centre(0.5f, 0.5f);
  const Pixel background = Centre(0.02f, 0.02f);
  EXPECT_NE(frame.r + frame.g + frame.b, background.r + background.g + background.b) << "the video covers the box";
}

}  // namespace
