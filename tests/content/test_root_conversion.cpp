// The conversion of root documents: every failure kind with its step and path, and the rules of the
// scene, media and element conversion on small documents.
#include "content/RootDocumentConverter.hpp"
#include "content/ThreeDimConstant.hpp"
#include "tests/content/ContentTestSupport.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace Orvanta {
namespace {

using Q = MediaQualityType;
using OrvantaTest::LogCapture;

std::string Fixture(const std::string& name) {
  return OrvantaTest::ReadText(OrvantaTest::SourcePath("tests/content/fixtures/" + name));
}

// EXPECT records a failure but doesn't stop the test, so a failed conversion prints its step and
// path and the caller goes on with an empty result.
RootDocumentResult ConvertOk(const std::string& text, Q maxVideoType = Q::res4k) {
  RootDocumentError error;
  auto result = RootDocumentConverter::ConvertText(text, maxVideoType, &error);
  EXPECT_TRUE(result) << error.TechnicalMessage();
  return result ? std::move(*result) : RootDocumentResult{};
}

// A document with the given media, variables and scenes (JSON texts of the arrays' contents).
std::string Document(const std::string& scenes, const std::string& media = "", const std::string& variables = "",
                     const std::string& settings = "{}") {
  // The parts are pasted in unchanged, so callers separate several scenes or media with their own
  // commas. Settings default to "{}" rather than to nothing, because a document without settings
  // fails in step 4.
  return R"({"settings": )" + settings + R"(, "media": [)" + media + R"(], "variables": [)" + variables +
         R"(], "scenes": [)" + scenes + "]}";
}
// A scene with the given members added to the required ones.
std::string Scene(int id, const std::string& members = "", const std::string& hotspots = "",
                  const std::string& controls = "", const std::string& meta = "") {
  // Meta, hotspots and controls are written even when empty, since a scene lacking one of them is
  // refused. The extra members bring their comma only when there are some, because a trailing
  // comma would make the JSON malformed.
  return "{\"sceneId\": " + std::to_string(id) + ", \"meta\": {" + meta + "}, \"hotspots\": [" + hotspots +
         "], \"controls\": [" + controls + "]" + (members.empty() ? "" : ", " + members) + "}";
}

TEST(RootConversion, EveryFailureNamesItsStepAndPath) {
  struct Case {
    std::string fixture;
    int step;
    std::string path;
  };
  // Step 3 is the reading of the JSON and step 4 the conversion of what was read. The same kind of
  // mistake can belong to either: missing scenes already fail the reading, while missing settings
  // or media are noticed in step 4. Paths start at "$" for the root and count array entries from
  // 0, so scenes[1] is the second scene.
  const std::vector<Case> cases = {
      {"read_malformed.json", 3, "$"},
      {"read_wrong_type.json", 3, "$.scenes[0].sceneId"},
      {"read_root_without_scenes.json", 3, "$.scenes"},
      {"read_element_without_type.json", 3, "$.scenes[0].hotspots[0].type"},
      {"read_medialink_without_attributes.json", 3, "$.scenes[0].hotspots[0].attributes"},
      {"read_jump_control_without_attr.json", 3, "$.scenes[0].controls[1].attr"},
      {"read_attributes_not_empty_array.json", 3, "$.scenes[0].hotspots[0].attributes"},
      {"read_attributes_number.json", 3, "$.scenes[0].hotspots[0].attributes"},
      {"read_null_volume.json", 3, "$.scenes[0].hotspots[0].attributes.volume"},
      {"convert_without_settings.json", 4, "$.settings"},
      {"convert_without_media.json", 4, "$.media"},
      {"convert_null_variables.json", 4, "$.variables"},
      {"convert_duplicate_media.json", 4, "$.media[2].mediaId"},
      {"convert_duplicate_persistent_variable.json", 4, "$.variables[2].var"},
      {"convert_duplicate_scene_variable.json", 4, "$.variables[2].var"},
      {"convert_scene_without_meta.json", 4, "$.scenes[1].meta"},
      {"convert_scene_without_hotspots.json", 4, "$.scenes[0].hotspots"},
      {"convert_scene_without_controls.json", 4, "$.scenes[0].controls"},
      {"convert_element_without_marker.json", 4, "$.scenes[0].hotspots[1].marker"},
      {"convert_videobox_without_attributes.json", 4, "$.scenes[0].hotspots[0].attributes"},
      {"convert_menu_without_elements.json", 4, "$.scenes[0].hotspots[0].attributes.elements"},
      {"convert_quiz_without_answers.json", 4, "$.scenes[0].hotspots[0].attributes.answers"},
      {"convert_model_position_two_parts.json", 4, "$.scenes[0].hotspots[0].attributes.meshPosition"},
      {"convert_model_rotation_not_a_number.json", 4, "$.scenes[0].hotspots[0].attributes.meshRotation"},
      {"convert_model_without_rotation.json", 4, "$.scenes[0].hotspots[0].attributes.meshRotation"},
  };
  for (const Case& c : cases) {
    // One capture per case, so that the count of 1 below speaks for this document alone.
    LogCapture log;
    RootDocumentError error;
    EXPECT_FALSE(RootDocumentConverter::ConvertText(Fixture(c.fixture), Q::res4k, &error)) << c.fixture;
    EXPECT_EQ(error.step, c.step) << c.fixture;
    EXPECT_EQ(error.path, c.path) << c.fixture << ": " << error.message;
    EXPECT_FALSE(error.message.empty()) << c.fixture;
    // The failure is reported twice with the same content: in the error object for the caller and
    // in one log entry. The text is compared including its "\r\n" breaks, so a change to the
    // wording or the line ends of the log breaks this check.
    EXPECT_EQ(log.Count(Engine::LogType::Error, "APICommunicationService.RetrieveAPIV5Root() Error at step " +
                                                    std::to_string(c.step) + ", msg=\r\n" + error.message +
                                                    ", \r\npath=" + c.path),
              1)
        << c.fixture;
  }
  // The empty last member leaves no trace in the text. Apart from the service's prefix, the format
  // is that of the log entry above.
  RootDocumentError error{4, "a scene needs its meta", "$.scenes[1].meta", {}};
  EXPECT_EQ(error.TechnicalMessage(), "Error at step 4, msg=\r\na scene needs its meta, \r\npath=$.scenes[1].meta");
  // The counterpart to the failures: a minimal document passes, so the converter doesn't simply
  // refuse what it gets.
  EXPECT_EQ(ConvertOk(Fixture("minimal.json")).data.sceneDataList.size(), 1u);
}

TEST(RootConversion, LoadingTextsAndProjectSetting) {
  const auto result = ConvertOk(R"({"settings": {"startScene": 7, "skipTime": 2500.5, "optionDefaultStereoView": true},
      "media": [], "scenes": [], "loadingStory": [
        {"pos": 1, "text": "a", "duration": 100, "next": -1},
        {"pos": 2, "text": "b", "duration": 200, "next": 9},
        {"pos": 3, "text": "c", "duration": 300, "next": -1}]})");
  // A next of -1 becomes the position of the following text, and the last text leads back to the
  // first: 1 goes to 2, and 3 goes to 1. An explicit next is kept unchecked, as with 9, which no
  // text here has.
  const std::vector<RollingTextGroupModel> texts = {{1, "a", 100, 2}, {2, "b", 200, 9}, {3, "c", 300, 1}};
  EXPECT_EQ(result.data.loadingTextList, texts);
  EXPECT_EQ(result.data.startSceneId, 7);
  // Stops the test before the optional setting is dereferenced.
  ASSERT_TRUE(result.data.hubSetting);
  // Without a gaze time the default delay stays (0 would click whatever the gaze touches).
  EXPECT_EQ(result.data.hubSetting->gazeClickDelayMS, 2000);
  // The document gives no reset time, so this is the default as well.
  EXPECT_EQ(result.data.hubSetting->appResetTimerMS, 5000);
  // The fraction survives. 2500.5 is exact as a float, so plain equality works.
  EXPECT_EQ(result.data.hubSetting->videoFastSkipTimeMS, 2500.5f);
  EXPECT_TRUE(result.data.hubSetting->defaultUserSettingData->vrModeEnableAtStart());
  // An explicit 0 is kept, so the converter has to tell a missing gaze time from one that is zero.
  EXPECT_EQ(ConvertOk(Document("", "", "", R"({"gazeTime": 0})")).data.hubSetting->gazeClickDelayMS, 0);
}

