// Reading the root document's records: null and absent members, the derived values, the meta readers
// and the related-scene closure.
#include "content/ApiV5Model.hpp"
#include "tests/content/ContentTestSupport.hpp"

#include <gtest/gtest.h>

#include <map>

#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace Orvanta::Model::ApiV5 {
namespace {

using OrvantaTest::LogCapture;

// The tests read small JSON texts into the model's records, or build records by hand, and compare
// members, derived values and errors. ReadOk and ReadFails run the same parse and differ in the
// outcome they expect. Derived values and related scenes are worked out during the parse, so a
// record read from text arrives complete, while the hand-built roots fill mediaDict first and then
// call ScanRelatedId themselves. For the related scenes a plain second implementation,
// ReferenceWalk, gives the expected lists on random graphs.
template <class T>
T ReadOk(const std::string& text) {
  T out;
  Engine::Json::ReadError error;
  // An expectation does not end the function: after a failed read the caller still gets the
  // record, filled as far as the parse came.
  EXPECT_TRUE(Engine::Json::Parse(text, out, &error)) << error.ToString();
  return out;
}

// Returns the error so that a test can compare its path or message. If the text is read after all,
// the test is marked as failed and the error comes back as the parse left it.
template <class T>
Engine::Json::ReadError ReadFails(const std::string& text) {
  T out;
  Engine::Json::ReadError error;
  EXPECT_FALSE(Engine::Json::Parse(text, out, &error)) << text;
  return error;
}

TEST(WireModel, ObjectMembersWhereAnEmptyArrayMeansAbsent) {
  // Of the last two members one is used per case: present when the text is readable, message when
  // it is not.
  struct Case {
    std::string attributes;
    bool readable;
    bool present;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"[]", true, false, ""},
      {"null", true, false, ""},
      {"{\"title\": \"T\"}", true, true, ""},
      {"[1]", false, false, "Array was not empty."},
      {"5", false, false, "Unexpected token Integer"},
      {"1.5", false, false, "Unexpected token Float"},
      {"\"x\"", false, false, "Unexpected token String"},
      {"true", false, false, "Unexpected token Boolean"},
  };
  for (const Case& c : cases) {
    // The value is pasted in as raw JSON, so a case can be of a different JSON type. Type and
    // marker are the same throughout, which leaves attributes as the one thing that varies.
    const std::string text = R"({"type": "textBox", "marker": {}, "attributes": )" + c.attributes + "}";
    ApiSceneHotspotModel hotspot;
    Engine::Json::ReadError error;
    EXPECT_EQ(Engine::Json::Parse(text, hotspot, &error), c.readable) << c.attributes;
    if (c.readable) {
      EXPECT_EQ(hotspot.attributes.has_value(), c.present) << c.attributes;
    } else {
      EXPECT_EQ(error.message, c.message);
      // The path names the member even for [1], where the trouble is an element inside the array.
      EXPECT_EQ(error.path, "$.attributes");
    }
  }
  // Both readings of an array in one record: the empty conditions array means absent, while
  // onActivate is a real list and keeps its one entry.
  const auto logic = ReadOk<ApiSceneHotspotLogicModel>(R"({"conditions": [], "events": {"onActivate": [{"var": "a"}]}})");
  EXPECT_FALSE(logic.conditions);
  ASSERT_TRUE(logic.events && logic.events->onActivate);
  EXPECT_EQ(logic.events->onActivate->size(), 1u);
  // The array holds one element, and that is enough to fail, although the element itself is an
  // empty object.
  EXPECT_EQ(ReadFails<ApiSceneHotspotLogicModel>(R"({"events": [{}]})").message, "Array was not empty.");
}

