// The quiz hotspots of both families placed from their records: autoplay opens them, a wrong
// pick then a retry, a right pick held and closed with the "Answer" analytics value, closing
// during a pick, reopening, a missing quiz record, and the speech-only mesh quiz falling back to
// pointer input after the give-up.
#include <gtest/gtest.h>

#include <string>

#include <filesystem>

#include "appstate/DataContainer.hpp"
#include "appstate/LumoraCacheProcessor.hpp"
#include "appstate/SceneDataManagerTest.hpp"
#include "engine/Collider.hpp"
#include "engine/render/RenderHost.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/net/CacheManager.hpp"
#include "tests/appstate/test_scene_catalog_support.hpp"
#include "tools/content-server/ContentServer.hpp"
#include "engine/ui/Canvas.hpp"
#include "scenes/elements/AudioPointController.hpp"
#include "hotspots/quiz/QuizHotspots.hpp"
#include "hotspots/quiz/QuizTemplates.hpp"
#include "hotspots/quiz/QuizViews.hpp"
#include "scenes/RendererController.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"
#include "tests/hotspots/HotspotTestSupport.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace {

using namespace Orvanta;
using HotspotTest::AnalyticsRecorder;

// The tests here all take the default autoplay, so showing the hotspot and stepping a few frames
// is enough to open the quiz without a trigger.
HotspotData QuizHotspotModel(bool autoplay = true) {
  HotspotData model;
  model.type = HotspotType::quiz;
  model.label = "Quiz";
  model.autoplay = autoplay;
  model.contentSize = 40;
  return model;
}

// Both times are in milliseconds. The four answer colours differ from each other (white, blue,
// green, red), so one colour comparison tells which state an answer is in. Exactly one of the
// three answers is right.
HotspotData_Quiz Quiz(int resolveMs = 1000, int resultMs = 2000) {
  HotspotData_Quiz quiz;
  quiz.resolveTimeMs = resolveMs;
  quiz.showResultTimeMs = resultMs;
  quiz.questionText = {"How many degrees?", Engine::Color::white(), 36, {0, 0, 0, 0.5f}, 30};
  // This width fixes the size of a mesh answer box: 12 * 0.1 = 1.2 wide and 1.2 * 9 / 16 = 0.675
  // high. The close button's expected height in the mesh test is built from the same numbers.
  quiz.answerStyle.textFieldWidth = 12;
  quiz.answerStyle.textSize = 28;
  quiz.answerStyle.textBackgroundColor = {1, 1, 1, 1};
  quiz.answerStyle.activeBackgroundColor = {0, 0, 1, 1};
  quiz.answerStyle.rightBackgroundColor = {0, 1, 0, 1};
  quiz.answerStyle.wrongBackgroundColor = {1, 0, 0, 1};
  quiz.answers = {{"180", false, std::nullopt}, {"360", true, std::nullopt}, {"720", false, std::nullopt}};
  return quiz;
}

// With nullopt the quiz key is left out of the record entirely, which is how the tests get a
// hotspot without quiz data.
MediaInteractionDataModel Record(const HotspotData& model, const std::optional<HotspotData_Quiz>& quiz) {
  MediaInteractionDataModel record = HotspotTest::HotspotRecord(model);
  if (quiz) record.miAdditionalData.insert_or_assign(HotspotConstant::PARAM_HOTSPOT_QUIZ, *quiz);
  return record;
}

class QuizHotspotTest : public ::testing::Test {
 protected:
  // T has to be the hotspot class that the prefab carries. A failed placement comes back as null
  // after the frames have been stepped, so callers assert on the pointer before they use it.
  template <class T>
  T* Make(const Engine::Prefab* prefab, const HotspotData& model, const std::optional<HotspotData_Quiz>& quiz) {
    T* h = HotspotTest::Place<T>(prefab, container->transform(), Record(model, quiz));
    if (h) h->SetShow(true);
    world.host.Step(3);  // both load steps
    return h;
  }
  // Members are initialised in declaration order, so the world has to stay first: the container
  // and the analytics recorder are created while it already exists.
  OrvantaTest::AppWorld world;
  Engine::GameObject* container = Engine::GameObject::Create("Container");
  AnalyticsRecorder* analytics = AnalyticsRecorder::Install();
};

