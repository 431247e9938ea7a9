// Reading rules of the JSON mapping: names, unknown and missing members, null, required members,
// error paths, malformed text.
#include <gtest/gtest.h>

#include "tests/engine/test_json_models.hpp"

namespace Json = Engine::Json;
using namespace JsonTest;

namespace {

// Starts from a default-constructed T, so members absent from the text show their construction
// values. A failed parse is recorded with EXPECT rather than ASSERT, since a function that returns
// a value cannot use ASSERT; the caller's checks then run on whatever was read.
template <class T>
T ParseOrFail(std::string_view text) {
  T out;
  Json::ReadError err;
  EXPECT_TRUE(Json::Parse(text, out, &err)) << err.ToString();
  return out;
}

}  // namespace

TEST(JsonReading, MemberNamesMatchExactlyThenIgnoringCase) {
  EXPECT_EQ(ParseOrFail<Media>(R"({"ID": 5, "NAME": "a"})"), (Media{5, "a", Quality::raw}));
  // An exact match wins over one ignoring case, wherever each stands.
  EXPECT_EQ(ParseOrFail<Media>(R"({"id": 1, "Id": 2})").id, 1);
  // The same pair in the other order: here the later exact name has to replace the earlier loose
  // match, while above a later loose match must not replace the exact one.
  EXPECT_EQ(ParseOrFail<Media>(R"({"Id": 2, "id": 1})").id, 1);
  // Among matches of the same kind the last one wins.
  EXPECT_EQ(ParseOrFail<Media>(R"({"ID": 1, "Id": 2})").id, 2);
  // Renamed fields match by their JSON name only.
  EXPECT_EQ(ParseOrFail<Marker>(R"({"CAPTION": "x", "label": "y"})").label, "x");
}

TEST(JsonReading, UnknownMembersAreIgnoredAndMissingOnesKeepConstructionValues) {
  // The whole number 1 must convert to float, and the nested object and the null under unknown
  // names must be passed over without an error.
  const auto s = ParseOrFail<Settings>(R"({"skipTime": 1, "unknown": {"deep": [1, 2]}, "other": null})");
  EXPECT_EQ(s.skipTime, 1.f);
  EXPECT_EQ(s.resetTimer, 5000);
  EXPECT_TRUE(s.enableStreaming);
  EXPECT_EQ(s.profile, "cardboard");
  EXPECT_EQ(s.quality, Quality::resHD);

  // Reading into an existing object fills only what the document holds; a nested object held by
  // value is filled in place.
  Scene scene;
  scene.sceneId = 9;
  scene.media = {3, "kept", Quality::res4k};
  // The empty markers array is needed because Scene requires that member. In media only name is
  // given, so id 3 and res4k must survive.
  ASSERT_TRUE(Json::Parse(R"({"markers": [], "media": {"name": "new"}})", scene));
  EXPECT_EQ(scene.sceneId, 9);
  EXPECT_EQ(scene.media, (Media{3, "new", Quality::res4k}));
}

TEST(JsonReading, ContainersAreReplacedAndElementsStartFromConstructionValues) {
  Scene scene;
  // Old content makes replacing distinguishable from merging: had the reader appended or merged,
  // there would be more than one marker, or the key "old" would remain in meta.
  scene.markers.resize(3);
  scene.meta = {{"old", "1"}};
  ASSERT_TRUE(Json::Parse(R"({"markers": [{"icon": 1}], "meta": {"new": "2"}})", scene));
  ASSERT_EQ(scene.markers.size(), 1u);
  EXPECT_EQ(scene.markers[0].icon, 1);
  EXPECT_EQ(scene.markers[0].volume, 100);
  EXPECT_EQ(scene.meta, (std::map<std::string, std::string>{{"new", "2"}}));
}

TEST(JsonReading, NullPerMember) {
  Marker m;
  m.label = "before";
  // Both numbers are moved away from their initial 7 and 2000, so a kept value (1) can be told
  // from a reset one.
  m.icon = 1;
  m.gaze = 1;
  ASSERT_TRUE(Json::Parse(
      R"({"caption": null, "icon": null, "gaze": null, "priority": null, "layer": null, "media": null, "extra": null})",
      m));
  EXPECT_EQ(m.label, "before");                  // plain members keep their value
  EXPECT_EQ(m.icon, 1);
  EXPECT_EQ(m.gaze, 2000);                       // resets to the construction value
  EXPECT_EQ(m.priority, std::nullopt);           // nullable members become empty
  EXPECT_EQ(m.layer, 4);                         // unless told to keep
  EXPECT_EQ(m.media, nullptr);
  // A Json::Value can itself hold null, so null is stored here and replaces "kept" instead of
  // being skipped.
  EXPECT_TRUE(m.extra.is_null());

  Root root;
  Json::ReadError err;
  // Volume treats null as an error, and the failure of this one member makes the whole parse
  // return false.
  EXPECT_FALSE(Json::Parse(R"({"scenes": [{"markers": [{"volume": null}]}]})", root, &err));
  EXPECT_EQ(err.path, "$.scenes[0].markers[0].volume");
}

