#pragma once
// The main function of a benchmark program whose repetitions run interleaved, so that load from
// elsewhere on the machine falls on the measured code and its reference alike.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace OrvBench {

inline int RunInterleaved(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace OrvBench