TEST(RootConversion, VersionsAreUtcInstants) {
  // The first three scenes name the same moment with different offsets: 18:30 at +01:00 and 12:30
  // at -05:00 are both 17:30 UTC. The fourth has a text that is no date and the fifth has none at
  // all.
  const auto result = ConvertOk(Document(Scene(1, R"("lastUpdate": "2024-12-20T18:30:00+01:00")") + "," +
                                         Scene(2, R"("lastUpdate": "2024-12-20T17:30:00Z")") + "," +
                                         Scene(3, R"("lastUpdate": "2024-12-20T12:30:00-05:00")") + "," +
                                         Scene(4, R"("lastUpdate": "next tuesday")") + "," + Scene(5)));
  const auto& scenes = result.data.sceneDataList;
  // The value counts steps of 100 ns from the start of year 1. Its part within the day is
  // 630000000000 steps, or 63000 seconds, which is 17:30. If the offset were ignored, scenes 1 and
  // 3 would be six hours apart.
  EXPECT_EQ(scenes[0].version, 638703126000000000);
  EXPECT_EQ(scenes[1].version, scenes[0].version);
  EXPECT_EQ(scenes[2].version, scenes[0].version);
  // An unreadable date doesn't fail the conversion; it gives 0, as a missing one does.
  EXPECT_EQ(scenes[3].version, 0);
  EXPECT_EQ(scenes[4].version, 0);
}

