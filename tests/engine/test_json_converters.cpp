// Custom converters, read hooks and derived field tables of the JSON mapping.
#include <gtest/gtest.h>

#include "tests/engine/test_json_models.hpp"

#include <cmath>
#include <variant>

namespace Json = Engine::Json;

namespace ConverterTest {

// Per member: a time in seconds on the wire, whole milliseconds in the model (truncated).
struct SecondsAsMilliseconds {
  // Reads through the context, so a number given as a string is accepted and a failure is reported
  // there. On failure ms keeps its old value.
  static bool ReadJson(const Json::Value& v, int& ms, Json::ReadContext& ctx) {
    double seconds = 0;
    if (!ctx.Read(v, seconds)) return false;
    // Truncates instead of rounding: 1.9999 s becomes 1999 ms, not 2000.
    ms = static_cast<int>(std::trunc(seconds * 1000));
    return true;
  }
  // Dividing by 1000.0 keeps the fraction, so 1999 is written as 1.999; an integer division would
  // give 1.
  static void WriteJson(Json::Value& out, int ms) { out = ms / 1000.0; }
};

struct Window {
  int startMs = 0;
  int endMs = -1;
};
// startMs is called "startTime" in the document and may be missing; endMs keeps its own name and
// must be present.
ORV_JSON_OBJECT_EX(Window, ORV_JF_NAMED(startMs, "startTime").With<SecondsAsMilliseconds>(),
                   ORV_JF_WITH(endMs, SecondsAsMilliseconds).Required())

// Per type: a bag of typed values, written as plain JSON and read back by the shape of each value.
struct Text {
  std::string text;
  bool operator==(const Text&) const = default;
};
ORV_JSON_OBJECT(Text, text)
using BagValue = std::variant<int, std::string, Text>;
struct Bag {
  std::map<std::string, BagValue> items;
};

// The shape of each value picks the variant's alternative. The bag is cleared first, so after a
// failure it holds just the items read before the bad one. ReadMember is given the key so that it
// appears in the error path.
bool ReadJson(const Json::Value& v, Bag& bag, Json::ReadContext& ctx) {
  if (!v.is_object()) return ctx.FailType(v, "an object");
  bag.items.clear();
  for (const auto& [key, item] : v.items()) {
    BagValue value;
    bool ok = false;
    // Only whole numbers become int. A fraction, an array or null is neither integer nor string
    // and falls through to Text.
    if (item.is_number_integer()) {
      // emplace returns a reference to the new alternative, so the value is read directly into the
      // variant.
      ok = ctx.ReadMember(item, key, value.emplace<int>());
    } else if (item.is_string()) {
      ok = ctx.ReadMember(item, key, value.emplace<std::string>());
    } else {
      ok = ctx.ReadMember(item, key, value.emplace<Text>());
    }
    if (!ok) return false;
    bag.items.emplace(key, std::move(value));
  }
  return true;
}

void WriteJson(Json::Value& out, const Bag& bag) {
  // Made an object first, so an empty bag is written as {}.
  out = Json::Value::object();
  for (const auto& [key, value] : bag.items) {
    // Writes the alternative held as a plain number, string or object, with no type tag; ReadJson
    // tells them apart by that shape.
    out[key] = std::visit([](const auto& v) { return Json::ToValue(v); }, value);
  }
}

struct Element {
  std::string type;
  Bag bag;
};
ORV_JSON_OBJECT(Element, type, bag)

// Hooks: a value that differs between construction and reading, values derived after reading, and
// a check that fails the read.
struct Marker {
  float posLon = 0;
  int audioVolume = 0;
  int requiredId = 0;
  // Not in the field table, so a document cannot set it; true means the hook below ran to its end.
  bool derived = false;
  // Runs before the members are read, so 100 stands when audioVolume is missing and is overwritten
  // when it is there.
  void OnBeforeJsonRead() { audioVolume = 100; }
  // Returning false fails the whole read. The sign of posLon is flipped before the check, so a
  // rejected marker has it flipped too.
  bool OnAfterJsonRead(Json::ReadContext& ctx) {
    posLon = -posLon;
    if (requiredId <= 0) return ctx.Fail("requiredId must be positive");
    derived = true;
    return true;
  }
};
ORV_JSON_OBJECT(Marker, posLon, audioVolume, requiredId)

struct Counted {
  int value = 0;
  int afterCount = 0;
  // The form without context or result, which cannot fail the read. The counter shows how often it
  // ran.
  void OnAfterJsonRead() { ++afterCount; }
};
ORV_JSON_OBJECT(Counted, value)

struct Holder {
  std::vector<Marker> markers;
  Counted counted;
};
ORV_JSON_OBJECT(Holder, markers, counted)

struct TextStyle {
  std::string text;
  Engine::Color textColor = Engine::Color::white();
};
ORV_JSON_OBJECT(TextStyle, text, textColor)

struct AnswerStyle : TextStyle {
  int defaultImageSourceId = 0;
};
ORV_JSON_DERIVED(AnswerStyle, TextStyle, defaultImageSourceId)

}  // namespace ConverterTest

using namespace ConverterTest;

