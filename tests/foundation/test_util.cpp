/*
 * Calls the helpers of MethodExtend and ZemkoLibUtility with literal inputs and compares what
 * comes back, exactly or within a float tolerance. Many tests keep a table of rows and loop over
 * it, and SCOPED_TRACE names the row at hand when a check fails. No data passes from one test to
 * the next. What they can share is the engine's log event, so a test that checks log text creates
 * a LogCapture before the call and reads its lines afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Log.hpp"
#include "foundation/util/MethodExtend.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"

using ZemkoLib::MethodExtend;
using ZemkoLib::ScreenMatchMode;
using ZemkoLib::ZemkoLibUtility;
using Axis = ZemkoLib::MethodExtend::CoordinateAxis;
using Engine::Color;
using Engine::Vector2;
using Engine::Vector3;

namespace {

// Collects the log lines written while it lives.
class LogCapture {
 public:
  LogCapture() {
    // The callback holds this, so the subscription may not outlast the object. The token is kept
    // because it is what ends the subscription later.
    token_ = Engine::Debug::logMessageReceived().Subscribe(
        [this](const std::string& m, const std::string&, Engine::LogType t) { lines.push_back({t, m}); });
  }
  // Runs before the members are destroyed, so no log line can arrive once the vector is gone.
  ~LogCapture() { Engine::Debug::logMessageReceived().Unsubscribe(token_); }
  // Matches type and text in full. A line that only contains the text, or has it under another
  // type, is not counted.
  int Count(Engine::LogType type, const std::string& text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const auto& l) { return l.first == type && l.second == text; }));
  }
  std::vector<std::pair<Engine::LogType, std::string>> lines;

 private:
  Engine::EventToken token_ = 0;
};

// A type whose text form comes from ToString, so that joining {"x"} gives "named:x".
struct Named {
  std::string ToString() const { return "named:" + name; }
  std::string name;
};

// B has the underlying value 1, which the ObjectToT test uses to tell a stored int from a stored
// Mode.
enum class Mode { A, B };

}  // namespace

// ---- MethodExtend ----

TEST(MethodExtend, SetAndAddOneValueActOnSingleAxesOnly) {
  struct Case {
    int axis;
    Vector3 set;
    Vector3 added;
  };
  const Vector3 v{1, 2, 3};
  // Axis values 1, 2 and 4 pick x, y and z. Row 2 sets y to 9 and adds 9 to 2, giving 11. The
  // combined values 3 and 7, and 0, leave the vector as it was instead of touching several axes.
  const Case cases[] = {
      {1, {9, 2, 3}, {10, 2, 3}}, {2, {1, 9, 3}, {1, 11, 3}}, {4, {1, 2, 9}, {1, 2, 12}},
      {3, {1, 2, 3}, {1, 2, 3}},  {0, {1, 2, 3}, {1, 2, 3}},  {7, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axis);
    EXPECT_EQ(MethodExtend::SetOneValue(v, static_cast<Axis>(c.axis), 9), c.set);
    EXPECT_EQ(MethodExtend::AddOneValue(v, static_cast<Axis>(c.axis), 9), c.added);
  }
}

TEST(MethodExtend, ColourHelpers) {
  Color c{0.1f, 0.2f, 0.3f, 1.f};
  Color faded = MethodExtend::SetAlpha(c, 0.25f);
  EXPECT_EQ(faded, Color(0.1f, 0.2f, 0.3f, 0.25f));
  EXPECT_TRUE(MethodExtend::EqualColor(c, Color(0.1f, 0.2f, 0.3f, 1.f)));
  // The two colours differ in alpha alone, so alpha takes part in the comparison.
  EXPECT_FALSE(MethodExtend::EqualColor(c, faded));
  // Near 0.3 neighbouring floats lie about 3e-8 apart, so this blue is a few steps away from 0.3f,
  // and that is already enough to count as unequal.
  EXPECT_FALSE(MethodExtend::EqualColor(c, Color(0.1f, 0.2f, 0.3000001f, 1.f)));
  EXPECT_EQ(MethodExtend::ToVector3(Vector2(1, 2), 5), Vector3(1, 2, 5));
  EXPECT_EQ(MethodExtend::ToVector2(Vector3(1, 2, 5)), Vector2(1, 2));
}

TEST(MethodExtend, MappingClampsAndHandlesDescendingAndEmptyRanges) {
  struct Case {
    float value, l, r, nl, nr, expected;
  };
  // The result is nl + (nr - nl) * t, with t held between 0 and 1. For 2.5 in [0, 10] onto [100,
  // 0], t is 0.25 and the result 75. In a descending source range 12 lies before l = 10 and gives
  // nl, while -2 lies past r and gives nr. With l equal to r there is nothing to divide by: 3
  // gives nl and 4, above it, gives nr.
  const Case cases[] = {
      {5, 0, 10, 0, 100, 50},   {-1, 0, 10, 0, 100, 0},  {10, 0, 10, 0, 100, 100}, {11, 0, 10, 0, 100, 100},
      {5, 10, 0, 0, 100, 50},   {12, 10, 0, 0, 100, 0},  {-2, 10, 0, 0, 100, 100}, {3, 3, 3, 1, 2, 1},
      {2.5f, 0, 10, 100, 0, 75}, {4, 3, 3, 1, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " in [" << c.l << ", " << c.r << "]");
    EXPECT_FLOAT_EQ(MethodExtend::Mapping(c.value, c.l, c.r, c.nl, c.nr), c.expected);
  }
}

TEST(MethodExtend, ZRotationAngleIsSignedAroundZ) {
  struct Case {
    float z, expected;
  };
  // The angle is brought into the half turn on either side of zero and its sign is flipped: 181 is
  // the same turn as -179 and gives 179, and 270 is -90 and gives 90.
  const Case cases[] = {{0, 0}, {30, -30}, {179, -179}, {181, 179}, {270, 90}, {-45, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    EXPECT_NEAR(MethodExtend::GetZRotationAngle(Engine::Math::Euler(0, 0, c.z)), c.expected, 1e-3f);
  }
  // EXPECT_NEAR takes -0 and 0 as equal, so the sign bit is tested by itself to make sure that
  // flipping the sign of no rotation does not yield -0.
  EXPECT_FALSE(std::signbit(MethodExtend::GetZRotationAngle(Engine::Math::Identity())));
}

TEST(MethodExtend, VectorAngleIsNegativeCounterClockwiseOfBase) {
  struct Case {
    Vector2 v, base;
    float expected;
  };
  // (0, 1) lies a quarter turn counter-clockwise of (1, 0), hence -90. Opposite vectors give +180
  // and not -180. A zero vector has no direction and gives 0; a NaN from dividing by its length
  // would fail the check.
  const Case cases[] = {
      {{0, 1}, {1, 0}, -90}, {{0, -1}, {1, 0}, 90},  {{1, 0}, {1, 0}, 0},  {{-1, 0}, {1, 0}, 180},
      {{1, 1}, {1, 0}, -45}, {{1, 0}, {0, 1}, 90},   {{0, 0}, {1, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.v.x << "," << c.v.y << " vs " << c.base.x << "," << c.base.y);
    EXPECT_NEAR(MethodExtend::GetVectorAngle(c.v, c.base), c.expected, 1e-3f);
  }
}

TEST(MethodExtend, IntArrays) {
  for (int v : {-4, -2, 0, 2, 1000}) EXPECT_TRUE(MethodExtend::IsEven(v)) << v;
  // In C++ -3 % 2 is -1, so a parity test that compares the remainder with 1 would take negative
  // odd numbers for even ones.
  for (int v : {-3, -1, 1, 7, 2147483647}) EXPECT_FALSE(MethodExtend::IsEven(v)) << v;

  std::vector<int> a{5, -1, 3, 3, 0};
  // Comparing addresses shows that the array is sorted in place and handed back by reference, not
  // copied.
  EXPECT_EQ(&MethodExtend::SortArray(a), &a);
  EXPECT_EQ(a, (std::vector<int>{-1, 0, 3, 3, 5}));
  // Overwrites the five existing elements and keeps the length.
  EXPECT_EQ(&MethodExtend::InitIntArray(a, 7), &a);
  // Parentheses matter here: (5, 7) is five sevens, while {5, 7} would be the two numbers 5 and 7.
  EXPECT_EQ(a, (std::vector<int>(5, 7)));
}

TEST(MethodExtend, SortVector3ArrayByAxisIntoNewArray) {
  const std::vector<Vector3> source{{3, 1, 2}, {1, 2, 3}, {2, 3, 1}};
  struct Case {
    int axis;
    bool reverse;
    std::vector<Vector3> expected;
  };
  // Axis 1, 2 or 4 sorts ascending by x, y or z. The combined value 3 names no single axis, so the
  // order stays that of the source, yet the reverse flag still applies and turns that order round.
  const Case cases[] = {
      {1, false, {{1, 2, 3}, {2, 3, 1}, {3, 1, 2}}},
      {2, false, {{3, 1, 2}, {1, 2, 3}, {2, 3, 1}}},
      {4, false, {{2, 3, 1}, {3, 1, 2}, {1, 2, 3}}},
      {4, true, {{1, 2, 3}, {3, 1, 2}, {2, 3, 1}}},
      {3, false, source},
      {3, true, {{2, 3, 1}, {1, 2, 3}, {3, 1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.axis << (c.reverse ? " reversed" : ""));
    EXPECT_EQ(MethodExtend::SortVector3Array(source, static_cast<Axis>(c.axis), c.reverse), c.expected);
  }
  EXPECT_EQ(source[0], Vector3(3, 1, 2));
}

TEST(MethodExtend, ContainsAnyOrAll) {
  struct Case {
    std::string value;
    std::vector<std::string> tests;
    bool isEither;
    bool expected;
  };
  // With isEither one match is enough, without it each test string has to be found. An empty list
  // of tests therefore passes for "video.mp4" when all are required and fails when one is enough.
  // Matching respects case: "Video" does not contain "video".
  const Case cases[] = {
      {"", {}, false, false},
      {"", {""}, true, false},
      {"video.mp4", {}, false, true},
      {"video.mp4", {}, true, false},
      {"video.mp4", {"mp4", "video"}, false, true},
      {"video.mp4", {"mp4", "jpg"}, false, false},
      {"video.mp4", {"mp4", "jpg"}, true, true},
      {"video.mp4", {"png", "jpg"}, true, false},
      {"Video", {"video"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(MethodExtend::Contains(c.value, c.tests, c.isEither), c.expected);
  }
}

TEST(MethodExtend, EnumerableToStringJoinsTextForms) {
  const std::vector<int> ints{1, 2, 3};
  EXPECT_EQ(MethodExtend::EnumerableToString(ints, false), "1, 2, 3");
  // The separator stands between elements and not after the last one; the multi-line form adds a
  // carriage return and line feed to the comma.
  EXPECT_EQ(MethodExtend::EnumerableToString(ints, true), "1,\r\n2,\r\n3");
  // The cast tells the call which container type is meant, since a bare nullptr carries none.
  EXPECT_EQ(MethodExtend::EnumerableToString(static_cast<const std::vector<int>*>(nullptr), true), "");
  EXPECT_EQ(MethodExtend::EnumerableToString(&ints, false), "1, 2, 3");
  EXPECT_EQ(MethodExtend::EnumerableToString(std::vector<int>{}, false), "");

  // A std::map is walked in key order, so the joined text is fixed. Each pair is written as [key,
  // value].
  const std::map<std::string, long> sizes{{"a.mp4", 10}, {"b.jpg", 20}};
  EXPECT_EQ(MethodExtend::EnumerableToString(sizes, true), "[a.mp4, 10],\r\n[b.jpg, 20]");
  EXPECT_EQ(MethodExtend::EnumerableToString(std::vector<Named>{{"x"}, {"y"}}, false), "named:x, named:y");
  EXPECT_EQ(MethodExtend::EnumerableToString(std::set<std::string>{"s1", "s2"}, false), "s1, s2");
}

TEST(MethodExtend, PrintEnumerableLogsOneInformationLine) {
  LogCapture log;
  MethodExtend::PrintEnumerable(std::vector<int>{4, 5}, true);
  // The total is checked first, so that an extra line of another type or text would fail the test
  // as well.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.Count(Engine::LogType::Log, "Enumerable: \r\n4,\r\n5"), 1);
}

// ---- ZemkoLibUtility ----

TEST(ZemkoLibUtility, EnginePathCombinerTrimsSlashesOfEachPart) {
  EXPECT_EQ(ZemkoLibUtility::EnginePathCombiner("/Localization/", "en-US"), "Localization/en-US");
  // Runs of slashes at either end of a part are removed whole, and a single slash is then put
  // between the parts.
  EXPECT_EQ(ZemkoLibUtility::EnginePathCombiner("//a//", "/b/", "c.json"), "a/b/c.json");
  EXPECT_EQ(ZemkoLibUtility::EnginePathCombiner("/single/"), "single");
  EXPECT_EQ(ZemkoLibUtility::EnginePathCombiner({}), "");
  EXPECT_EQ(ZemkoLibUtility::EnginePathCombiner(std::vector<std::string>{}), "");
  EXPECT_EQ(ZemkoLibUtility::EnginePathCombiner(std::vector<std::string>{"x/", "/y"}), "x/y");
  // A named std::string may be mixed with literals in one call.
  std::string folder = "AssetBundles/";
  EXPECT_EQ(ZemkoLibUtility::EnginePathCombiner("/data/", folder), "data/AssetBundles");
  // A part made of nothing but slashes is trimmed to nothing but still joined, so its two
  // separators end up side by side.
  EXPECT_EQ(ZemkoLibUtility::EnginePathCombiner("a", "/", "b"), "a//b");
}

TEST(ZemkoLibUtility, IsUrlValid) {
  struct Case {
    std::string url;
    bool expected;
  };
  // Surrounding spaces are ignored: " 0 " fares like "0". The single character 0 is refused while
  // "00" passes. A bare scheme fails, and so does a host that begins with a dot. This is no full
  // syntax check, as "relative/path" is accepted.
  const Case cases[] = {
      {"", false},          {"   ", false},        {" 0 ", false},        {"0", false},
      {"https://", false},  {" http:// ", false},  {"http://.host", false}, {"https://host.example", true},
      {"00", true},         {"file:///data/x", true}, {"relative/path", true},
  };
  for (const Case& c : cases) {
    // The quotes make leading and trailing spaces visible in a failure message.
    SCOPED_TRACE("'" + c.url + "'");
    EXPECT_EQ(ZemkoLibUtility::IsUrlValid(c.url), c.expected);
  }
}

TEST(ZemkoLibUtility, GetFileNameFromUrl) {
  struct Case {
    std::string url;
    bool full;
    std::string expected;
  };
  // The short form takes what follows the last slash and turns each run of unsuitable characters
  // into one underscore: the two spaces in "my  file" become one, and "?" and "=" become one each.
  // The full form starts from the whole address and replaces dots, dashes and brackets too. The
  // five bytes of the two non-ASCII characters after "caf" collapse into a single underscore.
  // Backslashes are replaced as well, so the name holds no Windows path separator.
  const Case cases[] = {
      {"", false, ""},
      {"", true, ""},
      {"https://cdn.example.com/media/my  file (1).mp4?x=1", false, "my_file_(1).mp4_x_1"},
      {"https://cdn.example.com/media/my  file (1).mp4?x=1", true, "https_cdn_example_com_media_my_file_1_mp4_x_1"},
      {"https://cdn.example.com/a-b_c.jpg", false, "a-b_c.jpg"},
      {"no-slash name.png", false, "no-slash_name.png"},
      {"https://host/caf\xC3\xA9\xE2\x82\xAC.jpg", false, "caf_.jpg"},
      {"https://host/a\\..\\b", false, "a_.._b"},
      // Names that would be the folder itself or its parent.
      {"https://host/", false, "_"},
      {"https://host/..", false, "_"},
      {"https://host/.", false, "_"},
      {"https://host/...", false, "..."},
      {"/", true, "_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + (c.full ? " (full)" : ""));
    EXPECT_EQ(ZemkoLibUtility::GetFileNameFromUrl(c.url, c.full), c.expected);
  }
}

TEST(ZemkoLibUtility, ParseHtmlString) {
  struct Case {
    std::string text;
    Color expected;
    bool logged;
  };
  // Short forms double each digit, so the 8 in #0F08 becomes 0x88 for alpha. Without alpha digits
  // the colour is opaque. Colour names are matched without regard to case, as "Orange" shows.
  // Malformed text, such as five digits or hex digits without the leading #, gives the all-zero
  // colour and logs an error.
  const Case cases[] = {
      {"#F00", {1, 0, 0, 1}, false},
      {"#0F08", {0, 1, 0, 0x88 / 255.f}, false},
      {"#3366CC", {0x33 / 255.f, 0x66 / 255.f, 0xCC / 255.f, 1}, false},
      {"#3366cc80", {0x33 / 255.f, 0x66 / 255.f, 0xCC / 255.f, 0x80 / 255.f}, false},
      {"red", {1, 0, 0, 1}, false},
      {"Orange", {1, 0xA5 / 255.f, 0, 1}, false},
      {"", {0, 0, 0, 0}, false},
      {"#", {0, 0, 0, 0}, true},
      {"#12345", {0, 0, 0, 0}, true},
      {"#GG0000", {0, 0, 0, 0}, true},
      {"3366CC", {0, 0, 0, 0}, true},
      {"not a colour", {0, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Created anew for each row, so errors of earlier rows are not counted.
    LogCapture log;
    Color got = ZemkoLibUtility::ParseHtmlString(c.text);
    // Channels are compared one by one with float tolerance, because dividing a byte by 255
    // rounds.
    EXPECT_FLOAT_EQ(got.r, c.expected.r);
    EXPECT_FLOAT_EQ(got.g, c.expected.g);
    EXPECT_FLOAT_EQ(got.b, c.expected.b);
    EXPECT_FLOAT_EQ(got.a, c.expected.a);
    EXPECT_EQ(log.Count(Engine::LogType::Error, "ZemkoLibUtility.ParseHtmlString(): string cannot be parsed, str=" + c.text),
              c.logged ? 1 : 0);
  }
}

TEST(ZemkoLibUtility, ScaleContainerToTargetAspectRatio) {
  struct Case {
    float c, t;
    int mode;
    Vector2 expected;
  };
  // Mode 1 only enlarges an axis and mode 2 only shrinks one, and both reach the same ratio, x / y
  // = t / c. Going from 1 to 2, mode 1 doubles x and mode 2 halves y. Mode 0, the unlisted value 7
  // and equal ratios leave the scale at (1, 1).
  const Case cases[] = {
      {1, 2, 1, {2, 1}},   {1, 2, 2, {1, 0.5f}}, {1, 2, 0, {1, 1}},  {2, 1, 1, {1, 2}},
      {2, 1, 2, {0.5f, 1}}, {2, 2, 1, {1, 1}},   {2, 2, 2, {1, 1}},  {1, 2, 7, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.c << " to " << c.t << " mode " << c.mode);
    Vector2 s = ZemkoLibUtility::ScaleContainerToTargetAspectRatio(c.c, c.t, static_cast<ScreenMatchMode>(c.mode));
    EXPECT_FLOAT_EQ(s.x, c.expected.x);
    EXPECT_FLOAT_EQ(s.y, c.expected.y);
  }
}

TEST(ZemkoLibUtility, HashsetUnionAndExceptInPlace) {
  std::unordered_set<std::string> target{"a", "b"};
  ZemkoLibUtility::HashsetUnion(target, {"b", "c"});
  EXPECT_EQ(target, (std::unordered_set<std::string>{"a", "b", "c"}));
  // "z" is not in the target and is passed over without an error.
  ZemkoLibUtility::HashsetExcept(target, {"a", "z"});
  EXPECT_EQ(target, (std::unordered_set<std::string>{"b", "c"}));
  // The same set serves as target and source here and in the Except below, so neither helper may
  // depend on its source staying unchanged while it edits the target.
  ZemkoLibUtility::HashsetUnion(target, target);
  EXPECT_EQ(target.size(), 2u);
  ZemkoLibUtility::HashsetExcept(target, target);
  EXPECT_TRUE(target.empty());
}

TEST(ZemkoLibUtility, RandomizeListIsAUniformPermutation) {
  // A fixed seed makes the counts repeatable, so the tolerance below does not fail by chance from
  // run to run.
  std::mt19937 rng(12345);
  std::map<std::vector<int>, int> seen;
  for (int i = 0; i < 6000; ++i) {
    std::vector<int> list{0, 1, 2};
    ZemkoLibUtility::RandomizeList(list, rng);
    ++seen[list];
  }
  ASSERT_EQ(seen.size(), 6u);
  // Six orders share 6000 shuffles, so 1000 each are expected. The standard deviation is the root
  // of 6000 * 1/6 * 5/6, about 29, which makes 150 roughly five deviations.
  for (const auto& [order, count] : seen) EXPECT_NEAR(count, 1000, 150);

  std::vector<std::string> words{"a", "b", "c", "d", "e"};
  // No generator is passed here, so the order is not predictable. Sorting afterwards checks that
  // no element was lost or doubled.
  ZemkoLibUtility::RandomizeList(words);
  std::sort(words.begin(), words.end());
  EXPECT_EQ(words, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  std::vector<int> empty;
  ZemkoLibUtility::RandomizeList(empty);
  EXPECT_TRUE(empty.empty());
}

TEST(ZemkoLibUtility, ObjectToTTakesOnlyTheExactType) {
  EXPECT_EQ(ZemkoLibUtility::ObjectToT<int>(std::any(4), 1), 4);
  // An int of 1 would convert to true, so getting false shows that no conversion takes place and
  // the fallback is returned.
  EXPECT_EQ(ZemkoLibUtility::ObjectToT<bool>(std::any(1), false), false);
  EXPECT_EQ(ZemkoLibUtility::ObjectToT<bool>(std::any(true), false), true);
  EXPECT_EQ(ZemkoLibUtility::ObjectToT<int>(std::any(2.0), 9), 9);
  EXPECT_EQ(ZemkoLibUtility::ObjectToT<int>(std::any(), 9), 9);
  EXPECT_EQ(ZemkoLibUtility::ObjectToT<Mode>(std::any(Mode::B), Mode::A), Mode::B);
  // The int 1 equals the underlying value of B, yet the fallback A comes back, because the stored
  // type is int and not Mode.
  EXPECT_EQ(ZemkoLibUtility::ObjectToT<Mode>(std::any(1), Mode::A), Mode::A);
}

TEST(ZemkoLibUtility, SmallTextAndNumberHelpers) {
  struct UpperCase {
    std::string in, out;
  };
  // Only the first character may change: the capital in "World" survives and a leading digit stays
  // as it is.
  for (const UpperCase& c : {UpperCase{"", ""}, UpperCase{"a", "A"}, UpperCase{"abc", "Abc"}, UpperCase{"ABC", "ABC"},
                             UpperCase{"1st", "1st"}, UpperCase{"hello World", "Hello World"}}) {
    EXPECT_EQ(ZemkoLibUtility::FirstLetterToUpper(c.in), c.out) << c.in;
  }
  EXPECT_FLOAT_EQ(ZemkoLibUtility::MillisecondToSecond(1500), 1.5f);
  EXPECT_FLOAT_EQ(ZemkoLibUtility::MillisecondToSecond(-250), -0.25f);
  // With no values there is none that is false, so the answer is true.
  EXPECT_TRUE(ZemkoLibUtility::AreAllTrue({}));
  EXPECT_TRUE(ZemkoLibUtility::AreAllTrue({true, true}));
  EXPECT_FALSE(ZemkoLibUtility::AreAllTrue({true, false, true}));
}

TEST(ZemkoLibUtility, IsEmailStringValid) {
  struct Case {
    std::string text;
    bool expected;
  };
  // Accepted is text with exactly one @, something in front of it and a dot somewhere after it. A
  // dot before the @ does not count, which fails "first.last@host", while "a@." meets all three
  // conditions.
  const Case cases[] = {
      {"user@example.com", true}, {"", false},          {"user@examplecom", false}, {"user.example.com", false},
      {"@example.com", false},    {"a@b@c.com", false}, {"first.last@host", false}, {"a@.", true},
  };
  for (const Case& c : cases) EXPECT_EQ(ZemkoLibUtility::IsEmailStringValid(c.text), c.expected) << c.text;
}

TEST(ZemkoLibUtility, CreateIntArray) {
  // Arguments are length, start and step: 5, 5 + 2, 5 + 4.
  EXPECT_EQ(ZemkoLibUtility::CreateIntArray(3, 5, 2), (std::vector<int>{5, 7, 9}));
  EXPECT_EQ(ZemkoLibUtility::CreateIntArray(4, 0, -1), (std::vector<int>{0, -1, -2, -3}));
  EXPECT_TRUE(ZemkoLibUtility::CreateIntArray(0, 1, 1).empty());
  // The value wraps from the largest int to the smallest. Signed overflow is undefined in C++, so
  // the sum has to be formed in an unsigned or wider type to give this result.
  EXPECT_EQ(ZemkoLibUtility::CreateIntArray(2, 2147483647, 1), (std::vector<int>{2147483647, -2147483648}));
  // A negative length is an error, unlike length 0, which gives an empty array.
  EXPECT_THROW(ZemkoLibUtility::CreateIntArray(-1, 0, 1), std::invalid_argument);
}