TEST(RootConversion, EndActionsStartCommandAndLoop) {
  struct Case {
    std::string meta;
    CommandType start, end;
    int target;
    bool loop;
    std::set<int> linked;
  };
  using C = CommandType;
  // The end action is a text holding a number: 0 does nothing, -1 goes back, and another number is
  // a target scene. The scene's own id becomes the loop flag instead of a command, yet still
  // counts as a link to itself. Text that is no number counts as no action. The reset flag is
  // recognised as "1", while "TRUE" has no effect.
  const std::vector<Case> cases = {
      {"", C::none, C::none, 0, false, {}},
      {R"("endAction": "0")", C::none, C::none, 0, false, {}},
      {R"("endAction": "-1")", C::none, C::back, 0, false, {}},
      {R"("endAction": "1")", C::none, C::none, 0, true, {1}},
      {R"("endAction": "2")", C::none, C::forward, 2, false, {2}},
      {R"("endAction": "99")", C::none, C::forward, 99, false, {}},  // no such scene: not linked
      {R"("endAction": "2", "resetHiddenScenes": "1")", C::clearWatchCount, C::forward, 2, false, {2}},
      {R"("endAction": "two", "resetHiddenScenes": "TRUE")", C::none, C::none, 0, false, {}},
  };
  for (const Case& c : cases) {
    // Scene 2 is there to be a real target. Scene 1 carries the meta under test, so its own id is
    // 1.
    const auto result = ConvertOk(Document(Scene(1, "", "", "", c.meta) + "," + Scene(2)));
    const SceneDataModel& scene = result.data.sceneDataList[0];
    // Both commands are dereferenced in the cases without an action too: a scene then holds a
    // command of type none, not a null pointer.
    EXPECT_EQ(scene.startSceneCommand->type, c.start) << c.meta;
    EXPECT_EQ(scene.endSceneCommand->type, c.end) << c.meta;
    // A command without a target reports scene 0.
    EXPECT_EQ(scene.endSceneCommand->TargetSceneId(), c.target) << c.meta;
    EXPECT_EQ(scene.loop, c.loop) << c.meta;
    // Copied into a std::set so that the order of the links doesn't matter.
    EXPECT_EQ(std::set<int>(scene.linkedScenes.begin(), scene.linkedScenes.end()), c.linked) << c.meta;
  }
}

