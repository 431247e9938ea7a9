// The application object in the start scene: start-up, single instance, the sleep lock, the
// exhibition restart rule, the back key, exception reports and what the start log shows.
#include <gtest/gtest.h>

#include "content/AppDeviceInfoModel.hpp"
#include "content/IdentifierMask.hpp"
#include "screens/StartScene.hpp"
#include "engine/SceneManager.hpp"
#include "tests/xr/XRTestSupport.hpp"
#include "tools/content-server/ContentServer.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;
using OrvantaTest::LogCapture;
using Engine::LogType;
using Engine::Platform::PicoSdk;

// The start scene loaded and one frame run, so that the application object saw its first frame.
class StartedApp : public ::testing::Test {
 protected:
  // Called by each test instead of from SetUp(), so that a test can first write setting files or
  // change the install mode, which are read during start-up.
  void Start() {
    StartScene::Register();
    Engine::SceneManager::LoadScene(StartScene::NAME);
    world.host.Step(2);
    ASSERT_NE(AppManager::instance(), nullptr);
  }
  // Dereferences the instance, so it may be used once Start() has succeeded and not before.
  AppManager& app() { return *AppManager::instance(); }
  DataContainer& data() { return DataContainer::instance(); }

  AppWorld world;
  LogCapture log;
};

TEST_F(StartedApp, StartSceneHoldsOneApplicationObjectThatSurvivesSceneLoads) {
  Start();
  EXPECT_EQ(Engine::SceneManager::activeSceneName(), StartScene::NAME);
  AppManager* first = AppManager::instance();
  EXPECT_TRUE(first->gameObject()->persistent());
  EXPECT_FALSE(AppManager::IsSceneTestMode());

  // The other scene builds nothing, so an application object found after loading it must be the
  // one that was carried over.
  Engine::SceneManager::Register("Other", [] {});
  Engine::SceneManager::LoadScene("Other");
  world.host.Step(2);
  EXPECT_EQ(AppManager::instance(), first);

  // A second application object removes itself at once.
  Engine::Ref<AppManager> second = StartScene::CreateApplicationObject();
  // Held through a Ref because the object is already gone when the call returns; a raw pointer
  // could not be asked whether it is alive.
  EXPECT_FALSE(second.IsAlive());
  Engine::SceneManager::LoadScene(StartScene::NAME);
  world.host.Step(2);
  EXPECT_EQ(AppManager::instance(), first);
}

TEST_F(StartedApp, BuiltInSettingsAreInstalledWithoutWritingTheProjectSetting) {
  Start();
  ASSERT_NE(data().appSettingSelf, nullptr);
  // Compares pointers: with no other setting loaded, the active setting is the built-in object
  // itself and not a copy of it.
  EXPECT_EQ(data().appSetting, data().appSettingSelf);
  EXPECT_FALSE(data().appSettingSelf->apiUrl.empty());
  ASSERT_NE(data().hubSetting, nullptr);
  EXPECT_EQ(data().hubSetting->appResetTimerMS, 5000);
  // Falling back to the built-in values must stay in memory. A file written here would later count
  // as a saved setting and win over changed defaults.
  EXPECT_FALSE(world.Exists("HubSetting.json"));
  EXPECT_EQ(data().appDeviceInfo->appVersion, data().appSettingSelf->appDevVersion);
  EXPECT_EQ(AppManager::qualityLevel(), 3) << "the Pico system suggests level 3";
  EXPECT_EQ(log.Count(LogType::Log, "AppManager.SetQuality(): quality set to High"), 1);
  EXPECT_EQ(log.Count(LogType::Log, "App started. Here are the infos"), 1);
  EXPECT_NE(AppFeatureAsset::instance(), nullptr);
  EXPECT_NE(DefaultMediaAssetContainer::instance(), nullptr);
}

TEST_F(StartedApp, SavedProjectSettingWinsOverTheBuiltInDefault) {
  // Written before Start() because the setting is read at start-up. 9000 differs from the built-in
  // 5000, so the check can tell which of the two was used.
  world.Write("HubSetting.json", R"({"appResetTimerMS": 9000})");
  Start();
  EXPECT_EQ(data().hubSetting->appResetTimerMS, 9000);
}

