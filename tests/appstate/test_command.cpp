// The command table: handler chains in order, commands without handlers, and the built-in
// clearWatchCount.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appstate/CommandExecuter.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/SceneDataManagerBase.hpp"
#include "tests/appstate/test_api_fixture.hpp"

namespace {

using Orvanta::CommandExecuter;
using Orvanta::CommandType;
using Orvanta::SceneCommandParameterModel;
using Orvanta::SceneDataModel;

// The types used here have no handler anywhere in the app, so no other test shares their chains.
class CommandTable : public ::testing::Test {
 protected:
  // Handlers live in CommandExecuter's static table and would outlast the test, so they are
  // removed here. The handlers made by record() refer to a vector local to the test body, which is
  // already gone at this point, so they must be removed before one of these commands is executed
  // again.
  void TearDown() override {
    for (const auto& [type, token] : tokens_) CommandExecuter::RemoveCommand(type, token);
  }
  // Registers the handler at once and keeps its token next to its type, because RemoveCommand
  // needs both. A handler added directly through AddCommand is not known to TearDown and must be
  // removed by the test.
  void Add(CommandType type, CommandExecuter::CommandHandler handler) {
    tokens_.emplace_back(type, CommandExecuter::AddCommand(type, std::move(handler)));
  }

 private:
  std::vector<std::pair<CommandType, Engine::EventToken>> tokens_;
};

// Each handler writes its own name and the volume it received into one shared list, so a single
// comparison proves the order, the parameter and that no foreign handler ran.
TEST_F(CommandTable, RunsTheChainInOrderWithTheSameParameter) {
  std::vector<std::string> calls;
  // The outer lambda takes the name and returns the real handler, which copies the name but refers
  // to the list. With a volume of 40, "first" records "first:40"; with no parameter it records
  // "first:none".
  const auto record = [&calls](std::string name) {
    return [&calls, name](const CommandExecuter::CommandParameter& param) {
      calls.push_back(name + (param ? ":" + std::to_string(param->audioVolume) : ":none"));
    };
  };
  Add(CommandType::audioVolume, record("first"));
  // Added without the helper because this test needs the token to take the handler out of the
  // middle of the chain itself.
  const Engine::EventToken second = CommandExecuter::AddCommand(CommandType::audioVolume, record("second"));
  Add(CommandType::audioVolume, record("third"));
  // A handler of another type. The expected list has no "other type" entry, so it shows that
  // executing audioVolume leaves the playbackSpeed chain alone.
  Add(CommandType::playbackSpeed, record("other type"));

  SceneCommandParameterModel param;
  param.audioVolume = 40;
  CommandExecuter::ExecuteCommand(CommandType::audioVolume, param);
  EXPECT_EQ(calls, (std::vector<std::string>{"first:40", "second:40", "third:40"}));

  // Second round: the list is emptied, the middle handler removed and the command sent without a
  // parameter. The two remaining handlers must keep their relative order.
  calls.clear();
  CommandExecuter::RemoveCommand(CommandType::audioVolume, second);
  CommandExecuter::ExecuteCommand(CommandType::audioVolume, std::nullopt);
  EXPECT_EQ(calls, (std::vector<std::string>{"first:none", "third:none"}));
}

TEST_F(CommandTable, CommandWithoutHandlerIsLoggedAndIgnored) {
  OrvantaApiTest::LogLines log;
  CommandExecuter::ExecuteCommand(CommandType::fastForward, std::nullopt);
  // ASSERT is needed because the next lines index the list. Two lines are expected: the trace of
  // the call, whose parameter part is blank for nullopt, and then the notice that nothing is
  // assigned.
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0].second, "CommandExecuter.ExecuteCommand type=fastForward param=");
  EXPECT_EQ(log.lines[1].second, "CommandExecuter.ExecuteCommand() this command is not assigned, type=fastForward");

  // A chain whose handlers were all removed counts as none.
  const Engine::EventToken token = CommandExecuter::AddCommand(CommandType::fastBackward, [](const auto&) {});
  CommandExecuter::RemoveCommand(CommandType::fastBackward, token);
  // Drops what was logged so far, so that the count below covers just the call that follows.
  log.Clear();
  CommandExecuter::ExecuteCommand(CommandType::fastBackward, std::nullopt);
  EXPECT_EQ(log.Containing("this command is not assigned, type=fastBackward"), 1);
}

