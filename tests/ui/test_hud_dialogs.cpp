// The HUD's dialog stack, its simple question dialog, the show switch of its two groups, its
// controls and the user-message toasts.
#include <gtest/gtest.h>

#include "engine/SceneManager.hpp"
#include "engine/ui/RectTransform.hpp"
#include "tests/xr/DeviceTestSupport.hpp"
#include "scenes/SceneHUD.hpp"
#include "ui/UserHUDManager.hpp"

namespace {

using namespace StartupTest;
using Orvanta::SimpleDialogMesh;
using Orvanta::UserHUDManager;

// Runs each test against a real HUD object inside a simulated device. Tests ask questions through
// the HUD, move time on by stepping frames, then read the dialog stack, the groups or the toasts.
// Nothing animates or times out between steps, so a check placed before a step sees the state
// directly after the call.
class Hud : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the environment and the log capture already exist
  // when the HUD is created. The one step lets a first frame run on it before the test body
  // begins.
  Hud() : hud(UserHUDManager::CreateHUDObject()) { env.host().Step(1); }

  Orvanta::PersistantWorldHUDManager& dialogs() { return *hud->persistWorldHUDManager.Get(); }
  // Records agreement as id and refusal as -id, so one list holds both who answered and how: OK on
  // dialog 3 gives 3, Cancel on dialog 2 gives -2. The default id 0 can't tell the two apart. The
  // list is held by pointer and must outlive every answer that may still come.
  SimpleDialogMesh* Ask(const std::string& text, std::vector<int>* answers = nullptr, int id = 0) {
    return hud->ShowSimpleDialog(text, true, [answers, id](bool agree) { if (answers) answers->push_back(agree ? id : -id); }, "", "");
  }
  // Steps until the dialog's open or close animation has ended.
  void Settle() { env.host().Step(40); }
  // All four conditions are needed: a stacked dialog is not closed yet must not count as shown,
  // and a closing one may still be active while its animation runs out.
  static bool Shown(const SimpleDialogMesh* dialog) {
    return dialog && !dialog->closed() && dialog->onOffAnim->isOn() && dialog->gameObject()->activeInHierarchy();
  }

  // Keep env first: the HUD is created by the initialiser of the last member and needs the
  // environment by then. At the end log is destroyed before env.
  DeviceEnvironment env;
  LogCapture log;
  UserHUDManager* hud;
};

// Checks the stack from both ways of answering: OK on the third uncovers the second, and Cancel on
// the second uncovers the first.
TEST_F(Hud, NewestDialogIsShownAndOlderOnesReturnInTurn) {
  std::vector<int> answers;
  SimpleDialogMesh* first = Ask("first", &answers, 1);
  SimpleDialogMesh* second = Ask("second", &answers, 2);
  SimpleDialogMesh* third = Ask("third", &answers, 3);
  Settle();
  EXPECT_EQ(dialogs().currentDialog(), third);
  EXPECT_TRUE(Shown(third));
  EXPECT_FALSE(Shown(second));
  EXPECT_FALSE(Shown(first));

  third->OKClicked();
  Settle();
  EXPECT_TRUE(third->closed());
  EXPECT_EQ(dialogs().currentDialog(), second);
  EXPECT_TRUE(Shown(second));
  second->CancelClicked();
  Settle();
  EXPECT_EQ(dialogs().currentDialog(), first);
  EXPECT_TRUE(Shown(first));
  // Only two entries: the first dialog is back on show but nobody has answered it, and being
  // covered and uncovered called no callback.
  EXPECT_EQ(answers, (std::vector<int>{3, -2}));
}

