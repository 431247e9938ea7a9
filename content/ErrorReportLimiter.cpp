/*
 * Decides from the last send time per key and a queue of all send times whether a report may go
 * out. TryAcquire drops expired entries first, tests for a repeat before the cap, and records a
 * send only when both tests pass.
 */
#include "content/ErrorReportLimiter.hpp"

#include <string>

namespace Orvanta {

ErrorReportLimiter::Verdict ErrorReportLimiter::TryAcquire(const std::string& key, double now) {
  Expire(now);
  if (lastSent_.contains(key)) return Verdict::Repeated;
  if (sendTimes_.size() >= REPORTS_PER_WINDOW) {
    if (limitReached_) return Verdict::OverLimit;
    limitReached_ = true;
    return Verdict::LimitReached;
  }
  lastSent_.emplace(key, now);
  sendTimes_.push_back(now);
  limitReached_ = false;
  return Verdict::Send;
}

// The entry in sendTimes_ stays, so retries use up the cap: after 20 sends within the window, even
// a released key is refused.
void ErrorReportLimiter::Release(const std::string& key) { lastSent_.erase(key); }

void ErrorReportLimiter::Reset() {
  lastSent_.clear();
  sendTimes_.clear();
  limitReached_ = false;
}

std::string ErrorReportLimiter::KeyOf(int errorCode, std::string_view userMsg, std::string_view techMsg) {
  std::string key = std::to_string(errorCode);
  key.append(1, '\n').append(userMsg).append(1, '\n').append(techMsg);
  return key;
}

namespace {
// A time after now comes from a clock that was reset: it counts as long past.
bool Elapsed(double since, double now, double seconds) { return now < since || now - since >= seconds; }
}  // namespace

void ErrorReportLimiter::Expire(double now) {
  while (!sendTimes_.empty() && Elapsed(sendTimes_.front(), now, WINDOW_SECONDS)) sendTimes_.pop_front();
  std::erase_if(lastSent_, [now](const auto& entry) { return Elapsed(entry.second, now, REPEAT_INTERVAL_SECONDS); });
}

}  // namespace Orvanta