TEST_F(QuizHotspotTest, MeshWrongThenRightHoldsAndCloses) {
  auto* quiz = Make<Hotspot_QuizBoxMesh>(QuizTemplates::QuizHotspotMesh(), QuizHotspotModel(), Quiz());
  ASSERT_TRUE(quiz && quiz->quizBox && quiz->closeButton && quiz->audioPoint);
  EXPECT_TRUE(quiz->contentActivated()) << "autoplay opens the quiz";
  QuizBoxMeshView* view = quiz->quizBox.Get();
  // Looks an answer up by its text in the view's own list, because picks and analytics use the
  // displayed index, which need not match the order in the record. Gives -1 when the text is not
  // shown.
  auto answerAt = [&](const std::string& text) {
    for (int i = 0; i < view->answerCount(); ++i)
      if (view->answerList[i].text == text) return i;
    return -1;
  };
  const int wrong = answerAt("720"), right = answerAt("360");
  ASSERT_GE(wrong, 0);
  // Reads the background afresh at each call, so the same lambda serves before and after a result.
  auto color = [&](int i) { return view->answerScripts[i]->answerBackground->textureColor; };
  // The close button sits 0.24 below the answers.
  EXPECT_NEAR(quiz->closeButton->transform()->localPosition().y, -0.24f - 12 * 0.1f * 9 / 16 - 0.32f, 1e-4f);

  // Confirming goes through the answer's input reaction, as a pointer would. The active colour,
  // the collider lock and the analytics line are all checked before another frame is stepped, so
  // they have to happen within the call itself.
  view->answerScripts[wrong]->answerInputReaction->Confirm();
  EXPECT_EQ(color(wrong), (Engine::Color{0, 0, 1, 1}));
  EXPECT_FALSE(view->answerScripts[wrong]->answerInputCollider->enabled());
  ASSERT_FALSE(analytics->lines.empty());
  EXPECT_NE(analytics->lines.back().find("Answer"), std::string::npos);
  EXPECT_TRUE(analytics->lines.back().ends_with("|Quiz|" + std::to_string(wrong))) << analytics->lines.back();
  // A second pick while the first resolves is ignored.
  view->answerScripts[right]->answerInputReaction->Confirm();
  // 62 frames are the 1000 ms resolve time at 60 frames a second, plus two to spare.
  world.host.Step(62);
  EXPECT_EQ(color(wrong), (Engine::Color{1, 0, 0, 1}));
  // Still the idle colour: the pick made while the first one was resolving left no mark on this
  // answer.
  EXPECT_EQ(color(right), (Engine::Color{1, 1, 1, 1}));
  EXPECT_TRUE(view->answerScripts[right]->answerInputCollider->enabled());
  EXPECT_FALSE(quiz->answered());

  view->answerScripts[right]->answerInputReaction->Confirm();
  world.host.Step(62);
  EXPECT_EQ(color(right), (Engine::Color{0, 1, 0, 1}));
  EXPECT_TRUE(quiz->answered());
  // A right answer locks the whole row, while a wrong one locks just itself. The quiz stays open
  // here because the result is still being held.
  for (const auto& a : view->answerScripts) EXPECT_FALSE(a->answerInputCollider->enabled());
  EXPECT_TRUE(quiz->contentActivated());
  world.host.Step(122);
  EXPECT_FALSE(quiz->contentActivated()) << "held 2 s, then closed";
  // The tries outlive the close and are cleared by the next opening. The ignored pick is absent
  // too; had it counted, the list would read wrong, right, right.
  EXPECT_EQ(quiz->choseAnswer(), (std::vector<int>{wrong, right}));

  // Opening again starts over.
  quiz->ActivateContent(true, true);
  EXPECT_FALSE(quiz->answered());
  EXPECT_TRUE(quiz->choseAnswer().empty());
  EXPECT_EQ(color(right), (Engine::Color{1, 1, 1, 1}));
  EXPECT_TRUE(view->answerScripts[right]->answerInputCollider->enabled());
}

