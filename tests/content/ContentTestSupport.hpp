#pragma once
// Helpers of the content tests: a temporary folder, captured log lines, the repository's files.
#include "engine/Event.hpp"
#include "engine/Log.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace OrvantaTest {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-content-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::filesystem::path path;
};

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

inline std::filesystem::path SourcePath(const std::string& relative) {
  return std::filesystem::path(ORV_SOURCE_DIR) / relative;
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace OrvantaTest
