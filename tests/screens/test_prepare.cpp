// The prepare screen's download-or-stream decision, its errors and its reports.
#include <gtest/gtest.h>

#include "screens/CheckVideoCompatScript.hpp"
#include "screens/PrepareStatusController.hpp"
#include "test_startup_project.hpp"

namespace {

using namespace StartupTest;
using Engine::NetworkReachability;

// Binary megabytes held in 64 bits: 50 * MB is 52428800 bytes and 120 * MB is 125829120.
constexpr std::int64_t MB = 1024 * 1024;

// What the prepare screen puts before the user: no dialog, a dialog that offers both downloading
// and streaming, or a dialog that can only be accepted with OK.
enum class Asks { Nothing, Question, Notice };

// One row of the decision table. The name becomes part of the generated test's name, so it must be
// unique and hold only letters, digits and underscores.
struct DecisionCase {
  const char* name;
  bool streaming;  // the project's default of the user setting
  bool exhibition;
  NetworkReachability network;
  std::int64_t startBytes;
  Asks expected;
};

class DownloadDecision : public StartupFixture, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(DownloadDecision, AsksOnlyAboveTheLimit) {
  const DecisionCase& c = GetParam();
  WriteProject({.startFileBytes = c.startBytes, .enableStreaming = c.streaming});
  Engine::Application::profile().reachability = c.network;
  StartPlayer();
  env.host().Step(1);
  // Exhibition mode is set on the running player's settings, not in the written project, so it has
  // to happen after the start and before the stepping below brings the decision.
  Data().appSettingSelf->exhibitionMode = c.exhibition;

  // Stops at whichever comes first, a dialog or the opened scene. A dialog that nobody expected
  // therefore fails at once on the null check in its case, instead of using up the steps.
  ASSERT_TRUE(StepUntil([] { return CurrentDownloadDialog() != nullptr || OpenedScene() != nullptr; }));
  Orvanta::DownloadDialogScript* dialog = CurrentDownloadDialog();
  switch (c.expected) {
    // Going on without a question means downloading: the scene is not marked as streamed and its
    // medium was requested once.
    case Asks::Nothing:
      EXPECT_EQ(dialog, nullptr);
      EXPECT_EQ(OpenedSceneId(), 1);
      EXPECT_FALSE(Data().selectedSceneStreaming);
      EXPECT_EQ(server().RequestCount("/media/start.mp4"), 1u);
      break;
    case Asks::Question:
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->mainQuestionText->text, Text("PrepareScene_DownloadFile_Notify_WithStreaming"));
      EXPECT_EQ(dialog->buttonDownloadText->text, Text("Menu_Download"));
      EXPECT_EQ(dialog->buttonStreamText->text, Text("Menu_Streaming"));
      EXPECT_TRUE(IsShown(dialog->buttonStreamText));
      break;
    // The notice uses the same dialog as the question, with the stream text hidden and the
    // download button relabelled, so the dialog pointer alone does not tell the two apart.
    case Asks::Notice:
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->mainQuestionText->text, Text("PrepareScene_DownloadFile_Notify"));
      EXPECT_EQ(dialog->buttonDownloadText->text, Text("OK"));
      EXPECT_FALSE(IsShown(dialog->buttonStreamText));
      break;
  }
}

// The limit is exclusive: exactly 50 * MB passes without a dialog and 120 * MB asks. Without
// streaming the network decides, as the same 60 * MB gives a notice on carrier data and nothing on
// a local network. Exhibition mode suppresses the dialog even where size and network would both
// call for one.
INSTANTIATE_TEST_SUITE_P(
    Rules, DownloadDecision,
    ::testing::Values(
        DecisionCase{"StreamingSmallDownloadsWithoutAsking", true, false, NetworkReachability::ReachableViaLocalAreaNetwork, 2048, Asks::Nothing},
        DecisionCase{"StreamingExactlyFiftyDoesNotAsk", true, false, NetworkReachability::ReachableViaLocalAreaNetwork, 50 * MB, Asks::Nothing},
        DecisionCase{"StreamingAboveFiftyAsks", true, false, NetworkReachability::ReachableViaLocalAreaNetwork, 120 * MB, Asks::Question},
        DecisionCase{"NoStreamingOnMobileDataAboveFiftyNotifies", false, false, NetworkReachability::ReachableViaCarrierDataNetwork, 60 * MB, Asks::Notice},
        DecisionCase{"NoStreamingOnWifiDownloads", false, false, NetworkReachability::ReachableViaLocalAreaNetwork, 60 * MB, Asks::Nothing},
        DecisionCase{"ExhibitionNeverAsks", true, true, NetworkReachability::ReachableViaCarrierDataNetwork, 60 * MB, Asks::Nothing}),
    [](const auto& info) { return std::string(info.param.name); });

class PrepareScreen : public StartupFixture {
 protected:
  // Runs a 120 MB project with streaming up to its question. A fatal assertion needs a void
  // function, so this one uses EXPECT and may return null; callers must check the pointer before
  // they answer.
  Orvanta::DownloadDialogScript* StartWithQuestion() {
    WriteProject({.startFileBytes = 120 * MB, .enableStreaming = true});
    StartPlayer();
    EXPECT_TRUE(StepUntil([] { return CurrentDownloadDialog() != nullptr; }));
    return CurrentDownloadDialog();
  }
};

