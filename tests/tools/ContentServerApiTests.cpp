// The content server's API: root document, registration, device variables and error reports,
// with the state kept across a restart and device codes masked in the console log.

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/tools/ServerFixture.hpp"

namespace Orvanta::Tools::Testing {
namespace {

using nlohmann::json;

// Runs each test against a live server over HTTP. The helpers wrap the device exchanges, so a test
// can work with codes and (name, value) pairs instead of forms and JSON text.
class ContentServerApiTest : public ContentServerTest {
protected:
    // The base set-up comes first, then the server starts. A test that calls StartServer again
    // gets a restart on the same project folder.
    void SetUp() override {
        ContentServerTest::SetUp();
        StartServer();
    }

    // Expects HTTP status 200 even for refused requests, because this API reports a refusal inside
    // the JSON answer. A body that is no JSON gives a discarded value instead of an exception.
    json PostJson(std::string_view path, const FormFields& fields) {
        const auto reply = PostForm(Url(path), fields);
        EXPECT_EQ(reply.error, CURLE_OK);
        EXPECT_EQ(reply.status, 200);
        return json::parse(reply.body, nullptr, false);
    }

    // Checks only the transfer, not the HTTP status. Tests that care about the status call Get
    // directly.
    json GetJson(std::string_view path) {
        const auto reply = Get(Url(path));
        EXPECT_EQ(reply.error, CURLE_OK);
        return json::parse(reply.body, nullptr, false);
    }

    // An empty code asks for a new one. The return value is the code the server answers with,
    // which differs from the one sent when the server does not know it, and is empty when the
    // answer has none.
    std::string Register(const std::string& code) {
        const auto answer = PostJson("/api/device", {{"deviceCode", code},
                                                     {"platform", "Pico Neo"},
                                                     {"hardware", "Android _ Neo _ OS _ PicoVR _ Neo"},
                                                     {"appVersion", "1.2.3"}});
        return answer.value("deviceCode", "");
    }

    // The list travels as JSON text inside one form field, hence the dump.
    json SendVariables(const std::string& code, const json& variables) {
        return PostJson("/api/device/variables", {{"deviceCode", code}, {"variables", variables.dump()}});
    }

    static json Variable(const std::string& name, const std::string& value) {
        return {{"var", name}, {"value", value}, {"scope", "persistent"}, {"scopeObjectId", 0}};
    }

    // The variables answer as (name, value) pairs in order.
    std::vector<std::pair<std::string, std::string>> ReadVariables(const std::string& code) {
        const auto answer = GetJson("/api/device/variables?deviceCode=" + code);
        // A missing success field counts as false, and the whole answer is printed on failure.
        EXPECT_EQ(answer.value("success", false), true) << answer.dump();
        std::vector<std::pair<std::string, std::string>> items;
        for (const auto& item : answer.value("items", json::array())) {
            items.emplace_back(item.at("var").get<std::string>(), item.at("value").get<std::string>());
        }
        return items;
    }
};

TEST_F(ContentServerApiTest, RootDocumentCarriesTheEnvelopeOnBothPaths) {
    // The file has no success, code or reason, so those have to come from the server. ${SERVER} in
    // a media address must turn into the server's base URL.
    WriteFile(project / "root.json",
              R"({"updated": 5, "settings": {"startScene": 3}, "scenes": [], "media": [{"mediaId": 1, "url": "${SERVER}/media/a.mp4"}]})");
    for (const char* path : {"/api/v5/media", "/api/v5/debug/media"}) {
        SCOPED_TRACE(path);
        const auto answer = GetJson(path);
        EXPECT_EQ(answer["success"], true);
        EXPECT_EQ(answer["code"], 0);
        EXPECT_EQ(answer["reason"], "");
        EXPECT_EQ(answer["updated"], 5);
        EXPECT_EQ(answer["settings"]["startScene"], 3);
        EXPECT_EQ(answer["media"][0]["url"], server->baseUrl() + "/media/a.mp4");
    }
}

TEST_F(ContentServerApiTest, RootDocumentWithItsOwnEnvelopeOrBrokenJsonIsServedAsItStands) {
    // A file that already has these fields keeps them: success stays false and the code stays 7
    // instead of becoming true and 0.
    WriteFile(project / "root.json", R"({"success": false, "code": 7, "reason": "closed"})");
    const auto refused = GetJson("/api/v5/media");
    EXPECT_EQ(refused["success"], false);
    EXPECT_EQ(refused["code"], 7);

    // Written while the server runs, and the next request must show it, so the document is not
    // held from the first read. The broken text is compared through Get because parsing would lose
    // it.
    WriteFile(project / "root.json", "{broken");
    const auto broken = Get(Url("/api/v5/media"));
    EXPECT_EQ(broken.status, 200);
    EXPECT_EQ(broken.body, "{broken");
}

TEST_F(ContentServerApiTest, MissingRootDocumentIsNotFound) {
    const auto reply = Get(Url("/api/v5/media"));
    EXPECT_EQ(reply.status, 404);
    // The 404 still has a JSON body, so a client can read the refusal in the usual form.
    EXPECT_EQ(json::parse(reply.body)["success"], false);
}

TEST_F(ContentServerApiTest, RegistrationIssuesAndRemembersCodesAcrossARestart) {
    // Covers the three ways to register: an empty code gets a new one, an issued code comes back
    // unchanged, and a code this server never issued is replaced by a new one that also differs
    // from the first.
    const auto first = Register("");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(Register(first), first);

    const auto other = Register("NOT-ISSUED-HERE");
    EXPECT_FALSE(other.empty());
    EXPECT_NE(other, "NOT-ISSUED-HERE");
    EXPECT_NE(other, first);

    // Both codes must still be known after the restart, so they cannot live in memory alone.
    StartServer();
    EXPECT_EQ(Register(first), first);
    EXPECT_EQ(Register(other), other);

    // Five registrations were sent in all, but only the two after the restart are listed: the
    // request record starts afresh with each server.
    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].fields.at("platform"), "Pico Neo");
    EXPECT_EQ(requests[0].fields.at("appVersion"), "1.2.3");
}