TEST(WireModel, NullNumbersFailUnlessIgnored) {
  // A null audioUrl reads as 0 and a null title as empty text. Volume is not in the text at all
  // and keeps its default of 100.
  const auto attributes = ReadOk<ApiSceneHotspotAttributeModel>(R"({"audioUrl": null, "imgUrl": null, "title": null})");
  EXPECT_EQ(attributes.audioUrl, 0);
  EXPECT_EQ(attributes.volume, 100);
  EXPECT_EQ(attributes.title, "");
  // Volume does not ignore null as audioUrl does: the read fails instead of falling back to 100.
  const Engine::Json::ReadError error = ReadFails<ApiSceneHotspotAttributeModel>(R"({"volume": null})");
  EXPECT_EQ(error.path, "$.volume");
  // Whether null is ignored is decided member by member, not by record: the marker accepts it for
  // icon and refuses it for autoplay.
  EXPECT_EQ(ReadOk<ApiSceneHotspotMarkerModel>(R"({"icon": null})").icon, 0);
  EXPECT_EQ(ReadFails<ApiSceneHotspotMarkerModel>(R"({"autoplay": null})").path, "$.autoplay");
  EXPECT_EQ(ReadOk<ApiHotspotModel_QuizAnswer>(R"({"audioUrl": null})").volume, 100);
  EXPECT_EQ(ReadOk<ApiSceneHotspotMenuElementModel>(R"({"coverUrl": null, "title": "x"})").coverUrl, 0);
  // Names are matched exactly, then ignoring case; unknown members are ignored.
  const auto answer = ReadOk<ApiHotspotModel_QuizAnswer>(R"({"TEXT": "a", "Correct": true, "extra": [1, {}]})");
  EXPECT_EQ(answer.text, "a");
  EXPECT_TRUE(answer.correct);
}

TEST(WireModel, MarkerValuesAfterReading) {
  struct Case {
    std::string json;
    float lon, lat;
    int startMs, endMs;
    HotspotTriggerType trigger;
  };
  using T = HotspotTriggerType;
  constexpr int Max = std::numeric_limits<int>::max();
  // Longitude changes sign. Latitude counts down from the top, 90 - posLat, and is held within -90
  // to 90: 135 gives -45, 200 would give -110 and stops at -90, and an absent posLat counts as 0
  // and gives 90. Times go from seconds to whole milliseconds, cut towards zero (1.9999 gives
  // 1999, -0.0015 gives -1), with values too large held at the int limits and NaN read as 0.
  // Trigger names are exact, so "Instant" falls back to gazeDelay.
  const std::vector<Case> cases = {
      {R"({"posLat": 0, "posLon": 30})", -30, 90, 0, 0, T::gazeDelay},
      {R"({"posLat": 90, "trigger": "instant"})", 0, 0, 0, 0, T::instant},
      {R"({"posLat": 180, "trigger": "Instant"})", 0, -90, 0, 0, T::gazeDelay},
      {R"({"posLat": 200, "posLon": -45.5})", 45.5f, -90, 0, 0, T::gazeDelay},
      {R"({"posLat": -10})", 0, 90, 0, 0, T::gazeDelay},
      {R"({"posLat": 135, "startTime": 1.9999, "endTime": 2})", 0, -45, 1999, 2000, T::gazeDelay},
      {R"({"startTime": -0.0015, "endTime": 1e12})", 0, 90, -1, Max, T::gazeDelay},
      {R"({"startTime": "NaN", "endTime": "-Infinity"})", 0, 90, 0, std::numeric_limits<int>::min(), T::gazeDelay},
  };
  for (const Case& c : cases) {
    const auto marker = ReadOk<ApiSceneHotspotMarkerModel>(c.json);
    // A longitude of 0 may come out as negative zero once its sign is changed. It still compares
    // equal to 0.
    EXPECT_FLOAT_EQ(marker.posLon, c.lon) << c.json;
    EXPECT_FLOAT_EQ(marker.posLat, c.lat) << c.json;
    EXPECT_EQ(marker.startTimeMS, c.startMs) << c.json;
    EXPECT_EQ(marker.endTimeMS, c.endMs) << c.json;
    EXPECT_EQ(marker.triggerType, c.trigger) << c.json;
  }
  // Attributes convert their start time by the same factor of 1000.
  EXPECT_EQ(ReadOk<ApiSceneHotspotAttributeModel>(R"({"startTime": 2.5})").startTimeMS, 2500);
}

