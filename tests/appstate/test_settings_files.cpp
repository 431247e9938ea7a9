// The persisted models on a temporary data folder: create, load, save and delete, unreadable files,
// and the rules of the user settings model.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "content/HubLibraryData.hpp"
#include "content/HubSettingModel.hpp"
#include "content/LogicSaveData.hpp"
#include "content/RegistryData.hpp"
#include "content/SceneListData.hpp"
#include "content/UserSettingData.hpp"
#include "content/AppFeatureOption.hpp"
#include "tests/appstate/AppTestSupport.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;
using OrvantaTest::LogCapture;
using Engine::LogType;

// Files in the data folder once every queued save is written.
int FileCount(const AppWorld& world) {
  // Saves are queued, so without this flush a file still waiting to be written would be missing
  // from the count.
  ZemkoLib::FileManager::Flush();
  int files = 0;
  // The iterator does not descend, so a subfolder would count as one entry whatever it holds.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(world.dir.path)) ++files;
  return files;
}

// Runs each typed test once per model in PersistedModels, with a new data folder and a new log
// capture for every run. The base class depends on T, so the tests have to reach these members
// through this->.
template <class T>
class SettingsFileLifecycle : public ::testing::Test {
 protected:
  // Takes the name from a default-constructed model, so no table of names has to be kept beside
  // the type list. The folder part is cut off because world.Read, world.Write and world.Exists are
  // given names inside the data folder.
  std::string FileName() const { return std::filesystem::path(T().filePath()).filename().string(); }
  AppWorld world;
  LogCapture log;
};

using PersistedModels =
    ::testing::Types<UserSettingData, HubSettingModel, RegistryData, HubLibraryData, LogicSaveData, SceneListData>;
TYPED_TEST_SUITE(SettingsFileLifecycle, PersistedModels);

// The flag passed to LoadData decides what a missing file means. With false the result is null and
// the folder stays as it was; with true a new object is returned and its file is written.
TYPED_TEST(SettingsFileLifecycle, MissingFileGivesNullOrANewSavedObject) {
  EXPECT_EQ(TypeParam::LoadData(false), nullptr);
  // The fragment leaves out the type name, so the same expectation fits all the models in the
  // list.
  EXPECT_EQ(this->log.Count(LogType::Warning, "data does not exist. Will return null"), 1);
  EXPECT_FALSE(this->world.Exists(this->FileName()));

  auto created = TypeParam::LoadData(true);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(this->log.Count(LogType::Warning, "data does not exist. Will create a new one"), 1);
  const std::string text = this->world.Read(this->FileName());
  EXPECT_EQ(text.front(), '{');
  // A line break, two spaces and a quote mark the first member on its own line, which a compact
  // one-line form would not contain. The path is where the model is stored and must not appear
  // among its saved members.
  EXPECT_NE(text.find("\n  \""), std::string::npos) << "written indented: " << text;
  EXPECT_EQ(text.find("filePath"), std::string::npos);
}

// Saving only queues the write, so the flush has to come before the load. The two objects are
// compared through their JSON text, which works for every model without asking it for an equality
// operator.
TYPED_TEST(SettingsFileLifecycle, SavedFileLoadsBackAndDeletes) {
  auto model = std::make_shared<TypeParam>();
  model->SaveData();
  ZemkoLib::FileManager::Flush();
  auto loaded = TypeParam::LoadData(false);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Engine::Json::Write(*loaded), Engine::Json::Write(*model));
  EXPECT_EQ(this->log.Count(LogType::Log, "data loaded."), 1);

  loaded->DeleteData();
  EXPECT_FALSE(this->world.Exists(this->FileName()));
  EXPECT_EQ(this->log.Count(LogType::Log, "data deleted."), 1);
  // The count runs over the whole test, so it must still be 1 after this second call; 2 would mean
  // that deleting a missing file was reported as a deletion.
  loaded->DeleteData();  // nothing left: nothing happens
  EXPECT_EQ(this->log.Count(LogType::Log, "data deleted."), 1);
}

