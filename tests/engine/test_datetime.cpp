// DateTime: ISO 8601 texts with offsets, instants, calendar parts, JSON members.
#include <gtest/gtest.h>

#include "engine/DateTime.hpp"
#include "engine/json/Json.hpp"

using Engine::DateTime;

namespace {

// A text that does not parse records a non-fatal failure and yields a default DateTime, so the
// calling test carries on with its other checks instead of reading an empty optional.
DateTime ParseOrFail(std::string_view text) {
  const auto t = DateTime::Parse(text);
  EXPECT_TRUE(t.has_value()) << text;
  return t.value_or(DateTime{});
}

struct Saved {
  DateTime updatedTime;
};
// The member's name doubles as the JSON key, so renaming it changes both the text read and written
// and the error path $.updatedTime.
ORV_JSON_OBJECT(Saved, updatedTime)

}  // namespace

TEST(DateTime, ParsesIsoTextsAndKeepsTheOffset) {
  struct Case {
    const char* text;
    const char* written;
    int offsetMinutes;
  };
  // A missing offset counts as UTC, and missing seconds as zero. Seven fraction digits are kept
  // and the rest is cut, not rounded: .12345678 becomes .1234567. A negative offset applies its
  // sign to the minutes too: -05:30 is -(5 * 60 + 30) = -330.
  const Case cases[] = {
      {"2024-03-05T10:20:30.123+01:00", "2024-03-05T10:20:30.123+01:00", 60},
      {"2024-03-05T10:20:30Z", "2024-03-05T10:20:30+00:00", 0},
      {"2024-03-05T10:20:30", "2024-03-05T10:20:30+00:00", 0},
      {"2024-03-05t10:20:30.5z", "2024-03-05T10:20:30.5+00:00", 0},
      {"2024-03-05 10:20", "2024-03-05T10:20:00+00:00", 0},
      {"2024-03-05", "2024-03-05T00:00:00+00:00", 0},
      {"2024-03-05T10:20:30.12345678-05:30", "2024-03-05T10:20:30.1234567-05:30", -330},
      {"2024-03-05T10:20:30,25+0200", "2024-03-05T10:20:30.25+02:00", 120},
      {"2024-03-05T10:20:30-03", "2024-03-05T10:20:30-03:00", -180},
      {"2024-02-29T23:59:59.9999999+14:00", "2024-02-29T23:59:59.9999999+14:00", 840},
      {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00+00:00", 0},
  };
  for (const Case& c : cases) {
    const DateTime t = ParseOrFail(c.text);
    EXPECT_EQ(t.ToIsoString(), c.written) << c.text;
    EXPECT_EQ(t.OffsetMinutes(), c.offsetMinutes) << c.text;
    // EqualsExact is needed here because == ignores the offset, so a lost offset would go
    // unnoticed.
    EXPECT_TRUE(ParseOrFail(t.ToIsoString()).EqualsExact(t)) << c.text;
  }
}

TEST(DateTime, RejectsInvalidTexts) {
  // The two texts at the ends of the calendar are well formed, but in UTC they fall outside it:
  // 0001-01-01T00:00:00+01:00 is an hour before the first instant. Offsets stop at 14:00, and a
  // trailing blank is not skipped.
  for (const char* text : {"", "2024", "2024-3-5", "2024-13-01", "2023-02-29", "2024-04-31T00:00", "2024-03-05T24:00",
                           "2024-03-05T10:60", "2024-03-05T10:20:61", "2024-03-05T10:20:30.", "2024-03-05T10:20:30+15:00",
                           "2024-03-05T10:20:30+01:60", "2024-03-05T10:20:30 ", "2024-03-05X10:20",
                           "0001-01-01T00:00:00+01:00", "9999-12-31T23:59:59-01:00", "abcd-ef-ghT"}) {
    EXPECT_FALSE(DateTime::Parse(text).has_value()) << text;
  }
}

TEST(DateTime, ComparesInstantsAcrossOffsets) {
  const DateTime berlin = ParseOrFail("2024-03-05T10:20:30+01:00");
  const DateTime utc = ParseOrFail("2024-03-05T09:20:30Z");
  const DateTime newYork = ParseOrFail("2024-03-05T04:20:31-05:00");
  // Both are 09:20:30 in UTC, and == compares only the instant. The New York time is 09:20:31 in
  // UTC, one second later.
  EXPECT_EQ(berlin, utc);
  EXPECT_FALSE(berlin.EqualsExact(utc));
  EXPECT_LT(utc, newYork);
  EXPECT_EQ(newYork.SecondsSince(berlin), 1.0);
  EXPECT_EQ(berlin.UtcTicks(), utc.UtcTicks());
  EXPECT_EQ(utc.ToUnixMilliseconds(), 1709630430000);
  EXPECT_EQ(utc.ToUnixSeconds(), 1709630430.0);
  // The second argument is the offset in minutes; it moves the clock time that is written, not the
  // instant.
  EXPECT_EQ(DateTime::FromUnixMilliseconds(1709630430000, 60).ToIsoString(), "2024-03-05T10:20:30+01:00");
  EXPECT_EQ(berlin.ToOffset(0).ToIsoString(), "2024-03-05T09:20:30+00:00");
}

TEST(DateTime, CalendarPartsAndArithmetic) {
  const DateTime t = ParseOrFail("2023-12-31T23:59:59.750-02:00");
  EXPECT_EQ(t.Year(), 2023);
  EXPECT_EQ(t.Month(), 12);
  EXPECT_EQ(t.Day(), 31);
  EXPECT_EQ(t.Hour(), 23);
  EXPECT_EQ(t.Minute(), 59);
  EXPECT_EQ(t.Second(), 59);
  EXPECT_EQ(t.Millisecond(), 750);
  // The 250 ms carry through every part up to the year, while the offset stays as it was.
  EXPECT_EQ(t.AddMilliseconds(250).ToIsoString(), "2024-01-01T00:00:00-02:00");
  EXPECT_EQ(t.AddSeconds(-86400).ToIsoString(), "2023-12-30T23:59:59.75-02:00");

  // The last two arguments are milliseconds and offset minutes: 5 is written as .005 and 90 as
  // +01:30.
  EXPECT_EQ(DateTime::FromParts(2024, 2, 29, 12, 0, 0, 5, 90)->ToIsoString(), "2024-02-29T12:00:00.005+01:30");
  EXPECT_FALSE(DateTime::FromParts(2023, 2, 29, 12, 0, 0).has_value());
  // Arithmetic stays inside the representable range.
  EXPECT_EQ(DateTime{}.AddSeconds(-1).ToIsoString(), "0001-01-01T00:00:00+00:00");
  // 1e30 seconds is far more than a 64-bit tick count can hold, so the result has to stop at the
  // last step of year 9999.
  EXPECT_EQ(ParseOrFail("9999-12-31T23:59:59Z").AddSeconds(1e30).ToIsoString(), "9999-12-31T23:59:59.9999999+00:00");
}

TEST(DateTime, NowUsesTheLocalOffsetForTheSameInstant) {
  const DateTime utc = DateTime::UtcNow();
  const DateTime local = DateTime::Now();
  EXPECT_EQ(utc.OffsetMinutes(), 0);
  // UTC is read first, so the local time may not be earlier. An offset added to the instant by
  // mistake would show as a difference of many minutes.
  EXPECT_GE(local, utc);
  EXPECT_LT(local.SecondsSince(utc), 60.0);
}

TEST(DateTime, JsonMembers) {
  Saved s;
  ASSERT_TRUE(Engine::Json::Parse(R"({"updatedTime": "2024-03-05T10:20:30.123+01:00"})", s));
  EXPECT_EQ(s.updatedTime.OffsetMinutes(), 60);
  EXPECT_EQ(Engine::Json::Write(s, false), R"({"updatedTime":"2024-03-05T10:20:30.123+01:00"})");

  Engine::Json::ReadError err;
  EXPECT_FALSE(Engine::Json::Parse(R"({"updatedTime": "yesterday"})", s, &err));
  EXPECT_EQ(err.path, "$.updatedTime");
  EXPECT_EQ(err.message, "'yesterday' is not an ISO 8601 date-time");
  // A value of the wrong JSON type gets a message of its own, different from that for a text that
  // does not parse.
  EXPECT_FALSE(Engine::Json::Parse(R"({"updatedTime": 5})", s, &err));
  EXPECT_EQ(err.message, "expected a date-time text, got number");
}
