// Video playback benchmarks.
//
// Decode and upload: a 4K H.264 clip, made by ffmpeg into a temporary folder when the program
// starts, played through the player's own path (VideoPlayer: the decoder's planes swapped into
// its plane textures, which an offscreen renderer uploads every frame) as fast as the decoder
// delivers, against `ffmpeg -threads N -i clip -f null -` decoding the same clip with the
// decoder's own thread count, timed in the same run. Aim: the player's time at most 1.1 times
// ffmpeg's. BM_DecodeUpload2000Frames plays the clip looped for 2,000 frames and reports the
// growth of the resident set from the end of the second lap to the last frame as "rss_growth_MB", and
// the slope of the resident set sampled every 25 frames as "rss_MB_per_1000_frames" (aim: flat).
//
// Presentation: the 4K device test clip at 72 Hz, looping: the main thread's cost of one Advance
// plus taking the new frame's planes, as playback does it (never waiting for the decoder), beside
// the same with a 100 ms bounded wait for a due frame (the reference). The rest of each frame is
// idle (/0) or busy (/1). The "over_budget" counter is the share of calls that took longer than
// one 72 Hz frame; the gap shows where the decoder cannot keep up, e.g. on one core:
// taskset -c 0 bench_video.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/InterleavedMain.hpp"
#include "engine/Object.hpp"
#include "engine/TestHost.hpp"
#include "engine/render/Offscreen.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/video/VideoDecoder.hpp"
#include "engine/video/VideoPlayer.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// ---- the generated 4K clip ------------------------------------------------------------------

constexpr int kClipWidth = 3840, kClipHeight = 2160, kClipRate = 30, kClipFrames = 150;
constexpr int kMemoryFrames = 2000, kRssSampleEvery = 25;
// The thread count the decoder gives pictures of 720 lines and more.
int DecoderThreads() { return static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency()))); }

struct GeneratedClip {
  std::filesystem::path folder;
  std::string path;
  std::string error;
  GeneratedClip() {
    char pattern[] = "/tmp/bench_video_XXXXXX";
    if (!mkdtemp(pattern)) {
      error = "no temporary folder";
      return;
    }
    folder = pattern;
    path = (folder / "clip_4k.mp4").string();
    // A moving test pattern with noise, so that the encoder cannot reduce the frames to nothing.
    const std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=" +
                                std::to_string(kClipWidth) + "x" + std::to_string(kClipHeight) + ":rate=" +
                                std::to_string(kClipRate) + " -frames:v " + std::to_string(kClipFrames) +
                                " -c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p '" + path + "'";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(path)) error = "ffmpeg could not make the clip";
  }
  ~GeneratedClip() {
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
};

const GeneratedClip& Clip() {
  static GeneratedClip clip;
  return clip;
}

Engine::OffscreenContext* Context() {
  static Engine::OffscreenContext* context = [] {
    std::string error;
    auto c = Engine::OffscreenContext::Create(64, 64, &error);
    if (!c) std::fprintf(stderr, "bench_video: no offscreen context: %s\n", error.c_str());
    return c.release();
  }();
  return context;
}

double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Least-squares slope of y over x.
double Slope(const std::vector<std::pair<double, double>>& points) {
  const double n = static_cast<double>(points.size());
  if (n < 2) return 0;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const auto& [x, y] : points) {
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double d = n * sxx - sx * sx;
  return d != 0 ? (n * sxy - sx * sy) / d : 0;
}

// Plays the clip through a VideoPlayer as fast as the decoder delivers (each Update advances the
// clock by one frame and may wait for it) and uploads the plane textures of every new frame.
// Returns the frames shown, or -1 when the clip did not play. After `warmFrames` it calls onWarm.
struct PlayRun {
  long frames = 0;
  double seconds = 0;
  double rssWarm = 0, rssEnd = 0, rssPeak = 0;
  std::vector<std::pair<double, double>> rssSamples;  // (frame, MB) from the warm-up on
  int uploads = 0;
  std::string error;
};