// One pair of built-in texts with the log lines it must cause. An empty optional means that the
// text asset is absent, which is a different case from a text that is there but cannot be parsed.
struct BuiltInTextCase {
  std::optional<std::string> appSetting;
  std::optional<std::string> hubDefault;
  const char* expectedWarning;  // nullptr: none
  int expectedErrors;
};

class BuiltInSettingTexts : public ::testing::TestWithParam<BuiltInTextCase> {};

TEST_P(BuiltInSettingTexts, MissingOrUnreadableTextsFallBackToDefaults) {
  AppWorld world;
  LogCapture log;
  const BuiltInTextCase& c = GetParam();
  Engine::GameObject* obj = Engine::GameObject::Create("AppManager");
  AppManager::EditorData editorData;
  editorData.appSettingTextAsset = c.appSetting;
  editorData.hubDefaultSettingTextAsset = c.hubDefault;
  // The settings are loaded while the component is being added: the checks below run without a
  // single frame in between.
  obj->AddComponent<AppManager>(std::move(editorData));
  DataContainer& data = DataContainer::instance();
  ASSERT_NE(data.appSettingSelf, nullptr);
  ASSERT_NE(data.hubSetting, nullptr);
  // The same value is expected from all the cases, by different routes: the first two reach 2000
  // through the fallback default, the third reads it from its text.
  EXPECT_EQ(data.hubSetting->gazeClickDelayMS, 2000);
  if (c.expectedWarning) {
    EXPECT_EQ(log.Count(LogType::Warning, c.expectedWarning), 1);
  }
  EXPECT_EQ(log.Count(LogType::Error, "AppManager.LoadInitialSetting()"), c.expectedErrors);
}

// An absent hub text gives a warning and no error, while an absent app text counts as one error.
// The second case has two broken texts and so two errors. The third also surrounds its hub text
// with blanks, which must not stop it from being read.
INSTANTIATE_TEST_SUITE_P(
    Texts, BuiltInSettingTexts,
    ::testing::Values(
        BuiltInTextCase{R"({"apiUrl": "http://127.0.0.1:1"})", std::nullopt,
                        "AppManager.LoadInitialSetting(): hubDefaultSettingTextAsset not exist, create app default.", 0},
        BuiltInTextCase{"{not json", "{\"gazeClickDelayMS\": ", nullptr, 2},
        BuiltInTextCase{std::nullopt, R"(  {"gazeClickDelayMS": 2000}  )", nullptr, 1}));

TEST_F(StartedApp, SleepLockCountsEachKeyOnce) {
  Start();
  std::vector<bool> readyEvents;
  // The event is static and the handler captures a local vector, so it has to be cleared before
  // the test returns.
  AppManager::onAppReadyToPauseEvent.Subscribe([&](bool ready) { readyEvents.push_back(ready); });
  AppManager::SetPreventSleep(true, "SceneDataManager_7");
  AppManager::SetPreventSleep(true, "SceneDataManager_7");
  EXPECT_EQ(app().preventSleepKeys().size(), 1u);
  AppManager::SetPreventSleep(false, "SceneDataManager_7");
  AppManager::SetPreventSleep(false, "absent");
  EXPECT_TRUE(app().preventSleepKeys().empty());
  // The event is raised by each call, even when the set of keys does not change: the repeated key
  // gives the second false and the absent key the second true.
  EXPECT_EQ(readyEvents, (std::vector<bool>{false, false, true, true}));
  EXPECT_TRUE(AppManager::screenNeverSleeps()) << "NOSLEEP keeps the screen on with no key held";
  // Logged twice with the same count of 1, since the second call with the same key adds nothing to
  // the set.
  EXPECT_EQ(log.Count(LogType::Log, "app can't sleep right now. preventSleepCount=1"), 2);
  EXPECT_EQ(log.Count(LogType::Log, "app is safe to sleep. preventSleepCount=0"), 2);
  AppManager::onAppReadyToPauseEvent.Clear();
}