TEST(RootConversion, MainMediumAndMissingMedia) {
  const std::string media = R"({"mediaId": 5, "mime": "model/fbx", "urls": {"raw": "m"}},
                               {"mediaId": 6, "mime": "video/mp4", "urls": {"HD": "h", "2k": "k"}},
                               {"mediaId": 7, "mime": "audio/ogg", "urls": {"raw": "a"}})";
  // Scene 1 has a 3D medium with listed audio, scene 2 a video with unlisted audio, and scene 3 an
  // unlisted main medium with an unlisted icon.
  const auto result = ConvertOk(Document(
      Scene(1, R"("contentMedia": 5, "spatialAudioMedia": 7)", "", "", R"("volume": "40")") + "," +
          Scene(2, R"("contentMedia": 6, "spatialAudioMedia": 8)", "", "", R"("volume": "loud")") + "," +
          Scene(3, R"("contentMedia": 42)", R"({"type": "textBox", "marker": {"icon": 77}})"),
      media));
  const auto& scenes = result.data.sceneDataList;
  // A native 3D medium is required raw and keeps no volume.
  EXPECT_EQ(scenes[0].requiredResourcesDict.at(5), (SceneDataModel::QualitySet{Q::raw}));
  EXPECT_EQ(scenes[0].requiredResourcesDict.at(7), (SceneDataModel::QualitySet{Q::raw}));
  EXPECT_EQ(scenes[0].audioVolume, 0);
  // ConvertOk allows videos up to 4k. The medium offers HD and 2k, so the walk down stops at 2k,
  // and HD is not required as well.
  EXPECT_EQ(scenes[1].requiredResourcesDict.at(6), (SceneDataModel::QualitySet{Q::res2k}));
  // A volume that is no number falls back to 100, whereas the 3D scene above drops even its
  // readable 40.
  EXPECT_EQ(scenes[1].audioVolume, 100);
  // Unlisted spatial audio is treated like an unlisted main medium: the id stays, but nothing is
  // required for it.
  EXPECT_EQ(scenes[1].mediaAudioSourceId, 8);
  EXPECT_FALSE(scenes[1].requiredResourcesDict.contains(8));
  // An unlisted main medium stays named but is not required; unlisted element media are dropped and
  // listed for deletion, media 0 (no icon) included.
  EXPECT_EQ(scenes[2].mediaSourceId, 42);
  EXPECT_TRUE(scenes[2].requiredResourcesDict.empty());
  // Exactly 77: neither the main medium 42 nor the spatial audio 8 is put up for deletion,
  // although both are missing from the list.
  EXPECT_EQ(result.data.mediaSourceDeleteSet, (OrderedSet<int>{77}));
  EXPECT_EQ(ConvertOk(Document(Scene(1, "", R"({"type": "textBox", "marker": {}})"))).data.mediaSourceDeleteSet,
            (OrderedSet<int>{0}));

  // When the document lists a media file 0, the post-process still drops it from every scene.
  const auto withZero = ConvertOk(Document(Scene(1, "", R"({"type": "textBox", "marker": {}})"),
                                           R"({"mediaId": 0, "mime": "image/png", "urls": {"thumb": "t"}})"));
  EXPECT_TRUE(withZero.data.mediaSourceDeleteSet.empty());
  EXPECT_TRUE(withZero.data.sceneDataList[0].requiredResourcesDict.empty());
  // The removal touches the scene's own dictionary. The hotspot in the converted root still names
  // medium 0, with the thumbnail as the one quality it offers.
  EXPECT_EQ(withZero.root.scenes[0].hotspots->at(0).requiredResources.at(0), (Model::ApiV5::QualitySet{Q::thumb}));
}

