// The root document exchange against the content server: fetched, checked and converted, and every
// failing step with its error id.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "content/APICommunicationService.hpp"
#include "engine/net/Url.hpp"
#include "tests/appstate/test_api_fixture.hpp"

namespace {

using Orvanta::APICommunicationService;
using Orvanta::ConvertedRootDataModel;
using Orvanta::Model::ApiV5::ApiARootModel;
using Orvanta::Tools::Fault;
using OrvantaApiTest::Failure;

// Keeps what both callbacks received, so a test calls Retrieve once and then reads success and
// failure. The counts add up over the whole test, and a second Retrieve would return at once
// because its wait looks at the totals.
class RootDocument : public OrvantaApiTest::ServerFixture {
 protected:
  // Copies of what the callback was handed by reference, so that the test can check them after the
  // callback has returned.
  struct Success {
    int calls = 0;
    std::string text;
    std::optional<ConvertedRootDataModel> converted;
    std::size_t sceneCount = 0;
  };

  // Fetches the root document and waits for its callback.
  void Retrieve(const std::string& url, const std::function<void()>& onSuccess = {}) {
    APICommunicationService::RetrieveAPIV5Root(
        url,
        [this, onSuccess](const std::string& text, const ApiARootModel& root, const ConvertedRootDataModel& converted) {
          // Everything is recorded before onSuccess runs, so a callback that throws still leaves
          // calls at 1 and the data in place.
          ++success.calls;
          success.text = text;
          success.sceneCount = root.scenes.size();
          success.converted = converted;
          if (onSuccess) onSuccess();
        },
        failure.Callback());
    // The first callback of either kind ends the wait. ASSERT_TRUE needs a function returning
    // void, and when it fails it leaves Retrieve only, not the calling test.
    ASSERT_TRUE(FinishWhen([this] { return success.calls + failure.calls > 0; }));
  }
  // Built anew at each call, so a change to the setting made before the call shows in the URL.
  std::string RootUrl() const { return APICommunicationService::GetUrl_APIV5(APICommunicationService::GetRootUrl()); }

