// Removal of data left by older app versions, and the masking of identifiers for logs.
#include <gtest/gtest.h>

#include "content/CompatibilityHelperService.hpp"
#include "content/IdentifierMask.hpp"
#include "tests/appstate/AppTestSupport.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;
namespace fs = std::filesystem;

// Gives each test an empty data folder to fill with the leftovers of an older layout; Has accepts
// files and folders alike.
class LegacyData : public ::testing::Test {
 protected:
  bool Has(const std::string& name) const { return fs::exists(world.Path(name)); }
  AppWorld world;
};

// CachedList.dat, even empty, marks the old layout. It is removed along with the rest, so the next
// call finds no marker and must leave a newly made TOLV_CACHE alone.
TEST_F(LegacyData, OldCacheIndexRemovesTheOldMediaFoldersOnceAndOnlyThen) {
  world.Write("CachedList.dat", "");
  world.Write("Videos/a.mp4", "x");
  world.Write("TOLV_CACHE/b.jpg", "x");
  world.Write("Setting.json", "{}");
  world.Write("root.json", "{}");
  world.Write("SceneEntryStatus.json", "{}");
  world.Write("MenuDownloadStatus.json", "{}");
  world.Write("UserSetting.json", "{}");
  world.Write("demo/SceneData/Scene_1_1.json", "{}");  // a project of the current layout

  CompatibilityHelperService::TransferDeprecatedData();
  for (const char* gone : {"CachedList.dat", "Videos", "TOLV_CACHE", "Setting.json", "root.json", "SceneEntryStatus.json",
                           "MenuDownloadStatus.json"})
    EXPECT_FALSE(Has(gone)) << gone;
  EXPECT_TRUE(Has("UserSetting.json"));
  EXPECT_TRUE(Has("demo/SceneData/Scene_1_1.json"));

  // A second start deletes nothing more: a default cache made since then stays.
  world.Write("TOLV_CACHE/new.jpg", "x");
  CompatibilityHelperService::TransferDeprecatedData();
  EXPECT_TRUE(Has("TOLV_CACHE/new.jpg"));
  EXPECT_TRUE(Has("demo/SceneData/Scene_1_1.json"));
}

// Here the marker is a SceneData folder at the top level; the one below a project folder, as in
// the test above, does not count. HubList.json is not part of the old layout and stays.
TEST_F(LegacyData, SceneDataDirectlyInTheDataFolderIsTheOldLayout) {
  world.Write("SceneData/Scene_3_1.json", "{}");
  world.Write("TOLV_CACHE/c.jpg", "x");
  world.Write("CachedList.json", "{}");
  world.Write("MediaSourceList.json", "{}");
  world.Write("HubList.json", "{}");
  CompatibilityHelperService::TransferDeprecatedData();
  for (const char* gone : {"SceneData", "TOLV_CACHE", "CachedList.json", "MediaSourceList.json"}) EXPECT_FALSE(Has(gone)) << gone;
  EXPECT_TRUE(Has("HubList.json"));
}

// The clean-up must not create files or folders of its own.
TEST_F(LegacyData, AnEmptyDataFolderStaysEmpty) {
  CompatibilityHelperService::TransferDeprecatedData();
  EXPECT_TRUE(fs::is_empty(world.dir.path));
}

// The mask keeps the length: 17 characters become 13 stars and the last 4. Codes of four
// characters or fewer are masked completely, since showing the last four would reveal them whole.
TEST(IdentifierMask, OnlyTheLastFourCharactersShow) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"AB", "**"}, {"ABCD", "****"}, {"ABCDE", "*BCDE"}, {"DEV-2024-XYZ-9876", "*************9876"}};
  for (const auto& [code, masked] : cases) EXPECT_EQ(MaskIdentifier(code), masked) << code;
}

}  // namespace
