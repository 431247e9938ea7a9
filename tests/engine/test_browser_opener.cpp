// The system browser: which addresses are handed over, the argument vector it is handed over in,
// and the real start through fork and exec, here of a stand-in opener found first on the PATH that
// writes its arguments to a file (no browser is ever started).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/BrowserOpener.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/TestFiles.hpp"

namespace {

using Engine::Platform::BrowserOpener;

class BrowserOpenerTest : public testing::Test {
 protected:
  void SetUp() override {
    BrowserOpener::SetLauncherForTests([this](const std::vector<std::string>& argv) {
      calls.push_back(argv);
      return true;
    });
  }
  void TearDown() override { BrowserOpener::SetLauncherForTests({}); }
  std::vector<std::vector<std::string>> calls;
};

TEST_F(BrowserOpenerTest, OnlyHttpAndHttpsAddressesAreHandedOver) {
  struct Case {
    std::string address;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"https://example.org/orvanta-demo", true},
      {"http://example.org", true},
      {"HTTPS://Example.org/Path?q=1#top", true},
      {"  https://example.org/\n", true},  // blanks around the address are not part of it
      {"", false},
      {"   ", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org/file", false},
      {"example.org", false},
      {"https:example.org", false},
      {"https://", false},
      {"https:///path", false},
      {"https://exa mple.org", false},
      {"https://example.org/\x01", false},
      {"https://example.org/" + std::string(BrowserOpener::kMaxAddressBytes, 'a'), false},
      {"https://example.org/" + std::string(100 * 1024, 'a'), false},
  };
  for (const Case& c : cases) {
    calls.clear();
    OrvantaTest::LogCapture log;
    EXPECT_EQ(BrowserOpener::Open(c.address), c.opens) << c.address.substr(0, 60);
    EXPECT_EQ(calls.size(), c.opens ? 1u : 0u) << c.address.substr(0, 60);
    if (!c.opens) {
      EXPECT_EQ(log.Count(Engine::LogType::Warning, "nothing is opened"), 1) << c.address.substr(0, 60);
    }
  }
}

TEST_F(BrowserOpenerTest, ShellCharactersReachTheOpenerAsOneArgument) {
  const std::string address = "https://example.org/a;rm${IFS}-rf$(id)`id`|x&y>z'\"";
  ASSERT_TRUE(BrowserOpener::Open(address));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{"xdg-open", address}));
}

// The real start, through a stand-in opener on the PATH.
class BrowserOpenerProcess : public testing::Test {
 protected:
  void SetUp() override {
    BrowserOpener::SetLauncherForTests({});
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    if (const char* guard = std::getenv("ORV_NO_BROWSER")) oldGuard_ = guard;
    ::unsetenv("ORV_NO_BROWSER");
  }
  void TearDown() override {
    ::setenv("PATH", oldPath_.c_str(), 1);
    if (oldGuard_) ::setenv("ORV_NO_BROWSER", oldGuard_->c_str(), 1);
  }
  // A stand-in "xdg-open" that writes each argument on a line of its own into args.txt.
  void InstallStandIn() {
    const std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                               (folder / "args.tmp").string() + "'\nmv '" + (folder / "args.tmp").string() + "' '" +
                               (folder / "args.txt").string() + "'\n";
    OrvantaTest::WriteFile(folder / "xdg-open", script);
    ::chmod((folder / "xdg-open").c_str(), 0755);
    ::setenv("PATH", (folder.path().string() + ":" + oldPath_).c_str(), 1);
  }
  std::string ArgsWritten() {
    // The opener runs detached; it has written its file within a moment.
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(folder / "args.txt");
      if (in) {
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
      }
      ::usleep(10000);
    }
    return "<nothing written>";
  }
  OrvantaTest::TempFolder folder;
  std::string oldPath_;
  std::optional<std::string> oldGuard_;
};

TEST_F(BrowserOpenerProcess, TheOpenerGetsTheAddressAsItsOnlyArgument) {
  InstallStandIn();
  const std::string marker = (folder / "pwned").string();
  const std::string address = "https://example.org/x?a=1&b=$(touch${IFS}" + marker + ");touch${IFS}" + marker;
  ASSERT_TRUE(BrowserOpener::Open(address));
  EXPECT_EQ(ArgsWritten(), address + "\n");
  EXPECT_FALSE(std::ifstream(marker)) << "no shell read the address";
}

TEST_F(BrowserOpenerProcess, AMissingOpenerIsReportedAsAFailure) {
  ::setenv("PATH", folder.path().c_str(), 1);  // an empty folder: no opener anywhere
  OrvantaTest::LogCapture log;
  EXPECT_FALSE(BrowserOpener::Open("https://example.org/"));
  EXPECT_EQ(log.Count(Engine::LogType::Error, "cannot start xdg-open"), 1);
}

TEST_F(BrowserOpenerProcess, TheTestGuardStartsNothing) {
  InstallStandIn();
  ::setenv("ORV_NO_BROWSER", "1", 1);
  OrvantaTest::LogCapture log;
  EXPECT_FALSE(BrowserOpener::Open("https://example.org/"));
  EXPECT_EQ(log.Count(Engine::LogType::Warning, "switched off"), 1);
}

}  // namespace
