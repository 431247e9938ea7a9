// The global state object on a temporary data folder: the first start, saved settings of older
// versions, unreadable files, the settings-changed event and the state operations.
#include <gtest/gtest.h>

#include "appstate/SceneDataManagerTest.hpp"
#include "tests/appstate/AppTestSupport.hpp"
#include "tests/appstate/test_scene_catalog_support.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;
using OrvantaTest::LogCapture;
using Engine::LogType;

// Starts with no settings files written. Three of the four files are created with defaults, while
// the project setting stays null and gets no file.
TEST(DataContainerStart, FirstStartCreatesTheSettingsFilesWithTheProgramDefaults) {
  AppWorld world;
  // The capture has to exist before the first call of instance(), since the expected line is
  // logged while that call constructs the container.
  LogCapture log;
  DataContainer& data = DataContainer::instance();
  EXPECT_EQ(log.Count(LogType::Log, "DataContainer static ctor called. DataContainer will be initialized"), 1);

  ASSERT_NE(data.userSettingData, nullptr);
  EXPECT_EQ(data.userSettingData->saveVersion(), Engine::Application::version());
  EXPECT_FALSE(data.userSettingData->hubValueInited());
  EXPECT_TRUE(data.userSettingData->enableController());
  EXPECT_TRUE(data.userSettingData->enableStreaming());
  EXPECT_EQ(data.userSettingData->streamingQuality(), MediaQualityType::resFullHD);
  // Searches the raw text, including the blank after the colon, so this check also depends on the
  // layout in which the JSON is written.
  EXPECT_NE(world.Read("UserSetting.json").find("\"saveVersion\": \"" + Engine::Application::version() + "\""),
            std::string::npos);

  ASSERT_NE(data.registryData, nullptr);
  EXPECT_EQ(data.registryData->registrationCode, "");
  EXPECT_TRUE(world.Exists("Registry.json"));
  ASSERT_NE(data.hubLibraryData, nullptr);
  EXPECT_TRUE(data.hubLibraryData->hubList.empty());
  EXPECT_TRUE(world.Exists("HubList.json"));
  EXPECT_EQ(data.hubSetting, nullptr);
  EXPECT_FALSE(world.Exists("HubSetting.json"));

  EXPECT_EQ(data.selectedHubIndex, -1);
  EXPECT_FALSE(data.offlineMode);
  EXPECT_FALSE(data.dataLoaded);
  EXPECT_NE(data.appDeviceInfo, nullptr);
}