TEST_F(Hud, SameTextReplacesTheShownDialogWithoutItsAnswer) {
  std::vector<int> answers;
  // This one is covered by "other", so it is the single stacked dialog while the two "other"
  // questions compete for the shown place.
  SimpleDialogMesh* old = Ask("question", &answers, 1);
  Ask("other", &answers, 2);
  SimpleDialogMesh* again = Ask("other", &answers, 3);
  Settle();
  EXPECT_EQ(dialogs().currentDialog(), again);
  // The count leaves out the current dialog: of three questions asked, one was replaced, one is
  // shown and one waits.
  EXPECT_EQ(dialogs().stackedCount(), 1u) << "the replaced dialog is not stacked";
  // A replacement that counted as a refusal would have left -2 here.
  EXPECT_TRUE(answers.empty());
  // The same text as a stacked dialog gives a second one.
  SimpleDialogMesh* twin = Ask("question", &answers, 4);
  EXPECT_NE(twin, old);
  // The stacked dialog stays open although a newer one now carries its text, since only the shown
  // dialog is compared for replacement.
  EXPECT_FALSE(old->closed());
}

TEST_F(Hud, SceneChangeClosesEveryDialogWithoutAnswers) {
  std::vector<int> answers;
  SimpleDialogMesh* first = Ask("first", &answers, 1);
  SimpleDialogMesh* second = Ask("second", &answers, 2);
  // The scene's builder does nothing, so whatever happens to the dialogs comes from the change of
  // scene itself.
  Engine::SceneManager::Register("HudNextScene", [] {});
  Engine::SceneManager::LoadScene("HudNextScene");
  env.host().Step(2);
  // The pointers are read after the close, which relies on closed dialogs being parked in their
  // pool instead of destroyed.
  EXPECT_TRUE(first->closed());
  EXPECT_TRUE(second->closed());
  EXPECT_EQ(dialogs().currentDialog(), nullptr);
  // Treating the change as Cancel would have left -1 and -2 here.
  EXPECT_TRUE(answers.empty());
}

// Follows three questions to their three different outcomes. Unlike ShowSimpleDialog, whose
// callback hears only yes or no, AskSimpleDialog also reports a close without an answer and
// returns a handle to ask whether that opening is still open.
TEST_F(Hud, CallersHearOfACloseWithoutAnswerAndHandlesForgetEachOpening) {
  using Orvanta::DialogOutcome;
  std::vector<std::pair<int, DialogOutcome>> outcomes;
  auto ask = [&](const std::string& text, int id) {
    return hud->AskSimpleDialog(text, true, [&outcomes, id](DialogOutcome o) { outcomes.emplace_back(id, o); }, "", "");
  };
  Orvanta::DialogHandle first = ask("first", 1);
  Orvanta::DialogHandle second = ask("second", 2);
  // The same question again replaces the shown one: its caller hears it closed without an answer.
  Orvanta::DialogHandle again = ask("second", 3);
  // Stops the test here if nothing was reported, as the next line reads the first entry.
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0], std::pair(2, DialogOutcome::ClosedWithoutAnswer));
  EXPECT_FALSE(second.IsOpen());
  ASSERT_TRUE(again.IsOpen());
  // Each opening has its own generation, so a handle from an earlier opening can't be mistaken for
  // a later one, even when a pooled dialog object serves both.
  EXPECT_NE(again.generation(), second.generation());
  Settle();
  static_cast<SimpleDialogMesh*>(again.Get())->OKClicked();
  // Checked without a step in between: the outcome arrives during the click, not at the end of the
  // close animation.
  EXPECT_EQ(outcomes.back(), std::pair(3, DialogOutcome::Agree));
  Settle();
  EXPECT_FALSE(again.IsOpen());
  EXPECT_TRUE(first.IsOpen());
  static_cast<SimpleDialogMesh*>(first.Get())->CancelClicked();
  EXPECT_EQ(outcomes.back(), std::pair(1, DialogOutcome::Disagree));
  Settle();
  // One outcome for each question: 2 closed without an answer, 3 agreed, 1 disagreed.
  EXPECT_EQ(outcomes.size(), 3u) << "an answered dialog's close is no second outcome";
  EXPECT_EQ(dialogs().currentDialog(), nullptr);
}

