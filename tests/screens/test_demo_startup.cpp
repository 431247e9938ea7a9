// The bundled demo project on the player's main road: its start scene reaches a scene whose medium
// is larger than the download limit, so the prepare screen asks whether to download or stream.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "demo_project.hpp"
#include "test_startup_project.hpp"

namespace {

using namespace StartupTest;

constexpr const char* kTour = kDemoTour;
constexpr std::uintmax_t kTourBytes = kDemoTourBytes;

// The start-up fixture serving a copy of assets/demo whose large medium the demo media script made.
class DemoStartup : public StartupFixture {
 protected:
  DemoStartup() { WriteDemoProject(env.dir.path / "project"); }

  Orvanta::DownloadDialogScript* StartUntilAsked() {
    StartPlayer();
    EXPECT_TRUE(StepUntil([] { return CurrentDownloadDialog() != nullptr || OpenedScene() != nullptr; }, 6000));
    return CurrentDownloadDialog();
  }
};

TEST_F(DemoStartup, StreamingAnswerOpensTheLobbyWithoutTheLargeDownload) {
  Orvanta::DownloadDialogScript* dialog = StartUntilAsked();
  ASSERT_NE(dialog, nullptr) << "the demo asks whether to download or stream";
  EXPECT_EQ(dialog->mainQuestionText->text, Text("PrepareScene_DownloadFile_Notify_WithStreaming"));
  EXPECT_TRUE(IsShown(dialog->buttonStreamText));
  EXPECT_NE(dialog->fileSizeShowText->text.find("60"), std::string::npos) << dialog->fileSizeShowText->text;
  dialog->Answer(false);
  ASSERT_TRUE(StepUntilOpened(6000));
  EXPECT_EQ(OpenedSceneId(), 1);
  EXPECT_TRUE(Data().selectedSceneStreaming);
  EXPECT_EQ(server().RequestCount(kTour), 0u);
}

TEST_F(DemoStartup, DownloadAnswerFetchesTheWholeTourAndOpensTheLobby) {
  Orvanta::DownloadDialogScript* dialog = StartUntilAsked();
  ASSERT_NE(dialog, nullptr);
  dialog->Answer(true);
  ASSERT_TRUE(StepUntilOpened(20000));
  EXPECT_EQ(OpenedSceneId(), 1);
  EXPECT_FALSE(Data().selectedSceneStreaming);
  EXPECT_EQ(server().RequestCount(kTour), 1u);
  const fs::path contents = fs::path(ZemkoLib::CacheManager::cacheProcessor()->cacheContentFolder());
  bool found = false;
  for (const auto& entry : fs::directory_iterator(contents)) {
    if (entry.path().filename().string().starts_with("15_")) {
      found = true;
      EXPECT_EQ(entry.file_size(), kTourBytes);
    }
  }
  EXPECT_TRUE(found) << "the tour's medium is in the project cache";
}

}  // namespace
