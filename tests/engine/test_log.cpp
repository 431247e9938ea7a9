// The engine log across threads: filter and sink changes while worker threads log, sinks and hooks
// that wait for a thread that logs, and hooks that see worker lines on the main thread in order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.hpp"
#include "engine/TestHost.hpp"

using Engine::Debug;
using Engine::LogType;

namespace {

// Puts the log's settings back however a test leaves them.
class LogTest : public testing::Test {
 protected:
  void TearDown() override {
    Debug::SetSink([](LogType, const std::string&) {});
    Debug::SetFilterLogType(LogType::Log);
    Debug::SetLogEnabled(true);
    for (auto t : tokens_) Debug::logMessageReceived().Unsubscribe(t);
  }
  void Hook(std::function<void(const std::string&, const std::string&, LogType)> f) {
    tokens_.push_back(Debug::logMessageReceived().Subscribe(std::move(f)));
  }
  std::vector<Engine::EventToken> tokens_;
};

// Logs `text` on a new thread and reports whether that returned within a few seconds. A worker
// that is stuck (the log held a lock while calling out) is let go and finishes on its own later.
bool WorkerLogsInTime(const std::string& text) {
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  std::thread worker([done, text] {
    Debug::Log(text);
    done->set_value();
  });
  const bool inTime = finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (inTime) worker.join();
  else worker.detach();
  return inTime;
}

}  // namespace

TEST_F(LogTest, FilterAndSinkChangeSafelyWhileWorkersLog) {
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; !stop; ++i) {
        Debug::Log("worker " + std::to_string(w) + " line " + std::to_string(i));
        Debug::LogWarning("worker warning");
      }
    });
  }
  // Each sink owns heap state (too large for the function's own buffer): a line still writing
  // through a replaced sink must not find it freed.
  for (int round = 0; round < 300; ++round) {
    std::string owned(200, static_cast<char>('a' + round % 26));
    Debug::SetSink([owned, &written](LogType, const std::string& m) {
      if (!owned.empty() && !m.empty()) written.fetch_add(1, std::memory_order_relaxed);
    });
    Debug::SetFilterLogType(round % 2 ? LogType::Warning : LogType::Log);
    Debug::SetLogEnabled(round % 7 != 0);
    if (round % 50 == 0) Debug::SetSink(nullptr);
    std::this_thread::yield();
  }
  Debug::SetLogEnabled(true);
  Debug::SetFilterLogType(LogType::Log);
  const int before = written.load();
  Debug::SetSink([&](LogType, const std::string&) { written.fetch_add(1); });
  while (written.load() < before + 100) std::this_thread::yield();
  stop = true;
  for (auto& t : workers) t.join();
  EXPECT_GT(written.load(), before);
}

TEST_F(LogTest, ASinkMayWaitForAThreadThatLogs) {
  std::atomic<bool> workerInTime{true};
  Debug::SetSink([&](LogType, const std::string& m) {
    if (m == "main line") workerInTime = WorkerLogsInTime("worker line");
  });
  Debug::Log("main line");
  EXPECT_TRUE(workerInTime);
}

TEST_F(LogTest, AHookMayWaitForAThreadThatLogsAndSeesItsLineOnTheMainThread) {
  Engine::TestHost host;
  const auto mainThread = std::this_thread::get_id();
  bool workerInTime = false;
  std::vector<std::string> seen;
  bool allOnMain = true;
  Hook([&](const std::string& m, const std::string&, LogType) {
    seen.push_back(m);
    allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
    if (m == "main line") workerInTime = WorkerLogsInTime("worker line");
  });
  Debug::Log("main line");
  EXPECT_TRUE(workerInTime);
  EXPECT_EQ(seen, (std::vector<std::string>{"main line"}));  // the worker's line waits for the frame
  host.Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"main line", "worker line"}));
  EXPECT_TRUE(allOnMain);
}

TEST_F(LogTest, LinesOfAWorkerReachTheHooksInTheOrderWritten) {
  Engine::TestHost host;
  std::vector<std::string> seen;
  Hook([&](const std::string& m, const std::string&, LogType) { seen.push_back(m); });
  std::thread worker([] {
    for (int i = 0; i < 50; ++i) Debug::Log("line " + std::to_string(i));
    Debug::LogError("last");
  });
  worker.join();
  EXPECT_TRUE(seen.empty());
  host.Step();
  ASSERT_EQ(seen.size(), 51u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[i], "line " + std::to_string(i));
  EXPECT_EQ(seen.back(), "last");
}
