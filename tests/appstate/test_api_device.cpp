// Device registration, the device variables and error reports against the content server.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/APICommunicationService.hpp"
#include "content/AppDeviceInfoModel.hpp"
#include "content/LogicSaveData.hpp"
#include "content/AppFeatureOption.hpp"
#include "tests/appstate/test_api_fixture.hpp"

namespace {

using Orvanta::APICommunicationService;
using Orvanta::HubLibraryData;
using Orvanta::HubSettingModel;
using Orvanta::Tools::Fault;
using Orvanta::Tools::LogicVariable;
using OrvantaApiTest::Failure;

// ---- registration ----

class Registration : public OrvantaApiTest::ServerFixture {
 protected:
  // Counts both callbacks instead of keeping a flag, so that a second call shows up as a sum of 2.
  struct Outcome {
    int successCalls = 0;
    int failCalls = 0;
    std::string deviceCode;
    std::shared_ptr<HubLibraryData> library;
    std::shared_ptr<HubSettingModel> hubSetting;
    std::string error;
  };

  // Registers a device and runs frames until one of the callbacks has come. The outcome is shared
  // with the callbacks, so it stays alive for them even if one arrives after this method has
  // returned.
  Outcome Register(const std::string& code) {
    auto outcome = std::make_shared<Outcome>();
    APICommunicationService::RegisterDevice(
        code,
        [outcome](const std::string& deviceCode, std::shared_ptr<HubLibraryData> library,
                  std::shared_ptr<HubSettingModel> hubSetting) {
          ++outcome->successCalls;
          outcome->deviceCode = deviceCode;
          outcome->library = std::move(library);
          outcome->hubSetting = std::move(hubSetting);
        },
        [outcome](const std::string& error) {
          ++outcome->failCalls;
          outcome->error = error;
        });
    EXPECT_TRUE(FinishWhen([outcome] { return outcome->successCalls + outcome->failCalls > 0; }));
    // FinishWhen runs five more frames after the first callback, which gives a wrong second one
    // time to be counted here.
    EXPECT_EQ(outcome->successCalls + outcome->failCalls, 1);
    return *outcome;
  }
};

// Registers twice against the same server: with an empty code, then with the code the first answer
// gave, which must come back unchanged.
TEST_F(Registration, FirstStartGetsACodeAndTheSavedCodeIsConfirmed) {
  ServeDemoFile("registration.json");
  OrvantaApiTest::LogLines log;

  const Outcome first = Register("");
  ASSERT_EQ(first.successCalls, 1);
  ASSERT_FALSE(first.deviceCode.empty());
  ASSERT_TRUE(first.library);
  EXPECT_EQ(first.library->descriptionText1, "Welcome to Orvanta");
  EXPECT_EQ(first.library->placeholderText, "No projects yet");
  ASSERT_EQ(first.library->hubList.size(), 1u);
  EXPECT_EQ(first.library->hubList[0].hubName, "Orvanta Demo");
  ASSERT_TRUE(first.library->hubList[0].apiSetting);
  EXPECT_EQ(first.library->hubList[0].apiSetting->apiUrl, server->baseUrl());
  EXPECT_TRUE(first.library->hubList[0].apiSetting->enableMultiHub);
  EXPECT_TRUE(first.library->hubList[0].apiSetting->appDevVersion.empty());
  ASSERT_TRUE(first.hubSetting);
  EXPECT_EQ(first.hubSetting->gazeClickDelayMS, 1500);

  // The request describes the device; the code is empty on the first start.
  const auto requests = server->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/api/device");
  EXPECT_EQ(requests[0].fields.at("deviceCode"), "");
  // The doubled word is expected: the prefix "Pico " is followed by the model name "Pico Neo 3".
  EXPECT_EQ(requests[0].fields.at("platform"), "Pico Pico Neo 3");
  // Position 7 means that exactly seven characters stand before the separator, the length of
  // "Android".
  EXPECT_EQ(requests[0].fields.at("hardware").find(" _ Pico Neo 3 _ "), 7u) << requests[0].fields.at("hardware");
  EXPECT_EQ(requests[0].fields.at("appVersion"), Engine::Application::version());

  const Outcome second = Register(first.deviceCode);
  EXPECT_EQ(second.deviceCode, first.deviceCode);
  EXPECT_EQ(server->Requests().back().fields.at("deviceCode"), first.deviceCode);

  // The code never reaches the log in full.
  EXPECT_EQ(log.Containing(first.deviceCode), 0);
  // The last four characters must appear in the log, so a shortened form of the code is still
  // there to identify the device. The code needs at least four characters, or substr would throw.
  EXPECT_GE(log.Containing(first.deviceCode.substr(first.deviceCode.size() - 4)), 1);
}

// One registration answer and the library expected from it. The name becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores.
struct RegistrationAnswerCase {
  const char* name;
  const char* registrationJson;
  HubLibraryData::ShowLibraryButtonCondition button;
  std::size_t hubs;
  bool hasHubSetting;
};

// Joins the registration fixture with the parameter interface, so a parameterised test can call
// Register and GetParam alike.
class RegistrationAnswer : public Registration, public ::testing::WithParamInterface<RegistrationAnswerCase> {};

TEST_P(RegistrationAnswer, BuildsTheLibrary) {
  const RegistrationAnswerCase& c = GetParam();
  ServeProjectFile("registration.json", c.registrationJson);
  const Outcome outcome = Register("");
  ASSERT_EQ(outcome.successCalls, 1) << outcome.error;
  EXPECT_EQ(outcome.library->showProjectLibraryButton, c.button);
  EXPECT_EQ(outcome.library->hubList.size(), c.hubs);
  EXPECT_EQ(outcome.hubSetting != nullptr, c.hasHubSetting);
}

using Button = HubLibraryData::ShowLibraryButtonCondition;
// The condition is matched without regard to case, and an absent or unknown one gives "always". In
// the last row hub "a" has no apiSetting and is dropped, so one of the two hubs remains. Hub
// settings exist as soon as the answer has a "settings" object, even if its value is not
// recognised.
INSTANTIATE_TEST_SUITE_P(
    Answers, RegistrationAnswer,
    ::testing::Values(
        RegistrationAnswerCase{"NoHubsNoSettings", R"({"multiHubText1": "x"})", Button::always, 0, false},
        RegistrationAnswerCase{"NeverInOtherCase", R"({"settings": {"showProjectLibraryButton": "NEVER"}})",
                               Button::never, 0, true},
        RegistrationAnswerCase{"UnknownCondition", R"({"settings": {"showProjectLibraryButton": "sometimes"}})",
                               Button::always, 0, true},
        RegistrationAnswerCase{"ProjectWithoutApiSettingLeftOut",
                               R"({"hubs": [{"hubName": "a"}, {"hubName": "b", "apiSetting": {"apiUrl": "http://b"}}]})",
                               Button::always, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Registration, FailurePassesTheTransportText) {
  server->InjectFault("/api/device", Fault::Garbage());
  const Outcome outcome = Register("");
  EXPECT_EQ(outcome.failCalls, 1);
  EXPECT_EQ(outcome.error, "Request finished, but result is not a valid json, it's not start with { or end with }.");
}

// ---- device variables ----

class DeviceVariables : public OrvantaApiTest::ServerFixture {
 protected:
  struct ReadOutcome {
    int successCalls = 0;
    APICommunicationService::VariableDict variables;
    // Starts at -1 so that a delivered time of 0, the answer for a device without variables,
    // differs from no delivery at all.
    std::int64_t timestamp = -1;
  };

  // Reads the variables and waits for the answer. A success fills the returned outcome, a failure
  // fills the fixture's "failure" member, and exactly one of the two must happen.
  ReadOutcome Read(const std::string& code) {
    ReadOutcome outcome;
    APICommunicationService::RetrieveVariable(
        VariablesUrl(), code,
        [&outcome](const APICommunicationService::VariableDict& variables, std::int64_t timestamp) {
          ++outcome.successCalls;
          outcome.variables = variables;
          outcome.timestamp = timestamp;
        },
        failure.Callback());
    EXPECT_TRUE(FinishWhen([&] { return outcome.successCalls + failure.calls > 0; }));
    EXPECT_EQ(outcome.successCalls + failure.calls, 1);
    return outcome;
  }

  // Returns the number of success callbacks: 1 for an accepted write, 0 for a failure or when
  // nothing came back in time. The reason for a failure is in "failure".
  int Send(const std::string& code, const Orvanta::LogicSaveData* data) {
    int successCalls = 0;
    APICommunicationService::SendVariable(
        VariablesUrl(), code, data, [&successCalls](bool, const std::string&) { ++successCalls; }, failure.Callback());
    if (!FinishWhen([&] { return successCalls + failure.calls > 0; })) return 0;
    EXPECT_EQ(successCalls + failure.calls, 1);
    return successCalls;
  }

  std::string VariablesUrl() const {
    return APICommunicationService::GetUrl_DeviceVariable(APICommunicationService::GetRootUrl());
  }

  // Shared by Read and Send and not cleared by them. A test that goes on after a failure must
  // reset it first, or the next wait would end at once on the old count.
  Failure failure;
};

// The names are chosen so that sorting would show: alphabetical order would be badge, lap, score,
// but the server's order is score, badge, lap.
TEST_F(DeviceVariables, AreReadInTheServersOrder) {
  const std::string code = server->CreateDevice();
  ASSERT_TRUE(server->SetDeviceVariables(code, {{"score", "12"}, {"badge", "gold"}, {"lap", "3"}}));

  const ReadOutcome outcome = Read(code);
  ASSERT_EQ(outcome.successCalls, 1);
  ASSERT_EQ(outcome.variables.size(), 3u);
  std::vector<std::string> names;
  for (const auto& [name, value] : outcome.variables) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"score", "badge", "lap"}));
  EXPECT_EQ(outcome.variables.at("badge"), "gold");
  // The time must be the one the server stored with the variables, not one taken by the client.
  EXPECT_EQ(outcome.timestamp, server->DeviceVariables(code)->timestamp);
  EXPECT_GT(outcome.timestamp, 0);
  EXPECT_EQ(server->Requests().back().fields.at("deviceCode"), code);
}

