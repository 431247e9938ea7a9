// Downloads a 256 MB file from the content server on loopback through the cache (frames at the
// headset's 72 Hz), beside `curl -s -o FILE URL` of the same file in the same run: wall times, their
// ratio, and the player's peak resident memory above its size before the download. The server runs
// in a child process so that only the player is measured. Then: looking up and adding keys in cache
// indexes of 1,000 to 50,000 entries (constant time per operation).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Application.hpp"
#include "engine/Loop.hpp"
#include "engine/Object.hpp"
#include "engine/net/WebRequest.hpp"
#include "foundation/io/FileManager.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/net/CacheProcessorBaseDefault.hpp"
#include "tools/content-server/ContentServer.hpp"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint64_t kFileBytes = 256ull << 20;
constexpr double kFrameRate = 72.0;

struct Run {
  fs::path root;
  std::string url;
  Engine::Component* host = nullptr;
};
Run g_run;

class Host : public Engine::Component {};

void WriteMediaFile(const fs::path& path, std::uint64_t bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  std::vector<std::uint64_t> block(512 * 1024);  // 4 MiB
  std::uint64_t x = 0x9e3779b97f4a7c15ull;
  for (std::uint64_t written = 0; written < bytes; written += block.size() * sizeof(std::uint64_t)) {
    for (auto& word : block) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      word = x;
    }
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
  }
}

// The content server in a child process; it ends when the write end of `alive` closes.
int StartServerProcess(const fs::path& project) {
  int portPipe[2], alivePipe[2];
  if (pipe(portPipe) != 0 || pipe(alivePipe) != 0) return -1;
  if (fork() == 0) {
    close(portPipe[0]);
    close(alivePipe[1]);
    int port = -1;
    {
      Orvanta::Tools::ContentServer server(
          {.projectFolder = project, .stateFolder = {}, .port = 0, .threads = 4, .log = [](const std::string&) {}});
      if (server.Start()) port = server.port();
      if (write(portPipe[1], &port, sizeof port) != sizeof port) _exit(1);
      char c;
      while (read(alivePipe[0], &c, 1) > 0) {
      }
      server.Stop();
    }
    _exit(0);
  }
  close(portPipe[1]);
  close(alivePipe[0]);
  int port = -1;
  if (read(portPipe[0], &port, sizeof port) != sizeof port) port = -1;
  close(portPipe[0]);
  return port;  // alivePipe[1] stays open for the life of this process
}

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  }
  return -1;
}

// Makes VmHWM restart from the current resident size.
bool ResetPeakRss() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  return static_cast<bool>(clear);
}

// Runs frames at the headset's rate until done() holds.
void RunFrames(const std::function<bool()>& done) {
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kFrameRate));
  auto next = Clock::now();
  while (!done()) {
    Engine::Loop::Step(1.0 / kFrameRate);
    next += period;
    std::this_thread::sleep_until(next);
  }
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double CacheDownload(double& peakAboveIdleMB, bool& ok) {
  ZemkoLib::CacheManager::RemoveItems(std::vector<ZemkoLib::CacheKey>{g_run.url});
  const long idleKb = StatusKb("VmRSS");
  const bool peakReset = ResetPeakRss();
  const auto start = Clock::now();
  auto downloader = ZemkoLib::CacheManager::CacheContent(g_run.url, "big.bin", g_run.host);
  RunFrames([&] { return downloader->finished(); });
  const double seconds = Seconds(start);
  peakAboveIdleMB = peakReset ? static_cast<double>(StatusKb("VmHWM") - idleKb) / 1024.0 : -1.0;
  ok = downloader->success() && fs::file_size(ZemkoLib::CacheManager::GetCachedFilePath(g_run.url, false)) == kFileBytes;
  return seconds;
}

double CurlDownload(bool& ok) {
  const std::string out = (g_run.root / "curl.bin").string();
  std::vector<std::string> args{"curl", "-s", "-o", out, g_run.url};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = 0;
  int status = -1;
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
  const double seconds = Seconds(start);
  std::error_code ec;
  ok = status == 0 && fs::file_size(out, ec) == kFileBytes;
  fs::remove(out, ec);
  return seconds;
}