TEST(WireModel, MetaReaders) {
  using Meta = OrderedMap<std::string, std::string>;
  ApiSceneModel scene;
  EXPECT_EQ(scene.GetMetaInt("volume", 100), 100);  // no meta at all
  EXPECT_FALSE(scene.GetMetaBool("resetHiddenScenes"));
  // The whole text has to be a number. Spaces around it and a sign are accepted, but "12abc" and
  // "1.5" are not read up to the first odd character. They give the default of 100, as does
  // 99999999999, which does not fit an int.
  const std::vector<std::pair<std::string, int>> ints = {
      {"80", 80}, {" 42 ", 42}, {"+7", 7}, {"-3", -3}, {"abc", 100}, {"", 100}, {"12abc", 100}, {"99999999999", 100}, {"1.5", 100}};
  for (const auto& [text, expected] : ints) {
    scene.meta = Meta{{"volume", text}};
    EXPECT_EQ(scene.GetMetaInt("volume", 100), expected) << "'" << text << "'";
  }
  // Three spellings count as true. Unlike the integer reader, this one does not skip spaces, so "
  // true" is false.
  const std::vector<std::pair<std::string, bool>> bools = {
      {"true", true}, {"True", true}, {"1", true}, {"TRUE", false}, {"yes", false}, {" true", false}, {"", false}};
  for (const auto& [text, expected] : bools) {
    scene.meta = Meta{{"resetHiddenScenes", text}};
    EXPECT_EQ(scene.GetMetaBool("resetHiddenScenes"), expected) << "'" << text << "'";
  }
  scene.meta = Meta{{"Volume", "50"}};  // keys are compared exactly
  EXPECT_EQ(scene.GetMetaInt("volume", 100), 100);
}

TEST(WireModel, RootDefaultsAndDuplicateScenes) {
  const auto root = ReadOk<ApiARootModel>(
      R"({"settings": {}, "scenes": [{"sceneId": 4, "title": "first"}, {"sceneId": 5}, {"sceneId": 4, "title": "later"}]})");
  // Variables are missing from the text, which gives an empty dictionary. An explicit null,
  // further down, leaves the member absent instead.
  ASSERT_TRUE(root.variables);
  EXPECT_TRUE(root.variables->empty());
  // An empty settings object still gets the default reset timer, while gazeTime stays absent so
  // that a caller can tell it was not given.
  EXPECT_EQ(root.settings->resetTimer, 5000);
  EXPECT_FALSE(root.settings->gazeTime);
  EXPECT_EQ(root.scenes.size(), 3u);
  // The dictionary holds positions in the scene list: id 4 stands at 0 and 2, and 2 remains. The
  // earlier scene is not removed from the list, which still has three entries.
  EXPECT_EQ(root.mediaDict.at(4), 2u);  // the later scene wins

  EXPECT_FALSE(ReadOk<ApiARootModel>(R"({"scenes": [], "variables": null})").variables);
  // Scenes is the member a root cannot do without; leaving it out and giving null fail with the
  // same path.
  EXPECT_EQ(ReadFails<ApiARootModel>(R"({"settings": {}})").path, "$.scenes");
  EXPECT_EQ(ReadFails<ApiARootModel>(R"({"scenes": null})").path, "$.scenes");
}

TEST(WireModel, JumpActions) {
  // An action of 0 means no command at all, so a caller must test the result before using it.
  EXPECT_FALSE(ApiModelUtility::ApiSceneJumpActionIntToCmdModel(0));
  const auto back = ApiModelUtility::ApiSceneJumpActionIntToCmdModel(-1);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->type, CommandType::back);
  EXPECT_EQ(back->TargetSceneId(), 0);
  const auto forward = ApiModelUtility::ApiSceneJumpActionIntToCmdModel(12);
  ASSERT_TRUE(forward && forward->parameters);
  EXPECT_EQ(forward->type, CommandType::forward);
  EXPECT_EQ(forward->parameters->targetSceneEntry, (TargetSceneEntryModel{12, 0}));
  // Of the negative numbers tested, -1 alone means back; -7 is taken as a scene id like 12.
  EXPECT_EQ(ApiModelUtility::ApiSceneJumpActionIntToCmdModel(-7)->type, CommandType::forward);
}

