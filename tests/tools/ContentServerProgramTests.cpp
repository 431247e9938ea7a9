// The content-server executable: options, base URL on stdout, port file, end on SIGTERM.

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "tests/tools/ServerFixture.hpp"

// POSIX leaves this declaration to the program; it is passed to posix_spawn so that the child
// inherits the test's environment.
extern char** environ;

namespace Orvanta::Tools::Testing {
namespace {

using namespace std::chrono_literals;

// A file that can't be opened reads as empty text, so a missing file shows up in the caller's
// comparison.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ContentServerProgramTest : public ::testing::Test {
protected:
    // Starts the executable with its stdout and stderr in files of the temporary folder.
    pid_t Spawn(std::vector<std::string> arguments) {
        // By convention the first argument is the program's own path; argv[0] also serves as the
        // path to execute below.
        arguments.insert(arguments.begin(), ORV_CONTENT_SERVER_EXE);
        std::vector<char*> argv;
        // These pointers refer into `arguments`, so the vector must not change between here and
        // the spawn. The list has to end with a null pointer.
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Truncating gives each start an empty file, so a test reads only the output of its latest
        // process.
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (temp.path() / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        // posix_spawn returns its error number directly, with 0 for success, instead of setting
        // errno.
        const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(failed, 0);
        return pid;
    }

    static int Wait(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A process killed by a signal yields -1, so an expected 0 also proves that the program
        // ended by itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path stdoutPath() const { return temp.path() / "stdout.txt"; }

    TempFolder temp;
};

TEST_F(ContentServerProgramTest, ServesTheProjectUntilTerminated) {
    const auto project = temp.path() / "project";
    WriteFile(project / "media" / "clip.bin", PatternBytes(1234));
    const auto portFile = temp.path() / "port.txt";

    const pid_t pid = Spawn({"--root", project.string(), "--state", (temp.path() / "state").string(), "--port-file",
                             portFile.string()});
    ASSERT_GT(pid, 0);
    // The port file is the sign that the server can be reached; the wait is bounded at 10000
    // rounds of at least 1 ms.
    for (int i = 0; i < 10000 && !std::filesystem::exists(portFile); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(std::filesystem::exists(portFile));
    // No port is passed on the command line, so the file is where the test learns which one was
    // chosen.
    const int port = std::stoi(ReadAll(portFile));
    const auto baseUrl = "http://127.0.0.1:" + std::to_string(port);

    const auto reply = Get(baseUrl + "/media/clip.bin");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, PatternBytes(1234));
    // Registering a device makes the server write state, which the check for devices.json at the
    // end relies on.
    const auto registration = PostForm(baseUrl + "/api/device", {{"deviceCode", ""}});
    EXPECT_EQ(registration.status, 200);

    ::kill(pid, SIGTERM);
    // Exit code 0 shows that SIGTERM led to an orderly end; the signal's default action would give
    // -1. Waiting first also makes the files below final.
    EXPECT_EQ(Wait(pid), 0);
    EXPECT_EQ(ReadAll(stdoutPath()), baseUrl + "\n");
    EXPECT_FALSE(std::filesystem::exists(portFile));
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "state" / "devices.json"));
}

TEST_F(ContentServerProgramTest, HelpAndBadOptions) {
    EXPECT_EQ(Wait(Spawn({"--help"})), 0);
    // Must be read before the next Spawn, which empties the file.
    EXPECT_NE(ReadAll(stdoutPath()).find("--port-file"), std::string::npos);

    // In turn: no root at all, a root that doesn't exist, a port above 65535, an option without
    // its value and an unknown option.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--root", (temp.path() / "missing").string()},
        {"--root", temp.path().string(), "--port", "70000"},
        {"--root", temp.path().string(), "--port"},
        {"--root", temp.path().string(), "--colour", "blue"},
    };
    for (const auto& arguments : bad) {
        // Code 2 tells wrong usage apart from success (0) and from death by a signal (-1).
        EXPECT_EQ(Wait(Spawn(arguments)), 2);
    }
}

}  // namespace
}  // namespace Orvanta::Tools::Testing