TEST_F(ContentServerApiTest, RegistrationRecordComesFromTheProjectFile) {
    // The file supplies the texts, settings and hubs, while its deviceCode must not win over the
    // one the server issues. ${SERVER} is filled in at both places inside the hub, including the
    // nested apiUrl.
    WriteFile(project / "registration.json", R"({
        "deviceCode": "IGNORED",
        "multiHubText1": "Pick a project",
        "multiHubText2": "second",
        "multiHubPlaceholderText": "none yet",
        "settings": {"showProjectLibraryButton": "never"},
        "hubs": [{"hubName": "Demo", "iconUrl": "${SERVER}/icon.png", "apiSetting": {"apiUrl": "${SERVER}"}}]})");
    const auto answer = PostJson("/api/device", {{"deviceCode", ""}});
    EXPECT_NE(answer["deviceCode"], "IGNORED");
    EXPECT_EQ(answer["multiHubText1"], "Pick a project");
    EXPECT_EQ(answer["multiHubText2"], "second");
    EXPECT_EQ(answer["multiHubPlaceholderText"], "none yet");
    EXPECT_EQ(answer["settings"]["showProjectLibraryButton"], "never");
    EXPECT_EQ(answer["hubs"][0]["iconUrl"], server->baseUrl() + "/icon.png");
    EXPECT_EQ(answer["hubs"][0]["apiSetting"]["apiUrl"], server->baseUrl());
}

TEST_F(ContentServerApiTest, ProjectsUnderFoldersAnswerWithTheirOwnRootDocument) {
    WriteFile(project / "root.json", R"({"updated": 1, "scenes": []})");
    // The update numbers tell the two projects apart: 1 for the root and 2 for the folder.
    WriteFile(project / "garden" / "root.json", R"({"updated": 2, "scenes": []})");
    EXPECT_EQ(GetJson("/api/v5/media")["updated"], 1);
    for (const char* path : {"/garden/api/v5/media", "/garden/api/v5/debug/media"}) {
        const auto answer = GetJson(path);
        EXPECT_EQ(answer["updated"], 2) << path;
        EXPECT_EQ(answer["success"], true) << path;
    }
    EXPECT_EQ(Get(Url("/absent/api/v5/debug/media")).status, 404);
    // %2e%2e decodes to "..", which would lead above the project folder. It must be answered like
    // a folder that does not exist.
    EXPECT_EQ(Get(Url("/%2e%2e/api/v5/debug/media")).status, 404);
    // The device exchanges are shared by every project.
    const std::string code = Register("");
    // Sent under /garden but read back without the folder, which shows that both paths reach the
    // same stored variables.
    EXPECT_EQ(PostJson("/garden/api/device/variables", {{"deviceCode", code}, {"variables", json::array({Variable("a", "1")}).dump()}})
                  .value("success", false),
              true);
    EXPECT_EQ(ReadVariables(code), (std::vector<std::pair<std::string, std::string>>{{"a", "1"}}));
    // Other paths under a folder are files as before.
    WriteFile(project / "garden" / "api" / "note.txt", "plain");
    // Only the known API paths below a folder are special; a file that merely lies in a folder
    // named api is still delivered.
    EXPECT_EQ(Get(Url("/garden/api/note.txt")).body, "plain");
}