// Covers dialogs that have not yet had a frame of their own when the scene changes, with two of
// them stacked under the third.
TEST_F(Hud, SceneChangeInTheFrameTheDialogsWereMadeClosesThemAll) {
  using Orvanta::DialogOutcome;
  int unanswered = 0, answered = 0;
  std::vector<Orvanta::DialogHandle> handles;
  for (const char* text : {"one", "two", "three"})
    handles.push_back(hud->AskSimpleDialog(text, true, [&](DialogOutcome o) {
      (o == DialogOutcome::ClosedWithoutAnswer ? unanswered : answered)++;
    }, "", ""));
  Engine::SceneManager::Register("HudSameFrameScene", [] {});
  Engine::SceneManager::LoadScene("HudSameFrameScene");  // takes effect within this frame
  env.host().Step(1);
  // One frame is enough for all three callers, the stacked ones included, to hear of the close.
  EXPECT_EQ(unanswered, 3);
  for (const auto& handle : handles) EXPECT_FALSE(handle.IsOpen());
  // Waits as long as an opening animation takes, to catch a stacked dialog that would come back
  // after the one above it closed.
  env.host().Step(40);
  EXPECT_EQ(dialogs().currentDialog(), nullptr);
  EXPECT_EQ(dialogs().stackedCount(), 0u);
  EXPECT_EQ(answered, 0);
  // Every parked dialog opens again, animated from closed, for the next question.
  SimpleDialogMesh* next = Ask("next");
  Settle();
  EXPECT_TRUE(Shown(next));
  // Three dialogs were parked and the new question took one of them, which leaves two.
  EXPECT_EQ(ZemkoLib::ObjectPoolSystem::ParkedCount(SimpleDialogMesh::DefaultTemplate()), 2);
}

TEST_F(Hud, ButtonTextsAndTheSingleButtonForm) {
  // Starts as false, so true below proves both that the callback ran and that it was told of
  // agreement.
  bool answer = false;
  SimpleDialogMesh* notice = hud->ShowSimpleDialog("notice", false, [&](bool agree) { answer = agree; }, "", "");
  Settle();
  EXPECT_FALSE(notice->cancelGroup->activeSelf());
  // The expected label goes through the same lookup as the dialog, so the check doesn't depend on
  // the language.
  EXPECT_EQ(notice->okText->text, ZemkoLib::LocalizeReader::GetString("OK"));
  notice->OKClicked();
  EXPECT_TRUE(answer);
  SimpleDialogMesh* named = hud->ShowSimpleDialog("named", true, nullptr, "Yes", "No");
  EXPECT_EQ(named->okText->text, "Yes");
  EXPECT_EQ(named->cancelText->text, "No");
  // The second argument decides the cancel group for each opening: false hid it for the notice,
  // true shows it here.
  EXPECT_TRUE(named->cancelGroup->activeSelf());
  named->OKClicked();  // no callback: it only closes
  Settle();
  EXPECT_TRUE(named->closed());
}

// Guards the pool as much as the callback: a dialog parked twice could be handed to two questions
// at once.
TEST_F(Hud, AnsweringTwiceAnswersOnceAndParksTheDialogOnce) {
  int answers = 0;
  SimpleDialogMesh* dialog = hud->ShowSimpleDialog("once", true, [&](bool) { ++answers; }, "", "");
  Settle();
  dialog->OKClicked();
  // Comes while the close animation of the first click is still to run, and must be ignored.
  dialog->CancelClicked();
  Settle();
  // The dialog is already closed and parked, so this call must change nothing.
  dialog->CloseDialogImmediate();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(ZemkoLib::ObjectPoolSystem::ParkedCount(SimpleDialogMesh::DefaultTemplate()), 1);
  SimpleDialogMesh* reused = Ask("next");
  SimpleDialogMesh* fresh = Ask("after");
  EXPECT_EQ(reused, dialog);
  // The pool held only one dialog, and the question before took it, so this one needs a new
  // object.
  EXPECT_NE(fresh, reused);
}