// Zero times do not make a pick synchronous. The result still arrives on a later frame, which is
// why the locked group can be seen straight after the confirm.
TEST_F(QuizHotspotTest, CanvasWrongThenRightLocksTheGroupAndCloses) {
  auto* quiz = Make<Hotspot_QuizBoxUI>(QuizTemplates::QuizHotspotUI(), QuizHotspotModel(), Quiz(0, 0));
  ASSERT_TRUE(quiz && quiz->quizBoxUI);
  QuizBoxUIView* view = quiz->quizBoxUI.Get();
  // 800 is 40 * 20: the canvas layout uses 20 units per step of width, and 40 equals the model's
  // contentSize.
  EXPECT_EQ(view->GetBoxSize().x, 800.f);
  EXPECT_TRUE(quiz->contentActivated());
  int wrong = -1, right = -1;
  // The conditional selects which variable receives i, so wrong ends as the last wrong index.
  // Shown in record order, the answers would give right = 1 and wrong = 2.
  for (int i = 0; i < view->answerCount(); ++i) (view->answerList[i].isCorrect ? right : wrong) = i;
  view->answerScripts[wrong]->answerInputReaction->Confirm();
  EXPECT_FALSE(view->answerCanvasGroup->interactable);
  world.host.Step(3);
  // The group opens again for another try, so the lock on the tried answer has to sit on that
  // answer itself.
  EXPECT_TRUE(view->answerCanvasGroup->interactable);
  EXPECT_FALSE(view->answerScripts[wrong]->interactable());
  view->answerScripts[right]->answerInputReaction->Confirm();
  world.host.Step(2);
  EXPECT_TRUE(quiz->answered());
  // After a right answer the user cannot close the quiz; it closes by itself within the next few
  // frames.
  EXPECT_FALSE(view->closeButtonInteractable);
  world.host.Step(5);
  EXPECT_FALSE(quiz->contentActivated());
}

TEST_F(QuizHotspotTest, ClosingDuringAPickStopsItAndHidingUnloadsCleanly) {
  auto* quiz = Make<Hotspot_QuizBoxMesh>(QuizTemplates::QuizHotspotMesh(), QuizHotspotModel(), Quiz(1000, 0));
  QuizBoxMeshView* view = quiz->quizBox.Get();
  view->answerScripts[0]->answerInputReaction->Confirm();
  // The button is locked while a pick resolves, so the test calls the close method directly
  // instead of pressing it.
  EXPECT_FALSE(quiz->closeButton->interactable());
  quiz->OnFeatureClose();
  EXPECT_FALSE(quiz->contentActivated());
  // Twice the 60 frames the resolve would take, so a sequence that survived the close would have
  // shown its result by now.
  world.host.Step(120);
  EXPECT_FALSE(quiz->contentActivated());
  for (const auto& a : view->answerScripts) EXPECT_FALSE(a->answerInputCollider->enabled()) << "nothing unlocked later";
  HotspotTest::GiveBack(quiz);
  world.host.Step(2);
  // The hotspot object can still be read after it is given back; its references to the loaded
  // parts must have become empty.
  EXPECT_FALSE(quiz->quizBox);
  EXPECT_FALSE(quiz->audioPoint);
}

TEST_F(QuizHotspotTest, WithoutAQuizRecordTheHotspotStaysClosedAndClosable) {
  OrvantaTest::LogCapture log;
  // A generic lambda, since the two hotspot families share method names. A failed ASSERT leaves
  // just the lambda, so the other family is still checked.
  auto check = [&](auto* quiz) {
    ASSERT_TRUE(quiz);
    EXPECT_FALSE(quiz->contentActivated());
    quiz->OnFeatureTrigger();
    EXPECT_FALSE(quiz->contentActivated());
    quiz->OnFeatureClose();
    // Trigger, close and answer are all called with no quiz loaded, and each has to return without
    // needing one.
    quiz->OnAnswered(0, true);
    world.host.Step(5);
    HotspotTest::GiveBack(quiz);
  };
  check(Make<Hotspot_QuizBoxMesh>(QuizTemplates::QuizHotspotMesh(), QuizHotspotModel(), std::nullopt));
  check(Make<Hotspot_QuizBoxUI>(QuizTemplates::QuizHotspotUI(), QuizHotspotModel(), std::nullopt));
  // One error for each of the two hotspots: triggering them again afterwards must not log it a
  // second time.
  EXPECT_EQ(log.Count(Engine::LogType::Error, "no readable quiz record"), 2);

  // A record that is not a quiz reads as none too.
  MediaInteractionDataModel record = HotspotTest::HotspotRecord(QuizHotspotModel());
  // The key is present but holds a JSON array. Record() can only store a real quiz, so this
  // hotspot is placed by hand.
  record.miAdditionalData.insert_or_assign(HotspotConstant::PARAM_HOTSPOT_QUIZ, Engine::Json::Value::parse(R"([1, 2])"));
  auto* broken = HotspotTest::Place<Hotspot_QuizBoxMesh>(QuizTemplates::QuizHotspotMesh(), container->transform(), record);
  ASSERT_TRUE(broken);
  broken->SetShow(true);
  world.host.Step(3);
  EXPECT_FALSE(broken->contentActivated());
}