TEST_F(ContentServerApiTest, ChosenRegistrationFileWithThePortPlaceholder) {
    // ${PORT} stands for the port alone, so the host name written in the file stays as it is,
    // unlike with ${SERVER}.
    WriteFile(project / "library" / "registration.json",
              R"({"hubs": [{"hubName": "Other", "apiSetting": {"apiUrl": "http://localhost:${PORT}/other"}}]})");
    // A server of its own, because the registration file is chosen when the server is constructed.
    // The path is relative to the project folder.
    ContentServer chosen({.projectFolder = project, .registrationFile = "library/registration.json", .log = [](const std::string&) {}});
    ASSERT_TRUE(chosen.Start());
    const auto reply = PostForm(chosen.Url("/api/device"), {{"deviceCode", ""}});
    const auto answer = json::parse(reply.body, nullptr, false);
    EXPECT_EQ(answer["hubs"][0]["apiSetting"]["apiUrl"], "http://localhost:" + std::to_string(chosen.port()) + "/other");

    // This path leaves the project folder. The server still starts and answers with the default
    // registration, recognised by its hub name "project".
    ContentServer outside({.projectFolder = project, .registrationFile = "../registration.json", .log = [](const std::string&) {}});
    ASSERT_TRUE(outside.Start());
    const auto fallback = json::parse(PostForm(outside.Url("/api/device"), {{"deviceCode", ""}}).body, nullptr, false);
    EXPECT_EQ(fallback["hubs"][0]["hubName"], "project") << "a file outside the project folder is not read";
}

// With no registration file the texts are empty and the single hub points back to this server. The
// settings field is absent rather than empty.
TEST_F(ContentServerApiTest, DefaultRegistrationListsThisServer) {
    const auto answer = PostJson("/api/device", {{"deviceCode", ""}});
    EXPECT_EQ(answer["multiHubText1"], "");
    EXPECT_EQ(answer["multiHubPlaceholderText"], "");
    ASSERT_EQ(answer["hubs"].size(), 1u);
    EXPECT_EQ(answer["hubs"][0]["hubName"], "project");
    EXPECT_EQ(answer["hubs"][0]["apiSetting"]["apiUrl"], server->baseUrl());
    EXPECT_FALSE(answer.contains("settings"));
}

TEST_F(ContentServerApiTest, VariablesRoundTripPerDeviceAndSurviveARestart) {
    const auto a = Register("");
    const auto b = Register("");
    // A registered device that has stored nothing is no error: it gets success, an empty list and
    // timestamp 0.
    const auto fresh = GetJson("/api/device/variables?deviceCode=" + a);
    EXPECT_EQ(fresh["success"], true);
    EXPECT_TRUE(fresh["items"].empty());
    EXPECT_EQ(fresh["timestamp"], 0);

    // A write merges by name. The first write stores score 3 and seen true; the later one names
    // only score, so score becomes 4 while seen keeps its value and its place. The other device
    // has its own score of 9 throughout.
    EXPECT_EQ(SendVariables(a, json::array({Variable("score", "3"), Variable("seen", "true")}))["success"], true);
    EXPECT_EQ(SendVariables(b, json::array({Variable("score", "9")}))["success"], true);
    EXPECT_EQ(SendVariables(a, json::array({Variable("score", "4")}))["success"], true);

    using Items = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ReadVariables(a), (Items{{"score", "4"}, {"seen", "true"}}));
    EXPECT_EQ(ReadVariables(b), (Items{{"score", "9"}}));
    const auto answer = GetJson("/api/device/variables?deviceCode=" + a);
    EXPECT_GT(answer["timestamp"].get<std::int64_t>(), 0);
    EXPECT_EQ(answer["items"][0]["scope"], "persistent");
    EXPECT_EQ(answer["items"][0]["scopeObjectId"], 0);

    // The same values must come back from a new server, for both devices.
    StartServer();
    EXPECT_EQ(ReadVariables(a), (Items{{"score", "4"}, {"seen", "true"}}));
    EXPECT_EQ(ReadVariables(b), (Items{{"score", "9"}}));
}