TEST(WireModel, RelatedScenesOfOneScene) {
  const auto scene = ReadOk<ApiSceneModel>(R"({"sceneId": 1,
      "hotspots": [{"type": "mediaLink", "marker": {}, "attributes": {"targetMediaId": 0}},
                   {"type": "mediaLink", "marker": {}, "attributes": {"targetMediaId": -1}},
                   {"type": "MediaLink", "marker": {}, "attributes": {"targetMediaId": 9}},
                   {"type": "menu", "marker": {}, "attributes": {"endActionOverride": 5, "elements": [{"targetMediaId": 8}]}},
                   {"type": "menu", "marker": {}, "attributes": {"endActionOverride": 0}},
                   {"type": "textBox", "marker": {}}],
      "controls": [{"type": "back", "attr": {"targetMediaId": 3}}, {"type": "home", "attr": {"targetMediaId": 0}},
                   {"type": "play", "attr": {"targetMediaId": 6}}, {"type": "Forward", "attr": {"targetMediaId": 7}}],
      "meta": {"endAction": "11"}})");
  // 5 comes from the menu's endActionOverride, 3 from the back control and 11 from the endAction
  // text. 0 is kept as an id, while -1 is not. Left out are 9 and 7, whose type names differ in
  // case, 8, which belongs to a menu element, and 6, which belongs to a play control. The
  // comparison uses sorted sets, so the order is left to the tests further down.
  EXPECT_EQ(std::set<int>(scene.relatedSceneIds.begin(), scene.relatedSceneIds.end()), (std::set<int>{0, 5, 3, 11}));
}

// The related scenes as the walk of the document reader is described, step by step: scene by scene
// in document order, the breadth-first closure of its links over the lists as they stand (copies of
// the sets at every level), without the scene itself, added to its links. The order of the ids
// counts: it reaches the stored scene files and the download order.
std::vector<std::vector<int>> ReferenceWalk(std::vector<ApiSceneModel> scenes) {
  std::map<int, std::size_t> sceneOfId;
  // A repeated id ends up with its last position, as in mediaDict.
  for (std::size_t i = 0; i < scenes.size(); ++i) sceneOfId[scenes[i].sceneId] = i;
  // Returns the given ids and whatever can be reached from them. Each pass follows just the ids
  // that were new in the pass before, so the walk ends even when scenes link in a circle. An id
  // without a scene stays in the result and leads nowhere.
  const auto allRelated = [&](const IdSet& initIds) {
    IdSet result = initIds;
    IdSet frontier = initIds;
    while (!frontier.empty()) {
      // Starting from a copy of the result keeps ids found earlier in front of those found now,
      // since the set keeps the order of insertion.
      IdSet next = result;
      for (int id : frontier) {
        if (const auto found = sceneOfId.find(id); found != sceneOfId.end()) {
          for (int related : scenes[found->second].relatedSceneIds) next.insert(related);
        }
      }
      // Without this filter ids already followed would return to the frontier, and a circle of
      // links would keep the loop running.
      IdSet fresh;
      for (int id : next) {
        if (!result.contains(id)) fresh.insert(id);
      }
      frontier = fresh;
      result = next;
    }
    return result;
  };
  std::vector<std::vector<int>> out;
  // The scenes are changed in place, so a later scene walks over lists that earlier scenes have
  // already extended. This affects the order of its ids, and it is why the function takes its own
  // copy of the scenes.
  for (ApiSceneModel& scene : scenes) {
    IdSet gathered = scene.relatedSceneIds;
    for (int id : allRelated(scene.relatedSceneIds)) gathered.insert(id);
    // The scene's id leaves the gathered ids but not its own links. Scene 4 with links 4 and 5
    // therefore keeps the 4, while scene 4 linking to 5, which links back to 4, ends with 5 alone.
    gathered.erase(scene.sceneId);
    // Ids already present keep their place, so the direct links stay in front and the reached ones
    // follow.
    for (int id : gathered) scene.relatedSceneIds.insert(id);
    out.emplace_back(scene.relatedSceneIds.begin(), scene.relatedSceneIds.end());
  }
  return out;
}