TEST_F(QuizHotspotTest, SpeechOnlyMeshQuizTakesPointerInputAfterTheGiveUp) {
  HotspotData_Quiz quiz = Quiz(0, 0);
  quiz.speechRecognition = true;
  quiz.speechLanguage = "en-US";
  // Capturing starts before the hotspot is made, so messages from loading are counted as well.
  OrvantaTest::LogCapture log;
  auto* hotspot = Make<Hotspot_QuizBoxMesh>(QuizTemplates::QuizHotspotMesh(), QuizHotspotModel(), quiz);
  QuizBoxMeshView* view = hotspot->quizBox.Get();
  EXPECT_TRUE(view->microphoneIndicator->activeSelf());
  EXPECT_FALSE(view->answerScripts[0]->answerInputCollider->enabled());
  // The give-up comes 242 frames after the speech setup starts. With the three frames from Make
  // this reaches frame 238, just short of it; the ten frames below reach 248, past it wherever in
  // the load the setup began.
  world.host.Step(235);
  EXPECT_FALSE(view->answerScripts[0]->answerInputCollider->enabled());
  world.host.Step(10);
  EXPECT_TRUE(view->answerScripts[0]->answerInputCollider->enabled());
  EXPECT_FALSE(view->microphoneIndicator->activeSelf());
  EXPECT_EQ(log.Count(Engine::LogType::Warning, "speech recognition never got ready"), 1);
  EXPECT_EQ(log.Count(Engine::LogType::Log, "speechRecognition enabled"), 0);
  view->answerScripts[0]->answerInputReaction->Confirm();
  world.host.Step(2);
  EXPECT_EQ(hotspot->choseAnswer().size(), 1u);
}

TEST_F(QuizHotspotTest, CanvasQuizTakesItsQuestionPictureAndAFailedOneLeavesTheColour) {
  OrvantaTest::TempDir dir;
  std::filesystem::create_directories(dir.path / "project" / "media");
  // Four by four pixels with four bytes each, all set to 200. The second picture, missing.png, is
  // not written, so its request has to fail.
  ASSERT_TRUE(Engine::WritePng((dir.path / "project" / "media" / "question.png").string(),
                               std::vector<std::uint8_t>(4 * 4 * 4, 200), 4, 4));
  Tools::ContentServerOptions options;
  options.projectFolder = dir.path / "project";
  options.log = [](const std::string&) {};
  Tools::ContentServer server(options);
  ASSERT_TRUE(server.Start());
  ZemkoLib::CacheManager::SetCacheProcessor(std::make_shared<LumoraCacheProcessor>("demo"));
  auto catalogue = SceneDataManagerTest::CreateInstance("demo");
  // Source 50 has a URL and its true file size, source 51 a URL alone. The catalogue has to be in
  // place before a hotspot that refers to these ids is loaded.
  catalogue->SetNewSceneCollectionData(OrvantaTest::MakeDoc({.start = 1,
                                                             .scenes = {{.id = 1, .media = {50, 51}}},
                                                             .urls = {{50, server.Url("/media/question.png")},
                                                                      {51, server.Url("/media/missing.png")}},
                                                             .sizes = {{50, static_cast<std::int64_t>(std::filesystem::file_size(
                                                                                dir.path / "project" / "media" / "question.png"))}}}));
  DataContainer::instance().InitSceneDataManager(catalogue);
  // The pictures travel over a real connection while frames are simulated. One real millisecond
  // per frame gives the load at least 1.5 s within the 1500 frames allowed below.
  world.host.SetRealSleepPerFrameMs(1);
  for (int source : {50, 51}) {
    SCOPED_TRACE(source);
    HotspotData_Quiz quiz = Quiz(0, 0);
    quiz.questionImageSourceId = source;
    // Placed without Make, whose three fixed frames are no measure for a download; the wait ends
    // when the hotspot reports itself loaded.
    auto* h = HotspotTest::Place<Hotspot_QuizBoxUI>(QuizTemplates::QuizHotspotUI(), container->transform(),
                                                   Record(QuizHotspotModel(), quiz));
    ASSERT_TRUE(h);
    h->SetShow(true);
    ASSERT_TRUE(world.host.StepUntil([&] { return h->loaded(); }, 1500)) << "the load ends either way";
    Engine::UI::Image* background = h->quizBoxUI->questionTextBackground.Get();
    // The picture comes with a white background colour, which leaves it untinted. When it fails
    // there is no sprite and the question's own background colour remains.
    EXPECT_EQ(background->sprite != nullptr, source == 50);
    EXPECT_EQ(background->color, source == 50 ? Engine::Color::white() : quiz.questionText.textBackgroundColor);
    HotspotTest::GiveBack(h);
  }
}

}  // namespace