TEST_F(DeviceVariables, DeviceWithoutVariablesGetsAnEmptySetAndNoTime) {
  const ReadOutcome outcome = Read(server->CreateDevice());
  EXPECT_EQ(outcome.successCalls, 1);
  EXPECT_TRUE(outcome.variables.empty());
  EXPECT_EQ(outcome.timestamp, 0);
}

// An empty code leaves the field out altogether, whereas registration sends an empty deviceCode.
// The server then refuses with 400, which reaches the caller as error 100 with the server's reason
// in the technical text.
TEST_F(DeviceVariables, ReadWithoutCodeSendsNoFieldAndMayBeRefused) {
  Read("");
  ASSERT_EQ(failure.calls, 1);
  EXPECT_EQ(failure.errorId, 100);
  EXPECT_EQ(failure.userMessage, Text("Error_General"));
  EXPECT_EQ(failure.techMessage,
            "RetrieveVariable() success false, msg=\r\n server response success false, code=400, reason=deviceCode is "
            "missing");
  EXPECT_TRUE(server->Requests().back().fields.empty());
}

// A 503 status and an unreadable body are different faults, yet both must end in error 130. Each
// fault applies to one request only.
TEST_F(DeviceVariables, UnreadableOrFailedReadGivesOneFailure) {
  const std::string code = server->CreateDevice();
  server->InjectFault("/api/device/variables", Fault::Status(503).Times(1));
  Read(code);
  EXPECT_EQ(failure.errorId, 130);
  EXPECT_EQ(failure.userMessage, Text("Error_Internet_API_Retrieve_Fail"));

  failure = {};
  // This body starts and ends with braces, so it has the outer shape of an object and fails only
  // when its content is parsed.
  server->InjectFault("/api/device/variables", Fault::Garbage("{ not json }").Times(1));
  Read(code);
  EXPECT_EQ(failure.calls, 1);
  EXPECT_EQ(failure.errorId, 130);
}

