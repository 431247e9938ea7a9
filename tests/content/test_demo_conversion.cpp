// The demo project's root document converted, checked member by member against expectations
// written by hand from assets/demo/root.json.
#include "content/RegistryResponseModel.hpp"
#include "content/RootDocumentConverter.hpp"
#include "content/ThreeDimConstant.hpp"
#include "tests/content/ContentTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Orvanta {
namespace {

using Q = MediaQualityType;
using Engine::Color;
using Engine::Vector3;

// Stands in for the server placeholder in the demo files. Expected URLs are built from the same
// constant, so a different value needs no other edit as long as it does not contain the
// placeholder itself.
constexpr const char* Server = "http://demo.test:8080";

// A file of the demo project as the content server serves it.
std::string DemoText(const std::string& name) {
  // SourcePath resolves the name, so the tests read the demo files in the source tree and an edit
  // there shows up here without a copy step.
  std::string text = OrvantaTest::ReadText(OrvantaTest::SourcePath("assets/demo/" + name));
  // Each round searches again from the start and replaces the nine characters of the placeholder.
  // The loop ends because the inserted address contains no placeholder; if it did, the search
  // would find it again forever.
  for (std::size_t at; (at = text.find("${SERVER}")) != std::string::npos;) text.replace(at, 9, Server);
  return text;
}

using Requirements = std::map<int, std::vector<Q>>;
// Brings the requirements into a form that can be written as a literal. The std::map sorts by
// media id, so the order in which the scene met its media is lost here and has to be checked on
// the dictionary itself; the order of the qualities within one medium is kept.
Requirements RequiredOf(const SceneDataModel& scene) {
  Requirements out;
  for (const auto& [id, qualities] : scene.requiredResourcesDict) out[id] = {qualities.begin(), qualities.end()};
  return out;
}

// Reads one typed object out of an element's additional data. One element can hold several under
// different keys, such as a hotspot and its quiz.
template <class T>
T Content(const MediaInteractionDataModel& element, const std::string& key) {
  // A missing object is recorded as a failure under its key, and a default T is returned, so the
  // test goes on and reports its remaining expectations too.
  const auto value = MediaInteractionDataModel::GetDataObjFromAdditionalData<T>(element.miAdditionalData, key);
  EXPECT_TRUE(value) << key;
  return value.value_or(T{});
}
HotspotData HotspotOf(const MediaInteractionDataModel& element) {
  return Content<HotspotData>(element, HotspotConstant::PARAM_HOTSPOT);
}

void ExpectVector(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Takes channels from 0 to 255 and scales them to 0 to 1: 0x33 is 51, which gives 0.2, and an
// alpha of 128 gives about 0.502. Without the last argument the colour is opaque.
Color Rgba(int r, int g, int b, int a = 255) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }

// Sets just these three fields after construction; the rest keep what the constructor gives them.
// Callers compare whole models, so a converted sound that differs in another compared field fails
// as well.
AudioContentModel Audio(int id, bool loop, float volume, bool spatialize) {
  AudioContentModel audio(id);
  audio.audioLoop = loop;
  audio.audioVolumePercent = volume;
  audio.audioSpatialize = spatialize;
  return audio;
}

// Converts the root document once for the whole suite and lets the tests read the one result.
// GoogleTest makes a new fixture object for each test, so the result has to be static. The tests
// must leave it unchanged, or their outcome would depend on the order they run in.
class DemoProject : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RootDocumentError error;
    // The expected required media below belong to a conversion asked for res4k; with another
    // quality here those tables would have to be worked out again.
    auto converted = RootDocumentConverter::ConvertText(DemoText("root.json"), Q::res4k, &error);
    ASSERT_TRUE(converted) << error.TechnicalMessage();
    // Moved to the heap because the result must outlive this function; TearDownTestSuite deletes
    // it. If the assertion above fails, this line is not reached and the pointer stays null.
    result_ = new RootDocumentResult(std::move(*converted));
  }
  static void TearDownTestSuite() {
    delete result_;
    result_ = nullptr;
  }
  // Dereferences the shared result, so it may be used only between a successful SetUpTestSuite and
  // TearDownTestSuite.
  const ConvertedRootDataModel& data() const { return result_->data; }
  const SceneDataModel& scene(int id) const {
    const SceneDataModel* found = data().GetSceneById(id);
    // An ASSERT macro returns without a value and would not compile in a function that returns a
    // reference, hence EXPECT, with the id to tell which scene was asked for.
    EXPECT_TRUE(found) << "scene " << id;
    return *found;
  }
  static RootDocumentResult* result_;
};
RootDocumentResult* DemoProject::result_ = nullptr;

