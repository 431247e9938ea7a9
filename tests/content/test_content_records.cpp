// The records of scenes, elements and hotspots: their JSON forms, the content bag, scene files.
#include "content/ContentModels.hpp"
#include "content/HotspotData.hpp"
#include "content/MediaInteractionDataModel.hpp"
#include "content/MediaSourceDataCollection.hpp"
#include "content/ProjectDataRoot.hpp"
#include "content/SceneDataModel.hpp"
#include "foundation/io/FileManager.hpp"
#include "content/ThreeDimConstant.hpp"
#include "tests/content/ContentTestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

namespace Orvanta {
namespace {

using Engine::Color;
using Engine::Vector3;
using OrvantaTest::LogCapture;
using OrvantaTest::TempDir;

// Writes the value and parses the text into a default-constructed object. A member that the JSON
// form drops stays at its default, so the caller's comparison fails wherever the sample differs
// from that default. A parse error is reported with the text but does not stop the test; the
// partly filled object is still returned.
template <class T>
T ReadBack(const T& value) {
  const std::string text = Engine::Json::Write(value);
  T back{};
  Engine::Json::ReadError error;
  EXPECT_TRUE(Engine::Json::Parse(text, back, &error)) << error.ToString() << "\n" << text;
  return back;
}

// The values differ from the constructed ones where a loss would otherwise go unseen:
// audioSpatialize is false and the volume 62.5, where a new hotspot has true and 100. Keep that in
// mind when adding a member, since a default value here proves nothing about its JSON form.
HotspotData SampleHotspot() {
  HotspotData h;
  h.type = HotspotType::videoBox;
  h.label = "Trailer";
  h.labelShow = HotspotLabelShowType::onHover;
  h.markerIconSourceId = 21;
  h.markerTrigger = HotspotTriggerType::gazeDelay;
  h.autoplay = true;
  h.sceneEntry = {4, 1500};
  h.webUrl = "https://example.org/a?b=c";
  h.colorTheme = HotspotColorTheme::Dark;
  // Quotes, a line break and a letter outside ASCII have to pass through JSON escaping and come
  // back the same.
  h.textTitle = "Title \"quoted\"";
  h.textContent = "Zeile mit Ümlaut\nand a second line";
  h.audioContent = AudioContentModel(32);
  h.audioContent.audioVolumePercent = 62.5f;
  h.audioContent.audioSpatialize = false;
  h.videoContent = VideoContentModel(31);
  h.videoContent.videoLoop = true;
  h.videoContent.showControl = true;
  h.imgSourceId = 30;
  h.contentSize = 45;
  h.closeAfterPlay = true;
  h.pauseVideo = true;
  h.hideCloseButton = true;
  // A condition is a name, an operator and a value, all as text; an action pairs its type and
  // variable with a list of text parameters.
  h.logicConditionDict[HotspotConstant::LOGIC_PARAM_CONDITION_SHOWIF] = {{"score", ">=", "3"}, {"name", "==", "Ann"}};
  h.logicActionEventDict[HotspotConstant::LOGIC_PARAM_ACTION_ONACTIVATE] = {{ActionType::setVar, "score", {"+=", "1"}}};
  return h;
}

// One answer has a sound and two have none, so both states of the optional have to survive. A
// single correct answer in the middle also shows up a mix-up in the order.
HotspotData_Quiz SampleQuiz() {
  HotspotData_Quiz quiz;
  quiz.layout = UILayoutMode::Horizontal;
  quiz.resolveTimeMs = 1000;
  quiz.showResultTimeMs = 2500;
  quiz.shuffleAnswers = true;
  quiz.speechLanguage = "de-DE";
  quiz.questionText.text = "Which one?";
  quiz.questionText.textColor = Color(0.2f, 0.4f, 0.6f, 0.8f);
  quiz.questionImageSourceId = 11;
  quiz.answerStyle.textSize = 28;
  quiz.answerStyle.rightBackgroundColor = Color(0.2f, 0.667f, 0.2f, 1);
  quiz.answerStyle.wrongImageSourceId = 5;
  AudioContentModel chime(37);
  chime.audioVolumePercent = 90;
  quiz.answers = {{"180", false, std::nullopt}, {"360", true, chime}, {"720", false, std::nullopt}};
  return quiz;
}

// The first item carries extra members and the second only an id and a name, so full and sparse
// items go through the same list.
SceneMenuDataModel SampleMenu() {
  MenuElementItemDataModel garden(2, "Garden");
  garden.subtitle = "still";
  garden.coverImageMediaId = 34;
  garden.targetSceneEntry.targetSceneStartTimeMs = 1500;
  // Constructing a forward command with its type also creates its parameters, which the next line
  // relies on. A default-constructed command has none.
  SceneCommandModel jump(CommandType::forward);
  jump.parameters->targetSceneEntry.targetSceneId = 1;
  return SceneMenuDataModel({garden, MenuElementItemDataModel(3, "Canyon")}, MenuTemplate::Default, true, 6, true, jump);
}

// Builds an element whose bag holds one value of each kind used here: typed records, a plain text,
// generic JSON and an empty value. SampleScene, the round-trip test and the scene file test all
// build on it, so a change here reaches all three.
MediaInteractionDataModel SampleElement() {
  MediaInteractionDataModel element("videoBox");
  element.SetPhysicData(Vector3(1.5f, -0.25f, 7), Engine::Math::Euler(10, 20, 30), Vector3(0.5f, 0.5f, 0));
  // The arguments are start and end, not start and duration: 500 to 2750 gives a duration of 2250
  // ms.
  element.CreateTimeData(500, 2750, false);
  // This is a reference into the element, so the entries below land in the object that is
  // returned.
  AdditionalData& bag = element.miAdditionalData;
  bag.insert_or_assign(HotspotConstant::PARAM_HOTSPOT, SampleHotspot());
  bag.insert_or_assign(HotspotConstant::PARAM_HOTSPOT_QUIZ, SampleQuiz());
  bag.insert_or_assign(HotspotConstant::PARAM_HOTSPOT_MENU, SampleMenu());
  bag.insert_or_assign(HotspotConstant::PARAM_HOTSPOT_SETTING, SettingPanelDataModel{true, false, true, false, true, false, true});
  MeshContentModel mesh(40);
  mesh.scaleFactor = 0.5f;
  mesh.positionOffset = {0, 0.25f, 1.5f};
  mesh.rotation = {15, 45, 0};
  bag.insert_or_assign(ThreeDimConstant::KEY_ThreeDModelData, mesh);
  SceneCommandModel home(CommandType::home);
  home.parameters->targetSceneEntry = {12, 0};
  bag.insert_or_assign("Command", home);
  bag.insert_or_assign("showText", std::string("LUMORA"));
  // A structure that matches no record type stays in the bag as generic JSON, with its nested list
  // and null intact.
  bag.insert_or_assign("editorExtra", Engine::Json::Value::parse(R"({"a": [1, 2.5, "x"], "b": null})"));
  // std::monostate is the bag's empty value; the key is present but holds nothing, which differs
  // from a missing key.
  bag.insert_or_assign("nothing", std::monostate{});
  return element;
}

// Fills a scene for the file and JSON tests. The id 4 and the flag false matter beyond equality,
// because the file name is made from them.
SceneDataModel SampleScene() {
  SceneDataModel scene(4, false);
  // The number is far beyond 32 bits, so the version must be kept as a 64-bit integer from memory
  // to file and back.
  scene.version = 638'700'000'000'000'000;
  scene.userDownloaded = true;
  scene.watchCount = 3;
  scene.name = "Cube room";
  scene.desc = "A cube picture";
  scene.linkedScenes = {5, 1, 4};
  scene.AddRequireResource(13, MediaQualityType::raw);
  // The overload for a list of qualities; the line before uses the one for a single quality. Both
  // fill the same dictionary.
  scene.AddRequireResource(31, std::vector{MediaQualityType::resHD, MediaQualityType::raw});
  scene.fullSize = 12.75f;
  scene.notDownloadedSize = 0.5f;
  scene.mediaSourceId = 13;
  scene.mediaAudioSourceId = 33;
  scene.defaultOrientation = -180;
  // The second element gets no time window, bag entries or position, so the list holds a full and
  // a bare element.
  scene.mediaInteractions = {SampleElement(), MediaInteractionDataModel("Stream_Stall")};
  scene.commandWithUI = {SceneCommandModel(CommandType::play), SceneCommandModel(CommandType::back)};
  scene.startSceneCommand = SceneCommandModel(CommandType::clearWatchCount);
  scene.endSceneCommand = SceneCommandModel(CommandType::none);
  scene.sceneLogicVariable = {{"lapCount", "0"}, {"door", "closed"}};
  // The second value is itself JSON but is stored as text, so its quotes must be escaped on
  // writing and must not turn into a nested object on reading.
  scene.customData = {{"endAction", "-1"}, {"NewViewParam", "{\"xAngle\":\"180\"}"}};
  scene.loop = true;
  scene.audioVolume = 80;
  return scene;
}

// Sends each record through ReadBack and compares it with an equal object. Most samples are built
// a second time for the comparison, which works because the Sample functions return the same
// values on every call.
TEST(ContentRecords, EveryRecordReadsBackEqual) {
  TextContentModel text{"Hello", Color(1, 0.5f, 0.25f, 1), 24, Color(0, 0, 0, 0.5f), 300};
  EXPECT_EQ(ReadBack(text), text);
  VideoContentModel video(31);
  video.videoVolumePercent = 70;
  EXPECT_EQ(ReadBack(video), video);
  AudioContentModel audio(32);
  audio.audioLoop = true;
  audio.audioVolumePercent = 33.3f;
  EXPECT_EQ(ReadBack(audio), audio);
  // The expected value stands in parentheses because the preprocessor would otherwise split the
  // braced list at its commas into extra macro arguments.
  EXPECT_EQ(ReadBack(SettingPanelDataModel{false, true, false, true, false, true, false}),
            (SettingPanelDataModel{false, true, false, true, false, true, false}));
  EXPECT_EQ(ReadBack(SampleMenu()), SampleMenu());
  EXPECT_EQ(ReadBack(RollingTextGroupModel(2, "Look around", 4000, 3)), RollingTextGroupModel(2, "Look around", 4000, 3));
  EXPECT_EQ(ReadBack(SampleHotspot()), SampleHotspot());
  EXPECT_EQ(ReadBack(SampleQuiz()), SampleQuiz());
  EXPECT_EQ(ReadBack(SceneCommandModel(CommandType::playPause)), SceneCommandModel(CommandType::playPause));
  EXPECT_EQ(ReadBack(SceneCommandModel()), SceneCommandModel());  // without parameters
  EXPECT_EQ(ReadBack(SampleElement()), SampleElement());
  EXPECT_EQ(ReadBack(MediaInteractionDataModel("Command")), MediaInteractionDataModel("Command"));

  MediaSourceData media(10, MediaSourceType::video, "lobby.mp4", *Engine::DateTime::Parse("2024-11-02T09:15:00+01:00"),
                        "mp4", MediaViewType::sphere, MediaStereoType::topBottom);
  // The pointer is used without a check, so this constructor has to create viewParameter for a
  // sphere video.
  media.viewParameter->insert_or_assign("xAngle", "360");
  media.urls.insert_or_assign(MediaQualityType::res4k, "https://cdn/4k");
  // Five billion bytes exceed the 32-bit limit of 4,294,967,295, so file sizes need 64 bits all
  // the way through.
  media.fileSizes.insert_or_assign(MediaQualityType::res4k, 5'000'000'000);
  const MediaSourceData mediaBack = ReadBack(media);
  EXPECT_EQ(mediaBack, media);
  // +01:00 is 60 minutes. The offset itself has to return, not merely the same moment expressed in
  // UTC.
  EXPECT_EQ(mediaBack.createDate.OffsetMinutes(), 60);
}

// A round trip would also pass if writer and reader changed together. These checks pin the written
// form itself, so files already on disk stay readable: enumerators as names, integer ids as text
// keys.
TEST(ContentRecords, JsonFormsUseNamesAndKeys) {
  const Engine::Json::Value menu = Engine::Json::ToValue(SampleMenu());
  EXPECT_EQ(menu["template"], "default");
  EXPECT_EQ(menu["endSceneCommandOverride"]["type"], "forward");
  const Engine::Json::Value scene = Engine::Json::ToValue(SampleScene());
  EXPECT_EQ(scene["requiredResourcesDict"]["31"], Engine::Json::Value::parse(R"(["resHD", "raw"])"));
  EXPECT_EQ(scene["mediaInteractions"][0]["miAdditionalData"]["showText"], "LUMORA");
  // An empty bag value and an absent time window are both written as null.
  EXPECT_TRUE(scene["mediaInteractions"][0]["miAdditionalData"]["nothing"].is_null());
  EXPECT_TRUE(scene["mediaInteractions"][1]["miTimeData"].is_null());
  // The path follows from the project folder, the id and the flag, so it is not stored in the
  // file.
  EXPECT_FALSE(scene.contains("filePath"));
}

// ProjectDataRoot is shared by the whole process. Each test points it at its own folder and
// TearDown resets it, which happens before the member dir removes that folder.
class ProjectFiles : public ::testing::Test {
 protected:
  void SetUp() override { ProjectDataRoot::Set(dir.path.string()); }
  void TearDown() override { ProjectDataRoot::Reset(); }
  TempDir dir;
};

// Follows a scene through the file manager to disk and back. The name is built from id and flag,
// so id 4 with false gives Scene_4_False.json.
TEST_F(ProjectFiles, SceneSavedAndLoadedIsEqualWithItsContentBag) {
  const SceneDataModel scene = SampleScene();
  EXPECT_EQ(scene.filePath(), (dir.path / "SceneData" / "Scene_4_False.json").string());
  EXPECT_EQ(SceneDataModel::FileName(7, true), "Scene_7_True.json");
  scene.SaveData();
  // SaveData only queues the write; without the flush the file might not exist yet when it is
  // looked for and loaded.
  ZemkoLib::FileManager::Flush();
  ASSERT_TRUE(std::filesystem::exists(dir.path / "SceneData" / "Scene_4_False.json"));

  // The object passed in supplies the id and flag that lead to the file. The false asks for no new
  // scene when the file is missing.
  const auto loaded = SceneDataModel::LoadData(std::make_shared<SceneDataModel>(4, false), false);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, scene);

  const AdditionalData& bag = loaded->mediaInteractions[0].miAdditionalData;
  // The bag must hold a real HotspotData after loading. Generic JSON could still be converted by
  // the getter below, so that check alone would not show the difference.
  EXPECT_TRUE(std::holds_alternative<HotspotData>(bag.at(HotspotConstant::PARAM_HOTSPOT)));
  EXPECT_EQ(MediaInteractionDataModel::GetDataObjFromAdditionalData<HotspotData>(bag, HotspotConstant::PARAM_HOTSPOT),
            SampleHotspot());
  const auto quiz =
      MediaInteractionDataModel::GetDataObjFromAdditionalData<HotspotData_Quiz>(bag, HotspotConstant::PARAM_HOTSPOT_QUIZ);
  ASSERT_TRUE(quiz);
  ASSERT_EQ(quiz->answers.size(), 3u);
  EXPECT_EQ(quiz->answers[1].text, "360");
  EXPECT_TRUE(quiz->answers[1].isCorrect);
  EXPECT_FALSE(quiz->answers[2].isCorrect);
  EXPECT_EQ(MediaInteractionDataModel::GetDataObjFromAdditionalData<std::string>(bag, "showText"), "LUMORA");
}

// One entry has a URL and the other none, so filled and empty URL tables are both saved. Each
// entry is stored under its own id, which the dictionary does not enforce by itself.
TEST_F(ProjectFiles, MediaSourceListSavedAndLoaded) {
  MediaSourceDataCollection list;
  list.dataDict.insert_or_assign(
      11, MediaSourceData(11, MediaSourceType::image, "garden.jpg", MediaViewType::sphere, MediaStereoType::none));
  list.dataDict.at(11).urls.insert_or_assign(MediaQualityType::raw, "https://cdn/garden");
  list.dataDict.insert_or_assign(
      32, MediaSourceData(32, MediaSourceType::audio, "chime", MediaViewType::none, MediaStereoType::none));
  EXPECT_EQ(list.filePath(), (dir.path / "MediaSourceList.json").string());
  list.SaveData();
  ZemkoLib::FileManager::Flush();
  const auto loaded = MediaSourceDataCollection::LoadData(false);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, list);
}

// A new scene has volume 0, but one read from a file without audioVolume gets 100, so the reader
// supplies a default different from the constructor's. Unknown members are skipped, and a stored
// value such as 35 takes precedence.
TEST(ContentRecords, SceneFileWithoutVolumeReadsFullVolume) {
  EXPECT_EQ(SceneDataModel().audioVolume, 0);
  SceneDataModel scene;
  ASSERT_TRUE(Engine::Json::Parse(R"({"id": 3, "current": true, "unknownMember": [1]})", scene));
  EXPECT_EQ(scene.audioVolume, 100);
  EXPECT_EQ(scene.id, 3);
  ASSERT_TRUE(Engine::Json::Parse(R"({"audioVolume": 35})", scene));
  EXPECT_EQ(scene.audioVolume, 35);
}

// The getter converts on request, so a value can be read as the type the caller names even when
// its key says nothing about the type. A value that cannot be converted gives an empty result and
// a logged error.
TEST(ContentRecords, ContentBagFromGenericJson) {
  // A bag as another writer could have left it: records under unknown keys, numbers, texts.
  MediaInteractionDataModel element;
  ASSERT_TRUE(Engine::Json::Parse(R"({"miType": "audio", "miAdditionalData": {
      "HotspotModel": {"type": "audio", "audioContent": {"audioSourceId": 32}},
      "MenuModel": "not a menu",
      "legacyHotspot": {"type": "textBox", "textTitle": "Old"},
      "count": 12, "theme": "dark", "none": null}})",
                                  element));
  const AdditionalData& bag = element.miAdditionalData;
  const auto hotspot = MediaInteractionDataModel::GetDataObjFromAdditionalData<HotspotData>(bag, "HotspotModel");
  ASSERT_TRUE(hotspot);
  EXPECT_EQ(hotspot->audioContent.audioSourceId, 32);
  // The JSON names only the source id, so the other audio members keep their constructed values.
  EXPECT_TRUE(hotspot->audioContent.audioSpatialize);
  EXPECT_EQ(hotspot->audioContent.audioVolumePercent, 100);

  // The key is unknown to the reader, yet asking for a HotspotData still turns the stored value
  // into one.
  EXPECT_EQ(MediaInteractionDataModel::GetDataObjFromAdditionalData<HotspotData>(bag, "legacyHotspot")->textTitle, "Old");
  EXPECT_EQ(MediaInteractionDataModel::GetDataObjFromAdditionalData<int>(bag, "count"), 12);
  // The text "dark" is turned into the enumerator by its JSON name.
  EXPECT_EQ(MediaInteractionDataModel::GetDataObjFromAdditionalData<HotspotColorTheme>(bag, "theme"),
            HotspotColorTheme::Dark);
  // A null counts as no value and gives an empty result, like a failed conversion.
  EXPECT_FALSE(MediaInteractionDataModel::GetDataObjFromAdditionalData<HotspotData>(bag, "none"));

  // The capture begins here, so its counts cover the three failing calls below and nothing
  // earlier.
  LogCapture log;
  EXPECT_FALSE(MediaInteractionDataModel::GetDataObjFromAdditionalData<SceneMenuDataModel>(bag, "MenuModel"));
  // The first failure is a text where a menu is expected, this one a record of another type;
  // together they make the count of 2. A missing key gets a message of its own that names the key.
  EXPECT_FALSE(MediaInteractionDataModel::GetDataObjFromAdditionalData<SceneMenuDataModel>(bag, "HotspotModel"));
  EXPECT_EQ(log.Count(Engine::LogType::Error, "AppUtility.JObjectToObject(): source can't be converted!"), 2);
  EXPECT_FALSE(MediaInteractionDataModel::GetDataObjFromAdditionalData<HotspotData>(bag, "missing"));
  EXPECT_EQ(log.Count(Engine::LogType::Error, "key not found, key=missing"), 1);
}