TEST(JsonReading, NullElementsOfNonNullableTypesKeepConstructionValues) {
  Catalogue c;
  // Media, float and int cannot represent null, yet the element still takes its place: the list
  // gets two entries, the row becomes 1 and 0, and key "a" exists with 0.
  ASSERT_TRUE(Json::Parse(R"({"mediaList": [null, {"id": 2}], "grid": [[1, null]], "counts": {"a": null}})", c));
  ASSERT_EQ(c.mediaList.size(), 2u);
  EXPECT_EQ(c.mediaList[0], Media{});
  EXPECT_EQ(c.mediaList[1].id, 2);
  EXPECT_EQ(c.grid, (std::vector<std::vector<float>>{{1.f, 0.f}}));
  EXPECT_EQ(c.counts.at("a"), 0);
}

TEST(JsonReading, FailuresNameTheMemberPath) {
  struct Case {
    const char* text;
    const char* path;
    const char* message;
  };
  // Paths start at $ for the root, then add .name for a member and [i] for an element. Names are
  // spelled as in the text, hence MEDIA in capitals, and a key with a dot is quoted in brackets,
  // so 'a.b' cannot be taken for two steps. In the meta rows the number and the boolean are
  // accepted as texts, so the failure falls on the object or array.
  const Case cases[] = {
      {R"({"scenes": 5})", "$.scenes", "expected an array, got number"},
      {R"({"scenes": [{"markers": []}, {"markers": [], "media": {"id": {}}}]})", "$.scenes[1].media.id",
       "expected an integer, got object"},
      {R"({"scenes": [{"markers": [], "MEDIA": {"id": "x1"}}]})", "$.scenes[0].MEDIA.id", "'x1' is not an integer"},
      {R"({"scenes": [{"markers": [{"caption": []}]}]})", "$.scenes[0].markers[0].caption", "expected a text, got array"},
      {R"({"scenes": [{"markers": [], "meta": {"a.b": 1, "c d": false, "e": {}}}]})", "$.scenes[0].meta.e",
       "expected a text, got object"},
      {R"({"scenes": [{"markers": [], "meta": {"a.b": []}}]})", "$.scenes[0].meta['a.b']", "expected a text, got array"},
      {R"({"scenes": [{"media": {"quality": "best"}, "markers": []}]})", "$.scenes[0].media.quality",
       "'best' is not a value of Quality"},
      {R"({"scenes": [{"sceneId": 1}]})", "$.scenes[0].markers", "required member is missing"},
      {R"({"updated": 1})", "$.scenes", "required member is missing"},
      {R"([])", "$", "expected an object, got array"},
      {R"(null)", "$", "expected an object, got null"},
  };
  for (const Case& c : cases) {
    // A fresh object and error for each row keep earlier results from satisfying a later check.
    Root root;
    Json::ReadError err;
    EXPECT_FALSE(Json::Parse(c.text, root, &err)) << c.text;
    EXPECT_EQ(err.path, c.path) << c.text;
    EXPECT_EQ(err.message, c.message) << c.text;
  }
}

TEST(JsonReading, MalformedTextFailsWithoutThrowing) {
  // These failures belong to the text as a whole, so the path stays at $. Besides broken syntax
  // the list has an invalid UTF-8 byte, a number too large for a double, and extra text after a
  // complete document.
  for (const char* text : {"", "   ", "{", R"({"scenes": [})", R"({"a" 1})", "[1,]", "nul", "{\"a\": \"\xff\"}",
                           "1e999", R"({"scenes": []} trailing)"}) {
    Root root;
    Json::ReadError err;
    // Starting from true means a call that throws also fails the check below, as ok would never be
    // assigned.
    bool ok = true;
    EXPECT_NO_THROW(ok = Json::Parse(text, root, &err)) << text;
    EXPECT_FALSE(ok) << text;
    EXPECT_EQ(err.path, "$") << text;
    EXPECT_FALSE(err.message.empty()) << text;
  }
  // Comments are skipped.
  EXPECT_EQ(ParseOrFail<Media>("// media\n{ /* id */ \"id\": 4 }").id, 4);
}

TEST(JsonReading, ErrorIsOptional) {
  Root root;
  // One failure comes from a member of the wrong type and one from broken syntax; both must return
  // false with no error object to fill.
  EXPECT_FALSE(Json::Parse(R"({"scenes": [{"markers": 1}]})", root));
  EXPECT_FALSE(Json::Parse("{", root));
}

TEST(JsonReading, FindMemberPrefersTheExactName) {
  const Json::Value obj = Json::Value::parse(R"({"Name": 1, "name": 2, "other": 3})");
  // With both spellings present the exact one must be found although "Name" stands first; "OTHER"
  // below has no exact match and falls back to ignoring case.
  ASSERT_NE(Json::FindMember(obj, "name"), nullptr);
  EXPECT_EQ(*Json::FindMember(obj, "name"), 2);
  EXPECT_EQ(*Json::FindMember(obj, "OTHER"), 3);
  EXPECT_EQ(Json::FindMember(obj, "missing"), nullptr);
  // An array has no members, so the lookup returns null instead of throwing.
  EXPECT_EQ(Json::FindMember(Json::Value::array({1}), "name"), nullptr);
}