TEST_F(PrepareScreen, StreamingAnswerOpensTheStartSceneStreamedWithoutDownloading) {
  Orvanta::DownloadDialogScript* dialog = StartWithQuestion();
  ASSERT_NE(dialog, nullptr);
  // False picks streaming, true picks the download.
  dialog->Answer(false);
  ASSERT_TRUE(StepUntilOpened());
  EXPECT_TRUE(Data().selectedSceneStreaming);
  EXPECT_TRUE(Data().startAsStreaming);
  // The player streams the medium; nothing downloads it into the cache.
  const auto& catalogue = Data().sceneDataManager();
  ASSERT_TRUE(catalogue);
  auto scene = catalogue->GetSceneData(OpenedSceneId(), false);
  ASSERT_TRUE(scene);
  EXPECT_FALSE(catalogue->IsScenePlayable(*scene, false));
}

TEST_F(PrepareScreen, DownloadAnswerShowsProgressAndOpensTheCachedScene) {
  Orvanta::DownloadDialogScript* dialog = StartWithQuestion();
  ASSERT_NE(dialog, nullptr);
  // The size is shown in whole megabytes, so 120 * MB bytes appear as 120.
  EXPECT_EQ(dialog->fileSizeShowText->text, ZemkoLib::LocalizeReader::GetString("PrepareScene_DownloadFile_Size", 120));
  dialog->Answer(true);
  bool progressShown = false;
  // The progress object has to be caught while the download runs, so its state is gathered on each
  // check; looking once after the scene has opened would be too late. The screen is tested for
  // null because it need not exist in each of these frames.
  ASSERT_TRUE(StepUntil([&] {
    if (const Orvanta::PrepareSceneScript* screen = Orvanta::PrepareSceneScript::current())
      progressShown |= screen->prepareController->progressObj.front()->activeSelf();
    return OpenedScene() != nullptr;
  }));
  EXPECT_TRUE(progressShown);
  EXPECT_FALSE(Data().selectedSceneStreaming);
  EXPECT_EQ(server().RequestCount("/media/start.mp4"), 1u);
}

TEST_F(PrepareScreen, StartSceneThatCannotStartShows411WithoutRetryAndReportsUpToFiveRepeats) {
  // A start scene whose medium no media scene shows (a 3D model) cannot be the start.
  WriteProject({.startMime = "application/octet-stream", .startQuality = "raw"});
  // With the report address failing, the number of requests shows how often the player tries
  // again.
  server().InjectFault("/api/device/report", Orvanta::Tools::Fault::Status(500));
  StartPlayer();
  ASSERT_TRUE(StepUntilSimpleDialog());
  Orvanta::SimpleDialogMesh* dialog = CurrentSimpleDialog();
  EXPECT_EQ(dialog->GetText(), Text("Error_General"));
  EXPECT_FALSE(IsShown(dialog->cancelText)) << "no Try_Again for 411";
  EXPECT_EQ(dialog->okText->text, Text("Close_App"));
  EXPECT_FALSE(Data().offlineMode) << "411 never falls back to offline mode";
  // Online, a report that keeps failing goes out 6 times in all.
  ASSERT_TRUE(StepUntil([&] { return server().RequestCount("/api/device/report") >= 6; }));
  // Waiting for six requests proves only that at least six went out. The further 300 frames give a
  // seventh the time to appear, so the equality below also proves that the repeats stop: one first
  // report and five repeats.
  env.host().Step(300);
  EXPECT_EQ(server().RequestCount("/api/device/report"), 6u);
  EXPECT_EQ(OpenedScene(), nullptr);
}

TEST_F(PrepareScreen, FailedVideoTestIsReportedAndTheStartGoesOn) {
  // A headset that plays no test clip: every clip is larger than its largest texture.
  DeviceEnvironment::UseStandardHeadset();
  Engine::Application::profile().maxTextureSize = 256;
  StartPlayer();
  ASSERT_TRUE(StepUntilOpened(6000));
  EXPECT_TRUE(log.Has("PrepareSceneScript.ProcessSplash(): Test video compability failed"));
  // A failed test does not stop the start; it leaves the user setting at the resHD level.
  EXPECT_EQ(Data().userSettingData->maxVideoType(), Orvanta::MediaQualityType::resHD);
  EXPECT_EQ(ReportCountBesidesSceneMedia(), 1u);
  const auto reports = server().Requests();
  // The requests were copied once, so the iterators all belong to the same container. The end
  // iterator means that no report was sent and must be ruled out before the fields are read.
  const auto report = std::find_if(reports.begin(), reports.end(), [](const auto& r) { return r.path == "/api/device/report"; });
  ASSERT_NE(report, reports.end());
  EXPECT_EQ(report->fields.at("errorCode"), std::to_string(Orvanta::CheckVideoCompatScript::errorCode()));
}

TEST_F(PrepareScreen, SecondErrorWhileTheDialogIsOpenShowsNoSecondDialog) {
  Engine::DeviceProfile& device = Engine::Application::profile();
  device.freeStorageMB = 31;  // starts, but too little for the download (error 1)
  // 40 MB is more than the 31 MB free, so the download fails, and less than the 50 MB limit, so no
  // download question comes before the error dialog.
  WriteProject({.startFileBytes = 40 * MB});
  server().InjectFault("/api/device/variables", Orvanta::Tools::Fault::Status(500));
  StartPlayer();
  ASSERT_TRUE(StepUntilSimpleDialog());
  Orvanta::SimpleDialogMesh* first = CurrentSimpleDialog();
  // Raises a second error by hand, with a code and texts of its own, while the first dialog still
  // stands.
  Orvanta::PrepareSceneScript::current()->ErrorCallback(203, "another", "another failure", "");
  env.host().Step(5);
  EXPECT_EQ(CurrentSimpleDialog(), first);
  // The equal pointer shows that the first dialog is still the current one; the log count also
  // rules out a second one that was created and dropped in between.
  EXPECT_EQ(log.Count("SimpleDialogMesh created"), 1);
}

}  // namespace