  Success success;
  Failure failure;
};

TEST_F(RootDocument, IsFetchedCheckedAndConverted) {
  ServeDemoFile("root.json");
  Retrieve(RootUrl());

  ASSERT_EQ(success.calls, 1);
  EXPECT_EQ(failure.calls, 0);
  EXPECT_TRUE(success.text.starts_with('{') && success.text.ends_with('}'));
  // Has to stop the test when empty, as the lines below dereference the optional.
  ASSERT_TRUE(success.converted);
  EXPECT_EQ(success.converted->startSceneId, 1);
  // Compared with the parsed model instead of a fixed number, so scenes can be added to the demo
  // file freely. The check for more than zero keeps two empty lists from passing.
  EXPECT_EQ(success.converted->sceneDataList.size(), success.sceneCount);
  EXPECT_GT(success.sceneCount, 0u);
  ASSERT_TRUE(success.converted->hubSetting);
  EXPECT_EQ(success.converted->hubSetting->gazeClickDelayMS, 1500);
  // Only the persistent variables become defaults, in the document's order.
  ASSERT_EQ(success.converted->logicValueDict.size(), 2u);
  EXPECT_EQ(success.converted->logicValueDict.begin()->first, "gardenVisited");
  EXPECT_EQ(server->RequestCount("/api/v5/media"), 1u);
}

TEST_F(RootDocument, ComesFromTheDebugPathInMultiProjectMode) {
  ServeDemoFile("root.json");
  // Must come before RootUrl(), which picks the path from this switch.
  setting->enableMultiHub = true;
  EXPECT_EQ(RootUrl(), server->Url("/api/v5/debug/media"));
  Retrieve(RootUrl());

  EXPECT_EQ(success.calls, 1);
  // Both counts are needed: the debug path replaces the ordinary one and is not asked in addition
  // to it.
  EXPECT_EQ(server->RequestCount("/api/v5/debug/media"), 1u);
  EXPECT_EQ(server->RequestCount("/api/v5/media"), 0u);
}

// One row per way to fail. With a fault the document itself is good and only the transfer is
// spoiled; without one, rootJson is delivered as it stands and has to cause the failure. The name
// becomes part of the test's name, so it must be unique and made of letters and digits.
struct FailingAnswer {
  const char* name;
  const char* rootJson;
  std::optional<Fault> fault;
  int errorId;
  const char* userMessageKey;
  // Searched for within the message, so a row names just the part that identifies its step.
  const char* techMessagePart;
};

class RootDocumentFailure : public RootDocument, public ::testing::WithParamInterface<FailingAnswer> {};

TEST_P(RootDocumentFailure, GivesTheErrorIdOfItsStep) {
  const FailingAnswer& c = GetParam();
  ServeProjectFile("root.json", c.rootJson);
  // Injected before Retrieve, and for the ordinary path, since these rows leave multi-project mode
  // alone.
  if (c.fault) server->InjectFault("/api/v5/media", *c.fault);
  Retrieve(RootUrl());

  EXPECT_EQ(success.calls, 0);
  ASSERT_EQ(failure.calls, 1);
  EXPECT_EQ(failure.errorId, c.errorId);
  EXPECT_EQ(failure.userMessage, Text(c.userMessageKey));
  EXPECT_NE(failure.techMessage.find(c.techMessagePart), std::string::npos) << failure.techMessage;
  // The handling errors carry the stack of where they were thrown or found; the others none.
  EXPECT_EQ(!failure.stackTrace.empty(), c.errorId == 102) << failure.stackTrace;
}

// Passes every step up to the success callback, as ExceptionOfTheSuccessCallbackIsStepSix shows,
// so in the rows with a fault nothing but the fault can fail.
constexpr const char* kSmallRoot = R"({"updated": 1, "settings": {}, "scenes": [], "media": []})";

// A bad status, a garbled body and an empty body all end as 103. Text in braces gets past that
// first check: "{ this is not json }" fails only when it is parsed in step 2, with 102. A readable
// answer that says success false gives 100 and passes on its code, here 42.
INSTANTIATE_TEST_SUITE_P(
    Steps, RootDocumentFailure,
    ::testing::Values(
        FailingAnswer{"ServerError", kSmallRoot, Fault::Status(500), 103, "Error_Internet_API_Retrieve_Fail", "500"},
        FailingAnswer{"Garbage", kSmallRoot, Fault::Garbage(), 103, "Error_Internet_API_Retrieve_Fail",
                      "not a valid json"},
        FailingAnswer{"EmptyBody", kSmallRoot, Fault::Empty(), 103, "Error_Internet_API_Retrieve_Fail",
                      "completely empty"},
        FailingAnswer{"SuccessFalse", R"({"success": false, "code": 42, "reason": "hub closed"})", std::nullopt, 100,
                      "Error_General", "Error at step 2, msg=\r\n server response success false, code=42"},
        FailingAnswer{"BracedButNotJson", "{ this is not json }", std::nullopt, 102, "Error_General",
                      "Error at step 2, msg="},
        FailingAnswer{"WrongMemberType", R"({"scenes": 5})", std::nullopt, 102, "Error_General",
                      "Error at step 3, msg="},
        FailingAnswer{"NotConvertible", R"({"scenes": []})", std::nullopt, 102, "Error_General",
                      "Error at step 4, msg="}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RootDocument, TimeOutIsATransportFailure) {
  ServeProjectFile("root.json", kSmallRoot);
  // Set before the request starts; the stalled answer ends only through this limit, so one second
  // keeps the test short.
  ZemkoLib::CommunicationSettings::timeOutSeconds = 1;
  server->InjectFault("/api/v5/media", Fault::Stall());
  Retrieve(RootUrl());

  EXPECT_EQ(success.calls, 0);
  ASSERT_EQ(failure.calls, 1);
  EXPECT_EQ(failure.errorId, 103);
  EXPECT_EQ(failure.userMessage, Text("Error_Internet_API_Retrieve_Fail"));
}

// An object with no members is reported as success false with code 0. A missing "success" alone is
// not enough for that: {"scenes": []} in the rows above gets as far as step 4.
TEST_F(RootDocument, EmptyLocalCopyReadsAsSuccessFalse) {
  // The space in the name also takes the path through the conversion to a file URL.
  const auto copy = scratchFolder() / "root copy.json";
  OrvantaApiTest::WriteText(copy, "{}");
  Retrieve(Engine::FileUrlFromPath(copy));

  ASSERT_EQ(failure.calls, 1);
  EXPECT_EQ(failure.errorId, 100);
  EXPECT_EQ(failure.techMessage, "Error at step 2, msg=\r\n server response success false, code=0");
}

// The one case in which both callbacks run: success is delivered first, then its exception comes
// back through the failure callback with the exception's text in the message.
TEST_F(RootDocument, ExceptionOfTheSuccessCallbackIsStepSix) {
  ServeProjectFile("root.json", kSmallRoot);
  Retrieve(RootUrl(), [] { throw std::runtime_error("applying failed"); });

  EXPECT_EQ(success.calls, 1);
  ASSERT_EQ(failure.calls, 1);
  EXPECT_EQ(failure.errorId, 102);
  EXPECT_EQ(failure.techMessage, "Error at step 6, msg=\r\napplying failed, \r\npath=");
}

TEST_F(RootDocument, UrlThatIsNoUriSendsNothing) {
  for (const std::string url : {"", "not a url", "http://", "http:/127.0.0.1/api", "http://127.0.0.1/a b",
                                "http://127.0.0.1:80x/api", "http://127.0.0.1/%zz"}) {
    // A fresh recorder for each URL, so that calls must be exactly 1 every time.
    Failure rejected;
    // The result is read straight after the call without running any frames, so the rejection has
    // to arrive synchronously. The success callback can be null because it is not reached.
    APICommunicationService::RetrieveAPIV5Root(url, nullptr, rejected.Callback());
    EXPECT_EQ(rejected.calls, 1) << url;
    EXPECT_EQ(rejected.errorId, 103) << url;
    EXPECT_EQ(rejected.userMessage, Text("Error_General")) << url;
    EXPECT_EQ(rejected.techMessage,
              "APICommunicationService.RetrieveAPIV5Root() uri parser has error. please check url is correct: url=" +
                  url);
  }
  // Gives a request sent by mistake the time to reach the server before its list is read.
  Settle();
  EXPECT_TRUE(server->Requests().empty());
}

}  // namespace