TEST_F(DemoProject, ProjectSettingTextsAndVariables) {
  EXPECT_EQ(data().updated, 1735210800);
  EXPECT_EQ(data().startSceneId, 1);
  // The setting is optional and is dereferenced on the next line, so its absence has to end the
  // test here.
  ASSERT_TRUE(data().hubSetting);
  const HubSettingModel& setting = *data().hubSetting;
  EXPECT_EQ(setting.gazeClickDelayMS, 1500);
  EXPECT_EQ(setting.appResetTimerMS, 30000);
  EXPECT_EQ(setting.videoFastSkipTimeMS, 10000);
  EXPECT_TRUE(setting.showWatermark);
  EXPECT_TRUE(setting.showDelete);
  EXPECT_FALSE(setting.debugMode);
  EXPECT_FALSE(setting.disableStartAnimation);
  EXPECT_EQ(setting.imprint, "Orvanta demo project");
  EXPECT_EQ(setting.cookieNotice, "The demo uses no cookies.");
  ASSERT_TRUE(setting.defaultUserSettingData);
  const UserSettingData& defaults = *setting.defaultUserSettingData;
  EXPECT_TRUE(defaults.enableController());
  EXPECT_TRUE(defaults.enableStreaming());
  EXPECT_FALSE(defaults.enableAnalytic());
  EXPECT_FALSE(defaults.enableDownloadAllMediaAtStart());
  EXPECT_FALSE(defaults.vrModeEnableAtStart());
  EXPECT_EQ(defaults.streamingQuality(), Q::resFullHD);

  const std::vector<RollingTextGroupModel> texts = {
      {1, "Welcome to the Orvanta demo.", 3000, 2},
      {2, "Look around: the world is all around you.", 4000, 3},
      {3, "Rest your gaze on a marker to open it.", 4000, 1}};
  EXPECT_EQ(data().loadingTextList, texts);

  // Only persistent variables are project-wide; scene variables go to their scenes, others nowhere.
  EXPECT_EQ(data().logicValueDict, (OrderedMap<std::string, std::string>{{"gardenVisited", "0"}, {"score", "0"}}));
  EXPECT_EQ(scene(2).sceneLogicVariable, (SceneDataModel::TextMap{{"quizAnswered", "false"}}));
  EXPECT_EQ(scene(3).sceneLogicVariable, (SceneDataModel::TextMap{{"lapCount", "0"}}));
  EXPECT_TRUE(scene(1).sceneLogicVariable.empty());
  EXPECT_TRUE(data().mediaSourceDeleteSet.empty());
}