TEST(WireModel, RelatedScenesFollowTheWalkInItsOrder) {
  // A fixed seed makes a failing round repeatable. Taking remainders instead of a standard
  // distribution keeps the numbers the same across standard libraries.
  std::mt19937 rng(20241226);
  for (int round = 0; round < 300; ++round) {
    const int sceneCount = 1 + static_cast<int>(rng() % (round < 150 ? 12 : 60));
    const int maxLinks = 1 + static_cast<int>(rng() % 5);
    ApiARootModel root;
    for (int i = 0; i < sceneCount; ++i) {
      ApiSceneModel scene;
      // With 10 scenes the ids run from 1 to 12 and the links from 0 to 13, so links to 0 and 13
      // have no scene to lead to.
      scene.sceneId = 1 + static_cast<int>(rng() % (sceneCount + 2));  // some repeated, some links go nowhere
      const int links = static_cast<int>(rng() % (maxLinks + 1));
      // The set drops repeated links, so the drawn number is an upper limit.
      for (int l = 0; l < links; ++l) scene.relatedSceneIds.insert(static_cast<int>(rng() % (sceneCount + 4)));
      root.scenes.push_back(scene);
    }
    // ScanRelatedId finds scenes by id through this dictionary, so it is filled first. Assigning
    // over an existing key lets the last scene with an id win, in step with ReferenceWalk.
    for (std::size_t i = 0; i < root.scenes.size(); ++i) root.mediaDict.insert_or_assign(root.scenes[i].sceneId, i);
    // Taken before the scan, which changes the very lists the reference starts from.
    const std::vector<std::vector<int>> expected = ReferenceWalk(root.scenes);

    root.ScanRelatedId();
    for (std::size_t i = 0; i < root.scenes.size(); ++i) {
      EXPECT_EQ(std::vector<int>(root.scenes[i].relatedSceneIds.begin(), root.scenes[i].relatedSceneIds.end()),
                expected[i])
          << "round " << round << " scene " << i;
    }
    // The member walk over the finished lists gives each scene's closure in the same way.
    for (const ApiSceneModel& scene : root.scenes) {
      // The finished lists should already be closed: walking on from them may bring up no id that
      // is missing. The scene's own id is set aside, because a way back to itself is not recorded.
      IdSet all = root.RetrieveAllRelatedIds(scene.relatedSceneIds);
      all.erase(scene.sceneId);
      for (int id : all) EXPECT_TRUE(scene.relatedSceneIds.contains(id)) << "round " << round;
    }
  }
}

TEST(WireModel, RelatedScenesComeLevelByLevel) {
  // In document order: 3 -> 4; 1 -> 2, 3; 2 -> 5; 4; 5 -> 6; 6.
  ApiARootModel root;
  // The order of the scenes matters to the result. Scene 1 is walked before scene 2 has been
  // extended, so 2 contributes only 5 and the 6 comes a level later. If scene 2 came first it
  // would already hold 5 and 6, and scene 1 would end as 2, 3, 5, 6, 4.
  for (const auto& [id, links] : std::vector<std::pair<int, std::vector<int>>>{
           {3, {4}}, {1, {2, 3}}, {2, {5}}, {4, {}}, {5, {6}}, {6, {}}}) {
    ApiSceneModel scene;
    scene.sceneId = id;
    for (int link : links) scene.relatedSceneIds.insert(link);
    root.scenes.push_back(scene);
  }
  for (std::size_t i = 0; i < root.scenes.size(); ++i) root.mediaDict.insert_or_assign(root.scenes[i].sceneId, i);
  root.ScanRelatedId();
  // Takes a position in the list, not a scene id: 0 is scene 3, 1 is scene 1 and 2 is scene 2.
  const auto ids = [&](int index) {
    return std::vector<int>(root.scenes[index].relatedSceneIds.begin(), root.scenes[index].relatedSceneIds.end());
  };
  // Scene 1: its links 2, 3; then what they reach (5 from 2, 4 from 3); then 6 from 5.
  EXPECT_EQ(ids(1), (std::vector<int>{2, 3, 5, 4, 6}));
  EXPECT_EQ(ids(0), (std::vector<int>{4}));
  EXPECT_EQ(ids(2), (std::vector<int>{5, 6}));
}

