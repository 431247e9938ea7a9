/*
 * Gives a test a uniquely named folder that lasts as long as its TempDir object, and gives access
 * to files below ORV_SOURCE_DIR. ReadText returns a file's bytes unchanged. A folder that cannot
 * be made or a file that cannot be opened throws, which ends the test.
 */
#pragma once
// Helpers of the content tests: a temporary folder, captured log lines, the repository's files.
#include "tests/support/LogCapture.hpp"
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
    // With an error code, remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  // A copy would delete the folder while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::filesystem::path path;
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
