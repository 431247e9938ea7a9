// The project data load of the prepare screen: both requests, the apply order, offline mode on
// failure, and one outcome per load.
#include <gtest/gtest.h>

#include "core/APIUpdater.hpp"
#include "appstate/LumoraCacheProcessor.hpp"
#include "test_startup_project.hpp"

namespace {

using namespace StartupTest;
using Orvanta::APIUpdater;
using Orvanta::MediaQualityType;

// Runs the APIUpdater alone, without splash or prepare screen, so the fixture supplies the state
// they would leave behind. The constructor sets the server address and a known video quality,
// StartUpdater installs cache and catalogue and creates the updater, and StepUntilOutcome waits
// for a result. Two event handlers record the outcome in loadedEvents and errorIds, which the
// tests compare with the shared DataContainer and the server's request list. Faults and
// registration data must be in place before StartUpdater.
class DataLoad : public StartupFixture {
 protected:
  DataLoad() {
    Data().appSettingSelf = std::make_shared<Orvanta::AppSettingModel>();
    Data().appSettingSelf->apiUrl = server().baseUrl();
    Data().SetAppSetting(Data().appSettingSelf);
    // Needed for any request at all: while the quality is raw the updater keeps waiting, as the
    // first test shows.
    Data().userSettingData->SetMaxVideoType(MediaQualityType::res4k);
  }

  // The updater of a prepare screen with the project's cache and catalogue installed.
  APIUpdater* StartUpdater() {
    ZemkoLib::CacheManager::SetCacheProcessor(std::make_shared<Orvanta::LumoraCacheProcessor>("127"));
    Data().InitSceneDataManager(std::string("127"));
    // Subscribed before the updater exists, so no load can be missed. The error event belongs to
    // the updater and can only be subscribed once it is created, so the tests count on errors
    // coming in a later frame.
    loadedToken = Data().OnDataLoadedEvent.Subscribe([this] { ++loadedEvents; });
    updater = Engine::GameObject::Create("APIUpdater")->AddComponent<APIUpdater>();
    errorToken = updater->onDataLoadErrorEvent.Subscribe(
        [this](int id, const std::string&, const std::string&, const std::string&) { errorIds.push_back(id); });
    return updater;
  }
  // DataContainer is shared and outlives the test, while the handler holds this. Left subscribed,
  // it would write to a destroyed fixture when a later test loads data.
  ~DataLoad() override { Data().OnDataLoadedEvent.Unsubscribe(loadedToken); }

  bool StepUntilOutcome() {
    // After the first outcome 30 more frames run, so that a second event or error is counted as
    // well. If no outcome comes, the && skips them and the result is false.
    return StepUntil([this] { return loadedEvents > 0 || !errorIds.empty(); }) && (env.host().Step(30), true);
  }

  APIUpdater* updater = nullptr;
  int loadedEvents = 0;
  std::vector<int> errorIds;
  Engine::EventToken loadedToken = 0;
  Engine::EventToken errorToken = 0;
};

TEST_F(DataLoad, NothingIsRequestedBeforeTheVideoQualityIsKnown) {
  Data().userSettingData->SetMaxVideoType(MediaQualityType::raw);
  StartUpdater();
  env.host().Step(100);
  EXPECT_EQ(server().RequestCount("/api/v5/media"), 0u);
  EXPECT_EQ(server().RequestCount("/api/device/variables"), 0u);
  // The same updater is still waiting, so the change alone must set off both requests, once each.
  Data().userSettingData->SetMaxVideoType(MediaQualityType::resHD);
  ASSERT_TRUE(StepUntilOutcome());
  EXPECT_EQ(server().RequestCount("/api/v5/media"), 1u);
  EXPECT_EQ(server().RequestCount("/api/device/variables"), 1u);
  EXPECT_EQ(loadedEvents, 1);
}

TEST_F(DataLoad, AppliesInOrderAndKeepsTheServersVariables) {
  const std::string device = server().CreateDevice();
  // Ties this device to the variables stored for it on the server. Its score of 7 differs from the
  // project's default of 3, so the result shows which one was used.
  Data().registryData->registrationCode = device;
  ASSERT_TRUE(server().SetDeviceVariables(device, {{"score", "7"}}));
  // The variables answer comes first: nothing is applied before the root document arrives.
  server().InjectFault("/api/v5/media", Orvanta::Tools::Fault::Delay(std::chrono::milliseconds(100)));
  StartUpdater();
  ASSERT_TRUE(StepUntilOutcome());
  EXPECT_EQ(loadedEvents, 1);
  EXPECT_TRUE(errorIds.empty());
  EXPECT_TRUE(Data().dataLoaded);
  EXPECT_FALSE(Data().offlineMode);
  EXPECT_EQ(Orvanta::AppLogicCenter::GetValue("score"), "7") << "the server's value wins over the default";
  ASSERT_EQ(Data().loadingRollingText.size(), 1u);
  EXPECT_NE(Data().sceneDataManager()->GetSceneData(1, false), nullptr);
  const int texts = log.IndexOf("APIUpdater.ApplyData(): SetPrepareScreen");
  const int setting = log.IndexOf("APIUpdater.ApplyData(): SetHubSetting");
  const int scenes = log.IndexOf("APIUpdater.ApplyData(): sceneDataManager.SetNewSceneCollectionData");
  const int confirmed = log.IndexOf("APIUpdater.ApplyData(): ConfirmDataLoaded");
  // Only the first index needs the check against a missing line: each later one must be larger
  // than the one before, so a negative index fails the chain.
  EXPECT_TRUE(texts >= 0 && texts < setting && setting < scenes && scenes < confirmed);
  // Single-project mode: the project setting is saved, the user settings took the project's defaults.
  ZemkoLib::FileManager::Flush();
  EXPECT_TRUE(fs::exists(env.dataPath("HubSetting.json")));
  EXPECT_TRUE(Data().userSettingData->hubValueInited());
}

TEST_F(DataLoad, FailedVariablesCountAsNoneAndTheProjectDefaultsApply) {
  // Only a failed root document fails the load. Losing the variables gives no error id, and the
  // data is still applied.
  server().InjectFault("/api/device/variables", Orvanta::Tools::Fault::Status(500));
  StartUpdater();
  ASSERT_TRUE(StepUntilOutcome());
  EXPECT_EQ(loadedEvents, 1);
  EXPECT_TRUE(errorIds.empty());
  EXPECT_EQ(Orvanta::AppLogicCenter::GetValue("score"), "3");
  ZemkoLib::FileManager::Flush();
  // Searches the raw text, so it depends on the file being written with a space after the colon.
  EXPECT_NE(ReadText(env.dataPath("Projects/127/LogicSaveData.json")).find("\"score\": \"3\""), std::string::npos);
}

struct FailureCase {
  const char* name;
  Orvanta::Tools::Fault fault;
  int expectedId;
};

class DataLoadFailure : public DataLoad, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DataLoadFailure, SwitchesToOfflineModeWithOneErrorAndNoDataLoaded) {
  server().InjectFault("/api/v5/media", GetParam().fault);
  StartUpdater();
  ASSERT_TRUE(StepUntilOutcome());
  // Compares the whole list, so a second error for the same load fails even if it has the right
  // id.
  EXPECT_EQ(errorIds, std::vector<int>{GetParam().expectedId});
  EXPECT_EQ(loadedEvents, 0);
  EXPECT_FALSE(Data().dataLoaded);
  EXPECT_TRUE(Data().offlineMode);
  EXPECT_EQ(Data().appToUserMessage.size(), 1u);
  EXPECT_NE(Orvanta::AppLogicCenter::logicLocalData(), nullptr) << "the variables that arrived were taken";
}