TEST(WireModel, MissingScenesAreLoggedOnce) {
  // Set up before the read, because the warnings are written during the parse.
  LogCapture log;
  const auto root = ReadOk<ApiARootModel>(R"({"scenes": [
      {"sceneId": 1, "controls": [{"type": "forward", "attr": {"targetMediaId": 8}}], "meta": {"endAction": "9"}},
      {"sceneId": 2, "controls": [{"type": "back", "attr": {"targetMediaId": 1}}, {"type": "home", "attr": {"targetMediaId": 8}}]}]})");
  EXPECT_EQ(root.mediaIdNotFoundSet, (IdSet{8, 9}));
  // A warning appears when an id is found missing for the first time, and it lists what is missing
  // so far: 8, then 8 and 9. Scene 2 meets 8 again and adds no third line.
  EXPECT_EQ(log.Texts(Engine::LogType::Warning), (std::vector<std::string>{"RootModel: media not found! full list=8",
                                                                           "RootModel: media not found! full list=8, 9"}));
  // Scene 2 has no link to 9 itself and gets it through scene 1. Missing ids stay in the related
  // lists.
  EXPECT_EQ(std::set<int>(root.scenes[1].relatedSceneIds.begin(), root.scenes[1].relatedSceneIds.end()),
            (std::set<int>{1, 8, 9}));
}

TEST(WireModel, MediaFilesBecomeMediaSources) {
  struct Case {
    std::string mime;
    MediaSourceType type;
    std::string subType;
  };
  // The type is the text before the first slash, compared exactly, so "Video" is other. The
  // subtype ends at the next slash, which cuts "svg+xml/extra" to "svg+xml". Without a slash even
  // "video" counts as other.
  const std::vector<Case> mimes = {{"video/mp4", MediaSourceType::video, "mp4"},
                                   {"Video/mp4", MediaSourceType::other, "mp4"},
                                   {"video", MediaSourceType::other, ""},
                                   {"image/svg+xml/extra", MediaSourceType::image, "svg+xml"},
                                   {"audio/", MediaSourceType::audio, ""},
                                   {"", MediaSourceType::other, ""}};
  for (const Case& c : mimes) {
    ApiMediaFileModel file;
    file.mime = c.mime;
    const MediaSourceData source = file.CreateMediaSource();
    EXPECT_EQ(source.sourceType, c.type) << c.mime;
    EXPECT_EQ(source.sourceSubType, c.subType) << c.mime;
  }

  ApiMediaFileModel other;
  other.mime = "application/octet-stream";
  other.vrType = "360";
  const MediaSourceData otherSource = other.CreateMediaSource();
  // A file that is neither picture, film nor sound gets no view type, yet its "360" is still
  // turned into the two angles.
  EXPECT_EQ(otherSource.viewType, MediaViewType::none);
  EXPECT_EQ(otherSource.viewParameter, (MediaSourceData::ViewParameters{{"xAngle", "360"}, {"yAngle", "180"}}));
  other.vrType = "cube32";  // codes are exact
  EXPECT_EQ(other.CreateMediaSource().viewType, MediaViewType::none);

  const auto file = ReadOk<ApiMediaFileModel>(R"({"mediaId": 3, "name": "a.b", "mime": "image/png", "created": "yesterday",
      "urls": {"fullHD": "u1", "8k": "u2", "FullHD": "u3", "thumb": ""},
      "filesizes": {"fullHD": 123456789012, "8k": 5}})");
  const MediaSourceData source = file.CreateMediaSource();
  // The dot in the name is replaced by an underscore.
  EXPECT_EQ(source.name, "a_b");
  // A creation date that cannot be read gives the default date and does not fail the file.
  EXPECT_EQ(source.createDate, Engine::DateTime());
  // Quality names are exact: "8k" and "FullHD" match none and are dropped, so u3 does not replace
  // u1. An empty address is kept as an entry.
  EXPECT_EQ(source.urls, (OrderedMap<MediaQualityType, std::string>{{MediaQualityType::resFullHD, "u1"},
                                                                          {MediaQualityType::thumb, ""}}));
  // The size is above the 32-bit range, so it has to stay a 64-bit number all the way through. The
  // size under "8k" goes the same way as its address.
  EXPECT_EQ(source.fileSizes, (OrderedMap<MediaQualityType, std::int64_t>{{MediaQualityType::resFullHD, 123456789012}}));
}

}  // namespace
}  // namespace Orvanta::Model::ApiV5