void BM_Download256MBBesideCurl(benchmark::State& state) {
  double cacheTotal = 0, curlTotal = 0, peakMB = 0;
  int round = 0;
  for (auto _ : state) {
    bool cacheOk = false, curlOk = false;
    double cacheSeconds = 0, curlSeconds = 0, peak = 0;
    // Alternate the order so that neither side always follows the other's disk writes.
    if (round++ % 2 == 0) {
      cacheSeconds = CacheDownload(peak, cacheOk);
      curlSeconds = CurlDownload(curlOk);
    } else {
      curlSeconds = CurlDownload(curlOk);
      cacheSeconds = CacheDownload(peak, cacheOk);
    }
    if (!cacheOk || !curlOk) {
      state.SkipWithError(cacheOk ? "curl download failed" : "cache download failed");
      return;
    }
    state.SetIterationTime(cacheSeconds);
    cacheTotal += cacheSeconds;
    curlTotal += curlSeconds;
    peakMB = std::max(peakMB, peak);
  }
  state.counters["cache_s"] = cacheTotal / round;
  state.counters["curl_s"] = curlTotal / round;
  state.counters["ratio"] = cacheTotal / curlTotal;
  state.counters["peak_rss_above_idle_MB"] = peakMB;
}
BENCHMARK(BM_Download256MBBesideCurl)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

// ---- the cache index ----

// A default cache whose index holds `entries` URLs (all naming one real file).
struct Index {
  explicit Index(std::int64_t entries) {
    auto& folders = Engine::Application::folders();
    const std::string saved = folders.persistentDataPath;
    folders.persistentDataPath = (g_run.root / ("index-" + std::to_string(entries))).string();
    fs::create_directories(folders.persistentDataPath);
    file = (fs::path(folders.persistentDataPath) / "cached.bin").string();
    std::ofstream(file) << "x";
    processor = std::make_shared<ZemkoLib::CacheProcessorBaseDefault>();
    folders.persistentDataPath = saved;
    for (std::int64_t i = 0; i < 2 * entries; ++i) keys.emplace_back("https://media.example/p/" + std::to_string(i) + "/file.jpg");
    for (std::int64_t i = 0; i < entries; ++i) processor->AddItem(keys[static_cast<size_t>(i)], file);
  }
  std::string file;
  std::shared_ptr<ZemkoLib::CacheProcessorBaseDefault> processor;
  std::vector<ZemkoLib::CacheKey> keys;  // the first half is indexed
};

void BM_CacheIndexLookup(benchmark::State& state) {
  Index index(state.range(0));
  const size_t indexed = static_cast<size_t>(state.range(0));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(index.processor->GetCachedFilePath(index.keys[i], false));
    if (++i == indexed) i = 0;
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CacheIndexLookup)->Arg(1000)->Arg(10000)->Arg(50000)->Complexity(benchmark::o1);

void BM_CacheIndexAdd(benchmark::State& state) {
  Index index(state.range(0));
  const size_t indexed = static_cast<size_t>(state.range(0));
  size_t i = 0;
  for (auto _ : state) {
    index.processor->AddItem(index.keys[indexed + i], index.file);  // new keys, then replacing them
    if (++i == indexed) i = 0;
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CacheIndexAdd)->Arg(1000)->Arg(10000)->Arg(50000)->Complexity(benchmark::o1);

}  // namespace

int main(int argc, char** argv) {
  g_run.root = fs::temp_directory_path() / ("orv-bench-download-" + std::to_string(getpid()));
  fs::remove_all(g_run.root);
  WriteMediaFile(g_run.root / "project" / "media" / "big.bin", kFileBytes);
  const int port = StartServerProcess(g_run.root / "project");  // before this process starts any thread
  if (port <= 0) return 1;
  g_run.url = "http://127.0.0.1:" + std::to_string(port) + "/media/big.bin";

  auto& folders = Engine::Application::folders();
  folders.persistentDataPath = (g_run.root / "data").string();
  folders.externalStoragePath = (g_run.root / "external").string();
  fs::create_directories(folders.persistentDataPath);
  Engine::Loop::AddPump(Engine::LoopPhase::Completions, [] { Engine::WebRequest::PollAll(); });
  g_run.host = Engine::GameObject::Create("download host")->AddComponent<Host>();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ZemkoLib::FileManager::Flush();
  fs::remove_all(g_run.root);
  return 0;
}
