#pragma once
// The engine's log: levels, a filter, hooks that see every line with its stack trace.
#include "engine/Event.hpp"
#include "engine/Format.hpp"

#include <exception>
#include <functional>
#include <string>

namespace Engine {

// Ordered as the engine's log types: a smaller value is more severe, Exception always passes.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType t);

class Debug {
 public:
  // Every line that passes the filter, with its stack trace (may be empty) and type. Raised on the
  // main thread only, with no lock held: lines of worker threads arrive in the next frame's
  // posted work, in the order each thread wrote them.
  static Event<const std::string&, const std::string&, LogType>& logMessageReceived();

  // Lines less severe than the filter are dropped (exceptions always pass). Default: Log (all).
  static void SetFilterLogType(LogType t);
  static LogType GetFilterLogType();
  static bool IsLogTypeAllowed(LogType t);
  static void SetLogEnabled(bool enabled);
  static bool IsLogEnabled();

  // Where accepted lines are written; default: stderr. nullptr: nowhere. The sink runs on the
  // thread that writes the line with no lock of the log held, so lines of several threads may
  // reach it at once (the default writes each line with one stdio call). A line that is being
  // written when the sink is replaced still finishes with the old one.
  using Sink = std::function<void(LogType, const std::string& message)>;
  static void SetSink(Sink sink);

  static void Write(LogType type, const std::string& message, std::string stackTrace = {});

  static void Log(const std::string& m) { Write(LogType::Log, m); }
  static void LogWarning(const std::string& m) { Write(LogType::Warning, m); }
  static void LogError(const std::string& m) { Write(LogType::Error, m); }
  static void LogAssertion(const std::string& m) { Write(LogType::Assert, m); }
  static void LogException(std::exception_ptr e, const std::string& where = {});
  static void LogException(const std::exception& e, const std::string& where = {});

  template <class... A>
  static void LogFormat(std::string_view p, const A&... a) { Write(LogType::Log, Format(p, a...)); }
  template <class... A>
  static void LogWarningFormat(std::string_view p, const A&... a) { Write(LogType::Warning, Format(p, a...)); }
  template <class... A>
  static void LogErrorFormat(std::string_view p, const A&... a) { Write(LogType::Error, Format(p, a...)); }

  // The current call stack as text (one frame per line), empty where unavailable.
  static std::string CurrentStackTrace(int skip = 1);
};

// Runs f; an exception escaping it is logged as an exception and swallowed. Used at every engine
// boundary (hooks, tasks, handlers, callbacks).
template <class F>
bool Guarded(const char* where, F&& f) {
  try {
    f();
    return true;
  } catch (...) {
    Debug::LogException(std::current_exception(), where);
    return false;
  }
}

}  // namespace Engine
