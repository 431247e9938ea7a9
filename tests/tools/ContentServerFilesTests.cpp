// The content server's static files: sizes, byte ranges, streaming, the "${SERVER}" placeholder
// and paths that try to leave the project folder.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/tools/ServerFixture.hpp"
#include "tools/content-server/ProjectFiles.hpp"

namespace Orvanta::Tools::Testing {
namespace {

// The range cases below rely on this size: 2999 is the last valid offset and 3000 the first one
// past the end.
constexpr std::size_t kClipSize = 3000;

class ContentServerFilesTest : public ContentServerTest {
protected:
    void SetUp() override {
        ContentServerTest::SetUp();
        clip = PatternBytes(kClipSize);
        WriteFile(project / "media" / "clip.bin", clip);
        WriteFile(project / "empty.bin", "");
        // This file lies beside the project folder, not in it, so "../secret.txt" seen from the
        // project would reach it.
        WriteFile(temp.path() / "secret.txt", "TOP SECRET");
        StartServer();
    }

    std::string clip;
};

TEST_F(ContentServerFilesTest, HeadAnnouncesTheSizeWithoutABody) {
    const auto reply = Head(Url("/media/clip.bin"));
    EXPECT_EQ(reply.error, CURLE_OK);
    EXPECT_EQ(reply.status, 200);
    // HEAD must announce the same length that a GET would deliver, although no body follows.
    EXPECT_EQ(reply.Header("content-length"), std::to_string(kClipSize));
    EXPECT_EQ(reply.Header("accept-ranges"), "bytes");
    EXPECT_TRUE(reply.body.empty());

    const auto whole = Get(Url("/media/clip.bin"));
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, clip);
}

// One Range header with its expected answer. `first` and `last` are inclusive offsets and are read
// only for status 206; the 416 rows fill them with zeros.
struct RangeCase {
    const char* range;
    long status;
    std::size_t first;
    std::size_t last;
};

// The clip has offsets 0 to 2999. "bytes=-5" asks for the last five bytes, 2995 to 2999, and a
// suffix longer than the file yields the whole file. A start at 3000 or a suffix of zero bytes
// selects nothing and gives 416.
TEST_F(ContentServerFilesTest, RangesAnswerTheRequestedBytes) {
    const RangeCase cases[] = {
        {"bytes=0-99", 206, 0, 99},
        {"bytes=2990-", 206, 2990, 2999},
        {"bytes=-5", 206, 2995, 2999},
        {"bytes=100-999999", 206, 100, 2999},  // the end is clamped to the file
        {"bytes=-99999", 206, 0, 2999},
        {"bytes=2999-2999", 206, 2999, 2999},
        {"bytes=3000-", 416, 0, 0},
        {"bytes=-0", 416, 0, 0},
        {"bytes=5-2", 416, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        const auto reply = Get(Url("/media/clip.bin"), {std::string("Range: ") + c.range});
        ASSERT_EQ(reply.error, CURLE_OK);
        ASSERT_EQ(reply.status, c.status);
        if (c.status == 206) {
            EXPECT_EQ(reply.Header("content-range"), "bytes " + std::to_string(c.first) + "-" + std::to_string(c.last) + "/3000");
            // Both ends count, hence the + 1: 0-99 is 100 bytes and 2999-2999 is one.
            EXPECT_EQ(reply.Header("content-length"), std::to_string(c.last - c.first + 1));
            EXPECT_EQ(reply.body, clip.substr(c.first, c.last - c.first + 1));
        } else if (std::string_view(c.range) != "bytes=5-2") {  // that one the HTTP library refuses first
            // With no range to report, the header carries just the file size after the asterisk,
            // so a client can correct its request.
            EXPECT_EQ(reply.Header("content-range"), "bytes */3000");
            EXPECT_TRUE(reply.body.empty());
        }
    }

    // HEAD honours the range too: 10 to 19 inclusive is a length of 10, not the 3000 of the whole
    // clip.
    const auto head = Head(Url("/media/clip.bin"), {"Range: bytes=10-19"});
    EXPECT_EQ(head.status, 206);
    EXPECT_EQ(head.Header("content-length"), "10");
}

TEST_F(ContentServerFilesTest, EmptyFileHasNoSatisfiableRange) {
    const auto whole = Get(Url("/empty.bin"));
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.Header("content-length"), "0");
    // Even offset 0 lies past the end of an empty file, so a range fails where the plain request
    // succeeds with length 0.
    EXPECT_EQ(Get(Url("/empty.bin"), {"Range: bytes=0-"}).status, 416);
}

TEST_F(ContentServerFilesTest, LargeFileStreamsIntactAcrossChunks) {
    // Three MiB plus 17 bytes, so the size isn't a multiple of the 1 MiB chunk and the stream ends
    // with a short piece.
    const auto big = PatternBytes((3u << 20) + 17);
    WriteFile(project / "media" / "big.bin", big);

    const auto whole = Get(Url("/media/big.bin"));
    ASSERT_EQ(whole.status, 200);
    // Compared as a bool so that a failure doesn't print megabytes of binary data.
    EXPECT_TRUE(whole.body == big);

    // The range starts at 1048570 and covers 31 bytes, 6 before the boundary at 1048576 and 25
    // from it on, so a slip at the seam would show in the body.
    const std::size_t first = (1u << 20) - 6;  // across the first chunk boundary
    const auto part = Get(Url("/media/big.bin"), {"Range: bytes=" + std::to_string(first) + "-" + std::to_string(first + 30)});
    ASSERT_EQ(part.status, 206);
    EXPECT_EQ(part.body, big.substr(first, 31));
}

// The paths step upwards with plain dots, escaped dots (%2e), escaped slashes (%2f) and escaped
// backslashes (%5c). The others try a "." segment, an embedded null byte and a doubled leading
// slash.
TEST_F(ContentServerFilesTest, PathsOutsideTheProjectFolderAreRefused) {
    const char* paths[] = {
        "/../secret.txt",
        "/media/../../secret.txt",
        "/%2e%2e/secret.txt",
        "/media/%2E%2E/%2E%2E/secret.txt",
        "/..%2fsecret.txt",
        "/media/..%5c..%5csecret.txt",
        "/media/./clip.bin",
        "/media/clip.bin%00.txt",
        "//secret.txt",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // Without pathAsIs libcurl would resolve the dot segments itself, and the server would
        // never see these paths as written.
        const auto reply = Send({.url = Url(path), .pathAsIs = true});
        ASSERT_EQ(reply.error, CURLE_OK);
        // Refusing the path and not finding it are both accepted here; the plain upward step is
        // pinned to 400 after the loop.
        EXPECT_TRUE(reply.status == 400 || reply.status == 404) << reply.status;
        EXPECT_EQ(reply.body.find("TOP SECRET"), std::string::npos);
    }
    EXPECT_EQ(Send({.url = Url("/../secret.txt"), .pathAsIs = true}).status, 400);
}

// A folder isn't listed, with or without the trailing slash, and neither is the project root.
TEST_F(ContentServerFilesTest, MissingFilesAndFoldersAreNotFound) {
    for (const char* path : {"/nothing.bin", "/media", "/media/", "/"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Get(Url(path)).status, 404);
    }
}

TEST_F(ContentServerFilesTest, JsonFilesNameThisServer) {
    WriteFile(project / "data" / "list.json", R"({"clip": "${SERVER}/media/clip.bin", "again": "${SERVER}"})");

    const auto reply = Get(Url("/data/list.json"));
    ASSERT_EQ(reply.status, 200);
    // Only the start is compared, so a parameter such as a charset may follow the media type.
    EXPECT_EQ(reply.Header("content-type").rfind("application/json", 0), 0u);
    const auto json = nlohmann::json::parse(reply.body);
    EXPECT_EQ(json["clip"], server->baseUrl() + "/media/clip.bin");
    EXPECT_EQ(json["again"], server->baseUrl());
    // The placeholder and the address differ in length, so HEAD must report the size after the
    // replacement and not the size on disk.
    EXPECT_EQ(Head(Url("/data/list.json")).Header("content-length"), std::to_string(reply.body.size()));

    // Other files are served byte for byte.
    WriteFile(project / "data" / "note.txt", "${SERVER}");
    EXPECT_EQ(Get(Url("/data/note.txt")).body, "${SERVER}");
}

TEST(SubstituteServer, ReplacesEveryPlaceholderAndNothingElse) {
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    // Incomplete placeholders such as "${SERVE}" stay as they are, and in "$${SERVER}}" only the
    // inner part is replaced, leaving the outer "$" and "}".
    for (const Case& c : {Case{"", ""}, Case{"${SERVER}", "http://h"}, Case{"${SERVER}${SERVER}/a", "http://hhttp://h/a"},
                          Case{"x${SERVE}y${SERVER", "x${SERVE}y${SERVER"}, Case{"$${SERVER}}", "$http://h}"},
                          Case{"a ${SERVER}/m.mp4 b", "a http://h/m.mp4 b"}}) {
        EXPECT_EQ(SubstituteServer(c.text, "http://h"), c.expected) << c.text;
    }
    // An address that looks like the placeholder is not replaced again.
    EXPECT_EQ(SubstituteServer("${SERVER}|${SERVER}", "${SERVER}"), "${SERVER}|${SERVER}");
}

TEST(SubstituteServer, EndsEarlyWhenItsServerStops) {
    std::string large;
    // Builds close to five million characters, enough text for the stop callback to be asked more
    // than once during one replacement.
    for (int i = 0; i < 200000; ++i) large += "\"${SERVER}/media/" + std::to_string(i) + "\",";
    int asked = 0;
    // The callback says no the first time and yes the second. The result is then empty, and the
    // count of 2 shows that it isn't asked again after a yes.
    EXPECT_FALSE(SubstituteServer(large, "http://h", [&] { return ++asked >= 2; }));
    EXPECT_EQ(asked, 2);
    const auto whole = SubstituteServer(large, "http://h", [] { return false; });
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->find("${SERVER}"), std::string::npos);
    // A callback that never stops the work must give the same text as the overload without one.
    EXPECT_EQ(*whole, SubstituteServer(large, "http://h"));
}

}  // namespace
}  // namespace Orvanta::Tools::Testing
