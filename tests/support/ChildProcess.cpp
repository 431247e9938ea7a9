/*
 * Merges the caller's variables with the inherited environment, then forks and replaces the child
 * with this same program, narrowed to one test. The parent returns at once with the child's id and
 * leaves waiting for it to the caller. If the exec fails, the child leaves with status 127 and
 * runs no exit handlers of the parent's copy.
 */
#include "tests/support/ChildProcess.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

extern char** environ;

namespace OrvantaTest {

pid_t StartTestChild(const std::string& testName, const std::vector<std::string>& env) {
  std::vector<std::string> all = env;
  for (char** e = environ; *e; ++e) {
    const std::string_view inherited(*e);
    bool replaced = false;
    for (const std::string& own : env) {
      // The name keeps its '=', so an own "PATH=x" replaces "PATH=..." but leaves "PATHS=..."
      // alone.
      const std::string_view name = std::string_view(own).substr(0, own.find('=') + 1);
      replaced = replaced || inherited.starts_with(name);
    }
    if (!replaced) all.emplace_back(inherited);
  }
  // These pointers lead into the strings of the list above, which must not change from here on.
  std::vector<char*> envp;
  for (std::string& e : all) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=" + testName;
  char program[] = "test-child";
  char alsoDisabled[] = "--gtest_also_run_disabled_tests";
  char* argv[] = {program, filter.data(), alsoDisabled, nullptr};
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int devnull = ::open("/dev/null", O_WRONLY);
  if (devnull >= 0) ::dup2(devnull, STDOUT_FILENO);
  ::execve("/proc/self/exe", argv, envp.data());
  ::_exit(127);
}

}  // namespace OrvantaTest