TEST(SleepLock, WithoutApplicationObjectNothingHappens) {
  AppWorld world;
  int events = 0;
  AppManager::onAppReadyToPauseEvent.Subscribe([&](bool) { ++events; });
  AppManager::SetPreventSleep(true, "key");
  // With no application object to hold the key, the call must return without raising the event.
  EXPECT_EQ(events, 0);
  AppManager::onAppReadyToPauseEvent.Clear();
}

// One way of leaving and coming back. The restart needs all the conditions together, so the cases
// that expect none break one condition at a time.
struct ExhibitionCase {
  const char* name;
  bool exhibition;
  bool appStarted;
  bool loseFocusFirst;
  double secondsAway;
  const char* sceneWhenBack;  // nullptr: stay in the start scene
  int expectedRestarts;
};

class ExhibitionRestart : public ::testing::TestWithParam<ExhibitionCase> {};

TEST_P(ExhibitionRestart, RestartsOnlyAfterALongFocusLossOnceStarted) {
  AppWorld world;
  const ExhibitionCase& c = GetParam();
  StartScene::Register();
  Engine::SceneManager::LoadScene(StartScene::NAME);
  world.host.Step(2);
  DataContainer& data = DataContainer::instance();
  // Set after the start scene has run, so these values replace whatever start-up put there.
  data.appSettingSelf->exhibitionMode = c.exhibition;
  data.appStarted = c.appStarted;
  int restarts = 0;
  // Stands in for the real restart and counts the calls, so the scene under test stays loaded.
  AppManager::navigationActions.exhibitionRestartApp = [&] { ++restarts; };
  std::vector<bool> focusEvents;
  AppManager::onAppFocusEvent.Subscribe([&](bool focused) { focusEvents.push_back(focused); });

  if (c.loseFocusFirst) AppManager::instance()->FireAppFocusChangeEvent(false);
  // Moves the real-time clock without running frames, so nothing else reacts to the time away
  // before the focus returns.
  world.host.AdvanceRealTime(c.secondsAway);
  if (c.sceneWhenBack) {
    // An empty scene is enough here, because the rule is given nothing but the scene's name to go
    // by.
    Engine::SceneManager::Register(c.sceneWhenBack, [] {});
    Engine::SceneManager::LoadScene(c.sceneWhenBack);
    world.host.Step();
  }
  AppManager::instance()->FireAppFocusChangeEvent(true);
  EXPECT_EQ(restarts, c.expectedRestarts) << c.name;
  // A second focus gain without a loss in between never restarts.
  AppManager::instance()->FireAppFocusChangeEvent(true);
  EXPECT_EQ(restarts, c.expectedRestarts) << c.name;
  // A loss and two gains make three events; without the loss there are two.
  EXPECT_EQ(focusEvents.size(), c.loseFocusFirst ? 3u : 2u) << "the focus event is raised in every case";
  AppManager::onAppFocusEvent.Clear();
}

