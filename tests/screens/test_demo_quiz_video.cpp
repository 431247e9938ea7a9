// The demo's video box and quiz as a person uses them: the lobby's trailer opens on a click on its
// marker, plays, and closes with its button; the garden's quiz opens by itself, takes a wrong
// answer and then the right one clicked with the mouse along the controller ray, and closes once
// the result has been shown.
#include <gtest/gtest.h>

#include "appstate/NavigationManager.hpp"
#include "hotspots/quiz/QuizHotspots.hpp"
#include "hotspots/quiz/QuizViews.hpp"
#include "hotspots/videobox/VideoBoxHotspots.hpp"
#include "hotspots/videobox/VideoBoxViews.hpp"
#include "tests/screens/demo_hotspot_fixture.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace {

using namespace StartupTest;
using namespace Orvanta;

TEST_F(DemoHotspots, TheLobbyVideoBoxPlaysOnAClickAndClosesWithItsButton) {
  OpenLobby();
  Hotspot_VideoBoxMesh* video = nullptr;
  ASSERT_TRUE(StepUntil([&] { return (video = Find<Hotspot_VideoBoxMesh>()) != nullptr; }, 600));
  LookAt(video->triggerIcon->transform()->position());
  if (!video->contentActivated()) Click();
  ASSERT_TRUE(StepUntil([&] { return video->contentActivated(); }, 300)) << "the marker opens the box";
  VideoBoxPlayer* playback = video->videoBox->playback.Get();
  ASSERT_TRUE(StepUntil([&] { return playback->isPlaying() && playback->player->GetCurrentTimeMs() > 300; }, 3000));
  Settle("video_playing");
  // The trailer's picture fills the view centre: not the lobby's sphere behind it.
  LookAt(video->closeButton->transform()->position());
  Click();
  Settle("video_closed");
  EXPECT_FALSE(video->contentActivated());
  EXPECT_FALSE(playback->isPlaying()) << "closing pauses the box";
}

TEST_F(DemoHotspots, TheGardenQuizIsAnsweredWithTheMouse) {
  OpenLobby();
  NavigationManager::StartLoadScene(2, true, 0, true, true, std::nullopt);
  ASSERT_TRUE(StepUntil([] { return OpenedSceneId() == 2; }, 3000));
  MakeHead();
  Hotspot_QuizBoxMesh* quiz = nullptr;
  ASSERT_TRUE(StepUntil([&] { return (quiz = Find<Hotspot_QuizBoxMesh>()) != nullptr && quiz->contentActivated(); }, 600))
      << "the quiz opens by itself";
  QuizBoxMeshView* view = quiz->quizBox.Get();
  int wrong = -1, right = -1;
  for (int i = 0; i < view->answerCount(); ++i) {
    if (view->answerList[i].isCorrect) right = i;
    else if (wrong < 0) wrong = i;
  }
  ASSERT_GE(wrong, 0);
  ASSERT_GE(right, 0);
  Settle("quiz_open");

  LookAt(view->answerScripts[wrong]->transform()->position());
  Click();
  ASSERT_EQ(quiz->choseAnswer().size(), 1u) << "the click picked the wrong answer";
  env.host().Step(70);  // resolved after 1 s
  Settle("quiz_wrong");
  EXPECT_FALSE(quiz->answered());
  EXPECT_TRUE(quiz->contentActivated());

  LookAt(view->answerScripts[right]->transform()->position());
  Click();
  env.host().Step(70);
  Settle("quiz_right");
  EXPECT_TRUE(quiz->answered());
  EXPECT_TRUE(StepUntil([&] { return !quiz->contentActivated(); }, 600)) << "closed after the result was shown";
}

}  // namespace