// Covers the small operations on a scene and the text forms used for display.
TEST(ContentRecords, SceneOperations) {
  SceneDataModel scene(7, "Lobby");
  scene.SetFullSize(0);
  EXPECT_EQ(scene.fullSize, 0);
  // The size can be set once: 0 leaves it unset, the first real value 3 is taken, and the later 5
  // is ignored.
  scene.SetFullSize(3);
  scene.SetFullSize(5);
  EXPECT_EQ(scene.fullSize, 3);

  scene.AddRequireResource(7, MediaQualityType::res4k);
  // Qualities for the same id are merged as a set, so the repeated res4k appears once beside
  // resHD.
  scene.AddRequireResource(7, std::vector{MediaQualityType::res4k, MediaQualityType::resHD});
  EXPECT_EQ(scene.requiredResourcesDict.at(7), (SceneDataModel::QualitySet{MediaQualityType::res4k, MediaQualityType::resHD}));
  // Removing an id that was not required has no effect; removing a known one takes out its whole
  // entry with both qualities.
  scene.RemoveRequiredResource(99);
  scene.RemoveRequiredResource(7);
  EXPECT_TRUE(scene.requiredResourcesDict.empty());

  scene.AddWatchedCount();
  scene.AddWatchedCount();
  EXPECT_EQ(scene.watchCount, 2);
  scene.ClearWatchedCount();
  EXPECT_EQ(scene.watchCount, 0);
  scene.version = 42;
  EXPECT_EQ(scene.ToString(), "id=7, name=Lobby, version=42, current=False, userDownloaded=False");

  SceneCommandModel home(CommandType::home);
  home.parameters->targetSceneEntry.targetSceneId = 12;
  EXPECT_EQ(home.GetReadableParameter(), "id=12 targetSceneStartTimeMs=0");
  // A play command has no target to describe, so its text is empty.
  EXPECT_EQ(SceneCommandModel(CommandType::play).GetReadableParameter(), "");
  EXPECT_EQ(MenuElementItemDataModel(9, "x").ToString(), "9");
}