TEST_F(DemoProject, MediaSources) {
  const MediaSourceDict& media = data().mediaSourceDict;
  // The ids are gathered first so that a failure prints the two lists whole. The comparison also
  // covers the order in which the dictionary is walked, here ascending.
  std::vector<int> ids;
  for (const auto& [id, source] : media) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 22, 30, 31, 32, 33, 34, 35, 36, 37, 40}));

  const MediaSourceData& lobby = media.at(10);
  EXPECT_EQ(lobby.id, 10);
  EXPECT_EQ(lobby.name, "lobby_mp4");
  EXPECT_EQ(lobby.sourceType, MediaSourceType::video);
  EXPECT_EQ(lobby.sourceSubType, "mp4");
  EXPECT_EQ(lobby.viewType, MediaViewType::sphere);
  EXPECT_EQ(lobby.stereoType, MediaStereoType::none);
  EXPECT_EQ(lobby.viewParameter, (MediaSourceData::ViewParameters{{"xAngle", "360"}, {"yAngle", "180"}}));
  EXPECT_EQ(lobby.createDate, *Engine::DateTime::Parse("2024-11-02T08:15:00Z"));
  EXPECT_EQ(lobby.urls.size(), 3u);
  EXPECT_EQ(lobby.urls.at(Q::res4k), std::string(Server) + "/media/lobby_360_4k.mp4");
  EXPECT_EQ(lobby.urls.at(Q::resHD), std::string(Server) + "/media/lobby_360_hd.mp4");
  // The name is built from id, quality and name joined by underscores, with the sub type as
  // extension: 10, res4k, lobby_mp4 and mp4. Medium 40, checked further down, gets no extension.
  EXPECT_EQ(lobby.GetFileName(Q::res4k), "10_res4k_lobby_mp4.mp4");

  struct Projection {
    int id;
    MediaSourceType type;
    MediaViewType view;
    MediaStereoType stereo;
    // Three cases are told apart: no value for media without a view (20, 32, 40), a present but
    // empty map for the cube (13), and filled angles for spheres. An empty map does not equal a
    // missing one.
    std::optional<MediaSourceData::ViewParameters> parameters;
  };
  const std::vector<Projection> projections = {
      {11, MediaSourceType::image, MediaViewType::sphere, MediaStereoType::none, {{{"xAngle", "360"}, {"yAngle", "180"}}}},
      {12, MediaSourceType::video, MediaViewType::sphere, MediaStereoType::topBottom, {{{"xAngle", "360"}, {"yAngle", "180"}}}},
      {13, MediaSourceType::image, MediaViewType::cube, MediaStereoType::none, MediaSourceData::ViewParameters{}},
      {14, MediaSourceType::image, MediaViewType::sphere, MediaStereoType::leftRight, {{{"xAngle", "180"}, {"yAngle", "180"}}}},
      {16, MediaSourceType::image, MediaViewType::sphere, MediaStereoType::none, {{{"xAngle", "360"}, {"yAngle", "180"}}}},
      {20, MediaSourceType::image, MediaViewType::none, MediaStereoType::none, std::nullopt},
      {32, MediaSourceType::audio, MediaViewType::none, MediaStereoType::none, std::nullopt},
      {40, MediaSourceType::other, MediaViewType::none, MediaStereoType::none, std::nullopt},
  };
  for (const Projection& p : projections) {
    const MediaSourceData& source = media.at(p.id);
    EXPECT_EQ(source.sourceType, p.type) << p.id;
    EXPECT_EQ(source.viewType, p.view) << p.id;
    EXPECT_EQ(source.stereoType, p.stereo) << p.id;
    EXPECT_EQ(source.viewParameter, p.parameters) << p.id;
  }
  EXPECT_EQ(media.at(32).sourceSubType, "mpeg");
  // One audio source offers two formats side by side, each stored as a quality of its own.
  EXPECT_TRUE(media.at(32).HasQuality(Q::typeMp3));
  EXPECT_TRUE(media.at(32).HasQuality(Q::typeOgg));
  EXPECT_EQ(media.at(40).GetFileName(Q::raw), "40_raw_cube_obj");

  // Every URL names a file of the project's media folder, with the size the document states (a
  // download of another size fails). The grand tour's medium is made by the demo media script, at
  // the size the script pads it to.
  const std::string prefix = std::string(Server) + "/media/";
  const std::string script = OrvantaTest::ReadText(OrvantaTest::SourcePath("tools/gen-demo-media.sh"));
  for (const auto& [id, source] : media) {
    for (const auto& [quality, url] : source.urls) {
      SCOPED_TRACE(url);
      // Searching backwards from position 0 can match only at the very start, so this is a test
      // for the prefix. It must hold before the substr below, which cuts off the prefix by length
      // alone.
      ASSERT_EQ(url.rfind(prefix, 0), 0u);
      const std::string name = url.substr(prefix.size());
      // Checked before the at() on the next line, which would throw for a quality without a stated
      // size.
      ASSERT_TRUE(source.fileSizes.contains(quality));
      const std::int64_t stated = source.fileSizes.at(quality);
      if (name == "tour_360_8k.mp4") {
        // A plain text search: the script has to write the size as decimal digits directly after
        // the equals sign, without separators or arithmetic, or the document and the script no
        // longer count as agreeing.
        EXPECT_NE(script.find("tour_bytes=" + std::to_string(stated)), std::string::npos);
        // The limit is 50 times 1048576, that is 52428800 bytes, and the stated size has to be
        // strictly above it.
        EXPECT_GT(stated, 50 * 1048576) << "larger than the limit of the download question";
        // Skips the check on disk, since this file need not exist before the script has run.
        continue;
      }
      const auto file = OrvantaTest::SourcePath("assets/demo/media/" + name);
      ASSERT_TRUE(std::filesystem::is_regular_file(file));
      // file_size returns an unsigned type; the cast lets it be compared with the signed stated
      // size.
      EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(file)), stated);
    }
  }
}