TEST_F(Hud, ElementRecordsAreBuiltInBothGroupsInDisplayOrder) {
  auto command = [](Orvanta::CommandType type) {
    auto model = std::make_shared<Orvanta::MediaInteractionDataModel>(UserHUDManager::TYPE_COMMAND);
    model->miAdditionalData.insert_or_assign("Command", Orvanta::SceneCommandModel(type));
    return model;
  };
  // The records are given out of display order and with a null among them, to show that sorting
  // and dropping are the HUD's work.
  hud->SetNewElementDataDict({command(Orvanta::CommandType::forward), nullptr, command(Orvanta::CommandType::reStart),
                              UserHUDManager::GetVideoStallIndicatorModel(), command(Orvanta::CommandType::playContinue)});
  ASSERT_EQ(hud->dynamicEleDataList().size(), 4u) << "the null record is dropped";
  hud->InitializeElements();

  std::vector<Orvanta::CommandType> order;
  for (Orvanta::MIControlElementBase* element : hud->worldHUDGroup->createdElements()) order.push_back(element->sceneCommand.type);
  // Commands without a display position first, then reStart, none (the stall indicator), forward.
  EXPECT_EQ(order, (std::vector<Orvanta::CommandType>{Orvanta::CommandType::playContinue, Orvanta::CommandType::reStart,
                                                     Orvanta::CommandType::none, Orvanta::CommandType::forward}));
  // Both groups build from the same list, each with its own elements, whichever group is on show.
  EXPECT_EQ(hud->overlayHUDGroup->createdElements().size(), 4u);
  // Three command controls centred on the bar, the stall indicator right after them (their flat
  // cells, before the bar is bent).
  auto* group = static_cast<Orvanta::UserHUDWorldGroup*>(hud->worldHUDGroup.Get());
  // Dividing a position by cell width plus gap turns it into a cell number, so the check holds for
  // other cell sizes.
  const float step = group->cellSize.x + group->cellGap.x;
  std::vector<float> cells;
  for (const auto& point : group->bottomAreaCurvedView->pointList) cells.push_back(point->pointPose.position.x / step);
  EXPECT_EQ(cells, (std::vector<float>{-1.f, 0.f, 1.f, 2.f}));

  hud->ClearElements();
  EXPECT_TRUE(hud->worldHUDGroup->createdElements().empty());
  EXPECT_TRUE(hud->overlayHUDGroup->createdElements().empty());
  // The getter hands out one shared record, so callers may compare it by pointer.
  EXPECT_EQ(UserHUDManager::GetReturnToLibraryButtonModel(), UserHUDManager::GetReturnToLibraryButtonModel());
}

TEST_F(Hud, ShowSwitchActivatesTheGroupOfTheView) {
  // The headset's view is the stereo view: the world group shows.
  hud->SwitchHUDShow(true);
  EXPECT_TRUE(hud->worldHUDGroup->gameObject()->activeSelf());
  EXPECT_FALSE(hud->overlayHUDGroup->gameObject()->activeSelf());
  hud->SwitchHUDShow(false);
  // A view change while the HUD is switched off must not bring either group back.
  hud->OnVRModeChanged(true);
  EXPECT_FALSE(hud->worldHUDGroup->gameObject()->activeSelf());
  EXPECT_FALSE(hud->overlayHUDGroup->gameObject()->activeSelf());
}

TEST_F(Hud, MediaScenesReachTheHudThroughTheirHook) {
  // The scene side calls static functions and never sees the HUD object; the null shows that
  // records sent this way are filtered too.
  Orvanta::SceneHUD::SetNewElementDataDict({Orvanta::SceneHUD::GetReturnToLibraryButtonModel(), nullptr});
  ASSERT_EQ(hud->dynamicEleDataList().size(), 1u);
  EXPECT_EQ(hud->dynamicEleDataList()[0], UserHUDManager::GetReturnToLibraryButtonModel());
  EXPECT_EQ(Orvanta::SceneHUD::GetVideoStallIndicatorModel(), UserHUDManager::GetVideoStallIndicatorModel());
  Orvanta::SceneHUD::InitializeElements();
  EXPECT_EQ(hud->worldHUDGroup->createdElements().size(), 1u);
  Orvanta::SceneHUD::SwitchHUDShow(true);
  EXPECT_TRUE(hud->worldHUDGroup->gameObject()->activeSelf());
  Orvanta::SceneHUD::ClearElements();
  // Clearing empties the record list as well as the built elements, so a later InitializeElements
  // would not rebuild the old controls.
  EXPECT_TRUE(hud->dynamicEleDataList().empty());
  EXPECT_TRUE(hud->worldHUDGroup->createdElements().empty());
}