PlayRun PlayThrough(long frames, bool loop, long warmFrames) {
  PlayRun run;
  Engine::TestHost host;
  Context()->MakeCurrent();
  Engine::Renderer renderer;
  const auto start = Clock::now();
  auto* player = Engine::GameObject::Create("Video")->AddComponent<Engine::VideoPlayer>();
  player->source = Engine::VideoSource::Url;
  player->url = Clip().path;
  player->audioOutputMode = Engine::VideoAudioOutputMode::None;
  player->skipOnDrop = false;
  player->isLooping = loop;
  player->frameWaitLimit = 2.0;
  bool ended = false, failed = false;
  long shown = 0;
  player->loopPointReached.Subscribe([&] { ended = !loop; });
  player->errorReceived.Subscribe([&](const std::string& message) {
    failed = true;
    run.error = message;
  });
  player->frameReady.Subscribe([&](std::int64_t) {
    ++shown;
    const auto& p = player->planes();
    renderer.Upload(p.y);
    if (p.nv12()) renderer.Upload(p.uv);
    else {
      renderer.Upload(p.u);
      renderer.Upload(p.v);
    }
  });
  player->Play();
  const double frameTime = 1.0 / kClipRate;
  while (!failed && !player->isPrepared()) {
    player->Update(0);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  while (!failed && !ended && shown < frames) {
    const long before = shown;
    player->Update(static_cast<float>(frameTime));
    if (shown != before) glFinish();
    if (shown == warmFrames && before != shown) run.rssWarm = ResidentMegabytes();
    if (warmFrames >= 0 && shown >= warmFrames && shown != before && shown % kRssSampleEvery == 0) {
      const double mb = ResidentMegabytes();
      run.rssSamples.emplace_back(static_cast<double>(shown), mb);
      run.rssPeak = std::max(run.rssPeak, mb);
    }
    if (!loop && player->frame() + 1 >= static_cast<std::int64_t>(player->frameCount()) && shown > 0 &&
        shown == before)
      break;  // the last frame was shown and nothing follows
  }
  glFinish();
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.rssEnd = ResidentMegabytes();
  run.frames = failed ? -1 : shown;
  run.uploads = renderer.stats().textureUploads;
  return run;
}

void BM_PlayerDecodeUpload(benchmark::State& state) {
  if (!Clip().error.empty()) return state.SkipWithError(Clip().error.c_str());
  if (!Context()) return state.SkipWithError("no offscreen context");
  long frames = 0;
  for (auto _ : state) {
    PlayRun run = PlayThrough(kClipFrames, false, -1);
    if (run.frames < 0) return state.SkipWithError(run.error.c_str());
    if (run.frames != kClipFrames) return state.SkipWithError("the player did not show every frame");
    state.SetIterationTime(run.seconds);
    frames += run.frames;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_FfmpegNullDecode(benchmark::State& state) {
  if (!Clip().error.empty()) return state.SkipWithError(Clip().error.c_str());
  const std::string command = "ffmpeg -hide_banner -loglevel error -threads " + std::to_string(DecoderThreads()) +
                              " -i '" + Clip().path + "' -f null - > /dev/null";
  long frames = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    frames += kClipFrames;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_DecodeUpload2000Frames(benchmark::State& state) {
  if (!Clip().error.empty()) return state.SkipWithError(Clip().error.c_str());
  if (!Context()) return state.SkipWithError("no offscreen context");
  PlayRun run;
  for (auto _ : state) {
    // Two laps of warm-up fill the ring, the allocator's pools and the renderer's textures.
    run = PlayThrough(kMemoryFrames, true, 2 * kClipFrames);
    if (run.frames < 0) return state.SkipWithError(run.error.c_str());
    state.SetIterationTime(run.seconds);
  }
  state.counters["frames"] = static_cast<double>(run.frames);
  state.counters["rss_warm_MB"] = run.rssWarm;
  state.counters["rss_growth_MB"] = run.rssEnd - run.rssWarm;
  state.counters["rss_peak_MB"] = run.rssPeak;
  state.counters["rss_MB_per_1000_frames"] = 1000.0 * Slope(run.rssSamples);
  state.counters["texture_uploads"] = run.uploads;
}

// Wall time is what counts (the decoder's threads and ffmpeg's process); the fastest of several
// interleaved repetitions is the steadiest figure on a shared machine.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
BENCHMARK(BM_FfmpegNullDecode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(6)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_PlayerDecodeUpload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(6)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_DecodeUpload2000Frames)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// ---- presentation of the device clip at 72 Hz -----------------------------------------------

const std::string kDeviceClip = std::string(ORV_ASSETS_DIR) + "/videotest/videotest_4k.mp4";
constexpr double kFrame = 1.0 / 72.0;

void Present(benchmark::State& state, double maxWait) {
  Engine::VideoDecoder d;
  d.SetLooping(true);
  d.Open(kDeviceClip);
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
    const auto start = Clock::now();
    if (d.Advance(kFrame, true, maxWait).frameChanged && d.TakeFrame(frame)) ++shown;
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(took);
    overBudget += took > kFrame;
    ++calls;
    // The rest of the frame: idle (range 0), or busy as a frame loop that draws (range 1).
    const auto frameEnd =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(kFrame, took)));
    if (state.range(0) == 0) std::this_thread::sleep_until(frameEnd);
    else
      while (Clock::now() < frameEnd) benchmark::ClobberMemory();
  }
  state.counters["over_budget"] = calls ? static_cast<double>(overBudget) / calls : 0;
  state.counters["frames_shown"] = static_cast<double>(shown);
}

void BM_AdvanceWaitingUpTo100ms(benchmark::State& state) { Present(state, 0.1); }
BENCHMARK(BM_AdvanceWaitingUpTo100ms)->Arg(0)->Arg(1)->Iterations(200)->UseManualTime();

void BM_AdvanceRealTime(benchmark::State& state) { Present(state, 0); }
BENCHMARK(BM_AdvanceRealTime)->Arg(0)->Arg(1)->Iterations(200)->UseManualTime();

}  // namespace

// Repetitions of the player and of ffmpeg run interleaved.
int main(int argc, char** argv) { return OrvBench::RunInterleaved(argc, argv); }
