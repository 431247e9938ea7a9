// The file manager across process ends: a writer killed in the middle of a write, and a process that
// ends without flushing. The children are this test program itself, started on a helper test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/io/FileManager.hpp"
#include "foundation/io/FileStorageManager.hpp"
#include "tests/support/ChildProcess.hpp"

namespace fs = std::filesystem;

namespace {

constexpr size_t kKillContentSize = 1 << 20;
constexpr int kExitFiles = 12;
constexpr size_t kExitContentSize = 512 << 10;

// Version k of the killed writer's file: one letter repeated, so a torn file shows.
std::string Version(int k) { return std::string(kKillContentSize, static_cast<char>('a' + k % 26)); }

std::string ExitContent(int i) { return std::string(kExitContentSize, static_cast<char>('A' + i % 26)); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "orv-fm-crash-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// Starts this program on the helper test with the given mode.
pid_t StartChild(const std::string& mode, const std::string& path, int fd) {
  return OrvantaTest::StartTestChild("DISABLED_FileManagerChild.Run", {"ORV_FM_CHILD_MODE=" + mode,
                                                                        "ORV_FM_CHILD_PATH=" + path,
                                                                        "ORV_FM_CHILD_FD=" + std::to_string(fd)});
}

}  // namespace

// Runs only as a child of the tests below.
TEST(DISABLED_FileManagerChild, Run) {
  const char* mode = std::getenv("ORV_FM_CHILD_MODE");
  const char* path = std::getenv("ORV_FM_CHILD_PATH");
  const char* fd = std::getenv("ORV_FM_CHILD_FD");
  if (!mode || !path || !fd) return;
  if (std::string(mode) == "kill") {
    // Saves new versions of one file without end, so the writer is always busy, and reports each
    // write whose temporary file is complete.
    ZemkoLib::FileStorageManager fm;
    const int out = std::atoi(fd);
    fm.SetBeforeCommitHook([out](const std::string&) {
      if (::write(out, "w", 1) != 1) ::_exit(3);
    });
    for (int k = 0;; ++k) fm.Save(Version(k), path);
  }
  if (std::string(mode) == "exit") {
    // Queues saves through the facade and ends the process without flushing.
    for (int i = 0; i < kExitFiles; ++i) {
      ZemkoLib::FileManager::Save(ExitContent(i), (fs::path(path) / ("f" + std::to_string(i))).string());
    }
  }
}

TEST(FileManagerCrash, AWriterKilledMidWriteLeavesAWholeVersion) {
  TempDir dir;
  const std::string target = (dir.path / "state.bin").string();
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = StartChild("kill", target, pipeFds[1]);
    ASSERT_GT(child, 0);
    ::close(pipeFds[1]);
    // Let the child's writer reach round + 2 commits (so one has replaced the file); it is about to
    // replace the file or in the middle of the next write when it is killed.
    char token;
    for (int i = 0; i < round + 2; ++i) ASSERT_EQ(::read(pipeFds[0], &token, 1), 1);
    // Spread the kills over the writer's steps; the outcome must hold whatever the step.
    ::usleep(static_cast<useconds_t>(round) * 700);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(pipeFds[0]);
    EXPECT_TRUE(WIFSIGNALED(status));

    const std::string content = ReadAll(target);
    ASSERT_EQ(content.size(), kKillContentSize);
    const char letter = content.front();
    EXPECT_TRUE(std::all_of(content.begin(), content.end(), [letter](char c) { return c == letter; }))
        << "the file mixes two versions";
  }
}

TEST(FileManagerCrash, LeftoversOfKilledWritersAreRemovedAndNothingElse) {
  TempDir dir;
  const std::string target = (dir.path / "sub" / "state.bin").string();
  fs::create_directories(dir.path / "sub");
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = StartChild("kill", target, pipeFds[1]);
  ASSERT_GT(child, 0);
  ::close(pipeFds[1]);
  char token;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(::read(pipeFds[0], &token, 1), 1);  // the target exists
  ::kill(child, SIGKILL);  // most likely in the middle of the next write
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(pipeFds[0]);
  // Names like the writer's that are not its leftovers stay.
  const std::string alive = (dir.path / ("x.json.tmp-" + std::to_string(::getpid()) + "-1")).string();
  const std::string other = (dir.path / "notes.tmp-abc").string();
  std::ofstream(alive) << "mine";
  std::ofstream(other) << "notes";
  std::ofstream(dir.path / "sub" / ("y.json.tmp-" + std::to_string(child) + "-7")) << "half";

  const auto leftovers = [&] {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir.path / "sub"))
      count += entry.path().filename().string().find(".tmp-" + std::to_string(child)) != std::string::npos;
    return count;
  };
  ASSERT_GE(leftovers(), 1);
  EXPECT_GE(ZemkoLib::FileStorageManager::RemoveLeftoverTemporaries(dir.path.string()), 1);
  EXPECT_EQ(leftovers(), 0);
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(ReadAll(target).size(), kKillContentSize);
}

TEST(FileManagerCrash, ANormalExitWritesWhatIsStillQueued) {
  TempDir dir;
  pid_t child = StartChild("exit", dir.path.string(), -1);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int i = 0; i < kExitFiles; ++i) {
    EXPECT_EQ(ReadAll((dir.path / ("f" + std::to_string(i))).string()), ExitContent(i)) << i;
  }
}