// The texts cover cut-off JSON, no content, blanks alone, and two valid JSON values that are not
// objects. Each must give null and one error, not an object filled with defaults.
TYPED_TEST(SettingsFileLifecycle, UnreadableOrEmptyFileIsLoggedAndTreatedAsMissing) {
  for (const std::string text : {"{ \"broken\": ", "", "   \r\n", "[1, 2]", "null"}) {
    this->world.Write(this->FileName(), text);
    // A capture per round keeps the count at 1 for each text; the fixture's log would add the
    // rounds up.
    LogCapture attempt;
    EXPECT_EQ(TypeParam::LoadData(false), nullptr) << text;
    EXPECT_EQ(attempt.Count(LogType::Error, "data load failed."), 1) << text;
    EXPECT_EQ(this->world.Read(this->FileName()), text) << "a load that creates nothing keeps the file";
  }
  // The file still holds the last text of the loop, "null". Asking for creation now replaces it
  // with a real object.
  EXPECT_NE(TypeParam::LoadData(true), nullptr);
  EXPECT_EQ(this->world.Read(this->FileName()).front(), '{');
}

// A file may lack members or hold unknown ones. Missing members keep what the constructor gave
// them, and unknown ones do not make the load fail.
TEST(SettingsFiles, MembersMissingFromTheFileKeepTheirConstructionValues) {
  AppWorld world;
  world.Write("UserSetting.json", R"({"enableController": false, "futureMember": {"x": 1}})");
  auto settings = UserSettingData::LoadData(false);
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(settings->enableController());
  // False and raw are the constructor's values. The program defaults, true and resFullHD, come in
  // through SetToDefault, which a load does not apply here.
  EXPECT_FALSE(settings->enableStreaming());
  EXPECT_EQ(settings->streamingQuality(), MediaQualityType::raw);
  // Saving writes the model's own members, so an unknown member read from the file is lost at this
  // point.
  settings->SaveData();
  EXPECT_EQ(world.Read("UserSetting.json").find("futureMember"), std::string::npos);
}

// The text breaks off after a comma and cannot be parsed, yet it still contains a registration
// code. LoadData(true) starts a new registry with an empty code, and the old bytes must survive
// under another name.
TEST(SettingsFiles, UnreadableRegistryIsKeptAsideBeforeANewOneIsMade) {
  AppWorld world;
  const std::string corrupt = R"({"registrationCode": "ABCD-1234-EFGH-5678",)";
  world.Write("Registry.json", corrupt);
  auto registry = RegistryData::LoadData(true);
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(registry->registrationCode, "");

  // Both the new registry and the copy must be on disk before the folder is listed. The copy's
  // name has a varying end, so it is found by its prefix.
  ZemkoLib::FileManager::Flush();
  std::vector<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator(world.dir.path))
    if (entry.path().filename().string().starts_with("Registry.json.corrupt-")) aside.push_back(entry.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(world.Read(aside[0].filename().string()), corrupt);
  EXPECT_NE(world.Read("Registry.json").find("\"registrationCode\": \"\""), std::string::npos);
}

// An empty file has no content worth a copy, so the new Registry.json is the single file left; a
// copy set aside would make the count 2.
TEST(SettingsFiles, EmptyRegistryIsReplacedWithoutKeepingAnything) {
  AppWorld world;
  LogCapture log;
  world.Write("Registry.json", "");
  EXPECT_NE(RegistryData::LoadData(true), nullptr);
  EXPECT_EQ(log.Count(LogType::Error, "RegistryData data load failed."), 1);
  EXPECT_EQ(FileCount(world), 1);
}

// Unlike the registry, broken user settings are replaced in place: one file before the load and
// one after it.
TEST(SettingsFiles, UnreadableUserSettingsAreOverwrittenNotKept) {
  AppWorld world;
  world.Write("UserSetting.json", "{oops");
  EXPECT_NE(UserSettingData::LoadData(true), nullptr);
  EXPECT_EQ(FileCount(world), 1);
}