// A catalogue that keeps its scenes in memory and records what it saves.
class RecordingCatalogue : public Orvanta::SceneDataManagerBase {
 public:
  // Fills the current scenes with ids counted from 1: the counts {3, 0, 7} become scene 1 with 3,
  // scene 2 with 0 and scene 3 with 7.
  explicit RecordingCatalogue(const std::vector<int>& watchCounts) : SceneDataManagerBase("hub") {
    for (std::size_t i = 0; i < watchCounts.size(); ++i) {
      auto scene = std::make_shared<SceneDataModel>(static_cast<int>(i + 1), true);
      scene->watchCount = watchCounts[i];
      sceneDataDict_.emplace(scene->id, scene);
    }
    // The pending scene shares id 1 with a current scene but sits in the other dictionary, with a
    // count of 9. A clear that also touched pending scenes would change that 9.
    auto pending = std::make_shared<SceneDataModel>(1, false);
    pending->watchCount = 9;
    newSceneDataDict_.emplace(1, pending);
  }

  std::vector<std::pair<int, int>> saved;  // scene id, watch count when saved

  // Copies the count at the moment of the call, so the order of reset and save is visible: saving
  // scene 1 before resetting it would record {1, 3} instead of {1, 0}.
  void SaveSceneData(const SceneDataModel& sdm) override { saved.emplace_back(sdm.id, sdm.watchCount); }

  bool IsScenePlayable(const SceneDataModel&, bool) override { return true; }
  bool IsSceneDownloading(int, bool) override { return false; }
  bool AreAllScenesPlayable(bool) override { return true; }
  void RetrieveFullFileSize(Engine::Component*, const Orvanta::SceneDataPtr&, SuccessCallback,
                            Orvanta::ErrorCallbackDel) override {}
  void DownloadScene(int, SuccessCallback, Orvanta::ErrorCallbackDel) override {}
  int DownloadScene_GetProgress(int) override { return 0; }
  void CancelDownloadScene(int) override {}
  void SaveSceneListData() override {}
  std::shared_ptr<Orvanta::SceneListData> LoadSceneListData() override { return nullptr; }
  void SaveMediaSourceData() override {}
  std::shared_ptr<Orvanta::MediaSourceDataCollection> LoadMediaSourceData() override { return nullptr; }
  void LoadAllSceneData() override {}
  void DeleteSceneData(const SceneDataModel&) override {}
  void DeleteResource(const std::vector<Orvanta::MediaSourceUrlStruct>&) override {}
  std::string GetMediaSourceMainFilePath(int, Orvanta::MediaQualityType, bool) override { return {}; }
};

class ClearWatchCount : public OrvantaApiTest::ServerFixture {
 protected:
  // The handler refers to a counter local to the test body, so it is removed before the shared
  // fixture is torn down. A token of 0 stands for no handler added, as in the tests that never set
  // it.
  void TearDown() override {
    if (token_) CommandExecuter::RemoveCommand(CommandType::clearWatchCount, token_);
    ServerFixture::TearDown();
  }
  Engine::EventToken token_ = 0;
};

TEST_F(ClearWatchCount, ResetsAndSavesEveryCurrentSceneWithOrWithoutHandler) {
  auto catalogue = std::make_shared<RecordingCatalogue>(std::vector<int>{3, 0, 7});
  // The built-in command finds its scenes through the DataContainer. The test keeps its own
  // pointer to the same catalogue to inspect what was saved.
  Orvanta::DataContainer::instance().InitSceneDataManager(catalogue);
  OrvantaApiTest::LogLines log;

  CommandExecuter::ExecuteCommand(CommandType::clearWatchCount, std::nullopt);
  // Scene 2 already had a count of 0 and is expected in the list all the same: scenes are saved
  // whether or not the reset changed them. The list is also in id order.
  EXPECT_EQ(catalogue->saved, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 0}}));
  EXPECT_EQ(catalogue->newSceneDataDict().at(1)->watchCount, 9);  // pending versions keep theirs
  EXPECT_EQ(log.Containing("this command is not assigned"), 0);

  int handled = 0;
  token_ = CommandExecuter::AddCommand(CommandType::clearWatchCount, [&handled](const auto&) { ++handled; });
  // One scene gets a new count so that the second run has something to reset. Clearing the saved
  // list keeps the three entries of the first run out of the size check.
  catalogue->sceneDataDict().at(2)->watchCount = 4;
  catalogue->saved.clear();
  CommandExecuter::ExecuteCommand(CommandType::clearWatchCount, std::nullopt);
  // A registered handler runs in addition to the built-in reset and does not replace it: the
  // counter rises to 1 and scene 2 goes from 4 back to 0.
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(catalogue->sceneDataDict().at(2)->watchCount, 0);
  EXPECT_EQ(catalogue->saved.size(), 3u);
}

// No catalogue is installed here, so there is nothing to reset. The command still counts as
// assigned because it is built in, and therefore the notice about a missing handler must not
// appear.
TEST_F(ClearWatchCount, WithoutACatalogueDoesNothing) {
  OrvantaApiTest::LogLines log;
  CommandExecuter::ExecuteCommand(CommandType::clearWatchCount, std::nullopt);
  EXPECT_EQ(log.Containing("this command is not assigned"), 0);
}

}  // namespace
