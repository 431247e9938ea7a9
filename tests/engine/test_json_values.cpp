// Member types of the JSON mapping: numbers, texts, enumerations, math types, containers, writing.
#include <gtest/gtest.h>

#include "tests/engine/test_json_models.hpp"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>

namespace Json = Engine::Json;
using namespace JsonTest;

namespace {

// One unsigned byte underneath sets the range for numbers to 0 through 255, wider than the two
// named values.
enum class Level : std::uint8_t { low, high };
ORV_JSON_ENUM(Level, low, high)

// Reads the JSON text `json` into a T; nullopt on failure.
template <class T>
std::optional<T> ReadAs(std::string_view json) {
  // The braces give plain numbers and enumerations a definite zero before the parse.
  T out{};
  if (!Json::Parse(json, out)) return std::nullopt;
  return out;
}

}  // namespace

TEST(JsonValues, IntegersAcceptIntegralNumbersAndDecimalTexts) {
  struct Case {
    const char* json;
    // An empty optional means that the read must fail.
    std::optional<int> expected;
  };
  // A JSON number passes when its value is whole, so 12.0 and 1e3 are fine and 12.5 is not. Texts
  // are held to plain decimal digits with an optional sign and surrounding blanks, so "1.0" fails.
  // The values one past each end of int, 2147483648 and -2147483649, must be refused rather than
  // wrapped.
  const Case cases[] = {
      {"12", 12},           {"-12", -12},      {"12.0", 12},     {"1e3", 1000},     {R"("12")", 12},
      {R"(" -3 ")", -3},    {R"("+4")", 4},    {"2147483647", 2147483647},        {"-2147483648", INT32_MIN},
      {"12.5", {}},         {R"("12a")", {}},  {R"("")", {}},    {R"("1.0")", {}},  {"true", {}},
      {"2147483648", {}},   {"-2147483649", {}}, {"1e300", {}},  {"[1]", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAs<int>(c.json), c.expected) << c.json;

  EXPECT_EQ(ReadAs<std::uint8_t>("255"), 255);
  // Range is checked against the target type: stored in eight bits, 256 would wrap to 0.
  EXPECT_EQ(ReadAs<std::uint8_t>("256"), std::nullopt);
  EXPECT_EQ(ReadAs<unsigned>("-1"), std::nullopt);
  // Minus zero is still zero, so the sign alone does not rule out an unsigned type.
  EXPECT_EQ(ReadAs<unsigned>("-0"), 0u);
  // The 64-bit limits show that integers keep full precision. Going through a double would round
  // 9223372036854775807 up to 9223372036854775808, and the last valid value could not be told from
  // the first invalid one.
  EXPECT_EQ(ReadAs<std::int64_t>("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(ReadAs<std::int64_t>(R"("9223372036854775807")"), INT64_MAX);
  EXPECT_EQ(ReadAs<std::int64_t>("9223372036854775808"), std::nullopt);
  EXPECT_EQ(ReadAs<std::uint64_t>("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(ReadAs<std::uint64_t>(R"("18446744073709551616")"), std::nullopt);
}

TEST(JsonValues, FloatsAcceptNumbersAndNumericTexts) {
  EXPECT_EQ(ReadAs<float>("1.5"), 1.5f);
  EXPECT_EQ(ReadAs<float>("3"), 3.f);
  EXPECT_EQ(ReadAs<double>(R"(" 2.25 ")"), 2.25);
  EXPECT_EQ(ReadAs<double>(R"("-1e-3")"), -1e-3);
  // Too large for float gives infinity, unlike integers, where a value out of range is a failure.
  EXPECT_EQ(ReadAs<float>("1e300"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(ReadAs<float>(R"("1,5")"), std::nullopt);
  EXPECT_EQ(ReadAs<float>(R"("abc")"), std::nullopt);
  EXPECT_EQ(ReadAs<float>("false"), std::nullopt);
  // JSON has no literal for NaN or infinity, so they are carried as texts. NaN is unequal to
  // itself, which is why isnan is used here.
  EXPECT_TRUE(std::isnan(*ReadAs<float>(R"("NaN")")));
  EXPECT_EQ(ReadAs<double>(R"("-Infinity")"), -std::numeric_limits<double>::infinity());
}

TEST(JsonValues, FloatsAreWrittenShortestAndNonFiniteAsText) {
  // The digits are the fewest that read back to the same float; widened to double first, 0.1f
  // would come out as 0.10000000149011612. Whole values keep ".0", so 5.f is written as 5.0 and
  // not as an integer.
  EXPECT_EQ(Json::Write(0.1f, false), "0.1");
  EXPECT_EQ(Json::Write(5.f, false), "5.0");
  EXPECT_EQ(Json::Write(1.f / 3.f, false), "0.33333334");
  EXPECT_EQ(Json::Write(0.1, false), "0.1");
  EXPECT_EQ(Json::Write(std::numeric_limits<float>::quiet_NaN(), false), R"("NaN")");
  EXPECT_EQ(Json::Write(-std::numeric_limits<double>::infinity(), false), R"("-Infinity")");
  EXPECT_EQ(ReadAs<float>(Json::Write(std::numeric_limits<float>::infinity())), std::numeric_limits<float>::infinity());
}

TEST(JsonValues, TextsAndBooleans) {
  EXPECT_EQ(ReadAs<std::string>(R"("h\u00e9")"), "h\xc3\xa9");
  EXPECT_EQ(ReadAs<std::string>("12"), "12");
  EXPECT_EQ(ReadAs<std::string>("1.5"), "1.5");
  // A boolean read as text becomes "True" with a capital, not the JSON spelling.
  EXPECT_EQ(ReadAs<std::string>("true"), "True");
  EXPECT_EQ(ReadAs<std::string>("{}"), std::nullopt);
  EXPECT_EQ(ReadAs<bool>("true"), true);
  // The conversion goes one way only: a text member takes a boolean, but a bool member takes
  // neither a number nor a text.
  EXPECT_EQ(ReadAs<bool>("1"), std::nullopt);
  EXPECT_EQ(ReadAs<bool>(R"("true")"), std::nullopt);
  // Invalid UTF-8 made by the program never makes writing throw.
  std::string bad = "a\xff";
  std::string written;
  EXPECT_NO_THROW(written = Json::Write(bad, false));
  // The stray byte ff is replaced by U+FFFD, which is the three bytes ef bf bd in UTF-8.
  EXPECT_EQ(written, "\"a\xef\xbf\xbd\"");
}

TEST(JsonValues, EnumerationsByNameThenIgnoringCaseOrByNumber) {
  EXPECT_EQ(ReadAs<Quality>(R"("resFullHD")"), Quality::resFullHD);
  EXPECT_EQ(ReadAs<Quality>(R"("RESFULLHD")"), Quality::resFullHD);
  // Numbers are matched to the underlying value, so 3 is the fourth name, res4k. Digits inside a
  // text count as a number too.
  EXPECT_EQ(ReadAs<Quality>("3"), Quality::res4k);
  EXPECT_EQ(ReadAs<Quality>(R"("1")"), Quality::resHD);
  EXPECT_EQ(ReadAs<MenuTemplate>(R"("Default")"), MenuTemplate::default_);
  EXPECT_EQ(ReadAs<Quality>(R"("res8k")"), std::nullopt);
  EXPECT_EQ(ReadAs<Quality>("1.5"), std::nullopt);
  EXPECT_EQ(ReadAs<Quality>("true"), std::nullopt);

  EXPECT_EQ(Json::Write(Quality::resHD, false), R"("resHD")");
  EXPECT_EQ(Json::Write(MenuTemplate::default_, false), R"("default")");
  // No name belongs to 9, so it is written as a number, and the next line reads it back unchanged.
  // An unnamed value therefore survives a round trip.
  EXPECT_EQ(Json::Write(static_cast<Quality>(9), false), "9");
  EXPECT_EQ(ReadAs<Quality>("9"), static_cast<Quality>(9));
  EXPECT_EQ(Json::EnumValueName(Quality::res4k), "res4k");
  EXPECT_EQ(Json::EnumValueName(static_cast<Quality>(9)), std::nullopt);
  EXPECT_EQ(Json::EnumFromName<MenuTemplate>("DEFAULT"), MenuTemplate::default_);
  // This lookup knows names only; accepting "1" as a number is done by the reader, not here.
  EXPECT_EQ(Json::EnumFromName<Quality>("1"), std::nullopt);
  // Numbers must fit the underlying type.
  EXPECT_EQ(ReadAs<Level>("255"), static_cast<Level>(255));
  EXPECT_EQ(ReadAs<Level>("256"), std::nullopt);
  EXPECT_EQ(ReadAs<Level>("-1"), std::nullopt);
  EXPECT_EQ(ReadAs<Level>(R"("-1")"), std::nullopt);
}

TEST(JsonValues, MathTypesAreObjectsOfTheirComponents) {
  EXPECT_EQ(Json::Write(Engine::Vector2(1, 2), false), R"({"x":1.0,"y":2.0})");
  EXPECT_EQ(Json::Write(Engine::Vector3(1, 2, 3.5f), false), R"({"x":1.0,"y":2.0,"z":3.5})");
  // The constructor takes w first while the JSON has it last, so the leading 1 appears under "w".
  EXPECT_EQ(Json::Write(Engine::Quaternion(1, 0, 0, 0), false), R"({"x":0.0,"y":0.0,"z":0.0,"w":1.0})");
  EXPECT_EQ(Json::Write(Engine::Color(1, 0.5f, 0, 0.25f), false), R"({"r":1.0,"g":0.5,"b":0.0,"a":0.25})");

  // Components follow the usual member rules: "Y" matches ignoring case and the text "2" is read
  // as a number.
  EXPECT_EQ(ReadAs<Engine::Vector3>(R"({"x": 1, "Y": "2", "z": 3.5})"), Engine::Vector3(1, 2, 3.5f));
  const auto q = ReadAs<Engine::Quaternion>(R"({"x": 0.5, "y": -0.5, "z": 0.25, "w": 0.75})");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->x, 0.5f);
  EXPECT_EQ(q->y, -0.5f);
  EXPECT_EQ(q->z, 0.25f);
  EXPECT_EQ(q->w, 0.75f);
  // A missing component keeps its value.
  Engine::Color tint = Engine::Color::white();
  ASSERT_TRUE(Json::Parse(R"({"g": 0})", tint));
  EXPECT_EQ(tint, Engine::Color(1, 0, 1, 1));
  EXPECT_EQ(ReadAs<Engine::Vector2>("[1, 2]"), std::nullopt);
}

TEST(JsonValues, WritingIsIndentedInFieldOrder) {
  const Media m{4, "a", Quality::resHD};
  EXPECT_EQ(Json::Write(m), "{\n  \"id\": 4,\n  \"name\": \"a\",\n  \"quality\": \"resHD\"\n}");
  EXPECT_EQ(Json::Write(m, false), R"({"id":4,"name":"a","quality":"resHD"})");
  Marker marker;
  marker.label = "l";
  // Empty nullable members are written as null and not left out. Both have non-empty construction
  // values, so leaving them out would bring back 3 and a new Media on reading.
  marker.priority.reset();
  marker.media.reset();
  EXPECT_EQ(Json::Write(marker, false),
            R"({"caption":"l","icon":7,"volume":100,"gaze":2000,"priority":null,"layer":4,"media":null,"extra":"kept"})");
}

TEST(JsonValues, NestedContainersRoundTrip) {
  Catalogue c;
  c.mediaList = {{1, "one", Quality::res4k}, {2, "two", Quality::raw}};
  // Covers a negative key and a key whose set is empty; both must still be there after reading.
  c.required = {{7, {Quality::res4k, Quality::resHD}}, {-2, {}}};
  c.counts = {{"a", 1}};  // one entry: the text comparison below must not depend on hash order
  // Inserted against the numeric order, as are 9 and 3 below, so a container that sorted its
  // entries would be noticed.
  c.urls.insert({Quality::resHD, "hd"});
  c.urls.insert({Quality::raw, "raw"});
  c.linked.insert(9);
  c.linked.insert(3);
  // The key does not fit in 32 bits, so it must be read at its full width.
  c.byId = {{5000000000LL, {5, "big", Quality::resHD}}};
  c.featured = Media{8, "f", Quality::raw};
  c.settings = std::make_shared<Settings>();
  c.settings->resetTimer = 1;
  c.spare = std::make_unique<Media>(Media{6, "s", Quality::resFullHD});
  c.grid = {{1.5f, 2}, {}};
  c.flags = {true, false, true};
  c.raw = Json::Value::parse(R"({"z": [1, {"y": null}], "a": "b"})");
  c.size = {3, 4};
  c.position = {1, 2, 3};
  c.rotation = Engine::Math::Euler(10, 20, 30);
  c.tint = {0.1f, 0.2f, 0.3f, 0.4f};
  c.level = 200;
  c.bytes = UINT64_MAX;
  // One third has no exact binary form, so equality after reading shows that enough digits were
  // written to restore the same double.
  c.ratio = 1.0 / 3.0;

  const std::string text = Json::Write(c);
  Catalogue back;
  Json::ReadError err;
  ASSERT_TRUE(Json::Parse(text, back, &err)) << err.ToString();
  // Comparing the texts also covers fields without a check of their own below, such as size,
  // position and menu.
  EXPECT_EQ(Json::Write(back), text);

  EXPECT_EQ(back.mediaList, c.mediaList);
  EXPECT_EQ(back.required, c.required);
  EXPECT_EQ(back.counts, c.counts);
  EXPECT_EQ(std::vector<Quality>({back.urls.begin()->first, std::next(back.urls.begin())->first}),
            std::vector<Quality>({Quality::resHD, Quality::raw}));  // insertion order kept
  EXPECT_EQ(std::vector<int>(back.linked.begin(), back.linked.end()), std::vector<int>({9, 3}));
  EXPECT_EQ(back.byId, c.byId);
  EXPECT_EQ(back.featured, c.featured);
  EXPECT_EQ(back.note, std::nullopt);
  ASSERT_TRUE(back.settings);
  EXPECT_EQ(back.settings->resetTimer, 1);
  ASSERT_TRUE(back.spare);
  // Compares the objects pointed to, since reading creates a new one; the assertion before it
  // guards the dereference.
  EXPECT_EQ(*back.spare, *c.spare);
  EXPECT_EQ(back.grid, c.grid);
  EXPECT_EQ(back.flags, c.flags);
  EXPECT_EQ(back.raw.dump(), R"({"z":[1,{"y":null}],"a":"b"})");
  EXPECT_EQ(back.rotation, c.rotation);
  EXPECT_EQ(back.tint, c.tint);
  EXPECT_EQ(back.level, 200);
  EXPECT_EQ(back.bytes, UINT64_MAX);
  EXPECT_EQ(back.ratio, c.ratio);

  const Json::Value v = Json::ToValue(c);
  // Object keys are texts in JSON, so the int keys become strings. The map is sorted, which puts
  // -2 ahead of 7.
  EXPECT_EQ(v["required"].begin().key(), "-2");
  EXPECT_TRUE(v["urls"].contains("resHD"));
}

TEST(JsonValues, ContainerFailuresNameTheElementOrKey) {
  // The object and the error are shared by the calls below, so each failure has to overwrite the
  // path left by the one before.
  Catalogue c;
  Json::ReadError err;
  EXPECT_FALSE(Json::Parse(R"({"linked": [1, "x"]})", c, &err));
  EXPECT_EQ(err.path, "$.linked[1]");
  EXPECT_FALSE(Json::Parse(R"({"grid": [[], [1, {}]]})", c, &err));
  EXPECT_EQ(err.path, "$.grid[1][1]");
  EXPECT_FALSE(Json::Parse(R"({"required": {"3": ["raw", "best"]}})", c, &err));
  // The map key is a member step and the set element an index: "raw" at 0 is read, "best" at 1 is
  // not.
  EXPECT_EQ(err.path, "$.required.3[1]");
  EXPECT_FALSE(Json::Parse(R"({"required": {"12": [], "x": []}})", c, &err));
  // Here the key itself cannot be converted, while its value is a valid empty array; the path
  // still ends in that key.
  EXPECT_EQ(err.path, "$.required.x");
  EXPECT_EQ(err.message, "'x' is not an integer");
  EXPECT_FALSE(Json::Parse(R"({"urls": {"best": "u"}})", c, &err));
  EXPECT_EQ(err.path, "$.urls.best");
  EXPECT_TRUE(Json::Parse(R"({"urls": {"RESHD": "u"}})", c));
  EXPECT_EQ(c.urls.at(Quality::resHD), "u");
}

TEST(JsonValues, NumbersIgnoreTheLocale) {
  const char* const candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8"};
  // A null name only queries the setting. The result is copied because later setlocale calls may
  // overwrite the returned text.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  const char* chosen = nullptr;
  for (const char* name : candidates) {
    // The decimal sign is checked as well as the name, so a locale that loads but uses a point is
    // passed over. It stays active after such a try, so the skip branch below restores the old one
    // too.
    if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',') {
      chosen = name;
      break;
    }
  }
  if (!chosen) {
    std::setlocale(LC_NUMERIC, previous.c_str());
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  // Switches the C++ global locale too, since new streams take their number format from it. Only
  // the numeric part comes from the chosen locale.
  const std::locale previousGlobal =
      std::locale::global(std::locale(std::locale::classic(), chosen, std::locale::numeric));

  Settings s;
  s.skipTime = 1.25f;
  const std::string text = Json::Write(s, false);
  Settings back;
  // Results are only stored while the comma locale is active; the checks follow once both locales
  // are restored, so a failing one cannot leave the process in the wrong locale.
  const bool readOk = Json::Parse(R"({"skipTime": 2.5, "resetTimer": "7"})", back);
  const auto fromText = ReadAs<double>(R"("0.75")");

  std::locale::global(previousGlobal);
  // Setting a named global C++ locale also sets the C locale, so LC_NUMERIC is put back after it.
  std::setlocale(LC_NUMERIC, previous.c_str());
  EXPECT_NE(text.find(R"("skipTime":1.25)"), std::string::npos) << text;
  EXPECT_TRUE(readOk);
  EXPECT_EQ(back.skipTime, 2.5f);
  EXPECT_EQ(back.resetTimer, 7);
  EXPECT_EQ(fromText, 0.75);
}