// The limit is the default appResetTimerMS of 5000, so 6 s away restarts and 4 s does not. The
// remaining cases stay away for 60 s, far past the limit, so that time cannot be the reason when
// no restart follows.
INSTANTIATE_TEST_SUITE_P(
    Rule, ExhibitionRestart,
    ::testing::Values(ExhibitionCase{"six seconds away", true, true, true, 6.0, nullptr, 1},
                      ExhibitionCase{"four seconds away", true, true, true, 4.0, nullptr, 0},
                      ExhibitionCase{"gain without loss", true, true, false, 60.0, nullptr, 0},
                      ExhibitionCase{"splash not finished", true, false, true, 60.0, nullptr, 0},
                      ExhibitionCase{"not an exhibition", false, true, true, 60.0, nullptr, 0},
                      ExhibitionCase{"back on the prepare screen", true, true, true, 60.0, "10Prepare", 0},
                      ExhibitionCase{"back in a media scene", true, true, true, 60.0, "30VideoScene", 1}),
    [](const auto& info) {
      std::string name = info.param.name;
      // GoogleTest accepts letters, digits and underscores in parameter names, so "six seconds
      // away" becomes "six_seconds_away". The cast is needed because isalnum is undefined for
      // negative char values.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(StartedApp, TakingTheHeadsetOffLongerThanTheResetTimeRestartsTheProject) {
  Start();
  data().appSettingSelf->exhibitionMode = true;
  data().appStarted = true;
  int restarts = 0;
  AppManager::navigationActions.exhibitionRestartApp = [&] { ++restarts; };

  PicoSdk::SetPSensorState(PicoSdk::ProximityFar);
  // A frame has to run between the sensor change and the clock jump, so that the loss of focus is
  // stamped with the earlier time. The 5.5 s that follow then exceed the 5000 ms limit.
  world.host.Step();
  world.host.AdvanceRealTime(5.5);
  PicoSdk::SetPSensorState(PicoSdk::ProximityNear);
  world.host.Step();
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(log.Count(LogType::Log, "exhibition mode, unfocused time more than defined, restart app."), 1);
}

TEST_F(StartedApp, BackButtonReleaseRunsTheBackClick) {
  Start();
  int backClicks = 0;
  AppManager::navigationActions.doBackClick = [&] { ++backClicks; };
  PicoSdk::SetKey("Escape", true);
  world.host.Step(3);
  // Holding the key for three frames must not count as a click; the action belongs to the release.
  EXPECT_EQ(backClicks, 0);
  PicoSdk::SetKey("Escape", false);
  world.host.Step(2);
  EXPECT_EQ(backClicks, 1);
  EXPECT_EQ(log.Count(LogType::Log, "AppManager.BackButtonStateUp() back button clicked."), 1);
}

TEST_F(StartedApp, TickPauseAndDelayedCalls) {
  Start();
  int ticks = 0;
  std::vector<bool> pauses;
  AppManager::onAppTickEvent.Subscribe([&] { ++ticks; });
  AppManager::onAppPauseEvent.Subscribe([&](bool paused) { pauses.push_back(paused); });
  int delayed = 0;
  app().DelayMethod(0.5f, [&] { ++delayed; });
  // At 60 frames a second, 25 frames are about 0.42 s, short of the 0.5 s delay, and the ten after
  // them bring it to about 0.58 s. The margin on both sides keeps the test from depending on the
  // exact frame.
  world.host.Step(25);
  EXPECT_EQ(delayed, 0);
  world.host.Step(10);
  EXPECT_EQ(delayed, 1);
  // One tick for each of the 25 + 10 frames. The frames run by Start() are not counted, as the
  // subscription came later.
  EXPECT_EQ(ticks, 35);
  // Paused and resumed with no frame in between; both changes must still be reported, in this
  // order.
  Engine::Application::SetPaused(true);
  Engine::Application::SetPaused(false);
  world.host.Step();
  EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
  AppManager::onAppTickEvent.Clear();
  AppManager::onAppPauseEvent.Clear();
}

TEST_F(StartedApp, QuittingTellsNavigation) {
  Start();
  int exits = 0;
  AppManager::navigationActions.appExitCalled = [&] { ++exits; };
  // Calls the quit handler directly, so the test process itself keeps running.
  app().OnQuit();
  EXPECT_EQ(exits, 1);
}

TEST(AvailableStorage, PlatformAnswerInWholeMegabytesOrTheFallback) {
  // Zero is a valid answer and is passed on. A negative one means that the query failed and gives
  // the fallback of 4096 with an error line. 2^40 MB does not fit an int and is clamped to
  // INT32_MAX instead of wrapping round.
  const std::pair<std::int64_t, int> cases[] = {{1234, 1234}, {0, 0}, {-1, 4096}, {std::int64_t{1} << 40, INT32_MAX}};
  for (const auto& [free, expected] : cases) {
    AppWorld world;
    LogCapture log;
    Engine::Application::profile().freeStorageMB = free;
    EXPECT_EQ(AppManager::GetAvailableStorageSpaceMB(), expected) << free;
    EXPECT_EQ(log.Count(LogType::Error, "free storage query failed"), free < 0 ? 1 : 0);
  }
}

TEST_F(StartedApp, DeviceCodeNeverAppearsInFullInTheLog) {
  const std::string code = "PICO-DEVICE-CODE-8F3A91";
  // Stored before Start() so that the code is already known when the start-up infos are logged.
  // Setting it again afterwards also covers what is logged on a change.
  world.Write("Registry.json", "{\"registrationCode\": \"" + code + "\"}");
  Start();
  data().SetRegistryCode(code);
  world.host.Step(3);
  std::string startLog;
  for (const auto& line : log.lines) {
    EXPECT_EQ(line.text.find(code), std::string::npos) << line.text;
    if (line.text.find("App started. Here are the infos") != std::string::npos) startLog = line.text;
  }
  // Proves that the code was logged in its masked form and not just left out. If the start line is
  // missing, startLog stays empty and this check fails too.
  EXPECT_NE(startLog.find("Registration Code = " + MaskIdentifier(code)), std::string::npos) << startLog;
}

TEST_F(StartedApp, StoreInstallsLogErrorsOnlyUnlessTheLogSwitchFileSaysTrue) {
  // Must come before Start(), because the log filter is chosen from the install mode during
  // start-up.
  Engine::Application::profile().installMode = Engine::ApplicationInstallMode::Store;
  Start();
  EXPECT_EQ(Engine::Debug::GetFilterLogType(), LogType::Assert);
  EXPECT_EQ(log.Count(LogType::Log, "App started. Here are the infos"), 0);
}

TEST(StoreInstall, LogSwitchFileReadingTrueKeepsEveryLine) {
  AppWorld world;
  LogCapture log;
  Engine::Application::profile().installMode = Engine::ApplicationInstallMode::Store;
  // The blanks, the line end and the capitals are deliberate: the switch has to be recognised in
  // spite of them.
  world.Write("EnableLog.txt", " TRUE \n");
  StartScene::CreateApplicationObject();
  EXPECT_EQ(Engine::Debug::GetFilterLogType(), LogType::Log);
  EXPECT_EQ(log.Count(LogType::Log, "App started. Here are the infos"), 1);
}

TEST(ExceptionReports, AnEngineExceptionIsReportedToTheServerWithErrorIdZero) {
  AppWorld world;
  Orvanta::Tools::ContentServerOptions options;
  options.projectFolder = world.Path("project");
  options.stateFolder = world.Path("state");
  Orvanta::Tools::ContentServer server(options);
  ASSERT_TRUE(server.Start());
  // The server has to be running before this text is built, since its base address is part of the
  // setting that the application reports to.
  const std::string settingText = "{\"apiUrl\": \"" + server.baseUrl() + "\"}";
  AppManager::EditorData editorData;
  editorData.appSettingTextAsset = settingText;
  Engine::GameObject::Create("AppManager")->AddComponent<AppManager>(std::move(editorData));

  Engine::Debug::Write(LogType::Exception, "std::runtime_error: boom", "at Frame()");
  // A plain error next to the exception, so that the request count below also shows that errors
  // are not sent.
  Engine::Debug::LogError("an error is not reported");
  world.host.SetRealSleepPerFrameMs(2);  // the server answers on its own threads
  ASSERT_TRUE(world.host.StepUntil([&] { return server.RequestCount("/api/device/report") >= 1; }, 2500));
  // Five more frames after the first report give an unwanted second one the chance to arrive
  // before the count is checked.
  world.host.Step(5);
  EXPECT_EQ(server.RequestCount("/api/device/report"), 1u);
  // Reads the server's own report log, so the check covers the text that arrived and not just the
  // fact that a request was made.
  std::ifstream reports(server.reportLogPath());
  std::string line;
  std::getline(reports, line);
  EXPECT_NE(line.find("Engine Exception:"), std::string::npos) << line;
  EXPECT_NE(line.find("std::runtime_error: boom"), std::string::npos) << line;
}

}  // namespace