// The files have to be written before instance() is called, because the container reads them while
// it starts.
TEST(DataContainerStart, SavedFilesAreLoadedAndTheProjectSettingIsNotRewritten) {
  AppWorld world;
  world.Write("HubSetting.json", R"({"appResetTimerMS": 7000, "debugMode": true})");
  world.Write("Registry.json", R"({"registrationCode": "CODE-0001"})");
  world.Write("HubList.json", R"({"hubList": [{"hubName": "One", "apiSetting": {"apiUrl": "http://127.0.0.1:1"}}]})");
  DataContainer& data = DataContainer::instance();
  ASSERT_NE(data.hubSetting, nullptr);
  EXPECT_EQ(data.hubSetting->appResetTimerMS, 7000);
  EXPECT_TRUE(data.isDebugMode());
  EXPECT_EQ(data.registryData->registrationCode, "CODE-0001");
  ASSERT_EQ(data.hubLibraryData->hubList.size(), 1u);
  // Compares the whole text, not the parsed values: a rewrite that added default fields or changed
  // the layout would fail here even with equal settings.
  EXPECT_EQ(world.Read("HubSetting.json"), R"({"appResetTimerMS": 7000, "debugMode": true})");
}

// One saved version and whether a start with it must put the user settings back to the program
// defaults.
struct SavedVersionCase {
  const char* saveVersion;
  bool resetToDefaults;
};

class DataContainerSavedVersion : public ::testing::TestWithParam<SavedVersionCase> {};

// The same saved file is loaded with different versions. Its values are chosen to differ from the
// program defaults, so each setting shows by itself whether it was reset or kept.
TEST_P(DataContainerSavedVersion, SettingsOfMainVersion16OrLowerAreReset) {
  AppWorld world;
  LogCapture log;
  // The file is assembled around the version under test. Controller and streaming are off and the
  // quality is resHD, whereas the first start shows on, on and resFullHD as defaults.
  world.Write("UserSetting.json", std::string(R"({"saveVersion": ")") + GetParam().saveVersion +
                                      R"(", "enableController": false, "enableStreaming": false,
                                          "streamingQuality": "resHD", "hubValueInited": true,
                                          "maxVideoType": "res4k"})");
  DataContainer& data = DataContainer::instance();
  const UserSettingData& settings = *data.userSettingData;
  const bool reset = GetParam().resetToDefaults;
  EXPECT_EQ(log.Count(LogType::Warning, "user setting version is old. Set userSettings to program default."), reset ? 1 : 0);
  // The default is true and the saved value false, so the expected value equals the reset flag
  // itself. For hubValueInited below it is the other way round, hence the negation.
  EXPECT_EQ(settings.enableController(), reset);
  EXPECT_EQ(settings.enableStreaming(), reset);
  EXPECT_EQ(settings.streamingQuality(), reset ? MediaQualityType::resFullHD : MediaQualityType::resHD);
  EXPECT_EQ(settings.hubValueInited(), !reset);
  EXPECT_EQ(settings.maxVideoType(), MediaQualityType::res4k) << "the device's limit is never reset";
  // The running version is expected in both cases, in memory and on disk, so kept settings are
  // stamped with it as well.
  EXPECT_EQ(settings.saveVersion(), Engine::Application::version());
  EXPECT_NE(world.Read("UserSetting.json").find("\"saveVersion\": \"" + Engine::Application::version() + "\""),
            std::string::npos);
}

// 1.6.9 is still reset and 1.7.0 is the first kept here. 1.16.3 guards the comparison of the
// second part: read as a decimal fraction, 1.16 would be below 1.6 and be reset by mistake. Text
// that is no version counts as old.
INSTANTIATE_TEST_SUITE_P(Versions, DataContainerSavedVersion,
                         ::testing::Values(SavedVersionCase{"1.6.9", true}, SavedVersionCase{"1.16.3", false},
                                           SavedVersionCase{"1.7.0", false}, SavedVersionCase{"2.0", false},
                                           SavedVersionCase{"0.9", true}, SavedVersionCase{"garbage", true}));

// The texts are an empty file, JSON cut off in the middle of a word, a byte order mark followed by
// blanks, and valid JSON that is an array where an object is expected.
TEST(DataContainerStart, UnreadableOrEmptySettingsFilesNeverStopTheStart) {
  for (const std::string text : {"", "{\"enableController\": tru", "\xEF\xBB\xBF   ", "[]"}) {
    // Created anew in each pass, so each text meets a fresh start. The reference to the container
    // below is likewise used just within its pass.
    AppWorld world;
    LogCapture log;
    for (const char* name : {"UserSetting.json", "HubSetting.json", "Registry.json", "HubList.json"}) world.Write(name, text);
    DataContainer& data = DataContainer::instance();
    EXPECT_EQ(data.hubSetting, nullptr);
    ASSERT_NE(data.userSettingData, nullptr);
    EXPECT_TRUE(data.userSettingData->enableController());
    ASSERT_NE(data.registryData, nullptr);
    ASSERT_NE(data.hubLibraryData, nullptr);
    // One error for each of the four files: a failed file does not keep the others from being
    // read.
    EXPECT_EQ(log.Count(LogType::Error, "data load failed."), 4) << "text: " << text;
    // The library file has been replaced by a JSON object, whereas the project setting below still
    // holds the unreadable text.
    EXPECT_EQ(world.Read("HubList.json").front(), '{');
    EXPECT_EQ(world.Read("HubSetting.json"), text) << "the project setting is only read at start";
  }
}