// A scene whose end command leads back to itself is turned into a loop: the jump is replaced by
// none and loop becomes true. All the cases use scene 7, so a target of 7 means itself and 9
// another scene.
TEST(ContentRecords, StartAndEndCommandsSetTheLoop) {
  struct Case {
    std::optional<SceneCommandModel> end;
    CommandType expectedEnd;
    bool expectedLoop;
  };
  const auto jump = [](CommandType type, int target) {
    SceneCommandModel command(type);
    command.parameters->targetSceneEntry.targetSceneId = target;
    return command;
  };
  const std::vector<Case> cases = {
      {std::nullopt, CommandType::none, false},
      {jump(CommandType::back, 0), CommandType::back, false},
      {jump(CommandType::forward, 7), CommandType::none, true},  // to itself: the medium loops
      {jump(CommandType::forward, 9), CommandType::forward, false},
      {jump(CommandType::home, 7), CommandType::none, true},
  };
  // Every case gets a new scene, because stored commands and the loop flag carry over from one
  // call to the next, as the second half shows.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SceneDataModel scene(7, "s");
    scene.SetStartEndCommand(cases[i].end, std::nullopt);
    // On a new scene a command that is not given is stored as none, so both optionals are filled.
    // The assertion guards the dereferences that follow.
    ASSERT_TRUE(scene.endSceneCommand && scene.startSceneCommand) << "case " << i;
    EXPECT_EQ(scene.endSceneCommand->type, cases[i].expectedEnd) << "case " << i;
    EXPECT_EQ(scene.startSceneCommand->type, CommandType::none) << "case " << i;
    EXPECT_EQ(scene.loop, cases[i].expectedLoop) << "case " << i;
  }
  // A stored command stays when none is given; a jump to 0 leaves the loop as it is.
  SceneDataModel scene(7, "s");
  scene.loop = true;
  // With loop already true, a back command with target 0 must not switch it off. The following
  // call gives neither command and must keep both stored ones, not replace them with none.
  scene.SetStartEndCommand(jump(CommandType::back, 0), SceneCommandModel(CommandType::clearWatchCount));
  scene.SetStartEndCommand(std::nullopt, std::nullopt);
  EXPECT_EQ(scene.startSceneCommand->type, CommandType::clearWatchCount);
  EXPECT_EQ(scene.endSceneCommand->type, CommandType::back);
  EXPECT_TRUE(scene.loop);
}