// The id tells how far the answer got. An error status, a body that is not JSON and one cut off
// after 40 bytes all give 103; readable JSON that reports success false gives 100; and a
// successful answer whose scenes are not a list gives 102.
INSTANTIATE_TEST_SUITE_P(
    Faults, DataLoadFailure,
    ::testing::Values(FailureCase{"ServerError", Orvanta::Tools::Fault::Status(503), 103},
                      FailureCase{"NotJson", Orvanta::Tools::Fault::Garbage(), 103},
                      FailureCase{"Truncated", Orvanta::Tools::Fault::TruncateAfter(40), 103},
                      FailureCase{"SuccessFalse", Orvanta::Tools::Fault::Garbage(R"({"success": false, "code": 7, "reason": "closed"})"), 100},
                      FailureCase{"NoRootDocument", Orvanta::Tools::Fault::Garbage(R"({"success": true, "scenes": 5})"), 102}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataLoad, InvalidApiUrlFailsBothRequestsWithOneOfflineMessage) {
  Data().appSettingSelf->apiUrl = "";
  StartUpdater();
  ASSERT_TRUE(StepUntilOutcome());
  // Each of the two requests reports its own 101, the second one caught by the extra frames of
  // StepUntilOutcome. The user still gets a single message, because both failures lead to the same
  // offline mode.
  EXPECT_EQ(errorIds, (std::vector<int>{101, 101}));
  EXPECT_EQ(loadedEvents, 0);
  EXPECT_EQ(Data().appToUserMessage.size(), 1u);
  EXPECT_EQ(server().Requests().size(), 0u);
}

TEST_F(DataLoad, MultiProjectModeKeepsTheRegistrationsSetting) {
  Data().appSettingSelf->enableMultiHub = true;
  auto registered = std::make_shared<Orvanta::HubSettingModel>();
  // Differs from the resetTimer of 5000 in the root document, so a setting replaced by the load
  // would show up.
  registered->appResetTimerMS = 12345;
  Data().SetHubSetting(registered, false);
  StartUpdater();
  ASSERT_TRUE(StepUntilOutcome());
  EXPECT_EQ(loadedEvents, 1);
  // With enableMultiHub set, the root document is requested from the debug route instead of
  // /api/v5/media.
  EXPECT_EQ(server().RequestCount("/api/v5/debug/media"), 1u);
  EXPECT_EQ(Data().hubSetting->appResetTimerMS, 12345);
  EXPECT_FALSE(Data().userSettingData->hubValueInited()) << "never reset here in multi-project mode";
  ZemkoLib::FileManager::Flush();
  // The counterpart of the single-project test, where the load does write this file. The flush
  // comes first so that a write still pending could not go unnoticed.
  EXPECT_FALSE(fs::exists(env.dataPath("HubSetting.json")));
}

}  // namespace