// Gives each test a started container and counts its two events, so tests can check how often a
// change notifies and not just its result.
class DataContainerState : public ::testing::Test {
 protected:
  // Members are initialised in the order of their declaration, so the world is set up before
  // instance() is called. Moving the reference above the world would start the container outside
  // the temporary folder.
  DataContainerState() : data(DataContainer::instance()) {
    data.OnSettingChangedEvent.Subscribe([this] { ++settingEvents; });
    data.appToUserMessageChangedEvent.Subscribe([this] { ++messageEvents; });
  }
  // A setting with default values apart from the exhibition flag, to be installed as the built-in
  // or as the active one.
  std::shared_ptr<AppSettingModel> BuiltIn(bool exhibition) {
    auto setting = std::make_shared<AppSettingModel>();
    setting->exhibitionMode = exhibition;
    return setting;
  }
  AppWorld world;
  DataContainer& data;
  int settingEvents = 0;
  int messageEvents = 0;
};

// SetEditing(true) opens a bracket and SetEditing(false) closes it. Outside a bracket one setter
// call means one save and one event.
TEST_F(DataContainerState, EveryChangeOutsideABracketSavesAndNotifiesOnce) {
  data.userSettingData->SetVrModeEnableAtStart(true);
  EXPECT_EQ(settingEvents, 1);
  EXPECT_NE(world.Read("UserSetting.json").find("\"vrModeEnableAtStart\": true"), std::string::npos);

  data.userSettingData->SetEditing(true);
  data.userSettingData->SetEnableAnalytic(true);
  data.userSettingData->SetEnableStreaming(false);
  // Still 1: the two changes made inside the bracket are held back. Closing it raises a single
  // event for both, and the file then contains both values.
  EXPECT_EQ(settingEvents, 1);
  data.userSettingData->SetEditing(false);
  EXPECT_EQ(settingEvents, 2);
  const std::string saved = world.Read("UserSetting.json");
  EXPECT_NE(saved.find("\"enableAnalytic\": true"), std::string::npos);
  EXPECT_NE(saved.find("\"enableStreaming\": false"), std::string::npos);
}

TEST_F(DataContainerState, ProjectDefaultsAreAppliedInOneBracket) {
  data.ResetUserSettingToDefault();  // no project setting: nothing
  EXPECT_EQ(settingEvents, 0);

  auto hub = HubSettingModel::CreateDefault();
  hub->defaultUserSettingData->SetVrModeEnableAtStart(true);
  // The project asks for res4k but the device limit set below is resFullHD. Applying the defaults
  // keeps the lower of the two, which is the quality expected afterwards.
  hub->defaultUserSettingData->SetStreamingQuality(MediaQualityType::res4k);
  data.SetHubSetting(hub, false);
  data.userSettingData->SetMaxVideoType(MediaQualityType::resFullHD);
  // Setting the limit is itself a change outside a bracket and may notify, so counting starts
  // again just before the call under test.
  settingEvents = 0;
  data.ResetUserSettingToDefault();
  EXPECT_EQ(settingEvents, 1);
  EXPECT_TRUE(data.userSettingData->hubValueInited());
  EXPECT_TRUE(data.userSettingData->vrModeEnableAtStart());
  EXPECT_EQ(data.userSettingData->streamingQuality(), MediaQualityType::resFullHD);
  EXPECT_NE(world.Read("UserSetting.json").find("\"hubValueInited\": true"), std::string::npos);
  EXPECT_FALSE(world.Exists("HubSetting.json")) << "installed without saving";

  // A null setting is ignored even when saving is requested: the installed one stays. The next
  // call installs a real setting with saving on, and now the file appears.
  data.SetHubSetting(nullptr, true);
  EXPECT_EQ(data.hubSetting, hub);
  data.SetHubSetting(hub, true);
  EXPECT_TRUE(world.Exists("HubSetting.json"));
}