// The variables travel as JSON text in a single form field, and each gets the scope "persistent"
// with object id 0. Score stays before badge on the way, so the order of the dictionary is kept.
TEST_F(DeviceVariables, WriteSendsTheWholePersistentSet) {
  const std::string code = server->CreateDevice();
  Orvanta::LogicSaveData data;
  data.permanentVariableDict = {{"score", "7"}, {"badge", "silver"}};

  EXPECT_EQ(Send(code, &data), 1);
  const auto stored = server->DeviceVariables(code);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->items, (std::vector<LogicVariable>{{"score", "7", "persistent", 0}, {"badge", "silver", "persistent", 0}}));
  EXPECT_EQ(server->Requests().back().fields.at("variables"),
            R"([{"var":"score","value":"7","scope":"persistent","scopeObjectId":0},)"
            R"({"var":"badge","value":"silver","scope":"persistent","scopeObjectId":0}])");
}

// Covers both a null pointer and a set without variables. Send is not used here, because it would
// wait for a callback that must not come.
TEST_F(DeviceVariables, WriteOfNothingSendsNothing) {
  Orvanta::LogicSaveData empty;
  int calls = 0;
  for (const Orvanta::LogicSaveData* data : std::initializer_list<const Orvanta::LogicSaveData*>{nullptr, &empty}) {
    APICommunicationService::SendVariable(
        VariablesUrl(), "code", data, [&calls](bool, const std::string&) { ++calls; },
        [&calls](int, const std::string&, const std::string&, const std::string&) { ++calls; });
  }
  // With no callback to wait for, a fixed number of frames gives a wrongly sent request time to
  // show up.
  Settle();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(server->Requests().empty());
}