TEST_F(Hud, SecondHudRemovesItself) {
  // Held as a Ref and not a plain pointer, because the object is gone after the step and only a
  // Ref can still be asked about it.
  const Engine::Ref<UserHUDManager> second = UserHUDManager::CreateHUDObject();
  env.host().Step(1);
  EXPECT_EQ(UserHUDManager::instance(), hud);
  EXPECT_FALSE(second.IsAlive());
}

// Time is counted from the start at 60 frames a second: "first" is still shown at 10 s, hidden at
// 11 s, and "second" is up at 12 s, because 10 + 1.5 is past by then.
TEST_F(Hud, UserMessagesShowOneAfterTheOther) {
  hud->SwitchHUDShow(true);
  Orvanta::DataContainer& data = Orvanta::DataContainer::instance();
  data.AddUserMessage("first");
  // A repeat of the same text must not give a second toast; the log count below would be 2.
  data.AddUserMessage("first");
  env.host().Step(60);
  data.AddUserMessage("second");
  auto* toast = hud->worldHUDGroup->userMessage.Get();
  EXPECT_EQ(Orvanta::UserMessageController::currentText(), "first");
  EXPECT_TRUE(toast->gameObject()->activeSelf());
  // Shown for 10 s, then hidden; the next one follows a frame and 1.5 s later.
  env.host().Step(9 * 60);
  EXPECT_EQ(Orvanta::UserMessageController::currentText(), "first");
  env.host().Step(60);
  // The text stays in place after hiding and changes only when the next message is revealed.
  EXPECT_EQ(Orvanta::UserMessageController::currentText(), "first");
  EXPECT_FALSE(toast->gameObject()->activeSelf()) << "hidden after 10 s";
  env.host().Step(60);
  EXPECT_EQ(Orvanta::UserMessageController::currentText(), "second");
  EXPECT_TRUE(toast->gameObject()->activeSelf());
  EXPECT_EQ(log.Count("UserHUDManager.RevealUserMessage() nextMsg should appear. msg=first"), 1);
  env.host().Step(15 * 60);
  EXPECT_FALSE(toast->gameObject()->activeSelf());
  EXPECT_TRUE(data.appToUserMessage.empty());
}

// Needs only the bare test host, as layout and the progress bar work without a device or HUD.
TEST(UiLayout, RectTransformFollowsAnchorsAndTheProgressBarItsValue) {
  Engine::TestHost host;
  Engine::GameObject* parent = Engine::UI::CreateUIObject("Parent");
  auto* parentRect = parent->transformAs<Engine::RectTransform>();
  parentRect->SetSizeDelta({200, 100});
  Engine::GameObject* bar = Engine::UI::CreateUIObject("Bar", parent->transform());
  auto* progress = bar->AddComponent<Engine::UI::ProgressBar>();
  auto* barRect = bar->transformAs<Engine::RectTransform>();
  // Stretching gives the bar its parent's 200 by 100, which is the full length for the fill.
  barRect->Stretch();
  progress->fillRect = Engine::UI::CreateUIObject("Fill", bar->transform())->transformAs<Engine::RectTransform>();
  progress->fillRect->Stretch();
  progress->SetValue(0.25f);
  EXPECT_FLOAT_EQ(progress->fillRect->rect().width, 50.f);
  // The bar runs from -100 to 100 about its centre. A quarter of 200 is 50, so the fill covers
  // -100 to -50, with its centre at -75.
  EXPECT_FLOAT_EQ(progress->fillRect->localPosition().x, -75.f) << "filled from the left edge";
  // Values above 1 are limited, so the fill can't grow past the bar.
  progress->SetValue(3.f);
  EXPECT_FLOAT_EQ(progress->value(), 1.f);
  EXPECT_FLOAT_EQ(progress->fillRect->rect().width, 200.f);
}

}  // namespace
