/*
 * Sends requests through BaseJsonCommunication to a test server and checks what its two callbacks
 * report. Send only starts an exchange; it moves on while the fixture runs frames, so tests call
 * Finish or StepUntil before they look at a result. Injected faults give the server's answers
 * their defects, and its list of received requests shows what really went out. The tests at the
 * end need no network: they turn JSON records into form fields and encode them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "engine/json/Json.hpp"
#include "foundation/net/BaseJsonCommunication.hpp"
#include "test_loader_support.hpp"

using Engine::LogType;
using Orvanta::Tools::Fault;
using ZemkoLib::BaseJsonCommunication;
using ZemkoLib::RequestMethod;
using ZemkoLib::WWWForm;

namespace {

// The defaults differ from the values the model test expects, so a member the parser did not fill
// would show. A member of the answer that is not listed here, such as "extra", is ignored.
struct Envelope {
  bool success = false;
  int code = -1;
  std::string reason;
};
ORV_JSON_OBJECT(Envelope, success, code, reason)

constexpr const char* kEmpty = "Request finished, but result is completely empty.";
constexpr const char* kNotJson = "Request finished, but result is not a valid json, it's not start with { or end with }.";
constexpr const char* kFailureLog = "BaseCommunication CommunicationDetection request.error=";

// What the callbacks of one exchange saw.
template <class T>
struct Outcome {
  // Counters and not flags, so that a repeated callback shows up as well as a missing one.
  int successCalls = 0;
  int errorCalls = 0;
  std::optional<T> answer;
  std::string error;
  int calls() const { return successCalls + errorCalls; }
};

class JsonRequest : public OrvantaTest::NetFixture {
 protected:
  template <class T>
  Outcome<T>& Send(const std::string& url, const std::string& method = RequestMethod::GET, const WWWForm& form = {}) {
    // Shared by both callbacks and the fixture, so the returned reference stays valid for the
    // whole test, even if a callback comes late.
    auto outcome = std::make_shared<Outcome<T>>();
    outcomes_.push_back(outcome);
    // Holds the latest exchange only; a further Send replaces it. Read exchange_ before sending
    // again.
    exchange_ = BaseJsonCommunication<T>::Send(
        url, method, form,
        [outcome](const T& answer) {
          ++outcome->successCalls;
          outcome->answer = answer;
        },
        [outcome](const std::string& error) {
          ++outcome->errorCalls;
          outcome->error = error;
        },
        true);
    return *outcome;
  }
  // Runs frames until the exchange has called back, then a few more to catch a second callback.
  template <class T>
  void Finish(const Outcome<T>& outcome) {
    // A failed ASSERT leaves only this helper, not the test that called it, so tests still check
    // the counts themselves.
    ASSERT_TRUE(StepUntil([&] { return outcome.calls() > 0; }));
    host.Step(5);
  }

  OrvantaTest::LogCapture log;
  // Stored without its type, since tests use different answer types. A cast back must name the
  // same T that was given to Send.
  std::shared_ptr<void> exchange_;

 private:
  // Each pointer keeps the deleter of its real type, so outcomes of different T can share one
  // list.
  std::vector<std::shared_ptr<void>> outcomes_;
};

// One answer of the server and what must come of it. With an expectedAnswer set, expectedError is
// not looked at.
struct AnswerCase {
  const char* name;
  const char* body;               // served as the file "answer.json"; nullptr: no such file
  std::optional<Fault> fault;     // injected on the path
  const char* expectedAnswer;     // nullptr: the exchange fails
  const char* expectedError;      // exact text; "" : any client error text
};

class JsonRequestAnswers : public JsonRequest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(JsonRequestAnswers, ExactlyOneCallbackWithTheCheckedAnswer) {
  const AnswerCase& c = GetParam();
  // Without a body no file is served, so the request ends as not found unless a fault supplies the
  // answer.
  if (c.body) ServeFile("answer.json", c.body);
  if (c.fault) server->InjectFault("/answer.json", *c.fault);

  auto& outcome = Send<std::string>(Url("/answer.json"));
  EXPECT_EQ(outcome.calls(), 0) << "nothing is called back within Send";
  Finish(outcome);

  EXPECT_EQ(outcome.calls(), 1);
  auto* exchange = static_cast<BaseJsonCommunication<std::string>*>(exchange_.get());
  EXPECT_TRUE(exchange->finished());
  if (c.expectedAnswer) {
    EXPECT_EQ(outcome.successCalls, 1) << outcome.error;
    // Compares the text, and an answer that never arrived is unequal to any text.
    EXPECT_EQ(outcome.answer, c.expectedAnswer);
    EXPECT_TRUE(exchange->success());
    EXPECT_EQ(log.CountContaining(LogType::Error, kFailureLog), 0);
  } else {
    EXPECT_EQ(outcome.errorCalls, 1);
    EXPECT_FALSE(exchange->success());
    // A fixed text means the transfer worked and the content was refused. An empty one means the
    // transfer itself failed: the wording is left open, but the response code has to be logged as
    // well.
    if (*c.expectedError) {
      EXPECT_EQ(outcome.error, c.expectedError);
    } else {
      EXPECT_FALSE(outcome.error.empty());
      EXPECT_EQ(log.CountContaining(LogType::Error, "BaseCommunication.OnRequestFinished(), responseCode="), 1);
    }
    // Both kinds of failure log the same text that the error callback was given, exactly once.
    EXPECT_EQ(log.CountContaining(LogType::Error, kFailureLog + outcome.error), 1);
  }
}

// For a text answer only the outer braces are checked, after trimming. So "{ not json }" passes,
// while "[{...}]" is refused although it is valid JSON. Blank text is not empty: it gets the
// message about braces, not the one about an empty result. Status 500 fails even with a good body.
INSTANTIATE_TEST_SUITE_P(
    Answers, JsonRequestAnswers,
    ::testing::Values(
        AnswerCase{"PaddedObjectIsTrimmed", " \r\n {\"success\":true,\"code\":0} \t\n", {}, "{\"success\":true,\"code\":0}", ""},
        // The envelope is read by the API client; the transport layer hands it on.
        AnswerCase{"SuccessFalseIsPassedOn", "{\"success\":false,\"code\":7,\"reason\":\"no\"}", {},
                   "{\"success\":false,\"code\":7,\"reason\":\"no\"}", ""},
        AnswerCase{"BracedButBrokenPassesForText", "{ not json }", {}, "{ not json }", ""},
        AnswerCase{"EmptyAnswer", nullptr, Fault::Empty(), nullptr, kEmpty},
        AnswerCase{"BlankAnswer", "  \n ", {}, nullptr, kNotJson},
        AnswerCase{"ArrayAnswer", "[{\"success\":true}]", {}, nullptr, kNotJson},
        AnswerCase{"PlainText", "hello", {}, nullptr, kNotJson},
        AnswerCase{"Garbage", nullptr, Fault::Garbage(), nullptr, kNotJson},
        AnswerCase{"ServerError500", "{\"success\":true}", Fault::Status(500), nullptr, ""},
        AnswerCase{"NotFound", nullptr, {}, nullptr, ""},
        AnswerCase{"CutBody", "{\"success\":true,\"reason\":\"a long enough reason text\"}", Fault::TruncateAfter(5), nullptr,
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JsonRequest, ModelAnswerIsParsedAndAParserFailureIsAnError) {
  ServeFile("ok.json", " {\"success\":true,\"code\":3,\"reason\":\"fine\",\"extra\":1} ");
  // Starts and ends with braces, so it gets past the check on the text and fails only in the
  // parser.
  ServeFile("broken.json", "{\"success\":tru }");

  auto& good = Send<Envelope>(Url("/ok.json"));
  Finish(good);
  ASSERT_EQ(good.successCalls, 1);
  EXPECT_EQ(good.errorCalls, 0);
  EXPECT_TRUE(good.answer->success);
  EXPECT_EQ(good.answer->code, 3);
  EXPECT_EQ(good.answer->reason, "fine");

  auto& bad = Send<Envelope>(Url("/broken.json"));
  Finish(bad);
  EXPECT_EQ(bad.successCalls, 0);
  ASSERT_EQ(bad.errorCalls, 1);
  EXPECT_TRUE(bad.error.starts_with("Request finished, but json parser has error. \r\nmessage=")) << bad.error;
  // By now exchange_ is the second exchange, the one that failed.
  EXPECT_FALSE(static_cast<BaseJsonCommunication<Envelope>*>(exchange_.get())->success());
}

TEST_F(JsonRequest, TimeOutEndsAStalledAnswerWithOneErrorCallback) {
  const int saved = ZemkoLib::CommunicationSettings::timeOutSeconds;
  ZemkoLib::CommunicationSettings::timeOutSeconds = 1;
  ServeFile("slow.json", "{\"success\":true}");
  // The stall is far longer than the limit of one second, so the limit ends the exchange and not
  // the server.
  server->InjectFault("/slow.json", Fault::Stall(std::chrono::seconds(30)));

  auto& outcome = Send<std::string>(Url("/slow.json"));
  // The setting is static and would reach later tests, so it is put back at once, before a failing
  // check could leave the test.
  ZemkoLib::CommunicationSettings::timeOutSeconds = saved;
  Finish(outcome);
  EXPECT_EQ(outcome.errorCalls, 1);
  EXPECT_EQ(outcome.successCalls, 0);
  EXPECT_FALSE(outcome.error.empty());
}

TEST_F(JsonRequest, DeadServerFailsWithOneErrorCallback) {
  // Built while the server still runs, so the request is well formed and fails only because nobody
  // answers.
  const std::string url = Url("/answer.json");
  server->Stop();
  auto& outcome = Send<std::string>(url);
  Finish(outcome);
  EXPECT_EQ(outcome.errorCalls, 1);
  EXPECT_EQ(outcome.successCalls, 0);
}

TEST_F(JsonRequest, GetSendsTheFormAsQueryAndNoQueryForAnEmptyForm) {
  ServeFile("answer.json", "{}");
  Finish(Send<std::string>(Url("/answer.json"), RequestMethod::GET, {{"deviceCode", "AB 12"}}));
  Finish(Send<std::string>(Url("/answer.json")));
  const auto requests = server->Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The server reports decoded fields, so the space in the value has survived the encoding of the
  // query.
  EXPECT_EQ(requests[0].fields, (std::map<std::string, std::string>{{"deviceCode", "AB 12"}}));
  EXPECT_TRUE(requests[1].fields.empty());
  EXPECT_EQ(log.CountContaining(LogType::Log, "AB 12"), 0) << "field values stay out of the log";
  // The log names the field and puts an ellipsis in place of its value. One line matches, because
  // the second request had no form.
  EXPECT_EQ(log.CountContaining(LogType::Log, "deviceCode=…"), 1);
}

TEST_F(JsonRequest, PostSendsTheFieldsOfAJsonRecord) {
  auto outcome = std::make_shared<Outcome<std::string>>();
  // The overload that takes a JSON record as text. The returned exchange is not kept, so it must
  // stay alive by itself until it has called back.
  BaseJsonCommunication<std::string>::Send(
      Url("/api/device/report"), RequestMethod::POST, std::string(R"({"deviceCode":"X1","errorCode":102,"userMsg":null})"),
      [outcome](const std::string& a) { ++outcome->successCalls; outcome->answer = a; },
      [outcome](const std::string& e) { ++outcome->errorCalls; outcome->error = e; }, true);
  Finish(*outcome);
  EXPECT_EQ(outcome->successCalls, 1) << outcome->error;
  const auto requests = server->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].fields.at("deviceCode"), "X1");
  // Form fields are text: the number 102 arrives as "102" and null as an empty value, not as a
  // missing field.
  EXPECT_EQ(requests[0].fields.at("errorCode"), "102");
  EXPECT_EQ(requests[0].fields.at("userMsg"), "");
}

TEST_F(JsonRequest, OtherMethodsGoOutWithoutBodyOrQueryAndNeverThrow) {
  ServeFile("answer.json", "{}");
  for (const char* method : {RequestMethod::PUT, "DELETE"}) {
    SCOPED_TRACE(method);
    server->ClearRequests();
    // A pointer, because the result of Send has to leave the statement inside ASSERT_NO_THROW.
    Outcome<std::string>* outcome = nullptr;
    ASSERT_NO_THROW(outcome = &Send<std::string>(Url("/answer.json"), method, {{"deviceCode", "AB12"}}));
    Finish(*outcome);
    EXPECT_EQ(outcome->errorCalls, 1);  // the content server refuses the method
    EXPECT_EQ(outcome->successCalls, 0);
    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, method);
    EXPECT_TRUE(requests[0].fields.empty()) << "neither body nor query";
  }
  // A method that could not be sent as it stands fails like any other request.
  Outcome<std::string>* broken = nullptr;
  // Spaces and line breaks in the method would change the request line and headers. The method is
  // refused, and even that comes through the error callback and not as an exception.
  ASSERT_NO_THROW(broken = &Send<std::string>(Url("/answer.json"), "GET /x HTTP/1.1\r\nHost: y\r\n"));
  Finish(*broken);
  EXPECT_EQ(broken->errorCalls, 1);
  EXPECT_EQ(broken->error, "Invalid request method");
}

TEST_F(JsonRequest, PostWithoutFieldsLogsAndIsStillSent) {
  auto& outcome = Send<std::string>(Url("/api/device/report"), RequestMethod::POST);
  // Checked before any frame has run, so the message is logged within Send. It is a complaint
  // only, and the request still goes out.
  EXPECT_EQ(log.Count(LogType::Error, "BaseCommunication Post nothing is not right."), 1);
  Finish(outcome);
  EXPECT_EQ(server->RequestCount("/api/device/report"), 1u);
}

TEST_F(JsonRequest, ThrowingSuccessCallbackIsLoggedAndNeverFollowedByTheErrorCallback) {
  ServeFile("answer.json", "{}");
  int errors = 0;
  bool called = false;
  auto exchange = BaseJsonCommunication<std::string>::Send(
      Url("/answer.json"), RequestMethod::GET, WWWForm{},
      [&](const std::string&) {
        called = true;
        // The exchange has to catch this. It counts as finished, and the error callback must not
        // report a request that succeeded.
        throw std::runtime_error("handler bug");
      },
      [&](const std::string&) { ++errors; }, true);
  ASSERT_TRUE(StepUntil([&] { return called; }));
  // Further frames after the throw, in which a wrong error callback would have the chance to run.
  host.Step(5);
  EXPECT_EQ(errors, 0);
  EXPECT_TRUE(exchange->finished());
  EXPECT_EQ(log.CountContaining(LogType::Exception, "handler bug"), 1);
}

TEST_F(JsonRequest, CancelledExchangeCallsNothingAndUncalledBackOneStillFinishes) {
  ServeFile("answer.json", "{}");
  int calls = 0;
  auto cancelled = BaseJsonCommunication<std::string>::Send(
      Url("/answer.json"), RequestMethod::GET, WWWForm{}, [&](const std::string&) { ++calls; },
      [&](const std::string&) { ++calls; }, true);
  // Cancelled before any frame has run. The exchange counts as finished but not as successful, and
  // neither callback may run later.
  cancelled->CancelCommunication();
  EXPECT_TRUE(cancelled->finished());
  EXPECT_EQ(log.CountContaining(LogType::Log, "Request aborted. \r\nurl="), 1);

  // Both callbacks may be null. Waiting for this exchange also gives the cancelled one time to
  // call back, which the zero count at the end rules out.
  auto silent = BaseJsonCommunication<std::string>::Send(Url("/answer.json"), RequestMethod::GET, WWWForm{}, nullptr,
                                                         nullptr, false);
  ASSERT_TRUE(StepUntil([&] { return silent->finished(); }));
  EXPECT_TRUE(silent->success());
  host.Step(5);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(cancelled->success());
}

struct FormCase {
  const char* name;
  const char* json;
  // Pairs in order, where a key may occur more than once, as the items of an array do.
  WWWForm fields;
};

class JsonToWWWForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(JsonToWWWForm, ConvertsMembersInDocumentOrder) {
  EXPECT_EQ(BaseJsonCommunication<std::string>::JsonToWWWForm(GetParam().json), GetParam().fields);
}

// An array repeats its key with "[]" for each item: "b":["p","q"] gives b[]=p and b[]=q. Null
// becomes an empty value, and a nested object becomes one field of compact JSON, {"k": 1} turning
// into {"k":1}. Empty text is accepted and gives no fields.
INSTANTIATE_TEST_SUITE_P(
    Records, JsonToWWWForm,
    ::testing::Values(
        FormCase{"Empty", "", {}},
        FormCase{"StringsArraysAndNull", R"({"a":"x","b":["p","q"],"c":null})", {{"a", "x"}, {"b[]", "p"}, {"b[]", "q"}, {"c", ""}}},
        FormCase{"NumbersAndBooleans", R"({"n":12,"f":1.5,"t":true})", {{"n", "12"}, {"f", "1.5"}, {"t", "true"}}},
        FormCase{"NestedValuesAsCompactJson", R"({"o":{"k": 1},"list":[{"k":2},3,"\"q\""]})",
                 {{"o", R"({"k":1})"}, {"list[]", R"({"k":2})"}, {"list[]", "3"}, {"list[]", R"(\"q\)"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonToWWWFormEncoding, EncodesFieldsUrlEncodedAndRejectsNonObjects) {
  const WWWForm form = BaseJsonCommunication<std::string>::JsonToWWWForm(R"({"a":"x y","b":["p","ü"],"c":null})");
  // A space becomes "+", the brackets become %5B and %5D, and "ü" is encoded by its two UTF-8
  // bytes, C3 and BC. The null member keeps its "=".
  EXPECT_EQ(ZemkoLib::EncodeWWWForm(form), "a=x+y&b%5B%5D=p&b%5B%5D=%C3%BC&c=");
  // Only an object has names for the fields, so a valid array is refused in the same way as broken
  // text.
  EXPECT_THROW(BaseJsonCommunication<std::string>::JsonToWWWForm("[1]"), std::invalid_argument);
  EXPECT_THROW(BaseJsonCommunication<std::string>::JsonToWWWForm("{oops"), std::invalid_argument);
}

}  // namespace
