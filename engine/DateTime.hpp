#pragma once
// A point in time with the UTC offset it was given in: ticks of 100 ns since 0001-01-01T00:00:00Z
// plus the offset in minutes. Comparison is by instant, so 10:00+01:00 equals 09:00Z.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class DateTime {
 public:
  static constexpr std::int64_t TicksPerMillisecond = 10'000;
  static constexpr std::int64_t TicksPerSecond = 10'000'000;
  static constexpr std::int64_t TicksPerDay = 86'400 * TicksPerSecond;
  static constexpr std::int64_t MinTicks = 0;                          // 0001-01-01T00:00:00
  static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31T23:59:59.9999999
  static constexpr int MaxOffsetMinutes = 14 * 60;

  // 0001-01-01T00:00:00+00:00.
  constexpr DateTime() = default;

  // utcTicks and the clock time at the offset are kept in 0001..9999; the offset in +-14:00.
  static DateTime FromUtcTicks(std::int64_t utcTicks, int offsetMinutes = 0);
  static DateTime FromUnixMilliseconds(std::int64_t milliseconds, int offsetMinutes = 0);
  // The calendar date and clock time at the given offset; nullopt when they do not form a valid time.
  static std::optional<DateTime> FromParts(int year, int month, int day, int hour, int minute, int second,
                                           int millisecond = 0, int offsetMinutes = 0);
  static DateTime UtcNow();
  // Now, at the system's current UTC offset.
  static DateTime Now();

  // ISO 8601: "2024-03-05T10:20:30.123+01:00", "...Z", "+0100", "+01", or no offset (UTC); seconds
  // and fraction (up to 7 digits are kept) may be left out; a date alone is midnight UTC.
  static std::optional<DateTime> Parse(std::string_view text);

  std::int64_t UtcTicks() const { return utcTicks_; }
  // Ticks of the clock time at this offset.
  std::int64_t LocalTicks() const { return utcTicks_ + offsetMinutes_ * 60 * TicksPerSecond; }
  int OffsetMinutes() const { return offsetMinutes_; }
  std::int64_t ToUnixMilliseconds() const;
  double ToUnixSeconds() const;
  // Seconds from `earlier` to this instant (negative when this one is earlier).
  double SecondsSince(const DateTime& earlier) const;

  // The same instant at another offset.
  DateTime ToOffset(int offsetMinutes) const { return FromUtcTicks(utcTicks_, offsetMinutes); }
  DateTime AddTicks(std::int64_t ticks) const { return FromUtcTicks(utcTicks_ + ticks, offsetMinutes_); }
  DateTime AddMilliseconds(double ms) const;
  DateTime AddSeconds(double s) const;

  // Calendar parts of the clock time at this offset.
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;

  // "yyyy-MM-ddTHH:mm:ss[.fffffff]+hh:mm": the fraction without trailing zeros, left out when 0.
  std::string ToIsoString() const;
  std::string ToString() const { return ToIsoString(); }

  bool operator==(const DateTime& o) const { return utcTicks_ == o.utcTicks_; }
  std::strong_ordering operator<=>(const DateTime& o) const { return utcTicks_ <=> o.utcTicks_; }
  // Same instant and same offset.
  bool EqualsExact(const DateTime& o) const { return utcTicks_ == o.utcTicks_ && offsetMinutes_ == o.offsetMinutes_; }

 private:
  std::int64_t utcTicks_ = 0;
  int offsetMinutes_ = 0;
};

}  // namespace Engine