// Separates a refusal from a broken exchange: the server's 404 answer gives error 100, while an
// empty response gives 131, the write's counterpart to the read's 130.
TEST_F(DeviceVariables, RefusedOrFailedWrite) {
  Orvanta::LogicSaveData data;
  data.permanentVariableDict = {{"score", "1"}};
  EXPECT_EQ(Send("unknown-device", &data), 0);
  EXPECT_EQ(failure.errorId, 100);
  EXPECT_EQ(failure.techMessage,
            "SendVariable() success false, msg=\r\n server response success false, code=404, reason=unknown device "
            "code");

  failure = {};
  server->InjectFault("/api/device/variables", Fault::Empty().Times(1));
  EXPECT_EQ(Send(server->CreateDevice(), &data), 0);
  EXPECT_EQ(failure.errorId, 131);
  EXPECT_EQ(failure.userMessage, Text("Error_General"));
}

// ---- error reports ----

class ErrorReport : public OrvantaApiTest::ServerFixture {
 protected:
  // Reads what the server wrote to its report log. A request answered by an injected fault is
  // counted by RequestCount but does not appear here.
  std::vector<nlohmann::json> Reports() const { return OrvantaApiTest::ReadJsonLines(server->reportLogPath()); }

  // Sends a report and waits for its callback.
  void Report(int errorCode, const std::string& techMsg) {
    // Success and failure raise the same counter, so this helper also serves reports that are
    // meant to fail; the caller checks the result at the server.
    int calls = 0;
    APICommunicationService::ReportError(
        errorCode, "user text", techMsg, "stack", [&calls] { ++calls; }, [&calls] { ++calls; });
    ASSERT_TRUE(FinishWhen([&calls] { return calls > 0; }));
  }
};

// The caller passes only the code and the texts. Device code, device name, system and API address
// are added from the global state, and the numeric code 411 arrives as the string "411".
TEST_F(ErrorReport, ArrivesAtTheServer) {
  Orvanta::DataContainer::instance().SetRegistryCode("device-1234");
  Report(411, "the start scene cannot start");

  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["errorCode"], "411");
  EXPECT_EQ(reports[0]["deviceCode"], "device-1234");
  EXPECT_EQ(reports[0]["deviceName"], Engine::Application::profile().deviceModel);
  EXPECT_EQ(reports[0]["deviceOS"], Engine::Application::profile().operatingSystem);
  EXPECT_EQ(reports[0]["apiUrl"], server->baseUrl());
  EXPECT_EQ(reports[0]["userMsg"], "user text");
  EXPECT_EQ(reports[0]["techMsg"], "the start scene cannot start");
  EXPECT_EQ(reports[0]["stackTrace"], "stack");
}

