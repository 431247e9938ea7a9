#pragma once
// Crash tests run this test program again as a child on one helper test (a disabled test that does
// its work only when the child's environment variables are set), then kill or wait for it.
#include <sys/types.h>

#include <string>
#include <vector>

namespace OrvantaTest {

// Starts /proc/self/exe on the one test `testName` ("Suite.Test", disabled tests included) with the
// variables "NAME=value" of `env` added to (or replacing those of) this process's environment. The
// child's stdout goes nowhere. Everything is prepared before fork(), so the child runs only
// exec-safe calls. Returns the child's id, or -1.
pid_t StartTestChild(const std::string& testName, const std::vector<std::string>& env);

}  // namespace OrvantaTest