TEST_F(ContentServerApiTest, BadVariablesExchangesFailInTheEnvelopeAndKeepStoredValues) {
    const auto known = Register("");
    // A valid value stored first, so the end of the test can show that none of the rejected writes
    // changed it.
    SendVariables(known, json::array({Variable("score", "3")}));

    struct Case {
        const char* name;
        // Held as a function so that the request runs inside the loop, where the trace names the
        // case if a check fails.
        std::function<json()> exchange;
        int code;
    };
    const Case cases[] = {
        {"read, unknown device", [&] { return GetJson("/api/device/variables?deviceCode=NOPE"); }, 404},
        {"read, no device code", [&] { return GetJson("/api/device/variables"); }, 400},
        {"write, unknown device", [&] { return SendVariables("NOPE", json::array({Variable("x", "1")})); }, 404},
        {"write, no device code",
         [&] { return PostJson("/api/device/variables", {{"variables", "[]"}}); }, 400},
        {"write, malformed list",
         [&] { return PostJson("/api/device/variables", {{"deviceCode", known}, {"variables", "[{\"var\":"}}); }, 400},
        {"write, not a list",
         [&] { return PostJson("/api/device/variables", {{"deviceCode", known}, {"variables", R"({"var":"score"})"}}); }, 400},
        {"write, item without a name",
         [&] { return PostJson("/api/device/variables", {{"deviceCode", known}, {"variables", R"([{"value":"5"}])"}}); }, 400},
    };
    // An unknown device gives 404; a missing device code or an unusable list gives 400. Each
    // answer also needs a reason that is not empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = c.exchange();
        EXPECT_EQ(answer["success"], false);
        EXPECT_EQ(answer["code"], c.code);
        EXPECT_FALSE(answer["reason"].get<std::string>().empty());
    }
    using Items = std::vector<std::pair<std::string, std::string>>;
    // The malformed list, the object in place of a list and the item without a name were all sent
    // for this device, yet score is still 3.
    EXPECT_EQ(ReadVariables(known), (Items{{"score", "3"}}));
}

TEST_F(ContentServerApiTest, ReportsAreAppendedAsJsonLines) {
    const std::string longTrace(20000, 't');  // beyond the HTTP library's own form size limit
    // The order of the fields matters here, since the error code is changed by its index below.
    // The device code was never registered, and the report is accepted all the same.
    FormFields report{{"deviceCode", "DEVICE-1234"}, {"deviceName", "Neo"},  {"deviceOS", "Android 10"},
                      {"appVersion", "1.2.3"},       {"apiUrl", "http://x"}, {"errorCode", "102"},
                      {"userMsg", "Something & went wrong"}, {"techMsg", "step 4"}, {"stackTrace", longTrace}};
    EXPECT_EQ(PostJson("/api/device/report", report)["success"], true);
    // Entry 5 is errorCode, counted from 0. A report with code 0 has to be logged like any other.
    report[5].second = "0";
    EXPECT_EQ(PostJson("/api/device/report", report)["success"], true);

    std::ifstream in(server->reportLogPath());
    std::vector<json> lines;
    // Each line is parsed by itself, so a report that spilled over several lines would throw here.
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["deviceCode"], "DEVICE-1234");
    EXPECT_EQ(lines[0]["errorCode"], "102");
    // The '&' separates fields in a form body, so this text arrives whole only if it is encoded
    // and decoded properly.
    EXPECT_EQ(lines[0]["userMsg"], "Something & went wrong");
    EXPECT_EQ(lines[0]["stackTrace"], longTrace);
    EXPECT_EQ(lines[1]["errorCode"], "0");
}

TEST_F(ContentServerApiTest, ConsoleLogMasksDeviceCodes) {
    const auto code = Register("");
    // The mask below leaves the last four characters readable. A shorter code would make the
    // unsigned subtraction wrap round.
    ASSERT_GT(code.size(), 4u);
    GetJson("/api/device/variables?deviceCode=" + code);
    SendVariables(code, json::array({Variable("score", "3")}));
    PostJson("/api/device/report", {{"deviceCode", code}, {"errorCode", "1"}});

    // A code of ten characters becomes six stars followed by its last four.
    const auto masked = std::string(code.size() - 4, '*') + code.substr(code.size() - 4);
    std::size_t linesWithCode = 0;
    for (const auto& line : LogLines()) {
        EXPECT_EQ(line.find(code), std::string::npos) << line;
        if (line.find(masked) != std::string::npos) ++linesWithCode;
    }
    // Registration, read, write and report each involve the code, so at least four lines must show
    // it masked. Without this check, a log that left the code out entirely would pass too.
    EXPECT_GE(linesWithCode, 4u);
}

}  // namespace
}  // namespace Orvanta::Tools::Testing