// Going offline sets the flag and tells the user. The second call in a row must add neither a
// message nor an event.
TEST_F(DataContainerState, OfflineModeQueuesItsMessageOnceAndNeverInExhibitions) {
  data.SetAppSettingSelf(BuiltIn(false));
  data.SwitchToOfflineMode();
  data.SwitchToOfflineMode();
  EXPECT_TRUE(data.offlineMode);
  EXPECT_EQ(data.appToUserMessage.size(), 1u);
  EXPECT_EQ(messageEvents, 1);
  data.SwitchToOnlineMode();
  EXPECT_FALSE(data.offlineMode);

  // The queue is emptied so that the exhibition part starts from nothing. Clearing raises no
  // message event, as the final count of 1 shows.
  data.ClearUserMessage();
  data.SetAppSettingSelf(BuiltIn(true));
  data.SwitchToOfflineMode();
  // An exhibition does go offline; just the message to the user is left out.
  EXPECT_TRUE(data.offlineMode);
  EXPECT_TRUE(data.appToUserMessage.empty());
  EXPECT_EQ(messageEvents, 1);
}

// The third call finds "a" still waiting and is dropped without an event, so three calls give two
// entries and two events. The order of first arrival is kept.
TEST_F(DataContainerState, AnEqualQueuedMessageIsNotQueuedAgain) {
  data.AddUserMessage("a");
  data.AddUserMessage("b");
  data.AddUserMessage("a");
  EXPECT_EQ(data.appToUserMessage, (std::deque<std::string>{"a", "b"}));
  EXPECT_EQ(messageEvents, 2);
}

// The first checks run with neither setting installed and pin the fallbacks, among them a gaze
// delay of 2000 ms.
TEST_F(DataContainerState, ModesComeFromTheBuiltInSettingAndDefaultsApplyWithoutSettings) {
  EXPECT_FALSE(data.exhibitionMode());
  EXPECT_FALSE(data.enableProjectLibrary());
  EXPECT_EQ(data.gazeClickDelayMS(), 2000);
  EXPECT_TRUE(data.enableStreaming());

  // The active setting asks for exhibition mode and is ignored for it. The same flag in the
  // built-in setting does switch the mode, and streaming then reads as off although the user
  // setting was not changed.
  auto active = BuiltIn(true);
  active->enableMultiHub = true;
  data.SetAppSetting(active);
  EXPECT_FALSE(data.exhibitionMode()) << "the active setting never decides the mode";
  data.SetAppSettingSelf(BuiltIn(true));
  EXPECT_TRUE(data.exhibitionMode());
  EXPECT_FALSE(data.enableStreaming()) << "no streaming in exhibitions";
}

// The files are read straight after each call, with no further step that could trigger the save.
TEST_F(DataContainerState, RegistryCodeAndLibraryAreSavedAtOnce) {
  data.SetRegistryCode("NEW-CODE-42");
  EXPECT_NE(world.Read("Registry.json").find("NEW-CODE-42"), std::string::npos);

  auto library = std::make_shared<HubLibraryData>();
  auto setting = std::make_shared<AppSettingModel>();
  setting->apiUrl = "http://127.0.0.1:9/p";
  library->hubList.push_back({"Museum", "", setting});
  data.SaveHubEntryInfo(library);
  EXPECT_NE(world.Read("HubList.json").find("Museum"), std::string::npos);

  data.SetHubEntry(0);
  EXPECT_EQ(data.selectedHubIndex, 0);
  // Compares pointers: the active setting is the very object held by the library entry, not a
  // copy. Selecting the entry also leaves enableMultiHub on, which the test did not set itself.
  ASSERT_EQ(data.appSetting, setting);
  EXPECT_TRUE(data.appSetting->enableMultiHub);
}

