#pragma once
// Shared pieces of the start-up tests: the simulated device of the layers below (with the splash's
// wait and the command line's API URL reset too) and small generated video clips.
#include <cstdlib>
#include <optional>
#include <string>

#include "screens/EngineScenes.hpp"
#include "screens/SplashScript.hpp"
#include "tests/xr/DeviceTestSupport.hpp"

namespace StartupTest {

inline const bool startupResetsAdded = DeviceEnvironment::AddUpperLayerReset([] {
  Orvanta::SplashScript::waited = false;
  Orvanta::EngineScenes::SetApiUrlOverride(std::nullopt);
  Orvanta::EngineScenes::SetProjectLibraryMode(false);
});

// Clips made once per test program with tools/gen-media.sh, in a folder removed at exit.
inline std::string MakeClip(const std::string& name, const std::string& options) {
  static const TempDir folder;
  const fs::path out = folder.path / name;
  if (!fs::exists(out)) {
    const std::string command = "bash '" + std::string(ORV_SOURCE_DIR) + "/tools/gen-media.sh' clip '" + out.string() +
                                "' " + options + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "gen-media.sh failed for " << name;
  }
  return out.string();
}

}  // namespace StartupTest
