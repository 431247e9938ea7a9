// Real-time presentation of the 4K device test clip at 72 Hz, looping: the main thread's cost of
// one Advance plus taking the new frame's planes, as playback does it (never waiting for the
// decoder), beside the same with a 100 ms bounded wait for a due frame (the reference). The rest
// of each frame is idle (/0) or busy (/1). The "over_budget" counter is the share of calls that
// took longer than one 72 Hz frame; the gap shows where the decoder cannot keep up, e.g. on one
// core: taskset -c 0 bench_video.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/video/VideoDecoder.hpp"

namespace {

const std::string kClip = std::string(ORV_ASSETS_DIR) + "/videotest/videotest_4k.mp4";
constexpr double kFrame = 1.0 / 72.0;

void Present(benchmark::State& state, double maxWait) {
  Engine::VideoDecoder d;
  d.SetLooping(true);
  d.Open(kClip);
  Engine::VideoDecoderEvent ev;
  while (d.state() == Engine::VideoDecoder::State::Opening) {
    while (d.PollEvent(ev)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (d.state() != Engine::VideoDecoder::State::Ready) {
    state.SkipWithError("the clip did not open");
    return;
  }
  d.Play();
  Engine::VideoFrame frame;
  long overBudget = 0, calls = 0, shown = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (d.Advance(kFrame, true, maxWait).frameChanged && d.TakeFrame(frame)) ++shown;
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(took);
    overBudget += took > kFrame;
    ++calls;
    // The rest of the frame: idle (range 0), or busy as a frame loop that draws (range 1).
    const auto frameEnd = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(std::max(kFrame, took)));
    if (state.range(0) == 0) std::this_thread::sleep_until(frameEnd);
    else
      while (std::chrono::steady_clock::now() < frameEnd) benchmark::ClobberMemory();
  }
  state.counters["over_budget"] = calls ? static_cast<double>(overBudget) / calls : 0;
  state.counters["frames_shown"] = static_cast<double>(shown);
}

void BM_AdvanceWaitingUpTo100ms(benchmark::State& state) { Present(state, 0.1); }
BENCHMARK(BM_AdvanceWaitingUpTo100ms)->Arg(0)->Arg(1)->Iterations(200)->UseManualTime();

void BM_AdvanceRealTime(benchmark::State& state) { Present(state, 0); }
BENCHMARK(BM_AdvanceRealTime)->Arg(0)->Arg(1)->Iterations(200)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
