/*
 * Subscribes to the engine's log event for the lifetime of the object and stores each message with
 * its type, in the order of arrival. Tests then count the lines that contain a given text, or
 * clear the list to look only at what follows.
 */
#pragma once
// The log lines written while it lives, for tests that check what was logged.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.hpp"

namespace OrvantaTest {

class LogLines {
 public:
  LogLines() {
    token_ = Engine::Debug::logMessageReceived().Subscribe(
        [this](const std::string& message, const std::string&, Engine::LogType type) { lines.emplace_back(type, message); });
  }
  ~LogLines() { Engine::Debug::logMessageReceived().Unsubscribe(token_); }
  // The subscription holds this object's address and its token is released once, so a copy would
  // receive no lines and would end the original's subscription.
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  int Containing(const std::string& part) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const auto& line) { return line.second.find(part) != std::string::npos; }));
  }
  // Type and text must match on the same line.
  int Containing(Engine::LogType type, const std::string& part) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
      return line.first == type && line.second.find(part) != std::string::npos;
    }));
  }
  void Clear() { lines.clear(); }

  std::vector<std::pair<Engine::LogType, std::string>> lines;

 private:
  Engine::EventToken token_ = 0;
};

}  // namespace OrvantaTest
