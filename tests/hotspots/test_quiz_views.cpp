// The quiz views of both families from their templates: the mesh row and question panel, the
// displayed order with a seeded shuffle and the picks it reports, answer styles, locks, the
// speech-only mesh answers and their fall-back to pointer input, bounded slots, and a view taken
// from the pool a second time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Collider.hpp"
#include "engine/text/TextMesh.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "hotspots/quiz/QuizLayout.hpp"
#include "hotspots/quiz/QuizTemplates.hpp"
#include "hotspots/quiz/QuizViews.hpp"
#include "scenes/RendererController.hpp"
#include "tests/appstate/AppTestSupport.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;

// The tests take a view straight from its template, fill it through InitQuiz and then act as its
// owner: they listen for picks, send them through the answers' input reactions, and set styles and
// locks themselves. Indices in the events and in the style calls are displayed positions, which a
// shuffle makes different from the order in the quiz. The four background colours differ, so a
// colour alone tells which style an answer has.
HotspotData_Quiz Quiz(int answers, int right = 1) {
  HotspotData_Quiz quiz;
  quiz.questionText.text = "How many degrees?";
  quiz.questionText.textFieldWidth = 32;
  quiz.questionText.textSize = 30;
  quiz.answerStyle.textFieldWidth = 20;
  quiz.answerStyle.textSize = 28;
  quiz.answerStyle.textBackgroundColor = {1, 1, 1, 1};
  quiz.answerStyle.activeBackgroundColor = {0, 0, 1, 1};
  quiz.answerStyle.rightBackgroundColor = {0, 1, 0, 1};
  quiz.answerStyle.wrongBackgroundColor = {1, 0, 0, 1};
  // The text carries the index from before a shuffle, so an answer can be found again afterwards.
  // A count of 0 gives an empty quiz.
  for (int i = 0; i < answers; ++i) quiz.answers.push_back({"answer " + std::to_string(i), i == right, std::nullopt});
  return quiz;
}

// Keeps the reports in the order they arrive. The handler holds a pointer to this object, so it
// must stay where it was built while the view can still report.
struct Picks {
  std::vector<std::pair<int, bool>> got;
  Engine::Subscriptions subs;
  template <class View>
  explicit Picks(View& view) {
    subs.Add(view.OnUserAnsweredEvent, [this](int i, bool right) { got.emplace_back(i, right); });
  }
};

class QuizViewTest : public testing::Test {
 protected:
  QuizBoxMeshView* Mesh() {
    return QuizTemplates::QuizBoxMesh()->Instantiate(nullptr)->GetComponent<QuizBoxMeshView>();
  }
  // The canvas family is laid out with rect transforms, so its view needs a canvas object as
  // parent, where the mesh view stands without one.
  QuizBoxUIView* Canvas() {
    auto* canvasObject = Engine::GameObject::CreateWith<Engine::RectTransform>("Canvas");
    canvasObject->AddComponent<Engine::Canvas>();
    return QuizTemplates::QuizBoxUI()->Instantiate(canvasObject->transform())->GetComponent<QuizBoxUIView>();
  }
  // The box sizes come from the text field widths: the checks below find a question 1.8 high for a
  // width of 32 and an answer 1.125 high for a width of 20.
  static void Init(QuizBoxMeshView* view, const HotspotData_Quiz& quiz) {
    view->InitQuiz(quiz, QuizLayout::MeshBoxSize(quiz.questionText), QuizLayout::MeshBoxSize(quiz.answerStyle));
  }
  // Confirming the reaction sends the pick through the same input path and locks as a pointer. The
  // two overloads let one generic lambda serve both families.
  static void Click(QuizBoxAnswerMesh* a) { a->answerInputReaction->Confirm(); }
  static void Click(QuizBoxUIAnswer* a) { a->answerInputReaction->Confirm(); }
  AppWorld world_;
};