TEST_F(DemoProject, ScenesWithVersionsCommandsAndMedia) {
  // Fifteen scenes are the seven in the detailed table (1 to 6 and 15) plus the eight that only
  // the menu offers (7 to 14). A new scene needs a row in one of the two tables as well as a new
  // count.
  ASSERT_EQ(data().sceneDataList.size(), 15u);
  struct Expected {
    int id;
    std::string name;
    std::int64_t version;  // UTC ticks of lastUpdate
    float orientation;
    CommandType start;
    CommandType end;
    int endTarget;
    bool loop;
    float volume;
    int audioSource;
    // Collected from the scene and its elements. For the lobby, 10 is its own medium, 33 its
    // sound, 20 a marker icon, 30 the picture of the image box, 31 the video box's film, 32 the
    // audio element and 35 a menu cover.
    Requirements required;
    // Reaches further than a scene's own links: the garden's two link elements lead to 1 and 3,
    // yet its set also holds 4, 5 and 6. Scenes 7 to 14 appear in none of these sets.
    std::set<int> linked;
    // Scenes 1 to 6 use media 10 to 15, which the fallback yields: scene 3 gives 12. Scene 15
    // would give 24, which is no medium of the project, so it states 40.
    int medium = 0;  // 0: 9 + id
  };
  const std::vector<Expected> expected = {
      {1, "Lobby", 638703126000000000, -90, CommandType::none, CommandType::none, 0, true, 80, 33,
       {{10, {Q::res4k}}, {33, {Q::raw}}, {20, {Q::thumb}}, {21, {Q::thumb}}, {30, {Q::resFullHD}}, {31, {Q::resHD}},
        {22, {Q::thumb}}, {32, {Q::typeMp3}}, {34, {Q::thumb}}, {35, {Q::thumb}}, {36, {Q::thumb}}},
       {1, 2, 3, 4, 5, 6}},
      {2, "Garden", 638703648000000000, 45, CommandType::none, CommandType::none, 0, false, 100, 0,
       {{11, {Q::raw}}, {20, {Q::thumb}}, {21, {Q::thumb}}, {37, {Q::typeMp3}}, {40, {Q::raw}}},
       {1, 3, 4, 5, 6}},
      {3, "Canyon", 638704656000000000, 0, CommandType::clearWatchCount, CommandType::forward, 4, false, 100, 0,
       {{12, {Q::resFullHD}}, {21, {Q::thumb}}, {20, {Q::thumb}}},
       {1, 2, 4, 5, 6}},
      {4, "Cube room", 638704674000000000, -180, CommandType::none, CommandType::none, 0, false, 100, 0,
       {{13, {Q::raw}}, {20, {Q::thumb}}},
       {1, 2, 3, 5, 6}},
      {5, "Half dome", 638705340000000000, 0, CommandType::none, CommandType::back, 0, false, 100, 0,
       {{14, {Q::raw}}, {20, {Q::thumb}}},
       {1, 2, 3, 4, 6}},
      {6, "Grand tour", 638706312000000000, 0, CommandType::none, CommandType::back, 0, false, 100, 0,
       {{15, {Q::res4k}}, {20, {Q::thumb}}},
       {1, 2, 3, 4, 5}},
      // The native model scene: its model file is required whole; it has no sound, so no volume.
      {15, "Model room", 638708436000000000, 0, CommandType::none, CommandType::none, 0, false, 0, 0,
       {{40, {Q::raw}}},
       {1, 2, 3, 4, 5, 6}, 40},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Expected& e = expected[i];
    const SceneDataModel& s = scene(e.id);
    SCOPED_TRACE("scene " + std::to_string(e.id));
    EXPECT_EQ(s.id, e.id);
    EXPECT_EQ(s.name, e.name);
    EXPECT_EQ(s.version, e.version);
    EXPECT_FALSE(s.current);
    EXPECT_EQ(s.defaultOrientation, e.orientation);
    EXPECT_EQ(s.mediaSourceId, e.medium ? e.medium : 9 + e.id);
    EXPECT_EQ(s.mediaAudioSourceId, e.audioSource);
    // Both commands are present even where nothing is to happen; that case is a command of type
    // none, not a missing one. The assertion guards the dereferences below.
    ASSERT_TRUE(s.startSceneCommand && s.endSceneCommand);
    EXPECT_EQ(s.startSceneCommand->type, e.start);
    EXPECT_EQ(s.endSceneCommand->type, e.end);
    // A command without a target answers 0, as the back commands of scenes 5 and 6 do; the
    // canyon's forward command answers 4.
    EXPECT_EQ(s.endSceneCommand->TargetSceneId(), e.endTarget);
    EXPECT_EQ(s.loop, e.loop);
    EXPECT_EQ(s.audioVolume, e.volume);
    EXPECT_EQ(RequiredOf(s), e.required);
    // Copied into a set, so neither the order of the links nor a repeated one affects the
    // comparison.
    EXPECT_EQ(std::set<int>(s.linkedScenes.begin(), s.linkedScenes.end()), e.linked);
  }
  // Scenes that only the lobby's menu offers: their own medium, no links (downloaded from the menu).
  const std::vector<std::pair<int, int>> menuOnly = {{7, 16}, {8, 17}, {9, 11}, {10, 13},
                                                     {11, 14}, {12, 16}, {13, 17}, {14, 12}};
  // Several of these scenes share a medium with another one, for example 9 with the garden (11)
  // and 7 with 12 (16), so a medium does not identify a scene.
  for (const auto& [id, media] : menuOnly) {
    SCOPED_TRACE("scene " + std::to_string(id));
    const SceneDataModel& s = scene(id);
    EXPECT_EQ(s.mediaSourceId, media);
    EXPECT_EQ(s.version, 638707140000000000LL);
    EXPECT_TRUE(s.linkedScenes.empty());
    // Has to hold before begin() is dereferenced on the next line.
    ASSERT_EQ(s.requiredResourcesDict.size(), 1u);
    EXPECT_EQ(s.requiredResourcesDict.begin()->first, media);
    ASSERT_TRUE(s.endSceneCommand);
    EXPECT_EQ(s.endSceneCommand->type, CommandType::back);
  }
  // The required media keep the order in which the scene met them.
  std::vector<int> order;
  // Walks the dictionary directly, because RequiredOf would sort the ids and hide the order: 33,
  // the scene's sound, comes second here, ahead of 20.
  for (const auto& [id, qualities] : scene(1).requiredResourcesDict) order.push_back(id);
  EXPECT_EQ(order, (std::vector<int>{10, 33, 20, 21, 30, 31, 22, 32, 34, 35, 36}));
  EXPECT_EQ(scene(1).customData, (SceneDataModel::TextMap{{"endAction", "1"}, {"volume", "80"}}));

  // Command buttons sorted by type; jumps carry their target.
  const auto types = [](const SceneDataModel& s) {
    // Reduces each button to type and target, with 0 for a button that leads to no scene.
    std::vector<std::pair<CommandType, int>> out;
    for (const SceneCommandModel& c : s.commandWithUI) out.emplace_back(c.type, c.TargetSceneId());
    return out;
  };
  using C = CommandType;
  EXPECT_EQ(types(scene(1)), (std::vector<std::pair<C, int>>{{C::backToLibrary, 0}, {C::home, 1}, {C::playPause, 0}}));
  EXPECT_EQ(types(scene(3)), (std::vector<std::pair<C, int>>{{C::forward, 4}, {C::back, 1}, {C::play, 0}, {C::pause, 0}}));
  EXPECT_TRUE(scene(4).commandWithUI.empty());
  EXPECT_EQ(scene(15).customData, (SceneDataModel::TextMap{{"MainObjName", "cube"}, {"InstantiatePosition", "0, 0, 3"}}));
  EXPECT_TRUE(scene(1).commandWithUI[2].parameters);  // made without attr: the constructor's parameters
}