TEST(RootConversion, ControlsAreSortedWithTheirParameters) {
  LogCapture log;
  // The six controls come unsorted, with mixed spelling and one unknown type, to test order, name
  // matching and parameters together.
  const auto result = ConvertOk(Document(Scene(1, "", "",
      R"({"type": "play"}, {"type": "back", "attr": {"targetMediaId": 3}}, {"type": "Forward"},
         {"type": "FORWARD", "attr": {"targetMediaId": -1}}, {"type": "playPause", "attr": {"targetMediaId": 4}},
         {"type": "jump"})")));
  const auto& commands = result.data.sceneDataList[0].commandWithUI;
  // Guards the indexing below. The unknown "jump" is kept as a command, otherwise there would be
  // five.
  ASSERT_EQ(commands.size(), 6u);
  using C = CommandType;
  // Sorting goes by type, with the unknown control first as none. The two forwards are equal for
  // the sort and keep their order from the document, which the parameter checks below rely on:
  // "Forward" must stay at index 1 and "FORWARD" at index 2.
  const std::vector<C> types = {C::none, C::forward, C::forward, C::back, C::playPause, C::play};
  for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(commands[i].type, types[i]) << i;
  // Only the exact names need attr when read; "Forward" without it keeps the constructor's parameters.
  EXPECT_TRUE(commands[1].parameters);
  // Parameters that are present don't imply a target; 0 means none was given.
  EXPECT_EQ(commands[1].TargetSceneId(), 0);
  EXPECT_FALSE(commands[2].parameters);   // a negative target gives none
  // Despite its name, targetMediaId holds the id of a scene here.
  EXPECT_EQ(commands[3].TargetSceneId(), 3);
  EXPECT_FALSE(commands[4].parameters);   // no jump: none
  // An unknown type costs one log entry but doesn't fail the conversion.
  EXPECT_EQ(log.Count(Engine::LogType::Error, "string is not defined in this Enum type. targetStr=jump type=CommandType"), 1);
}

TEST(RootConversion, LinkedScenesAreClosedOverExistingScenes) {
  LogCapture log;
  // The target goes in unchecked, so a test can also link to a scene that doesn't exist.
  const auto link = [](int target) {
    return R"({"type": "mediaLink", "marker": {}, "attributes": {"targetMediaId": )" + std::to_string(target) + "}}";
  };
  // Scene 1 leads to 2 and to itself, 2 leads to 3, 3 leads to the missing 8, and 4 has no link
  // element but a menu that overrides the end action with 2. Scene 1 can get 3 only by following
  // the links of scene 2.
  const auto result = ConvertOk(Document(Scene(1, "", link(2) + "," + link(1)) + "," + Scene(2, "", link(3)) + "," +
                                         Scene(3, "", link(8)) + "," +
                                         Scene(4, "", R"({"type": "menu", "marker": {}, "attributes": {"endActionOverride": 2, "elements": []}})")));
  const auto linked = [&](std::size_t i) {
    const auto& set = result.data.sceneDataList[i].linkedScenes;
    return std::set<int>(set.begin(), set.end());
  };
  EXPECT_EQ(linked(0), (std::set<int>{1, 2, 3}));  // links itself, keeps itself
  EXPECT_EQ(linked(1), (std::set<int>{3}));        // reaches nothing back
  EXPECT_EQ(linked(2), (std::set<int>{}));         // 8 does not exist
  // The menu's override counts as a link even though its list of elements is empty; 3 follows by
  // way of 2.
  EXPECT_EQ(linked(3), (std::set<int>{2, 3}));
  // The missing target 8 costs one warning and is left out of the links.
  EXPECT_EQ(log.Count(Engine::LogType::Warning, "RootModel: media not found! full list=8"), 1);

  // A scene id given twice: both scenes are kept; the first one gets the links of both.
  const auto twice = ConvertOk(Document(Scene(1, R"("title": "a")", link(2)) + "," + Scene(2) + "," +
                                        Scene(1, R"("title": "b")", link(3)) + "," + Scene(3)));
  ASSERT_EQ(twice.data.sceneDataList.size(), 4u);
  // A lookup by id finds the first of the two, which is also the one that holds the merged links:
  // 2 from itself and 3 from its double.
  EXPECT_EQ(twice.data.GetSceneById(1)->name, "a");
  const auto& first = twice.data.sceneDataList[0].linkedScenes;
  EXPECT_EQ(std::set<int>(first.begin(), first.end()), (std::set<int>{2, 3}));
  // The double stays in the list but loses its own link to 3, so links must be read from the first
  // scene with that id.
  EXPECT_TRUE(twice.data.sceneDataList[2].linkedScenes.empty());
}

// The element of a one-element document.
MediaInteractionDataModel Element(const std::string& hotspot, const std::string& media = "") {
  auto result = ConvertOk(Document(Scene(1, "", hotspot), media));
  EXPECT_EQ(result.data.sceneDataList.size(), 1u);
  // The size check above doesn't stop the test, so an empty list is caught here before it is
  // indexed.
  if (result.data.sceneDataList.empty() || result.data.sceneDataList[0].mediaInteractions.empty()) return {};
  return result.data.sceneDataList[0].mediaInteractions[0];
}
HotspotData HotspotOf(const MediaInteractionDataModel& element) {
  // The record lies in the additional data under its own key. Without one the caller gets a
  // default HotspotData, not a crash.
  return MediaInteractionDataModel::GetDataObjFromAdditionalData<HotspotData>(element.miAdditionalData,
                                                                              HotspotConstant::PARAM_HOTSPOT)
      .value_or(HotspotData{});
}

// One medium of each kind. Ids outside 30 to 32, such as 99, stand for unlisted media in the tests
// below.
const std::string KnownMedia = R"({"mediaId": 30, "mime": "image/jpeg", "urls": {"fullHD": "i"}},
                                  {"mediaId": 31, "mime": "video/mp4", "urls": {"HD": "v", "raw": "r"}},
                                  {"mediaId": 32, "mime": "audio/mpeg", "urls": {"mp3": "a"}})";

TEST(RootConversion, ElementContentByKind) {
  // The element names three listed media at once, so an id of 0 below comes from the element's
  // kind and not from a missing medium: a video box takes the video alone, a text box the image
  // and the audio.
  const MediaInteractionDataModel video = Element(
      R"({"type": "videoBox", "marker": {}, "attributes": {"videoUrl": 31, "imgUrl": 30, "audioUrl": 32}})", KnownMedia);
  EXPECT_EQ(HotspotOf(video).videoContent.videoSourceId, 31);
  EXPECT_EQ(HotspotOf(video).imgSourceId, 0);
  EXPECT_EQ(HotspotOf(video).audioContent.audioSourceId, 0);

  const MediaInteractionDataModel text = Element(
      R"({"type": "textBox", "marker": {}, "attributes": {"videoUrl": 31, "imgUrl": 30, "audioUrl": 32}})", KnownMedia);
  EXPECT_EQ(HotspotOf(text).videoContent.videoSourceId, 0);
  EXPECT_EQ(HotspotOf(text).imgSourceId, 30);
  EXPECT_EQ(HotspotOf(text).audioContent.audioSourceId, 32);

  // Kinds are read ignoring case for the record, but the content step compares exactly.
  const MediaInteractionDataModel capital =
      Element(R"({"type": "VideoBox", "marker": {}, "attributes": {"videoUrl": 31}})", KnownMedia);
  // The original spelling is kept, although the type in the record was recognised.
  EXPECT_EQ(capital.miType, "VideoBox");
  EXPECT_EQ(HotspotOf(capital).type, HotspotType::videoBox);
  EXPECT_EQ(HotspotOf(capital).videoContent.videoSourceId, 0);

  const MediaInteractionDataModel unknownAudio =
      Element(R"({"type": "audio", "marker": {}, "attributes": {"audioUrl": 99}})", KnownMedia);
  // An unlisted audio becomes 0. The settings around it keep their defaults, spatial sound at
  // volume 100, because the attributes don't mention them.
  EXPECT_EQ(HotspotOf(unknownAudio).audioContent.audioSourceId, 0);
  EXPECT_TRUE(HotspotOf(unknownAudio).audioContent.audioSpatialize);
  EXPECT_EQ(HotspotOf(unknownAudio).audioContent.audioVolumePercent, 100);
}

TEST(RootConversion, ElementPlacementThemeAndLogic) {
  const MediaInteractionDataModel element = Element(R"({"type": "textBox",
      "marker": {"iconSize": 5, "startTime": 2, "endTime": 1, "colorTheme": "Dark"},
      "attributes": {"colorTheme": ""},
      "logic": {"conditions": [], "events": {"onActivate": [{"var": "a", "operation": "=", "value": "1"},
                                                            {"var": "b", "operation": "+=", "value": "2"}],
                                             "onFinish": [{"var": "c"}]}}})");
  // An icon size of 5 units is 0.5 m in width and height; the depth stays 0.
  EXPECT_EQ(element.miPhysicData.size, Engine::Vector3(0.5f, 0.5f, 0));
  // Seconds become milliseconds. The end before the start is passed on as given, neither swapped
  // nor refused, so users of the time data have to expect it.
  EXPECT_EQ(element.miTimeData, (TimeData{2000, 1000, 0, false}));
  const HotspotData data = HotspotOf(element);
  // An empty theme in the attributes counts as not given, so the marker's theme is used.
  EXPECT_EQ(data.colorTheme, HotspotColorTheme::Dark);
  EXPECT_TRUE(data.logicConditionDict.empty());
  // Of the two events only onActivate remains. The entry of onFinish has neither operation nor
  // value, and the event is then missing from the dictionary instead of being there with an empty
  // list.
  ASSERT_EQ(data.logicActionEventDict.size(), 1u);
  // The actions keep their order from the document, and operation and value are passed on together
  // as texts.
  EXPECT_EQ(data.logicActionEventDict.at("onActivate"),
            (std::vector<LogicActionModel>{{ActionType::setVar, "a", {"=", "1"}}, {ActionType::setVar, "b", {"+=", "2"}}}));
  // The theme's name is read ignoring case.
  EXPECT_EQ(HotspotOf(Element(R"({"type": "textBox", "marker": {}, "attributes": {"colorTheme": "dark"}})")).colorTheme,
            HotspotColorTheme::Dark);
  EXPECT_EQ(HotspotOf(Element(R"({"type": "textBox", "marker": {"colorTheme": "Dark"}})")).colorTheme,
            HotspotColorTheme::Light);  // without attributes the theme is not read
}