TEST_F(QuizViewTest, MeshViewLaysOutTheQuestionAndACentredRow) {
  QuizBoxMeshView* view = Mesh();
  // The slots come with the template; a quiz switches on as many as it needs.
  ASSERT_EQ(view->answerScripts.size(), static_cast<std::size_t>(QuizTemplates::kMeshAnswerSlots));
  HotspotData_Quiz quiz = Quiz(3);
  Init(view, quiz);
  // Answers are 2 wide with a gap of 0.24, so neighbouring centres lie 2.24 apart, and three of
  // them centre on 0.
  const float xs[] = {-2.24f, 0.f, 2.24f};
  for (int i = 0; i < 3; ++i) {
    QuizBoxAnswerMesh* a = view->answerScripts[i].Get();
    EXPECT_TRUE(a->gameObject()->activeSelf());
    EXPECT_NEAR(a->transform()->localPosition().x, xs[i], 1e-4f);
    // The row hangs from the view's origin, so its centre is half the answer height of 1.125 below
    // it.
    EXPECT_NEAR(a->transform()->localPosition().y, -1.125f / 2.f, 1e-4f);
    EXPECT_EQ(a->answerString, "answer " + std::to_string(i));
    EXPECT_EQ(a->answerBackground->textureColor, (Engine::Color{1, 1, 1, 1}));
    // The visible size is the product of the two values, so the product is checked and not either
    // one.
    EXPECT_NEAR(a->answerText->characterSize * a->answerText->fontSize, 1.4f * 0.1f, 1e-5f) << "28 / 20 = 1.4";
  }
  EXPECT_FALSE(view->answerScripts[3]->gameObject()->activeSelf());
  // The panel's lower edge stands 0.24 above the origin: 0.9 for half its height plus 0.24 puts
  // the centre at 1.14.
  EXPECT_NEAR(view->questionBackgroundPanel->transform()->localPosition().y, 1.8f / 2 + 0.24f, 1e-5f);
  EXPECT_TRUE(view->questionBackgroundPanel->gameObject()->activeSelf());
  EXPECT_FALSE(view->microphoneIndicator->activeSelf());
  EXPECT_EQ(view->answerTextList, (std::vector<std::string>{"answer 0", "answer 1", "answer 2"}));

  // An empty question hides the panel; speech shows the microphone.
  quiz.questionText.text.clear();
  quiz.speechRecognition = true;
  // The same view is filled again without a reset, so InitQuiz has to undo what the first quiz had
  // switched on.
  Init(view, quiz);
  EXPECT_FALSE(view->questionBackgroundPanel->gameObject()->activeSelf());
  EXPECT_TRUE(view->microphoneIndicator->activeSelf());
}

TEST_F(QuizViewTest, PicksFollowTheShuffledOrderAndTheStyles) {
  // A fixed seed gives the same order on each run. The source is shared by all quizzes, so it is
  // cleared at the end to keep it from later tests.
  QuizAnswerOrder::SetSeedSource([] { return 12345u; });
  QuizBoxMeshView* view = Mesh();
  HotspotData_Quiz quiz = Quiz(4, 2);
  quiz.shuffleAnswers = true;
  Init(view, quiz);
  Picks picks(*view);
  int rightAt = -1;
  // The place of the right answer is looked up by its text, so the test does not depend on what
  // order this seed gives.
  for (int i = 0; i < 4; ++i)
    if (view->answerList[i].text == "answer 2") rightAt = i;
  ASSERT_GE(rightAt, 0);
  EXPECT_EQ(view->answerScripts[rightAt]->answerString, "answer 2");
  Click(view->answerScripts[rightAt].Get());
  ASSERT_EQ(picks.got.size(), 1u);
  // The report names the displayed position, and the right flag has moved together with its text.
  EXPECT_EQ(picks.got[0], std::make_pair(rightAt, true));

  view->SetAnswerActive(rightAt);
  EXPECT_EQ(view->answerScripts[rightAt]->answerBackground->textureColor, (Engine::Color{0, 0, 1, 1}));
  view->SetAnswerResult(rightAt, true);
  EXPECT_EQ(view->answerScripts[rightAt]->answerBackground->textureColor, (Engine::Color{0, 1, 0, 1}));
  view->SetAnswerResult(0, false);
  EXPECT_EQ(view->answerScripts[0]->answerBackground->textureColor, (Engine::Color{1, 0, 0, 1}));
  view->SetAnswerStyle(9, QuizAnswerStyle::wrong);  // outside the shown answers: ignored
  view->SetAnswerInteractable(0, false);
  // A locked answer loses its collider, so a pointer ray no longer meets it.
  EXPECT_FALSE(view->answerScripts[0]->answerInputCollider->enabled());
  // The reset takes back both the lock and the result colour.
  view->ResetAllAnswers();
  EXPECT_TRUE(view->answerScripts[0]->answerInputCollider->enabled());
  EXPECT_EQ(view->answerScripts[0]->answerBackground->textureColor, (Engine::Color{1, 1, 1, 1}));
  QuizAnswerOrder::SetSeedSource({});
}

