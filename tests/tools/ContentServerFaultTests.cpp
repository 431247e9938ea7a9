// Fault injection of the content server (programmatic and over the control endpoint), the
// request log, and stopping while answers are held open.

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/tools/ServerFixture.hpp"

namespace Orvanta::Tools::Testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The clip is far longer than the 5 and 10 byte cuts used below, so a shortened body can't be
// mistaken for the whole one.
constexpr std::size_t kClipSize = 3000;

// gtest builds a new fixture for each test, so injected faults and logged requests don't carry
// over from one test to the next.
class ContentServerFaultTest : public ContentServerTest {
protected:
    void SetUp() override {
        // The base SetUp must run first: it sets `project` and creates the folder that the two
        // files below go into.
        ContentServerTest::SetUp();
        clip = PatternBytes(kClipSize);
        WriteFile(project / "media" / "clip.bin", clip);
        WriteFile(project / "root.json", R"({"settings": {}, "scenes": [], "media": []})");
        StartServer();
    }

    // Waits (bounded) until the server has received `count` requests of the path.
    void AwaitRequests(std::string_view path, std::size_t count) {
        // Polls about once a millisecond and gives up after 5000 rounds, so a request that never
        // arrives fails the test after some seconds instead of hanging it.
        for (int i = 0; i < 5000 && server->RequestCount(path) < count; ++i) std::this_thread::sleep_for(1ms);
        // A fatal assertion returns only from this helper; the calling test goes on with its next
        // statement.
        ASSERT_GE(server->RequestCount(path), count);
    }

    json Control(std::string_view command, const std::string& body) {
        const auto reply = Send({.method = "POST", .url = Url(command), .body = body});
        // With exceptions turned off, a body that isn't JSON comes back as a discarded value
        // instead of throwing here.
        return json::parse(reply.body, nullptr, false);
    }

    std::string clip;
};

// For each path the answer is fetched once without a fault as the reference. Each fault is then
// injected, checked against that reference and cleared, and the reference answer has to come back
// before the next case starts.
TEST_F(ContentServerFaultTest, EachFaultKindShapesTheAnswer) {
    struct Case {
        const char* name;
        Fault fault;
        std::function<void(const HttpReply&, std::string_view normalBody)> check;
    };
    const Case cases[] = {
        {"status 500", Fault::Status(500),
         [](const HttpReply& r, std::string_view) { EXPECT_EQ(r.status, 500); }},
        {"status 404", Fault::Status(404),
         [](const HttpReply& r, std::string_view) { EXPECT_EQ(r.status, 404); }},
        {"garbage", Fault::Garbage(),
         [](const HttpReply& r, std::string_view) {
             // The status stays 200, so a client notices this fault only when it tries to parse
             // the body.
             EXPECT_EQ(r.status, 200);
             EXPECT_EQ(r.body, Fault::kDefaultGarbage);
             EXPECT_TRUE(json::parse(r.body, nullptr, false).is_discarded());
         }},
        {"chosen garbage", Fault::Garbage("{not json"),
         [](const HttpReply& r, std::string_view) { EXPECT_EQ(r.body, "{not json"); }},
        {"web page", Fault::Garbage("<html></html>").WithContentType("text/html"),
         [](const HttpReply& r, std::string_view) {
             EXPECT_EQ(r.status, 200);
             EXPECT_EQ(r.Header("content-type"), "text/html");
             EXPECT_EQ(r.body, "<html></html>");
         }},
        {"empty", Fault::Empty(),
         [](const HttpReply& r, std::string_view) {
             // An empty answer is a complete one: libcurl reports no transport error, unlike the
             // truncated and stalled cases below.
             EXPECT_EQ(r.error, CURLE_OK);
             EXPECT_EQ(r.status, 200);
             EXPECT_TRUE(r.body.empty());
         }},
        {"truncated", Fault::TruncateAfter(10),
         [](const HttpReply& r, std::string_view normal) {
             // The header still announces the full size while only 10 bytes arrive. For the clip
             // that is 10 of 3000, which libcurl reports as a partial file.
             EXPECT_EQ(r.error, CURLE_PARTIAL_FILE);
             EXPECT_EQ(r.Header("content-length"), std::to_string(normal.size()));
             EXPECT_EQ(r.body, normal.substr(0, 10));
         }},
        {"stalled until its time-out", Fault::Stall(100ms),
         [](const HttpReply& r, std::string_view normal) {
             // The status and full length are sent but no body byte follows. When the stall ends,
             // the connection closes with the promised bytes missing, hence a partial file with an
             // empty body.
             EXPECT_EQ(r.error, CURLE_PARTIAL_FILE);
             EXPECT_EQ(r.status, 200);
             EXPECT_EQ(r.Header("content-length"), std::to_string(normal.size()));
             EXPECT_TRUE(r.body.empty());
         }},
        {"paused mid-way, then the rest", Fault::PauseAfter(10, 100ms),
         [](const HttpReply& r, std::string_view normal) {
             // Unlike a stall, a pause with a time ends by sending the remaining bytes, so the
             // client sees an ordinary complete answer.
             EXPECT_EQ(r.status, 200);
             EXPECT_EQ(r.body, normal);
         }},
        {"delayed", Fault::Delay(100ms),
         [](const HttpReply& r, std::string_view normal) {
             EXPECT_EQ(r.status, 200);
             EXPECT_EQ(r.body, normal);
         }},
    };
    // One path is a file on disk and the other an API answer, so both kinds of body go through the
    // same faults.
    for (const char* path : {"/media/clip.bin", "/api/v5/media"}) {
        const auto normal = Get(Url(path)).body;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(path) + ", " + c.name);
            server->InjectFault(path, c.fault);
            // The steady clock can't be set back, so an adjustment of the system time can't spoil
            // the measured duration.
            const auto started = std::chrono::steady_clock::now();
            const auto reply = Get(Url(path));
            // Only a lower bound is checked, because a busy machine may answer much later than the
            // delay asks for.
            if (c.fault.delay > 0ms) {
                EXPECT_GE(std::chrono::steady_clock::now() - started, c.fault.delay);
            }
            c.check(reply, normal);
            server->ClearFaults();
            EXPECT_EQ(Get(Url(path)).body, normal);
        }
    }
}