TEST(JsonConverters, PerMemberConverter) {
  Window w;
  Json::ReadError err;
  // The string "2.5" is converted like a number, giving 2500 ms.
  ASSERT_TRUE(Json::Parse(R"({"startTime": 1.9999, "endMs": "2.5"})", w, &err)) << err.ToString();
  EXPECT_EQ(w.startMs, 1999);
  EXPECT_EQ(w.endMs, 2500);
  EXPECT_EQ(Json::Write(w, false), R"({"startTime":1.999,"endMs":2.5})");

  // The required endMs is missing, and the path names it although the document has no such member.
  EXPECT_FALSE(Json::Parse(R"({"startTime": 1})", w, &err));
  EXPECT_EQ(err.path, "$.endMs");
  // Member names match in any case, and the error path keeps the document's spelling.
  EXPECT_FALSE(Json::Parse(R"({"endMs": 1, "STARTTIME": "soon"})", w, &err));
  EXPECT_EQ(err.path, "$.STARTTIME");
  EXPECT_EQ(err.message, "'soon' is not a number");
}

TEST(JsonConverters, PerTypeConverterKeepsPathsAndRoundTrips) {
  Element e;
  Json::ReadError err;
  ASSERT_TRUE(Json::Parse(R"({"type": "textBox", "bag": {"n": 3, "s": "x", "t": {"text": "hi"}}})", e, &err))
      << err.ToString();
  EXPECT_EQ(std::get<int>(e.bag.items.at("n")), 3);
  EXPECT_EQ(std::get<std::string>(e.bag.items.at("s")), "x");
  EXPECT_EQ(std::get<Text>(e.bag.items.at("t")), Text{"hi"});

  Element back;
  ASSERT_TRUE(Json::Parse(Json::Write(e), back));
  EXPECT_EQ(back.bag.items, e.bag.items);

  // The path runs through the hand-written reader: "bag" from the table, "t" from ReadMember,
  // "text" from the table of Text.
  EXPECT_FALSE(Json::Parse(R"({"bag": {"t": {"text": []}}})", e, &err));
  EXPECT_EQ(err.path, "$.bag.t.text");
  EXPECT_FALSE(Json::Parse(R"({"bag": []})", e, &err));
  EXPECT_EQ(err.path, "$.bag");
  EXPECT_EQ(err.message, "expected an object, got array");
}

TEST(JsonConverters, ReadHooksRunInnerObjectsFirst) {
  Holder h;
  Json::ReadError err;
  ASSERT_TRUE(Json::Parse(R"({"markers": [{"posLon": 30, "requiredId": 1}, {"posLon": -5, "requiredId": 2,
                              "audioVolume": 40}], "counted": {"value": 1}})",
                          h, &err))
      << err.ToString();
  ASSERT_EQ(h.markers.size(), 2u);
  EXPECT_EQ(h.markers[0].posLon, -30.f);
  EXPECT_EQ(h.markers[0].audioVolume, 100);  // missing from the document: the reading default
  EXPECT_TRUE(h.markers[0].derived);
  EXPECT_EQ(h.markers[1].posLon, 5.f);
  EXPECT_EQ(h.markers[1].audioVolume, 40);
  EXPECT_EQ(h.counted.afterCount, 1);
  // Plain construction does not run the hook, so the default stays 0.
  EXPECT_EQ(Marker{}.audioVolume, 0);

  // A failure in the hook is reported at the object itself, here the second marker, not at one of
  // its members.
  EXPECT_FALSE(Json::Parse(R"({"markers": [{"requiredId": 1}, {"requiredId": 0}]})", h, &err));
  EXPECT_EQ(err.path, "$.markers[1]");
  EXPECT_EQ(err.message, "requiredId must be positive");
}

TEST(JsonConverters, DerivedTablesListTheBaseFieldsFirst) {
  AnswerStyle style;
  style.text = "a";
  style.defaultImageSourceId = 4;
  EXPECT_EQ(Json::Write(style, false),
            R"({"text":"a","textColor":{"r":1.0,"g":1.0,"b":1.0,"a":1.0},"defaultImageSourceId":4})");
  AnswerStyle back;
  // The colour gives just r, so g, b and a keep the 1 of the default white.
  ASSERT_TRUE(Json::Parse(R"({"text": "b", "textColor": {"r": 0}, "defaultImageSourceId": 2})", back));
  EXPECT_EQ(back.text, "b");
  EXPECT_EQ(back.textColor, Engine::Color(0, 1, 1, 1));
  EXPECT_EQ(back.defaultImageSourceId, 2);
}

// A missing or null member counts as success and leaves the target alone; a member that is present
// but unreadable fails.
TEST(JsonConverters, ReadIfPresentForHandWrittenReaders) {
  const Json::Value doc = Json::Value::parse(R"({"Volume": "80", "label": null, "bad": {}})");
  // Without a ReadError the context still reads; the second context below is given one to check
  // the path.
  Json::ReadContext ctx;
  int volume = 100, missing = 5;
  std::string label = "keep";
  // Found as "Volume" despite the case, and "80" is converted to 80.
  EXPECT_TRUE(ctx.ReadIfPresent(doc, "volume", volume));
  EXPECT_TRUE(ctx.ReadIfPresent(doc, "missing", missing));
  EXPECT_TRUE(ctx.ReadIfPresent(doc, "label", label));
  EXPECT_EQ(volume, 80);
  EXPECT_EQ(missing, 5);
  EXPECT_EQ(label, "keep");

  Json::ReadError err;
  Json::ReadContext reporting(&err);
  int bad = 0;
  EXPECT_FALSE(reporting.ReadIfPresent(doc, "bad", bad));
  EXPECT_EQ(err.path, "$.bad");
}