// The library is empty here, so 3 lies past its end and -1 before its start. Both are refused with
// one error each, and index and setting keep their initial values.
TEST_F(DataContainerState, SelectingAProjectThatIsNotInTheLibraryChangesNothing) {
  LogCapture log;
  data.SetHubEntry(3);
  data.SetHubEntry(-1);
  EXPECT_EQ(data.selectedHubIndex, -1);
  EXPECT_EQ(data.appSetting, nullptr);
  EXPECT_EQ(log.Count(LogType::Error, "DataContainer.SetHubEntry() no hub at index"), 2);
}

TEST_F(DataContainerState, TheSceneSelectionNeedsACatalogue) {
  LogCapture log;
  // Reading the catalogue while there is none returns null and logs the warning. The count is
  // taken right away, before other calls can add to it.
  EXPECT_EQ(data.sceneDataManager(), nullptr);
  EXPECT_EQ(log.Count(LogType::Warning, "DataContainer.instance.sceneDataManager called, which is still null!"), 1);
  data.SetSelectedScene(5, true, 1000, true, std::nullopt);
  EXPECT_EQ(data.selectedSceneId, 0);

  // The fields are filled by hand, since a selection through SetSelectedScene is refused without a
  // catalogue. Removing a selection works without one and has to reset each of these fields,
  // including the end command.
  data.selectedSceneId = 5;
  data.selectedSceneStreaming = true;
  data.selectedSceneStartPosition = 10;
  data.endSceneCommandOverride = SceneCommandModel(CommandType::home);
  data.RemoveSelectedScene();
  EXPECT_EQ(data.selectedSceneId, 0);
  EXPECT_FALSE(data.selectedSceneStreaming);
  EXPECT_EQ(data.selectedSceneStartPosition, 0);
  EXPECT_FALSE(data.endSceneCommandOverride.has_value());
}

TEST_F(DataContainerState, OnlyASceneOfTheCatalogueCanBeSelected) {
  auto catalogue = SceneDataManagerTest::CreateInstance("demo");
  // The catalogue holds the single scene 1. Id 99 is therefore refused and the selected id stays
  // 0, while id 1 is accepted together with its streaming, autoplay, position and end command.
  catalogue->SetNewSceneCollectionData(OrvantaTest::MakeDoc({.start = 1, .scenes = {{.id = 1, .media = {10}}}}));
  data.InitSceneDataManager(catalogue);
  data.SetSelectedScene(99, true, 500, true, std::nullopt);
  EXPECT_EQ(data.selectedSceneId, 0);
  data.SetSelectedScene(1, true, 500, true, SceneCommandModel(CommandType::home));
  EXPECT_EQ(data.selectedSceneId, 1);
  EXPECT_TRUE(data.selectedSceneStreaming);
  EXPECT_TRUE(data.selectedSceneAutoPlay);
  EXPECT_EQ(data.selectedSceneStartPosition, 500);
  ASSERT_TRUE(data.endSceneCommandOverride.has_value());
  EXPECT_EQ(data.endSceneCommandOverride->type, CommandType::home);

  data.InitSceneDataManager(std::string());
  EXPECT_EQ(data.sceneDataManager(), nullptr);
}

TEST_F(DataContainerState, DataLoadedIsRaisedBeforeTheFlagIsSet) {
  // Starts as true so that a handler that is never called fails the check below as well.
  // Subscribers see dataLoaded still false during the event, and it becomes true once the call is
  // done.
  bool flagDuringEvent = true;
  data.OnDataLoadedEvent.Subscribe([&] { flagDuringEvent = data.dataLoaded; });
  data.ConfirmDataLoaded();
  EXPECT_FALSE(flagDuringEvent);
  EXPECT_TRUE(data.dataLoaded);
}

}  // namespace