// DeleteData must respect a lock held elsewhere: it warns, leaves the file and can be called again
// later.
TEST(SettingsFiles, DeleteKeepsAFileThatAnotherHandleHoldsLocked) {
  AppWorld world;
  LogCapture log;
  RegistryData registry;
  registry.SaveData();
  ZemkoLib::FileManager::Flush();
  const int fd = ::open(registry.filePath().c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // A flock lock belongs to the open file description, not to the process. This separate open
  // therefore conflicts with the model's own attempt, and the test needs no second process.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  registry.DeleteData();
  EXPECT_TRUE(world.Exists("Registry.json"));
  EXPECT_EQ(log.Count(LogType::Warning, "SavableData.DeleteData(): file in use, can't delete, type= RegistryData."), 1);
  ::close(fd);
  // Closing the descriptor gave up the lock, so the same call now goes through.
  registry.DeleteData();
  EXPECT_FALSE(world.Exists("Registry.json"));
}

// There is deliberately no flush between the two calls. If DeleteData looked only at the disk, the
// waiting write could bring the file back afterwards.
TEST(SettingsFiles, DeleteDropsASaveStillWaitingInTheQueue) {
  AppWorld world;
  HubLibraryData library;
  library.SaveData();
  library.DeleteData();
  EXPECT_FALSE(world.Exists("HubList.json"));
}

// With content logging on, the library's text may appear in the log, but the registration code
// must not appear in any captured line, whether from the save or from the load.
TEST(SettingsFiles, ContentLogSwitchesShowContentButNeverTheDeviceCode) {
  AppWorld world;
  LogCapture log;
  // The switches are static and outlive this test, so they are set back below, before the checks,
  // to keep content out of the logs of later tests.
  AppFeatureOption::LogOptions::SAVEDATA_CONTENT_SAVE = true;
  AppFeatureOption::LogOptions::SAVEDATA_CONTENT_LOAD = true;
  RegistryData registry;
  registry.registrationCode = "SECRET-DEVICE-CODE-1234";
  registry.SaveData();
  HubLibraryData library;
  // With 300 characters in one member the JSON is sure to be longer than the 200-character
  // preview, so the cut can be seen.
  library.descriptionText1 = std::string(300, 'x');
  library.SaveData();
  ZemkoLib::FileManager::Flush();
  RegistryData::LoadData(false);
  HubLibraryData::LoadData(false);
  AppFeatureOption::LogOptions::SAVEDATA_CONTENT_SAVE = false;
  AppFeatureOption::LogOptions::SAVEDATA_CONTENT_LOAD = false;

  for (const auto& line : log.lines) EXPECT_EQ(line.text.find("SECRET-DEVICE-CODE-1234"), std::string::npos) << line.text;
  const auto saved = log.Texts(LogType::Log);
  const auto preview = std::find_if(saved.begin(), saved.end(), [](const std::string& t) {
    return t.starts_with("SavableData.SaveData(), filePath=") && t.find("HubList.json") != std::string::npos;
  });
  ASSERT_NE(preview, saved.end());
  // The length after "content=" is the line's size minus the position of that marker minus its own
  // 8 characters. If the marker stood at 60, the line would have to be 268 long.
  EXPECT_EQ(preview->size() - preview->find("content=") - std::string("content=").size(), 200u) << "the first 200 characters";
  EXPECT_EQ(log.Count(LogType::Log, "HubLibraryData data loaded. \r\nText="), 1);
}

// Pins the values CreateDefault hands out and the exact log texts, in which booleans read True and
// False.
TEST(SettingsFiles, ProjectSettingDefaultsAndTextForms) {
  AppWorld world;
  auto hub = HubSettingModel::CreateDefault();
  EXPECT_EQ(hub->gazeClickDelayMS, 2000);
  EXPECT_EQ(hub->appResetTimerMS, 5000);
  EXPECT_EQ(hub->videoFastSkipTimeMS, 5000);
  EXPECT_TRUE(hub->showDelete);
  EXPECT_FALSE(hub->debugMode);
  ASSERT_NE(hub->defaultUserSettingData, nullptr);
  EXPECT_TRUE(hub->defaultUserSettingData->enableController());
  EXPECT_TRUE(hub->defaultUserSettingData->enableStreaming());
  EXPECT_EQ(hub->defaultUserSettingData->streamingQuality(), MediaQualityType::resFullHD);
  EXPECT_EQ(hub->ToString(), "disableStartAnimation=False, showDelete=True, gazeClickDelayMS=2000");

  AppSettingModel app{"1.0", "https://api.example.org", true, false};
  EXPECT_EQ(app.ToString(), "apiUrl=https://api.example.org\r\n enableMultiHub=True, exhibitionMode=False");
  HubInfoModel entry{"Museum", "", std::make_shared<AppSettingModel>(app)};
  // The entry has no address of its own to print; it takes the URL from the AppSettingModel it
  // points to.
  EXPECT_EQ(entry.ToString(), "Museum url=https://api.example.org");

  // The nested default user settings survive a save and a load.
  hub->SaveData();
  ZemkoLib::FileManager::Flush();
  auto loaded = HubSettingModel::LoadData(false);
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->defaultUserSettingData, nullptr);
  // A plainly constructed UserSettingData holds raw, so resFullHD shows that the nested object was
  // not left at its constructor's value.
  EXPECT_EQ(loaded->defaultUserSettingData->streamingQuality(), MediaQualityType::resFullHD);
}