TEST_F(QuizViewTest, SpeechOnlyAnswersTakeNoPointerInputUntilTheFallBack) {
  QuizBoxMeshView* view = Mesh();
  HotspotData_Quiz quiz = Quiz(3);
  quiz.speechRecognition = true;
  Init(view, quiz);
  // A reset turns the colliders on for an ordinary quiz; with speech it has to leave them off.
  view->ResetAllAnswers();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(view->answerScripts[i]->answerInputCollider->enabled());
    EXPECT_TRUE(view->answerScripts[i]->receiveVoiceCallBack);
  }
  // A spoken keyword counts only when it is the exact text.
  Picks picks(*view);
  // Only the capital letter differs, and that is enough for no pick to be reported.
  view->answerScripts[1]->AnswerSaid("Answer 1");
  EXPECT_TRUE(picks.got.empty());
  view->answerScripts[1]->AnswerSaid("answer 1");
  EXPECT_EQ(picks.got.size(), 1u);

  // This answer now has two reasons for a disabled collider, speech and its own lock. The
  // fall-back removes only the first, so the lock has to be remembered apart from the collider's
  // state.
  view->SetAnswerInteractable(2, false);
  view->FallBackToPointerInput();
  EXPECT_FALSE(view->microphoneIndicator->activeSelf());
  EXPECT_TRUE(view->answerScripts[0]->answerInputCollider->enabled());
  EXPECT_FALSE(view->answerScripts[2]->answerInputCollider->enabled()) << "a locked answer stays locked";
  EXPECT_FALSE(view->answerScripts[0]->receiveVoiceCallBack);
}

TEST_F(QuizViewTest, ViewsBoundTheirSlotsAndSurviveEmptyQuizzes) {
  QuizBoxMeshView* mesh = Mesh();
  QuizBoxUIView* canvas = Canvas();
  // The capture has to exist before the quizzes are filled in, since that is when the warnings are
  // written.
  OrvantaTest::LogCapture log;
  HotspotData_Quiz many = Quiz(50);
  Init(mesh, many);
  canvas->InitQuiz(many, QuizLayout::UIBoxSize(many.questionText), QuizLayout::UIBoxSize(many.answerStyle));
  EXPECT_EQ(mesh->answerCount(), QuizTemplates::kMeshAnswerSlots);
  EXPECT_EQ(canvas->answerCount(), QuizTemplates::kUIAnswerSlots);
  EXPECT_EQ(log.Count(Engine::LogType::Warning, "QuizBoxMeshView.InitQuiz(): the quiz has 50 answers"), 1);
  EXPECT_EQ(log.Count(Engine::LogType::Warning, "QuizBoxUIView.InitQuiz(): the quiz has 50 answers"), 1);
  // Index 49 is in the quiz but has no slot, so both views have to pass over it without touching
  // their lists.
  mesh->SetAnswerResult(49, true);
  canvas->SetAnswerResult(49, true);
  EXPECT_FALSE(mesh->GetAnswerAudioContentModel(49).has_value());

  HotspotData_Quiz none = Quiz(0);
  // All slots are in use at this point, so an empty quiz must switch off each one and not just
  // skip its loop.
  Init(mesh, none);
  canvas->InitQuiz(none, {640, 360}, {400, 225});
  for (const auto& a : mesh->answerScripts) EXPECT_FALSE(a->gameObject()->activeSelf());
  for (const auto& a : canvas->answerScripts) EXPECT_FALSE(a->gameObject()->activeSelf());
  mesh->ResetAllAnswers();
  canvas->ResetAllAnswer();
  // Calling the handler directly goes past the disabled input. With no answers even index 0 is out
  // of range.
  mesh->OnAnswered(0);
  canvas->OnAnswered(0);
}

