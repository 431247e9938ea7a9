#include "engine/Log.hpp"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/Loop.hpp"

namespace Engine {
namespace {
struct LogState {
  LogType filter = LogType::Log;
  bool enabled = true;
  Debug::Sink sink = [](LogType t, const std::string& m) {
    std::fprintf(stderr, "[%s] %s\n", LogTypeName(t), m.c_str());
  };
  int depth = 0;
};
LogState& State() {
  static LogState s;
  return s;
}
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

void Debug::SetFilterLogType(LogType t) { State().filter = t; }
LogType Debug::GetFilterLogType() { return State().filter; }
void Debug::SetLogEnabled(bool e) { State().enabled = e; }
bool Debug::IsLogEnabled() { return State().enabled; }
void Debug::SetSink(Sink sink) { State().sink = std::move(sink); }

bool Debug::IsLogTypeAllowed(LogType t) {
  auto& s = State();
  if (!s.enabled) return false;
  if (t == LogType::Exception) return true;
  if (s.filter == LogType::Exception) return true;
  return static_cast<int>(t) <= static_cast<int>(s.filter);
}

namespace {
// Static initialisation runs on the main thread.
const std::thread::id g_mainThread = std::this_thread::get_id();

// Lines may come from worker threads (file writer, model importer); one line at a time.
std::recursive_mutex& WriteMutex() {
  static std::recursive_mutex m;
  return m;
}
}  // namespace

void Debug::Write(LogType type, const std::string& message, std::string stackTrace) {
  if (!IsLogTypeAllowed(type)) return;
  std::lock_guard<std::recursive_mutex> lock(WriteMutex());
  auto& s = State();
  if (stackTrace.empty() && (type == LogType::Error || type == LogType::Exception || type == LogType::Assert)) {
    stackTrace = CurrentStackTrace(2);
  }
  if (s.sink) s.sink(type, message);
  // Hooks run app code: lines from worker threads reach them on the main thread.
  if (std::this_thread::get_id() != g_mainThread) {
    Loop::PostToMainThread([message, stackTrace, type] {
      std::lock_guard<std::recursive_mutex> relock(WriteMutex());
      logMessageReceived().Raise(message, stackTrace, type);
    });
    return;
  }
  // A hook that logs must not recurse without end.
  if (s.depth > 2) return;
  ++s.depth;
  logMessageReceived().Raise(message, stackTrace, type);
  --s.depth;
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
