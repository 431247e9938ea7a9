#pragma once
// The bundled demo project as the tests serve it: a copy of assets/demo whose large medium (the
// tour) the demo media script makes in the copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace StartupTest {

inline constexpr const char* kDemoTour = "/media/tour_360_8k.mp4";
inline constexpr std::uintmax_t kDemoTourBytes = 62914560;

inline void WriteDemoProject(const std::filesystem::path& project) {
  namespace fs = std::filesystem;
  const fs::path source = fs::path(ORV_SOURCE_DIR) / "assets" / "demo";
  fs::remove_all(project);
  fs::create_directories(project / "media");
  for (const auto& entry : fs::directory_iterator(source)) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), project / entry.path().filename());
  }
  for (const auto& entry : fs::directory_iterator(source / "media")) {
    if (entry.path().filename() != fs::path(kDemoTour).filename()) fs::copy_file(entry.path(), project / "media" / entry.path().filename());
  }
  const std::string command = "bash '" + std::string(ORV_SOURCE_DIR) + "/tools/gen-demo-media.sh' '" +
                              (project / "media").string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << "gen-demo-media.sh failed";
  EXPECT_EQ(fs::file_size(project / "media" / fs::path(kDemoTour).filename()), kDemoTourBytes);
}

}  // namespace StartupTest