TEST_F(QuizViewTest, CanvasGridLocksAndTheQuestionStaysWithoutText) {
  QuizBoxUIView* view = Canvas();
  HotspotData_Quiz quiz = Quiz(3, 0);
  quiz.questionText.text.clear();
  view->InitQuiz(quiz, {640, 360}, {400, 225});
  view->ResetAllAnswer();
  // Here the families differ: the mesh view hides its panel for an empty question, while the
  // canvas keeps the container at its full size.
  EXPECT_TRUE(view->questionContainer->gameObject()->activeSelf());
  EXPECT_EQ(view->questionContainer->sizeDelta, (Engine::Vector2{640, 360}));
  // Two columns: the first row centred pair, the third answer alone in the middle below.
  const Engine::Vector2 p0 = view->GridCellPosition({400, 225}, 0, 3);
  const Engine::Vector2 p1 = view->GridCellPosition({400, 225}, 1, 3);
  const Engine::Vector2 p2 = view->GridCellPosition({400, 225}, 2, 3);
  EXPECT_FLOAT_EQ(p0.x, -210.f);
  EXPECT_FLOAT_EQ(p1.x, 210.f);
  EXPECT_FLOAT_EQ(p2.x, 0.f);
  EXPECT_FLOAT_EQ(p2.y, -245.f - 112.5f);
  EXPECT_EQ(view->answerScripts[0]->answerImage->color, (Engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(view->answerScripts[0]->answerText->fontSize, 28) << "canvas text sizes are not divided";

  Picks picks(*view);
  view->SetCanvasInteractable(false);
  Click(view->answerScripts[0].Get());
  EXPECT_TRUE(picks.got.empty()) << "a locked group takes no pick";
  // Lifting the lock of the whole group leaves the locks of single answers to count on their own.
  view->SetCanvasInteractable(true);
  view->SetAnswerInteractable(1, false);
  Click(view->answerScripts[1].Get());
  EXPECT_TRUE(picks.got.empty());
  Click(view->answerScripts[0].Get());
  // Of the three clicks only the last met no lock, and the blocked ones were dropped and not kept
  // for later.
  ASSERT_EQ(picks.got.size(), 1u);
  EXPECT_EQ(picks.got[0], std::make_pair(0, true));
  view->SetAnswerResult(0, true);
  EXPECT_EQ(view->answerScripts[0]->answerImage->color, (Engine::Color{0, 1, 0, 1}));

  // The close button follows its lock.
  int closes = 0;
  view->CloseRequestEvent.Subscribe([&] { ++closes; });
  view->SetCloseButtonInteractable(false);
  view->closeObject->GetComponent<RayInputReaction>()->Confirm();
  EXPECT_EQ(closes, 0);
  view->SetCloseButtonInteractable(true);
  view->closeObject->GetComponent<RayInputReaction>()->Confirm();
  EXPECT_EQ(closes, 1);
}

TEST_F(QuizViewTest, AViewFromThePoolAgainReportsOncePerPickToItsNewOwner) {
  for (bool mesh : {true, false}) {
    SCOPED_TRACE(mesh ? "mesh" : "canvas");
    HotspotData_Quiz quiz = Quiz(3, 2);
    int first = 0, second = 0;
    // The lambda is generic because the two view types offer the same calls for filling and
    // picking but name their reset differently.
    auto use = [&](auto* view) {
      view->InitQuiz(quiz, {3, 2}, {2, 1});
      view->OnUserAnsweredEvent.Subscribe([&](int, bool) { ++first; });
      // Stands for the return to the pool: the first owner never unsubscribes, so the reset has to
      // drop its handler.
      view->ResetValue();
      // Filling the view again must not connect the answers a second time, or one click would
      // count twice for the new owner.
      view->InitQuiz(quiz, {3, 2}, {2, 1});
      // The branch is chosen at compile time, since neither type has to know the other's reset.
      // The decay removes the reference that dereferencing the pointer adds.
      if constexpr (std::is_same_v<std::decay_t<decltype(*view)>, QuizBoxUIView>) view->ResetAllAnswer();
      else view->ResetAllAnswers();
      view->OnUserAnsweredEvent.Subscribe([&](int, bool) { ++second; });
      Click(view->answerScripts[1].Get());
    };
    if (mesh) use(Mesh()); else use(Canvas());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
  }
}

}  // namespace