TEST_F(DemoProject, LobbyElements) {
  const std::vector<MediaInteractionDataModel>& elements = scene(1).mediaInteractions;
  // The elements are picked by index from here on, so a wrong count must end the test.
  ASSERT_EQ(elements.size(), 8u);
  std::vector<std::string> types;
  for (const auto& e : elements) types.push_back(e.miType);
  EXPECT_EQ(types, (std::vector<std::string>{"mediaLink", "textBox", "imageBox", "videoBox", "audio", "externalLink",
                                             "menu", "settings"}));

  // Scene link: placement from longitude 30 (negated) and the angle from straight up 90 (the horizon).
  const MediaInteractionDataModel& link = elements[0];
  // The distance is 8: x is -8 times the sine of 30 degrees, which is -4, y is 0 on the horizon,
  // and z is about 6.93.
  ExpectVector(link.miPhysicData.position, {-4, 0, 8 * std::cos(30 * Engine::Math::Deg2Rad)});
  ExpectVector(link.miPhysicData.size, {0.6f, 0.6f, 0});
  // Four zeros are not the identity rotation, whose w is 1. The difference matters to code that
  // multiplies by this value.
  EXPECT_EQ(link.miPhysicData.rotation, Engine::Quaternion(0, 0, 0, 0));
  EXPECT_EQ(link.miTimeData, (TimeData{0, 600000, 600000, false}));  // the whole lobby
  const HotspotData linkData = HotspotOf(link);
  EXPECT_EQ(linkData.type, HotspotType::mediaLink);
  EXPECT_EQ(linkData.label, "To the garden");
  EXPECT_EQ(linkData.labelShow, HotspotLabelShowType::show);
  EXPECT_EQ(linkData.markerTrigger, HotspotTriggerType::gazeDelay);
  EXPECT_EQ(linkData.markerIconSourceId, 20);
  EXPECT_EQ(linkData.colorTheme, HotspotColorTheme::Dark);
  // Target scene first, then the start time in milliseconds: the garden from its beginning.
  EXPECT_EQ(linkData.sceneEntry, (TargetSceneEntryModel{2, 0}));
  EXPECT_TRUE(linkData.logicConditionDict.empty());  // "conditions": [] is no condition
  // at() throws when the event is missing, which GoogleTest reports as a failure of this test.
  const auto& onActivate = linkData.logicActionEventDict.at("onActivate");
  // The operator and its operand are two separate text parameters. The variable is one of the
  // project-wide ones, which starts at "0".
  EXPECT_EQ(onActivate, (std::vector<LogicActionModel>{{ActionType::setVar, "gardenVisited", {"=", "1"}}}));

  // Text box: an empty attribute theme takes the marker's.
  const MediaInteractionDataModel& text = elements[1];
  EXPECT_EQ(text.miTimeData, (TimeData{0, 600000, 600000, false}));
  // Distance 6, 10 degrees above the horizon and 40 degrees to the side of positive x, which comes
  // to about (3.80, 1.04, 4.53).
  ExpectVector(text.miPhysicData.position, {6 * std::cos(10 * Engine::Math::Deg2Rad) * std::sin(40 * Engine::Math::Deg2Rad),
                                            6 * std::sin(10 * Engine::Math::Deg2Rad),
                                            6 * std::cos(10 * Engine::Math::Deg2Rad) * std::cos(40 * Engine::Math::Deg2Rad)});
  const HotspotData textData = HotspotOf(text);
  EXPECT_EQ(textData.labelShow, HotspotLabelShowType::onHover);
  EXPECT_EQ(textData.markerTrigger, HotspotTriggerType::instant);
  EXPECT_EQ(textData.colorTheme, HotspotColorTheme::Dark);
  EXPECT_EQ(textData.textTitle, "The lobby");
  EXPECT_EQ(textData.textContent, "Every scene of the demo starts here.");
  EXPECT_EQ(textData.contentSize, 30);
  EXPECT_TRUE(textData.pauseVideo);

  const HotspotData image = HotspotOf(elements[2]);
  EXPECT_EQ(image.imgSourceId, 30);
  // An id of 0 means that no sound is attached.
  EXPECT_EQ(image.audioContent.audioSourceId, 0);
  EXPECT_EQ(image.labelShow, HotspotLabelShowType::notShow);
  EXPECT_EQ(image.colorTheme, HotspotColorTheme::Light);

  // Video box: only the video counts, even with an image and a sound given.
  const HotspotData video = HotspotOf(elements[3]);
  EXPECT_EQ(video.videoContent.videoSourceId, 31);
  EXPECT_EQ(video.videoContent.videoVolumePercent, 70);
  EXPECT_TRUE(video.videoContent.showControl);
  EXPECT_FALSE(video.videoContent.videoLoop);
  EXPECT_FALSE(video.videoContent.audioSpatialize);
  EXPECT_EQ(video.imgSourceId, 0);
  EXPECT_EQ(video.audioContent.audioSourceId, 0);
  EXPECT_FALSE(video.audioContent.audioSpatialize);
  EXPECT_TRUE(video.closeAfterPlay);
  EXPECT_EQ(video.contentSize, 50);

  const HotspotData audio = HotspotOf(elements[4]);
  EXPECT_EQ(audio.audioContent, (Audio(32, true, 60, true)));
  // Straight behind the viewer at distance 5, where the scene link and the text box lie on the
  // side of positive z.
  ExpectVector(elements[4].miPhysicData.position, {0, 0, -5});

  EXPECT_EQ(HotspotOf(elements[5]).webUrl, "https://example.org/orvanta-demo");

  // The menu is stored under a key of its own, so it is read from the element directly and not
  // through HotspotOf.
  const SceneMenuDataModel menu = Content<SceneMenuDataModel>(elements[6], HotspotConstant::PARAM_HOTSPOT_MENU);
  EXPECT_EQ(menu.menuTemplate, MenuTemplate::Default);
  // Thirteen entries at six to a page fill two pages and leave one entry for the third.
  EXPECT_EQ(menu.menuMaxEntry, 0);  // every entry: three pages of a six-item menu
  EXPECT_FALSE(menu.isMenuRandom);
  EXPECT_FALSE(menu.menuHideWatched);
  ASSERT_TRUE(menu.endSceneCommandOverride);
  EXPECT_EQ(menu.endSceneCommandOverride->type, CommandType::forward);
  EXPECT_EQ(menu.endSceneCommandOverride->TargetSceneId(), 1);
  ASSERT_EQ(menu.richMenuArray.size(), 13u);
  // The constructor takes the target scene and the title; the fields set below are those in which
  // this entry departs from a plain one.
  MenuElementItemDataModel canyon(3, "Canyon");
  canyon.targetSceneEntry.targetSceneStartTimeMs = 1500;
  canyon.subtitle = "Stereo video, top and bottom";
  canyon.coverImageMediaId = 35;
  EXPECT_EQ(menu.richMenuArray[1], canyon);
  // The fourth entry, which leads to scene 5, has no cover image.
  EXPECT_EQ(menu.richMenuArray[3].coverImageMediaId, 0);
  std::vector<int> targets;
  for (const auto& entry : menu.richMenuArray) targets.push_back(entry.targetSceneEntry.targetSceneId);
  // The menu lists neither the lobby, in which it stands, nor the model room, scene 15.
  EXPECT_EQ(targets, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));

  EXPECT_EQ(Content<SettingPanelDataModel>(elements[7], HotspotConstant::PARAM_HOTSPOT_SETTING),
            (SettingPanelDataModel{true, true, false, true, true, true, true}));
  // Distance 4 and 60 degrees below the horizon, straight ahead: about (0, -3.46, 2).
  ExpectVector(elements[7].miPhysicData.position, {0, -4 * std::sin(60 * Engine::Math::Deg2Rad), 4 * std::cos(60 * Engine::Math::Deg2Rad)});
}