// A fault on "/media" also covers "/media/clip.bin", and the stall is given no duration, so the
// client's 200 ms limit is what ends the exchange.
TEST_F(ContentServerFaultTest, StalledAnswerEndsWhenTheClientGivesUp) {
    server->InjectFault("/media", Fault::Stall());
    const auto reply = Send({.url = Url("/media/clip.bin"), .timeoutMs = 200});
    EXPECT_EQ(reply.error, CURLE_OPERATION_TIMEDOUT);
    server->ClearFaults();
    // The server must still answer normally after a client has walked away from a held answer.
    EXPECT_EQ(Get(Url("/media/clip.bin")).body, clip);
}

TEST_F(ContentServerFaultTest, CountedFaultAppliesToTheNextRequestsOnly) {
    // Two of the four requests use up the fault, so the third and fourth get the normal answer
    // without a call to ClearFaults.
    server->InjectFault("/api/v5/media", Fault::Status(500).Times(2));
    std::vector<long> statuses;
    for (int i = 0; i < 4; ++i) statuses.push_back(Get(Url("/api/v5/media")).status);
    EXPECT_EQ(statuses, (std::vector<long>{500, 500, 200, 200}));
}

TEST_F(ContentServerFaultTest, LongestCoveringPrefixWins) {
    server->InjectFault("/api", Fault::Status(503));
    server->InjectFault("/api/v5", Fault::Status(404));
    // Both prefixes cover this path and the longer one decides: 404, not 503. "/api/device" is
    // covered by "/api" alone and gets 503, and the clip is covered by neither.
    EXPECT_EQ(Get(Url("/api/v5/media")).status, 404);
    EXPECT_EQ(PostForm(Url("/api/device"), {{"deviceCode", ""}}).status, 503);
    EXPECT_EQ(Get(Url("/media/clip.bin")).status, 200);

    server->InjectFault("/api/v5", Fault::Status(500));  // replaces the fault of the same prefix
    EXPECT_EQ(Get(Url("/api/v5/media")).status, 500);

    // One call removes the faults of both prefixes, which the two requests below check separately.
    server->ClearFaults();
    EXPECT_EQ(Get(Url("/api/v5/media")).status, 200);
    EXPECT_EQ(PostForm(Url("/api/device"), {{"deviceCode", ""}}).status, 200);
}