// The file holds the enumerator's name and not its number, so saved files do not depend on the
// order of the enumerators.
TEST(SettingsFiles, LibraryButtonConditionIsWrittenByName) {
  AppWorld world;
  HubLibraryData library;
  library.showProjectLibraryButton = HubLibraryData::ShowLibraryButtonCondition::startscene;
  library.hubList.push_back({"A", "http://icon", std::make_shared<AppSettingModel>()});
  library.SaveData();
  EXPECT_NE(world.Read("HubList.json").find("\"startscene\""), std::string::npos);
  auto loaded = HubLibraryData::LoadData(false);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->showProjectLibraryButton, HubLibraryData::ShowLibraryButtonCondition::startscene);
  ASSERT_EQ(loaded->hubList.size(), 1u);
  EXPECT_EQ(loaded->hubList[0].hubName, "A");
}

// ---- the user settings model ----

class UserSettingEvents : public ::testing::Test {
 protected:
  // The body runs after all members are initialised, so events already holds 0 when the handler is
  // attached. The handler captures this, which is sound because settings is a member and goes away
  // with the fixture.
  UserSettingEvents() {
    settings.OnSettingChangedEventInternal.Subscribe([this] { ++events; });
  }
  AppWorld world;
  UserSettingData settings;
  int events = 0;
};

// Four calls make two changes. The second version is passed as a separate string object, so
// equality has to be judged by content.
TEST_F(UserSettingEvents, EachRealChangeRaisesOnceAndAnEqualValueNothing) {
  settings.SetEnableStreaming(true);
  settings.SetEnableStreaming(true);
  settings.SetSaveVersion("1.2");
  settings.SetSaveVersion(std::string("1.2"));
  EXPECT_EQ(events, 2);
}

// Between SetEditing(true) and SetEditing(false) the three setters and the direct SettingChanged
// call raise nothing, and the closing call raises one event for them all. An empty bracket raises
// one too, so a handler cannot take the event as proof of a change.
TEST_F(UserSettingEvents, AnEditBracketRaisesOnceAtItsEndEvenWithoutChanges) {
  settings.SetEditing(true);
  settings.SetEnableController(true);
  settings.SetEnableAnalytic(true);
  settings.SetStreamingQuality(MediaQualityType::res4k);
  settings.SettingChanged();
  EXPECT_EQ(events, 0);
  settings.SetEditing(false);
  EXPECT_EQ(events, 1);
  settings.SetEditing(true);
  settings.SetEditing(false);
  EXPECT_EQ(events, 2);
}

