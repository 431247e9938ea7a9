// URL building, the report limit, the log switch and the inert speech facade.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "content/APICommunicationService.hpp"
#include "content/ErrorReportLimiter.hpp"
#include "content/LogService.hpp"
#include "content/SpeechRecognitionService.hpp"
#include "engine/Task.hpp"
#include "tests/appstate/test_api_fixture.hpp"

namespace {

using Orvanta::APICommunicationService;
using Orvanta::ErrorReportLimiter;

// ---- URLs ----

class ApiUrls : public OrvantaApiTest::ServerFixture {};

// The root, device variable and report URLs are checked with a project setting active, then root
// and variables again with none. The fixture's server plays the built-in one, which makes it easy
// to tell from demo.example.com.
TEST_F(ApiUrls, FollowTheActiveAndTheBuiltInSetting) {
  auto project = std::make_shared<Orvanta::AppSettingModel>();
  project->apiUrl = "https://demo.example.com";
  Orvanta::DataContainer::instance().SetAppSetting(project);

  EXPECT_EQ(APICommunicationService::GetRootUrl(), "https://demo.example.com");
  EXPECT_EQ(APICommunicationService::GetUrl_APIV5("https://demo.example.com"), "https://demo.example.com/api/v5/media");
  EXPECT_EQ(APICommunicationService::GetUrl_DeviceVariable("https://demo.example.com"),
            "https://demo.example.com/api/device/variables");
  EXPECT_EQ(APICommunicationService::GetUrl_ErrorReport("https://demo.example.com"),
            "https://demo.example.com/api/device/report");
  // Registration always goes to the built-in server.
  EXPECT_EQ(APICommunicationService::GetUrl_DeviceRegistry(), server->baseUrl() + "/api/device");
  // An empty root stays empty instead of turning into a bare "/api/v5/media".
  EXPECT_EQ(APICommunicationService::GetUrl_APIV5(""), "");

  Orvanta::DataContainer::instance().SetAppSetting(nullptr);
  OrvantaApiTest::LogLines log;
  // Without an active setting the root falls back to the built-in server, while the variables URL
  // stays empty even though a root is passed in. The two error lines are counted over both calls.
  EXPECT_EQ(APICommunicationService::GetRootUrl(), server->baseUrl());
  EXPECT_EQ(APICommunicationService::GetUrl_DeviceVariable(server->baseUrl()), "");
  EXPECT_EQ(log.Containing(Engine::LogType::Error, "AppSetting is not set yet."), 2);
}

TEST(ApiHubName, IsTheFirstLabelOfTheHost) {
  EXPECT_EQ(APICommunicationService::GetHubName("https://demo.example.com/base"), "demo");
  // One project folder whatever the case of the host.
  EXPECT_EQ(APICommunicationService::GetHubName("https://Demo.example.com"), "demo");
  EXPECT_EQ(APICommunicationService::GetHubName("HTTPS://DEMO.EXAMPLE.COM/Base"), "demo");
  EXPECT_EQ(APICommunicationService::GetHubName("http://127.0.0.1:8080"), "127");
  EXPECT_EQ(APICommunicationService::GetHubName("http://localhost:8080"), "localhost");
  EXPECT_EQ(APICommunicationService::GetHubName("https://user@shop.example.com"), "shop");
  // Empty input gives an empty name, but text without a scheme throws, so callers have to tell the
  // two apart.
  EXPECT_EQ(APICommunicationService::GetHubName(""), "");
  EXPECT_THROW(APICommunicationService::GetHubName("demo.example.com"), std::invalid_argument);
}

TEST(ApiSettingText, IsReadTrimmedAndRejectsBadJson) {
  // The blanks in front and the line break behind belong to the case: they must not keep the text
  // from being read.
  const auto setting = APICommunicationService::GetAppSettingFromText(
      "  {\"apiUrl\": \"https://a.example.com\", \"enableMultiHub\": true, \"appDevVersion\": \"17.1\"}\n");
  EXPECT_EQ(setting->apiUrl, "https://a.example.com");
  EXPECT_TRUE(setting->enableMultiHub);
  EXPECT_EQ(setting->appDevVersion, "17.1");
  EXPECT_THROW(APICommunicationService::GetAppSettingFromText("{apiUrl"), std::invalid_argument);
}

// ---- report limit ----

TEST(ErrorReportLimit, SameReportOncePerIntervalAndAllReportsCapped) {
  // The limiter is told the time with each call, so the test moves the clock by its second
  // argument and has no need to wait.
  ErrorReportLimiter limiter;
  using Verdict = ErrorReportLimiter::Verdict;
  // All three parts of the key count: the two keys below differ from this one in the first or the
  // second part only, and both are sent although the message is the same.
  const std::string same = ErrorReportLimiter::KeyOf(0, "", "boom");
  EXPECT_EQ(limiter.TryAcquire(same, 0), Verdict::Send);
  EXPECT_EQ(limiter.TryAcquire(same, 1), Verdict::Repeated);
  EXPECT_EQ(limiter.TryAcquire(ErrorReportLimiter::KeyOf(1, "", "boom"), 1), Verdict::Send);
  EXPECT_EQ(limiter.TryAcquire(ErrorReportLimiter::KeyOf(0, "x", "boom"), 1), Verdict::Send);

  // Starts at 3 because three reports have been sent so far. The refused repetition takes no place
  // in the window; if it did, the last round of this loop would already be refused.
  for (std::size_t i = 3; i < ErrorReportLimiter::REPORTS_PER_WINDOW; ++i) {
    EXPECT_EQ(limiter.TryAcquire("other " + std::to_string(i), 2), Verdict::Send);
  }
  // Only the first refusal at the cap is LimitReached and the following ones are OverLimit, so a
  // caller can react to reaching the limit once.
  EXPECT_EQ(limiter.TryAcquire("one too many", 2), Verdict::LimitReached);
  EXPECT_EQ(limiter.TryAcquire("two too many", 2), Verdict::OverLimit);

  // The window has passed for the first three reports only.
  const double later = ErrorReportLimiter::WINDOW_SECONDS + 1;
  // The reports sent at 0, 1 and 1 are now at least WINDOW_SECONDS old, while those sent at 2 are
  // one second short of it. That frees three places, used by same, a and b. The refusal of c is
  // LimitReached again, since reports have gone out in between.
  EXPECT_EQ(limiter.TryAcquire(same, later), Verdict::Send);
  EXPECT_EQ(limiter.TryAcquire("a", later), Verdict::Send);
  EXPECT_EQ(limiter.TryAcquire("b", later), Verdict::Send);
  EXPECT_EQ(limiter.TryAcquire("c", later), Verdict::LimitReached);
}

// Release lifts the block on repeating a key but does not give back its place in the window, so a
// report that is retried over and over still runs into the cap.
TEST(ErrorReportLimit, ReleasedReportMayGoAgainButStillCounts) {
  ErrorReportLimiter limiter;
  using Verdict = ErrorReportLimiter::Verdict;
  for (std::size_t i = 0; i < ErrorReportLimiter::REPORTS_PER_WINDOW; ++i) {
    ASSERT_EQ(limiter.TryAcquire("retry", 0), Verdict::Send);
    limiter.Release("retry");
  }
  // The key is free at this point, so the refusal can come only from the number of reports sent.
  EXPECT_EQ(limiter.TryAcquire("retry", 0), Verdict::LimitReached);
}

// ---- log switch ----

struct LogSwitchCase {
  // Used as the suffix of the test's name, so it has to be unique and free of blanks.
  const char* name;
  Engine::RuntimePlatform platform;
  Engine::ApplicationInstallMode installMode;
  std::optional<const char*> switchFile;  // "EnableLog.txt"; none: no file
  // LogType::Log lets everything through and LogType::Assert holds back ordinary lines. The filter
  // is separate from the switch below: a filtered log still counts as enabled.
  Engine::LogType expectedFilter;
  bool expectedEnabled;
};

class LogSwitch : public OrvantaApiTest::ServerFixture, public ::testing::WithParamInterface<LogSwitchCase> {
 protected:
  // The filter and the switch are static and outlive the test, so they are put back for the tests
  // that follow, whichever row ran.
  void TearDown() override {
    Engine::Debug::SetFilterLogType(Engine::LogType::Log);
    Engine::Debug::SetLogEnabled(true);
    ServerFixture::TearDown();
  }
};

TEST_P(LogSwitch, FiltersTheLogAsTheInstallAndFileSay) {
  const LogSwitchCase& c = GetParam();
  Engine::Application::profile().platform = c.platform;
  Engine::Application::profile().installMode = c.installMode;
  // Comes after the profile has been changed and before the service is asked, so that the decision
  // is made for this row's platform and install mode.
  ZemkoLib::PlatformSpec::ResetForTests();
  // Asks whether the optional holds a value: a row without one leaves the file out altogether,
  // which is a different case from a file with unusable text.
  if (c.switchFile) OrvantaApiTest::WriteText(dataFolder() / "EnableLog.txt", *c.switchFile);

  Orvanta::LogService::SetLogAvailability();
  EXPECT_EQ(Engine::Debug::GetFilterLogType(), c.expectedFilter);
  EXPECT_EQ(Engine::Debug::IsLogEnabled(), c.expectedEnabled);
}

using Platform = Engine::RuntimePlatform;
using Install = Engine::ApplicationInstallMode;
using Engine::LogType;
// In an Android store install only a readable true keeps the whole log; a missing file, false or
// other text filters it. The editor turns this round for a missing file and keeps everything. Case
// and surrounding white space do not matter, as " True\n" and "FALSE" show. On the iPhone the
// store install switches the log off even though its file says true.
INSTANTIATE_TEST_SUITE_P(
    Installs, LogSwitch,
    ::testing::Values(LogSwitchCase{"StoreTrueKeepsAll", Platform::Android, Install::Store, " True\n", LogType::Log, true},
                      LogSwitchCase{"StoreNoFileFilters", Platform::Android, Install::Store, std::nullopt,
                                    LogType::Assert, true},
                      LogSwitchCase{"StoreFalseFilters", Platform::Android, Install::Store, "false", LogType::Assert,
                                    true},
                      LogSwitchCase{"StoreUnreadableFilters", Platform::Android, Install::Store, "yes please",
                                    LogType::Assert, true},
                      LogSwitchCase{"DeveloperBuildUntouched", Platform::Android, Install::DeveloperBuild,
                                    std::nullopt, LogType::Log, true},
                      LogSwitchCase{"EditorFalseFilters", Platform::WindowsEditor, Install::Store, "FALSE",
                                    LogType::Assert, true},
                      LogSwitchCase{"EditorNoFileKeepsAll", Platform::WindowsEditor, Install::Store, std::nullopt,
                                    LogType::Log, true},
                      LogSwitchCase{"IPhoneStoreDisabled", Platform::IPhonePlayer, Install::Store, "true",
                                    LogType::Log, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogServiceDict, PrintsOneLinePerEntryInOrder) {
  OrvantaApiTest::LogLines log;
  // The keys are given out of alphabetical order, so a container that sorts them would show up in
  // the result.
  Orvanta::LogService::PrintDictLog("Head", {{"b", "2"}, {"a", "1"}});
  // All entries go out as one log message with line breaks inside, not as one message each.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].second, "Head: \r\nb = 2 \r\na = 1 \r\n");
}

// ---- speech ----

TEST(SpeechFacade, NeverReadyAndEndsAfterAFrame) {
  Engine::TestHost host;
  // The task is still running right after its start and ends only when the host runs frames, so a
  // caller waiting for it has to let the loop go on.
  const Engine::TaskHandle task = Engine::Tasks::Start(Orvanta::SpeechRecognitionService::InstantiateVoiceRecognition("en-US"));
  EXPECT_TRUE(task.IsRunning());
  host.Step(2);
  EXPECT_FALSE(task.IsRunning());
  // Registering a keyword is accepted without an error, but the handle returned is 0.
  EXPECT_EQ(Orvanta::SpeechRecognitionService::AddKeywordEvent("yes", [] {}), 0u);
  EXPECT_FALSE(Orvanta::SpeechRecognitionService::VoiceRecogInited());
}

}  // namespace
