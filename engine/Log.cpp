#include "engine/Log.hpp"

#include <cxxabi.h>
#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/Loop.hpp"

namespace Engine {
namespace {
// Worker threads log while the main thread changes the filter or the sink: the filter is atomic and
// the sink is shared, so a line being written keeps the sink it started with alive.
struct LogState {
  std::atomic<LogType> filter{LogType::Log};
  std::atomic<bool> enabled{true};
  std::mutex sinkMutex;  // guards the pointer only; the sink itself is called without it
  std::shared_ptr<const Debug::Sink> sink = std::make_shared<const Debug::Sink>(
      [](LogType t, const std::string& m) { std::fprintf(stderr, "[%s] %s\n", LogTypeName(t), m.c_str()); });
};
LogState& State() {
  static LogState s;
  return s;
}
std::shared_ptr<const Debug::Sink> CurrentSink() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.sinkMutex);
  return s.sink;
}
// Hooks that log again: each thread counts its own nesting.
thread_local int t_hookDepth = 0;
}  // namespace

namespace detail {
void ReportHandlerException(std::exception_ptr e, const char* where) { Debug::LogException(e, where); }
}  // namespace detail

const char* LogTypeName(LogType t) {
  switch (t) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

Event<const std::string&, const std::string&, LogType>& Debug::logMessageReceived() {
  static Event<const std::string&, const std::string&, LogType> ev;
  return ev;
}

void Debug::SetFilterLogType(LogType t) { State().filter.store(t, std::memory_order_relaxed); }
LogType Debug::GetFilterLogType() { return State().filter.load(std::memory_order_relaxed); }
void Debug::SetLogEnabled(bool e) { State().enabled.store(e, std::memory_order_relaxed); }
bool Debug::IsLogEnabled() { return State().enabled.load(std::memory_order_relaxed); }
void Debug::SetSink(Sink sink) {
  auto next = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.sinkMutex);
  s.sink.swap(next);
  // The old sink is released here, or by the last line still writing through it.
}

bool Debug::IsLogTypeAllowed(LogType t) {
  if (!IsLogEnabled()) return false;
  const LogType filter = GetFilterLogType();
  if (t == LogType::Exception) return true;
  if (filter == LogType::Exception) return true;
  return static_cast<int>(t) <= static_cast<int>(filter);
}

namespace {
// Static initialisation runs on the main thread.
const std::thread::id g_mainThread = std::this_thread::get_id();
}  // namespace

// No lock is held while the sink or a hook runs: either may log, wait for a thread that logs, or
// change the sink.
void Debug::Write(LogType type, const std::string& message, std::string stackTrace) {
  if (!IsLogTypeAllowed(type)) return;
  if (stackTrace.empty() && (type == LogType::Error || type == LogType::Exception || type == LogType::Assert)) {
    stackTrace = CurrentStackTrace(2);
  }
  if (auto sink = CurrentSink(); sink && *sink) (*sink)(type, message);
  // Hooks run app code: lines from worker threads reach them on the main thread, in the order
  // each thread wrote them.
  if (std::this_thread::get_id() != g_mainThread) {
    Loop::PostToMainThread([message, stackTrace = std::move(stackTrace), type] {
      logMessageReceived().Raise(message, stackTrace, type);
    });
    return;
  }
  // A hook that logs must not recurse without end.
  if (t_hookDepth > 2) return;
  ++t_hookDepth;
  logMessageReceived().Raise(message, stackTrace, type);
  --t_hookDepth;
}

void Debug::LogException(std::exception_ptr e, const std::string& where) {
  std::string what = "unknown exception";
  std::string typeName;
  try {
    if (e) std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    what = ex.what();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> dem(abi::__cxa_demangle(typeid(ex).name(), nullptr, nullptr, &status), std::free);
    typeName = status == 0 && dem ? dem.get() : typeid(ex).name();
  } catch (...) {
  }
  std::string msg = typeName.empty() ? what : typeName + ": " + what;
  if (!where.empty()) msg += " (in " + where + ")";
  Write(LogType::Exception, msg);
}

void Debug::LogException(const std::exception& ex, const std::string& where) {
  std::string msg = ex.what();
  if (!where.empty()) msg += " (in " + where + ")";
  Write(LogType::Exception, msg);
}

std::string Debug::CurrentStackTrace(int skip) {
  void* frames[48];
  int n = backtrace(frames, 48);
  char** syms = backtrace_symbols(frames, n);
  if (!syms) return {};
  std::string out;
  for (int i = skip; i < n; ++i) {
    std::string line = syms[i];
    // "binary(mangled+0x..)": demangle the function name when possible.
    auto l = line.find('(');
    auto p = line.find('+', l == std::string::npos ? 0 : l);
    if (l != std::string::npos && p != std::string::npos && p > l + 1) {
      std::string mangled = line.substr(l + 1, p - l - 1);
      int status = 0;
      char* dem = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
      if (status == 0 && dem) line = dem;
      std::free(dem);
    }
    out += line;
    out += '\n';
  }
  std::free(syms);
  return out;
}

}  // namespace Engine
