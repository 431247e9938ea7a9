#pragma once
// Keeps a failing path from flooding the server with error reports. Two limits apply:
// - the same report (error id and messages) goes out at most once per REPEAT_INTERVAL_SECONDS;
//   a report that did not reach the server frees its slot, so a caller's retry goes out at once;
// - at most REPORTS_PER_WINDOW reports of any kind go out per WINDOW_SECONDS, retries included.
// Times are seconds of the real-time clock.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Orvanta {

class ErrorReportLimiter {
 public:
  static constexpr double REPEAT_INTERVAL_SECONDS = 60;
  static constexpr double WINDOW_SECONDS = 60;
  static constexpr std::size_t REPORTS_PER_WINDOW = 20;

  enum class Verdict {
    Send,          // counted against both limits
    Repeated,      // the same report went out within the interval
    LimitReached,  // the first report refused by the window's cap since the last one sent
    OverLimit,     // a further report refused by the cap
  };

  // Whether the report with this key may go out now.
  Verdict TryAcquire(const std::string& key, double now);
  // The report with this key did not reach the server: the same report may be sent again at once.
  void Release(const std::string& key);
  void Reset();

  // The key of a report: its error id and its user and technical messages.
  static std::string KeyOf(int errorCode, std::string_view userMsg, std::string_view techMsg);

 private:
  void Expire(double now);

  std::unordered_map<std::string, double> lastSent_;  // key to the time it was last sent
  std::deque<double> sendTimes_;                      // every send within the window, oldest first
  bool limitReached_ = false;                          // LimitReached was given since the last send
};

}  // namespace Orvanta