TEST_F(DemoProject, GardenQuizAndModel) {
  const std::vector<MediaInteractionDataModel>& elements = scene(2).mediaInteractions;
  ASSERT_EQ(elements.size(), 4u);
  // Leads back into the lobby at 2500 milliseconds, not at its beginning.
  EXPECT_EQ(HotspotOf(elements[0]).sceneEntry, (TargetSceneEntryModel{1, 2500}));
  EXPECT_EQ(HotspotOf(elements[3]).sceneEntry, (TargetSceneEntryModel{3, 0}));  // the chain of links goes on

  const HotspotData quizHotspot = HotspotOf(elements[1]);
  EXPECT_EQ(quizHotspot.type, HotspotType::quiz);
  EXPECT_TRUE(quizHotspot.autoplay);
  // A condition token is variable, operator and value. The variable belongs to the garden and
  // starts as "false", so the condition holds until something changes it.
  EXPECT_EQ(quizHotspot.logicConditionDict.at("showIf"),
            (std::vector<LogicConditionTokenModel>{{"quizAnswered", "==", "false"}}));
  // Adds to the project-wide score, unlike the "=" of the lobby's link, which overwrites its
  // variable.
  EXPECT_EQ(quizHotspot.logicActionEventDict.at("onActivate"),
            (std::vector<LogicActionModel>{{ActionType::setVar, "score", {"+=", "1"}}}));

  // The quiz content lies beside the general hotspot data in the same element, each under its own
  // key.
  const HotspotData_Quiz quiz = Content<HotspotData_Quiz>(elements[1], HotspotConstant::PARAM_HOTSPOT_QUIZ);
  EXPECT_EQ(quiz.layout, UILayoutMode::Horizontal);  // whatever the document says
  EXPECT_EQ(quiz.resolveTimeMs, 1000);
  EXPECT_EQ(quiz.showResultTimeMs, 2500);
  EXPECT_TRUE(quiz.shuffleAnswers);
  EXPECT_FALSE(quiz.speechRecognition);
  EXPECT_EQ(quiz.speechLanguage, "en-US");
  EXPECT_EQ(quiz.questionText,
            (TextContentModel{"How many degrees does a full panorama cover?", Color::white(), 36, Rgba(0, 0, 0, 128), 30}));
  EXPECT_EQ(quiz.answerStyle.textColor, Rgba(0x22, 0x22, 0x22));
  EXPECT_EQ(quiz.answerStyle.textSize, 28);
  EXPECT_EQ(quiz.answerStyle.textFieldWidth, 12);
  EXPECT_EQ(quiz.answerStyle.textBackgroundColor, Rgba(0xEE, 0xEE, 0xEE));
  EXPECT_EQ(quiz.answerStyle.activeBackgroundColor, Rgba(0x33, 0x66, 0xFF));
  EXPECT_EQ(quiz.answerStyle.rightBackgroundColor, Rgba(0x33, 0xAA, 0x33));
  EXPECT_EQ(quiz.answerStyle.wrongBackgroundColor, Rgba(0xCC, 0x33, 0x33));
  // An answer without a sound holds no value at all, not a sound with id 0. The sound of the right
  // answer, 37, is what puts that medium among the garden's required media.
  const std::vector<HotspotData_Quiz::AnswerContent> answers = {
      {"180", false, std::nullopt}, {"360", true, Audio(37, false, 90, true)}, {"720", false, std::nullopt}};
  EXPECT_EQ(quiz.answers, answers);

  const MediaInteractionDataModel& model = elements[2];
  EXPECT_EQ(model.miType, ThreeDimConstant::KEY_HSType_ThreeDBox);
  // A model box is recognised by the element's miType; its hotspot data has no type that says so.
  EXPECT_EQ(HotspotOf(model).type, HotspotType::unspecified);
  const MeshContentModel mesh = Content<MeshContentModel>(model, ThreeDimConstant::KEY_ThreeDModelData);
  EXPECT_EQ(mesh.meshSourceId, 40);
  // The scale, the offsets and the angles are exactly representable as floats, so exact comparison
  // works here, unlike for computed positions.
  EXPECT_EQ(mesh.scaleFactor, 0.5f);
  EXPECT_EQ(mesh.positionOffset, Vector3(0, 0.25f, 1.5f));
  EXPECT_EQ(mesh.rotation, Vector3(15, 45, 0));
}