// The duration is end minus start, kept between 0 and the largest int. A window that ends before
// it starts must not become negative.
TEST(ContentRecords, TimeWindowsAndDefaults) {
  MediaInteractionDataModel element("textBox");
  EXPECT_EQ(element.miPhysicData.rotation, Engine::Math::Identity());
  EXPECT_FALSE(element.miTimeData);
  element.CreateTimeData(5000, 2000, false);
  // 2000 minus 5000 would be -3000, which is raised to 0.
  EXPECT_EQ(element.miTimeData->durationMS, 0);
  element.CreateTimeData(1000, 3500, true);
  EXPECT_EQ(element.miTimeData->durationMS, 2500);
  EXPECT_TRUE(element.miTimeData->isRelatedTime);
  // The true difference is 4,294,967,295, twice what an int can hold. It must be worked out in a
  // wider type and then limited, as plain int subtraction would overflow.
  element.CreateTimeData(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), false);
  EXPECT_EQ(element.miTimeData->durationMS, std::numeric_limits<int>::max());

  // These constructed values are what a file leaves in place when it omits the member. Sound
  // starts spatial and at full volume, and quiz text starts white on a fully transparent
  // background.
  const HotspotData hotspot;
  EXPECT_TRUE(hotspot.audioContent.audioSpatialize);
  EXPECT_EQ(hotspot.audioContent.audioVolumePercent, 100);
  EXPECT_EQ(hotspot.videoContent.videoVolumePercent, 100);
  EXPECT_TRUE(hotspot.logicConditionDict.empty());
  const HotspotData_Quiz quiz;
  EXPECT_EQ(quiz.questionText.textColor, Color::white());
  EXPECT_EQ(quiz.questionText.textBackgroundColor, Color(0, 0, 0, 0));
  EXPECT_EQ(quiz.answerStyle.activeBackgroundColor, Color(0, 0, 0, 0));
}

}  // namespace
}  // namespace Orvanta
