#pragma once
// Every log line written while a capture lives, for tests that check what was logged.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/Log.hpp"

namespace OrvantaTest {

// Every log line written while it lives.
class LogCapture {
 public:
  struct Line {
    Engine::LogType type;
    std::string text;
  };

  LogCapture() {
    token_ = Engine::Debug::logMessageReceived().Subscribe(
        [this](const std::string& text, const std::string&, Engine::LogType type) { lines.push_back({type, text}); });
  }
  ~LogCapture() { Engine::Debug::logMessageReceived().Unsubscribe(token_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // How many lines of the type contain the text.
  int Count(Engine::LogType type, const std::string& text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const Line& line) {
      return line.type == type && line.text.find(text) != std::string::npos;
    }));
  }
  // The texts of the lines of one type, in order.
  std::vector<std::string> Texts(Engine::LogType type) const {
    std::vector<std::string> texts;
    for (const Line& line : lines) {
      if (line.type == type) texts.push_back(line.text);
    }
    return texts;
  }

  std::vector<Line> lines;

 private:
  Engine::EventToken token_ = 0;
};

}  // namespace OrvantaTest
