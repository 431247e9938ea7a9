// The start-up from the splash to the start scene, end to end on the test host with the content
// server: online, offline with and without the cached start scene, a broken root document, a full
// storage.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "content/LogicSaveData.hpp"

#include "screens/AppStartTest.hpp"
#include "test_startup_project.hpp"

namespace {

using namespace StartupTest;
using Orvanta::NavigationManager;

// Runs the whole player on the test host: StartPlayer loads the splash scene against the fixture's
// content server, and the tests step frames until a scene counts as opened or a dialog stands.
// Faults on the media route choose the online, offline or error path, so they are injected before
// the start they are meant for. The server belongs to the fixture, not to the simulated process,
// so its faults and request list carry over RestartProcess until they are cleared.
class StartupEndToEnd : public StartupFixture {};

TEST_F(StartupEndToEnd, FirstStartOnlineDownloadsAndOpensTheStartScene) {
  StartPlayer();
  // The splash of a first launch waits 2.5 s after the start test passed.
  ASSERT_TRUE(StepUntil([] { return Engine::SceneManager::activeSceneName() == NavigationManager::SCENE_PREPARE; }));
  // Only a lower bound on the engine clock. It needs SplashScript::waited to be false at the
  // start, which the reset in the support header provides; with true the splash moves on at once.
  EXPECT_GE(Engine::Time::unscaledTime(), Orvanta::SplashScript::FIRST_SPLASH_WAIT_SECONDS);
  EXPECT_TRUE(Data().appStarted);

  ASSERT_TRUE(StepUntilOpened());
  EXPECT_EQ(OpenedSceneId(), 1);
  EXPECT_EQ(Engine::SceneManager::activeSceneName(), NavigationManager::SCENE_VIDEO);
  // Opened no sooner than 3 s after the prepare screen began to wait for the data.
  EXPECT_TRUE(log.Has("PrepareSceneScript.AnalyseData(): show dialog skipped, download selected."));
  EXPECT_FALSE(log.Has("PrepareSceneScript.ShowOptionDialog()"));
  EXPECT_EQ(server().RequestCount("/api/device"), 0u) << "single-project mode registers nothing";
  // Exactly one request each for the root document and the start file: a repeated load would make
  // either count 2.
  EXPECT_EQ(server().RequestCount("/api/v5/media"), 1u);
  EXPECT_EQ(server().RequestCount("/media/start.mp4"), 1u);
  EXPECT_FALSE(Data().offlineMode);
  EXPECT_FALSE(Data().selectedSceneStreaming);
  EXPECT_TRUE(Data().dataLoaded);
  // The project's persistent variable got its default once the data was applied.
  EXPECT_EQ(Orvanta::AppLogicCenter::GetValue("score"), "3");
  const auto& catalogue = Data().sceneDataManager();
  ASSERT_TRUE(catalogue);
  EXPECT_TRUE(catalogue->GetSceneData(1, false)->userDownloaded);
}

TEST_F(StartupEndToEnd, StartSceneOpensThreeSecondsAfterTheDataWaitBegan) {
  StartPlayer();
  // Stays -1 until the prepare screen has been seen waiting.
  double waitBegan = -1;
  ASSERT_TRUE(StepUntil([&] {
    // Sampled on every frame while the prepare screen is current, so the value is still at hand
    // once the start scene has opened. A startTime of 0 means that the wait has not begun.
    if (const Orvanta::PrepareSceneScript* screen = Orvanta::PrepareSceneScript::current(); screen && screen->startTime > 0)
      waitBegan = screen->startTime;
    return OpenedScene() != nullptr;
  }));
  // Without this guard the -1 would go into the subtraction: at 7 s the difference would be 8, and
  // the lower bound below would pass for the wrong reason.
  ASSERT_GT(waitBegan, 0);
  EXPECT_GE(Engine::Time::unscaledTimeAsDouble() - waitBegan, Orvanta::PrepareSceneScript::MINIMUM_WAIT_SECONDS);
  // ...and not much later: the fade takes under a second.
  EXPECT_LT(Engine::Time::unscaledTimeAsDouble() - waitBegan, Orvanta::PrepareSceneScript::MINIMUM_WAIT_SECONDS + 1.5);
}

TEST_F(StartupEndToEnd, OfflineWithCachedStartSceneGoesOnWithTheCachedCatalogue) {
  StartPlayer();
  ASSERT_TRUE(StepUntilOpened());
  // The first run put the start file into the cache. The restart ends the process but keeps the
  // stored files, which the second run depends on.
  env.RestartProcess();
  server().InjectFault("/api/v5/media", Orvanta::Tools::Fault::Status(503));
  // Drops the first run's requests; otherwise its download of start.mp4 would break the zero count
  // below.
  server().ClearRequests();

  StartPlayer();
  ASSERT_TRUE(StepUntilOpened());
  EXPECT_EQ(OpenedSceneId(), 1);
  EXPECT_TRUE(Data().offlineMode);
  EXPECT_TRUE(log.Has("PrepareSceneScript.OnPrepareErrorAction() now switch to offline mode!"));
  EXPECT_EQ(server().RequestCount("/media/start.mp4"), 0u) << "the cached file is used";
  EXPECT_EQ(CurrentSimpleDialog(), nullptr);
  EXPECT_EQ(log.Count("UserHUDManager.RevealUserMessage() nextMsg should appear. msg=" + Text("UserMessage_OfflineMode")), 1);
}

TEST_F(StartupEndToEnd, PersistentVariablesSurviveRestartsOnlineAndOffline) {
  StartPlayer();
  ASSERT_TRUE(StepUntilOpened());
  ASSERT_EQ(Orvanta::AppLogicCenter::GetValue("score"), "3");
  // The values are strings but "+=" adds them as numbers: "3" and "5" give "8", not "35".
  Orvanta::AppLogicCenter::SetValue("score", "+=", "5");

  env.RestartProcess();
  StartPlayer();
  ASSERT_TRUE(StepUntilOpened());
  EXPECT_EQ(Orvanta::AppLogicCenter::GetValue("score"), "8") << "online: the project's default does not replace it";

  env.RestartProcess();
  // Injected only now, so the second start was online and this third one has to fall back to the
  // cache.
  server().InjectFault("/api/v5/media", Orvanta::Tools::Fault::Status(503));
  StartPlayer();
  ASSERT_TRUE(StepUntilOpened());
  // Makes sure the fallback really happened; otherwise the check below would only repeat the
  // online case.
  ASSERT_TRUE(Data().offlineMode);
  EXPECT_EQ(Orvanta::AppLogicCenter::GetValue("score"), "8");
  // Pending writes have to reach the disk before the file is read directly, past the file manager.
  ZemkoLib::FileManager::Flush();
  const auto saved = nlohmann::json::parse(ReadText(Orvanta::LogicSaveData().filePath()));
  EXPECT_EQ(saved.at("permanentVariableDict").at("score"), "8");
}

TEST_F(StartupEndToEnd, OfflineWithoutCacheShowsTheErrorDialogAndRetryStarts) {
  // No earlier run has filled the cache here, so the same 503 that is survivable with a cached
  // start scene ends in a dialog.
  server().InjectFault("/api/v5/media", Orvanta::Tools::Fault::Status(503));
  StartPlayer();
  ASSERT_TRUE(StepUntilSimpleDialog());
  Orvanta::SimpleDialogMesh* dialog = CurrentSimpleDialog();
  EXPECT_EQ(dialog->GetText(), Text("Error_Internet_NotAvailable_MissingContent"));
  EXPECT_EQ(dialog->okText->text, Text("Try_Again"));
  EXPECT_EQ(dialog->cancelText->text, Text("Close_App"));
  EXPECT_TRUE(IsShown(dialog->cancelText));
  EXPECT_TRUE(Data().offlineMode);
  // The screen waits for the answer.
  env.host().Step(600);
  EXPECT_EQ(OpenedScene(), nullptr);

  // The faults must go before the click, since OK starts the load again and would meet the same
  // 503.
  server().ClearFaults();
  dialog->OKClicked();
  ASSERT_TRUE(StepUntilOpened());
  EXPECT_EQ(OpenedSceneId(), 1);
  EXPECT_FALSE(Data().offlineMode) << "a restart returns to online mode";
}

TEST_F(StartupEndToEnd, BrokenRootDocumentGivesError102AndRetryWorksOnceTheServerIsFixed) {
  // JSON that is no root document: the scenes are not a list.
  server().InjectFault("/api/v5/media", Orvanta::Tools::Fault::Garbage(R"({"success": true, "scenes": 5})"));
  StartPlayer();
  ASSERT_TRUE(StepUntilSimpleDialog());
  EXPECT_TRUE(log.Has("PrepareSceneScript.OnPrepareErrorAction(): error occured. errorId=102."));
  EXPECT_EQ(CurrentSimpleDialog()->okText->text, Text("Try_Again"));
  // The report of a data-load error goes out once: the app is offline by then.
  ASSERT_TRUE(StepUntil([&] { return server().RequestCount("/api/device/report") >= 1; }));
  // Looks at each report rather than the first, so a second one with another code would fail too.
  // A missing field makes at() throw, which also fails the test.
  for (const auto& request : server().Requests()) {
    if (request.path != "/api/device/report") continue;
    EXPECT_EQ(request.fields.at("errorCode"), "102");
    EXPECT_FALSE(request.fields.at("stackTrace").empty()) << "the report carries the stack of the failure";
  }

  server().ClearFaults();
  CurrentSimpleDialog()->OKClicked();
  ASSERT_TRUE(StepUntilOpened());
  EXPECT_EQ(OpenedSceneId(), 1);
  // Counted after the successful retry, so 1 means that the retry added no report. Reports about
  // the start medium are left out because its bytes are not playable video.
  EXPECT_EQ(ReportCountBesidesSceneMedia(), 1u);
}

TEST_F(StartupEndToEnd, QuitAnswerOfTheErrorDialogQuitsTheApp) {
  server().InjectFault("/api/v5/media", Orvanta::Tools::Fault::Status(500));
  StartPlayer();
  ASSERT_TRUE(StepUntilSimpleDialog());
  CurrentSimpleDialog()->CancelClicked();
  EXPECT_TRUE(Engine::Application::isQuitting());
}

// One amount of free storage and whether the app is expected to get past the splash with it.
struct StorageCase {
  std::int64_t freeMB;
  bool starts;
};

class StartupStorage : public StartupFixture, public ::testing::WithParamInterface<StorageCase> {};

TEST_P(StartupStorage, MoreThanThirtyMegabytesAreNeeded) {
  Engine::Application::profile().freeStorageMB = GetParam().freeMB;
  StartPlayer();
  // A fixed number of frames, because a refused start never reaches a scene to wait for. It must
  // outlast the 2.5 s splash, yet end before the prepare screen gives way to the start scene, or
  // the accepted case would fail.
  env.host().Step(400);
  const bool onPrepare = Engine::SceneManager::activeSceneName() == NavigationManager::SCENE_PREPARE;
  EXPECT_EQ(onPrepare, GetParam().starts);
  if (GetParam().starts) return;
  Orvanta::SimpleDialogMesh* dialog = CurrentSimpleDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetText(), Text("Error_Storage_Minimal_NotEnough"));
  EXPECT_FALSE(IsShown(dialog->cancelText)) << "one button only";
  EXPECT_EQ(server().RequestCount("/api/v5/media"), 0u);
  // OK quits here, whereas in the missing-content dialog it tries again.
  dialog->OKClicked();
  EXPECT_TRUE(Engine::Application::isQuitting());
}

// 30 and 31 pin the limit from both sides: exactly 30 MB is still refused. The amount also names
// the case, as in "30MB", so it must differ between cases.
INSTANTIATE_TEST_SUITE_P(FreeStorage, StartupStorage,
                         ::testing::Values(StorageCase{30, false}, StorageCase{31, true}, StorageCase{5, false}),
                         [](const auto& info) { return std::to_string(info.param.freeMB) + "MB"; });

}  // namespace