TEST_F(DemoProject, ElementsRecordTheirMediaInTheDocument) {
  // Looks at the source document kept in the result, not at the converted data: the conversion
  // also notes on each hotspot which media it needs. Index 3 is the lobby's video box, as in the
  // converted elements.
  const auto& videoBox = (*result_->root.scenes[0].hotspots)[3];
  Requirements required;
  for (const auto& [id, qualities] : videoBox.requiredResources) required[id] = {qualities.begin(), qualities.end()};
  // The image and the sound also given for the video box are not recorded, in line with the
  // converted hotspot, where both ids are 0.
  EXPECT_EQ(required, (Requirements{{21, {Q::thumb}}, {31, {Q::resHD}}}));
}

// A plain TEST, since it parses a document of its own and needs nothing from the converted
// project.
TEST(DemoRegistration, AnswersOneProjectOfThisServer) {
  RegistryResponseModel registration;
  Engine::Json::ReadError error;
  ASSERT_TRUE(Engine::Json::Parse(DemoText("registration.json"), registration, &error)) << error.ToString();
  ASSERT_EQ(registration.hubs.size(), 1u);
  // Guards the dereference of apiSetting below; the count above does the same for the index.
  ASSERT_TRUE(registration.hubs[0].apiSetting);
  EXPECT_EQ(registration.hubs[0].apiSetting->apiUrl, Server);
  EXPECT_EQ(registration.hubs[0].iconUrl, std::string(Server) + "/media/icon_hub.png");
  ASSERT_TRUE(registration.settings);
  EXPECT_EQ(registration.settings->showProjectLibraryButton, "always");
  // The hub setting is built from the registration's own settings and must give the same gaze
  // delay as the root document's.
  EXPECT_EQ(registration.settings->CreateHubSettingModel()->gazeClickDelayMS, 1500);
}

}  // namespace
}  // namespace Orvanta