TEST_F(ContentServerFaultTest, ControlEndpointInjectsAndClearsFaults) {
    // A count of 1 is used up by the first request, so the second one already succeeds.
    EXPECT_EQ(Control("/__control/fault", R"({"path": "/media", "status": 500, "count": 1})")["success"], true);
    EXPECT_EQ(Get(Url("/media/clip.bin")).status, 500);
    EXPECT_EQ(Get(Url("/media/clip.bin")).status, 200);

    EXPECT_EQ(Control("/__control/fault", R"({"path": "/media", "body": "truncate", "truncateAfter": 5})")["success"], true);
    // The client keeps the 5 bytes that arrived before the cut; after the clear command the same
    // request yields the 3000 bytes again.
    EXPECT_EQ(Get(Url("/media/clip.bin")).body, clip.substr(0, 5));
    EXPECT_EQ(Control("/__control/clear", "")["success"], true);
    EXPECT_EQ(Get(Url("/media/clip.bin")).body, clip);

    // In turn: no JSON, no path, a path without its leading slash, an unknown body kind, a status
    // outside the HTTP range, a negative delay and a status of the wrong type.
    for (const char* bad : {"not json", R"({"status": 500})", R"({"path": "media"})", R"({"path": "/m", "body": "odd"})",
                            R"({"path": "/m", "status": 7})", R"({"path": "/m", "delayMs": -1})", R"({"path": "/m", "status": "500"})"}) {
        SCOPED_TRACE(bad);
        const auto reply = Send({.method = "POST", .url = Url("/__control/fault"), .body = bad});
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(json::parse(reply.body)["success"], false);
    }
    // A refused command must not leave a fault behind on the clip.
    EXPECT_EQ(Get(Url("/media/clip.bin")).status, 200);
    // Control requests stay out of the log, so the counts a test reads aren't changed by its own
    // commands.
    EXPECT_EQ(server->RequestCount("/__control/fault"), 0u);
}

TEST_F(ContentServerFaultTest, RequestLogRecordsMethodPathAndFields) {
    Get(Url("/media/clip.bin?from=test&n=1"));
    PostForm(Url("/api/device"), {{"deviceCode", "ABC"}, {"platform", "Pico Neo 3"}, {"appVersion", "2.0 beta&x"}});
    Get(Url("/media/clip.bin"));

    // The query isn't part of the logged path, so the requests with and without one count together
    // as 2.
    EXPECT_EQ(server->RequestCount("/media/clip.bin"), 2u);
    EXPECT_EQ(server->RequestCount("/api/device"), 1u);
    EXPECT_EQ(server->RequestCount("/nothing"), 0u);
    const auto requests = server->Requests();
    // Fatal on purpose: the indexing below would run past the end of a shorter list.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/media/clip.bin");
    EXPECT_EQ(requests[0].fields, (std::map<std::string, std::string>{{"from", "test"}, {"n", "1"}}));
    EXPECT_EQ(requests[1].method, "POST");
    // The form travels escaped, with "&" sent as "%26", and the log must hold the decoded values.
    // The map sorts by name, so the order of sending doesn't matter here.
    EXPECT_EQ(requests[1].fields, (std::map<std::string, std::string>{
                                      {"appVersion", "2.0 beta&x"}, {"deviceCode", "ABC"}, {"platform", "Pico Neo 3"}}));

    // The same log read over HTTP; index 1 is again the form post.
    const auto listed = json::parse(Get(Url("/__control/requests")).body);
    EXPECT_EQ(listed["counts"]["/media/clip.bin"], 2);
    EXPECT_EQ(listed["requests"][1]["fields"]["platform"], "Pico Neo 3");

    server->ClearRequests();
    EXPECT_EQ(server->RequestCount("/media/clip.bin"), 0u);
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(ContentServerFaultTest, StopEndsAnswersThatAreHeldOpen) {
    struct Case {
        const char* name;
        Fault fault;
    };
    // Left alone, these answers would stay open for minutes or longer, so the loop finishes
    // quickly only if Stop ends them.
    const Case cases[] = {{"stall", Fault::Stall()}, {"delay", Fault::Delay(10min)}, {"pause", Fault::PauseAfter(10)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs a new server because the previous round stopped its own.
        StartServer();
        server->InjectFault("/media", c.fault);
        // Send blocks, so it runs on a second thread. The URL is built here and captured by value,
        // which keeps that thread away from `server` while it is being stopped.
        auto pending = std::async(std::launch::async, [url = Url("/media/clip.bin")] {
            return Send({.url = url, .timeoutMs = 10 * 60 * 1000});
        });
        // Stopping before the request has arrived would test nothing, as no answer would be held
        // open yet.
        AwaitRequests("/media/clip.bin", 1);
        server->Stop();
        const auto reply = pending.get();
        // Either a transport error or another status will do; only a seemingly complete 200 would
        // hide from the client that the answer was cut off.
        EXPECT_FALSE(reply.error == CURLE_OK && reply.status == 200) << reply.error << " " << reply.status;
        EXPECT_FALSE(server->running());
    }
}

}  // namespace
}  // namespace Orvanta::Tools::Testing