TEST_F(ErrorReport, IsNotSentWhenReportingIsOff) {
  Orvanta::AppFeatureOption::DefaultBehaviourOptions::ENABLE_ERROR_REPORT = false;
  APICommunicationService::ReportError(1, "", "off", "");
  // The option is process-wide, so it is switched back before the first check; a failing check
  // then cannot leave reporting off for later tests.
  Orvanta::AppFeatureOption::DefaultBehaviourOptions::ENABLE_ERROR_REPORT = true;
  Settle();
  EXPECT_TRUE(server->Requests().empty());
}

// Goes through the limiter in three steps within one test: equal reports, different reports up to
// the cap, and the first report again after the window has passed. The steps build on each other,
// since the limiter keeps its state between them.
TEST_F(ErrorReport, FloodOfTheSameReportIsLimited) {
  for (int i = 0; i < 50; ++i) APICommunicationService::ReportError(0, "", "Engine Exception: \r\nboom", "");
  ASSERT_TRUE(FinishWhen([this] { return server->RequestCount("/api/device/report") >= 1; }));
  // The first request is already at the server, so the extra frames are there to let a second one
  // arrive if the limiter had let it through.
  Settle();
  EXPECT_EQ(Reports().size(), 1u);

  // Different reports pass until the cap of the window; after the interval the same one may go again.
  OrvantaApiTest::LogLines log;
  for (int i = 0; i < 50; ++i) APICommunicationService::ReportError(0, "", "failure " + std::to_string(i), "");
  // The limit is reported once, not for each report that is held back.
  EXPECT_EQ(log.Containing(Engine::LogType::Warning, "report limit reached"), 1);
  const std::size_t cap = Orvanta::ErrorReportLimiter::REPORTS_PER_WINDOW;
  ASSERT_TRUE(FinishWhen([this, cap] { return Reports().size() >= cap; }));
  Settle();
  // The earlier "boom" report counts towards the cap as well, so only cap - 1 of the fifty
  // different ones get through.
  EXPECT_EQ(Reports().size(), cap);

  // Moves the test clock on by a whole window instead of waiting for it. The text sent next equals
  // the very first one, so its arrival shows that both the repeat block and the cap have ended.
  host.AdvanceRealTime(Orvanta::ErrorReportLimiter::WINDOW_SECONDS);
  host.Step();
  Report(0, "Engine Exception: \r\nboom");
  EXPECT_EQ(Reports().size(), cap + 1);
}

// A report counts as a repeat only once it has been delivered. The first attempt meets the
// injected 500, so the same text may go again within the window: two requests, one logged report.
// Report waits for its callback, so the failure is known before the second attempt.
TEST_F(ErrorReport, RetryOfAReportThatFailedGoesOut) {
  server->InjectFault("/api/device/report", Fault::Status(500).Times(1));
  Report(202, "sizes missing");
  Report(202, "sizes missing");
  EXPECT_EQ(server->RequestCount("/api/device/report"), 2u);
  EXPECT_EQ(Reports().size(), 1u);
}

// ---- device description ----

TEST(AppDeviceInfo, DescribesThePicoHeadset) {
  // Uses no server fixture, so the expected strings are put together from the current device
  // profile.
  Orvanta::AppDeviceInfoModel device;
  const auto& profile = Engine::Application::profile();
  EXPECT_EQ(device.deviceName, profile.deviceModel);
  EXPECT_EQ(device.devicePlatform, "Android PicoVR");
  EXPECT_EQ(device.GetUserReadablePlatform(), "Pico " + profile.deviceModel);
  EXPECT_EQ(device.GetFullString(), "Android _ " + profile.deviceModel + " _ " + profile.operatingSystem +
                                        " _ PicoVR _ " + profile.xrDeviceModel);

  // A version of spaces only counts as none and falls back to the profile's version; other text
  // such as "17.2.1" is taken as given.
  device.SetVersion("  ");
  EXPECT_EQ(device.appVersion, profile.version);
  device.SetVersion("17.2.1");
  EXPECT_EQ(device.appVersion, "17.2.1");
}

}  // namespace