TEST(RootConversion, MenusQuizzesAndModels) {
  // Builds a one-menu document that lists medium 34 as a possible cover, and returns the menu's
  // record, or a default one if there is none.
  const auto menu = [](const std::string& attributes) {
    const MediaInteractionDataModel element = Element(R"({"type": "menu", "marker": {}, "attributes": )" + attributes + "}",
                                                      R"({"mediaId": 34, "mime": "image/jpeg", "urls": {"thumb": "c"}})");
    return MediaInteractionDataModel::GetDataObjFromAdditionalData<SceneMenuDataModel>(element.miAdditionalData,
                                                                                       HotspotConstant::PARAM_HOTSPOT_MENU)
        .value_or(SceneMenuDataModel{});
  };
  // 0 means no override, so the scene's own end command stays in force.
  EXPECT_FALSE(menu(R"({"elements": [], "endActionOverride": 0})").endSceneCommandOverride);
  const SceneMenuDataModel withOverride = menu(R"({"elements": [{"targetMediaId": 2, "coverUrl": 34}], "endActionOverride": 5, "template": "DEFAULT"})");
  ASSERT_TRUE(withOverride.endSceneCommandOverride);
  EXPECT_EQ(withOverride.endSceneCommandOverride->type, CommandType::forward);
  // The document has no scene 5, yet the command keeps it as target, as with the end action 99
  // above.
  EXPECT_EQ(withOverride.endSceneCommandOverride->TargetSceneId(), 5);
  EXPECT_EQ(withOverride.richMenuArray.at(0).coverImageMediaId, 34);

  // Answer "a" has a listed audio, answer "b" an unlisted one with a volume of its own. The switch
  // against spatial sound is set on the quiz, not on the answers.
  const MediaInteractionDataModel quizElement = Element(R"({"type": "quiz", "marker": {},
      "attributes": {"dontSpatialize": true, "questionTextColor": "not a colour",
                     "answers": [{"text": "a", "audioUrl": 32}, {"text": "b", "audioUrl": 99, "volume": 20}]}})",
                                                        KnownMedia);
  const auto quiz = MediaInteractionDataModel::GetDataObjFromAdditionalData<HotspotData_Quiz>(
      quizElement.miAdditionalData, HotspotConstant::PARAM_HOTSPOT_QUIZ);
  ASSERT_TRUE(quiz);
  ASSERT_EQ(quiz->answers.size(), 2u);
  ASSERT_TRUE(quiz->answers[0].audioContent);
  EXPECT_EQ(quiz->answers[0].audioContent->audioVolumePercent, 100);
  // The quiz's switch reaches the audio of its answers.
  EXPECT_FALSE(quiz->answers[0].audioContent->audioSpatialize);
  // An unlisted audio leaves the answer without audio content, even though a volume is given. This
  // differs from an audio element, which keeps its content with id 0.
  EXPECT_FALSE(quiz->answers[1].audioContent);
  // An unreadable colour doesn't fail the conversion but gives a fully transparent one.
  EXPECT_EQ(quiz->questionText.textColor, Engine::Color(0, 0, 0, 0));

  // The vectors are given as texts that test the number reading: blanks around a part, a plus
  // sign, an exponent and a fourth part.
  const MediaInteractionDataModel model = Element(R"({"type": "custom", "marker": {},
      "attributes": {"customType": "ThreeDBox", "threeDModelContentId": 55, "scaleFactor": 2,
                     "meshPosition": " 1.5, -2 ,3,9", "meshRotation": "+0,90,1e1"}})");
  // The custom type replaces "custom" as the element's type.
  EXPECT_EQ(model.miType, "ThreeDBox");
  const auto mesh = MediaInteractionDataModel::GetDataObjFromAdditionalData<MeshContentModel>(
      model.miAdditionalData, ThreeDimConstant::KEY_ThreeDModelData);
  ASSERT_TRUE(mesh);
  // Blanks are ignored and the fourth part, 9, is dropped. Too many parts are accepted, while too
  // few end the conversion in step 4.
  EXPECT_EQ(mesh->positionOffset, Engine::Vector3(1.5f, -2, 3));
  // "+0" and "1e1" are valid numbers: 0 and 10.
  EXPECT_EQ(mesh->rotation, Engine::Vector3(0, 90, 10));

  // The custom type is compared exactly, so "threedbox" isn't taken for a model. Neither that
  // element nor one without attributes is an error; both stay plain custom elements, and no
  // position or rotation is asked of them.
  for (const std::string& custom : {std::string(R"({"type": "custom", "marker": {}, "attributes": {"customType": "threedbox"}})"),
                                    std::string(R"({"type": "custom", "marker": {}})")}) {
    const MediaInteractionDataModel plain = Element(custom);
    EXPECT_EQ(plain.miType, "custom");
    EXPECT_EQ(plain.miAdditionalData.size(), 1u) << custom;  // only the hotspot record
  }
}

}  // namespace
}  // namespace Orvanta