// SetToDefault opens no edit bracket, so its three differing values arrive as three events. It
// does not mark the hub values as initialised and leaves the device limit at raw.
TEST_F(UserSettingEvents, ProgramDefaultsRaiseOncePerActualChange) {
  settings.SetToDefault();
  // enableController, enableStreaming and streamingQuality change; the rest already hold the value.
  EXPECT_EQ(events, 3);
  EXPECT_FALSE(settings.hubValueInited());
  EXPECT_EQ(settings.maxVideoType(), MediaQualityType::raw);
}

// One device limit and one requested quality, with the quality expected after the program defaults
// (resFullHD before the limit) and after copying the request.
struct QualityCase {
  MediaQualityType maxVideoType;
  MediaQualityType requested;
  MediaQualityType expectedAfterDefaults;
  MediaQualityType expectedAfterCopy;
};

class UserSettingQuality : public ::testing::TestWithParam<QualityCase> {};

TEST_P(UserSettingQuality, StreamingQualityNeverExceedsWhatTheDevicePlays) {
  AppWorld world;
  const QualityCase& c = GetParam();
  UserSettingData settings;
  // The limit has to be set first, because SetToDefault and SetValueFromSettingData apply it to
  // the quality they store.
  settings.SetMaxVideoType(c.maxVideoType);
  settings.SetToDefault();
  EXPECT_EQ(settings.streamingQuality(), c.expectedAfterDefaults);

  // The source keeps its constructed limit, raw, so a res4k request reaches the copy uncut and the
  // target's limit is the one tested.
  UserSettingData source;
  source.SetStreamingQuality(c.requested);
  source.SetVrModeEnableAtStart(true);
  source.SetEnableDownloadAllMediaAtStart(true);
  source.SetSaveVersion("9.9");
  settings.SetValueFromSettingData(source);
  EXPECT_EQ(settings.streamingQuality(), c.expectedAfterCopy);
  EXPECT_TRUE(settings.vrModeEnableAtStart());
  EXPECT_TRUE(settings.enableDownloadAllMediaAtStart());
  EXPECT_EQ(settings.saveVersion(), "") << "the save version is not copied";
  EXPECT_EQ(settings.maxVideoType(), c.maxVideoType);
}

// The first row limits both results: the default resFullHD and the requested res4k become resHD.
// In the last row resHD lies below the res4k limit and is kept, so the limit does not raise a
// value. A limit of raw holds nothing back.
INSTANTIATE_TEST_SUITE_P(
    Devices, UserSettingQuality,
    ::testing::Values(QualityCase{MediaQualityType::resHD, MediaQualityType::res4k, MediaQualityType::resHD, MediaQualityType::resHD},
                      QualityCase{MediaQualityType::res4k, MediaQualityType::res4k, MediaQualityType::resFullHD, MediaQualityType::res4k},
                      QualityCase{MediaQualityType::resFullHD, MediaQualityType::res4k, MediaQualityType::resFullHD, MediaQualityType::resFullHD},
                      QualityCase{MediaQualityType::raw, MediaQualityType::res4k, MediaQualityType::resFullHD, MediaQualityType::res4k},
                      QualityCase{MediaQualityType::res4k, MediaQualityType::resHD, MediaQualityType::resFullHD, MediaQualityType::resHD}));

// The first two parts are put together as digits: "1.16.3" gives 1 and 16, so 116, while "1.7.0"
// gives 17. No dot, letters or a minus sign give 0, and an empty second part adds no digit, so
// "1." gives 1. The digits of "99999999999.9" do not fit an int and also give 0.
TEST(UserSettingVersion, MainVersionNumberOfTheSaveVersion) {
  const std::pair<const char*, int> cases[] = {
      {"1.16.3", 116}, {"1.6.9", 16}, {"1.7.0", 17}, {"2.0", 20}, {"5", 0}, {"", 0},
      {"a.b", 0},      {"1.x.2", 0},  {"-1.5", 0},   {"1.", 1},  {"99999999999.9", 0},
  };
  for (const auto& [version, expected] : cases) {
    UserSettingData settings;
    settings.SetSaveVersion(version);
    EXPECT_EQ(settings.GetMainVersionNumber(), expected) << version;
  }
}

}  // namespace
