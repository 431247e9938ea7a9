/*
 * Turns calendar dates, Unix times and ISO 8601 text into 100 ns ticks plus a UTC offset, and
 * back. Dates pass through a day count relative to 1970-01-01, which DaysTo1970 shifts to the tick
 * origin in year 1. Parse and FromParts share one path: LocalTicksOf validates the clock time,
 * then FromLocalTicks subtracts the offset and yields nullopt when the result is out of range.
 * FromUtcTicks instead clamps, so arithmetic saturates at the ends of the range. The calendar
 * getters work on LocalTicks(), which that clamp keeps non-negative.
 */
#include "engine/DateTime.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

namespace Engine {

namespace {

constexpr std::int64_t TicksPerMinute = 60 * DateTime::TicksPerSecond;
constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
constexpr std::int64_t DaysTo1970 = 719'162;  // days from 0001-01-01 to 1970-01-01
constexpr std::int64_t UnixEpochTicks = DaysTo1970 * DateTime::TicksPerDay;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March, so the leap day falls at the end and month lengths follow one
  // formula. 1970-01-01 becomes year 1969, day 306: era 4, yoe 369, doe 135080, and 4 * 146097 +
  // 135080 - 719468 = 0.
  y -= m <= 2;
  // Subtracting 399 first makes the division round down for negative years, which keeps yoe in
  // 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146'097 + doe - 719'468;
}

struct Civil {
  int year, month, day;
};

// Inverse of DaysFromCivil, with the same March-based year; mp counts months from March = 0, so
// January and February (mp 10 and 11) belong to the next calendar year.
constexpr Civil CivilFromDays(std::int64_t z) {
  z += 719'468;
  const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
  const std::int64_t doe = z - era * 146'097;
  // Takes out the leap days accumulated within the era before dividing by 365, so the last day of
  // a leap year doesn't spill into the next year.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

// The month must be 1..12, as it indexes the table. 1900 has 28 days in February, 2000 has 29.
constexpr int DaysInMonth(int year, int month) {
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// Clock time ticks (since 0001-01-01) of a validated calendar time; nullopt when the parts are invalid.
std::optional<std::int64_t> LocalTicksOf(int year, int month, int day, int hour, int minute, int second,
                                         std::int64_t fractionTicks) {
  // The month is tested before DaysInMonth uses it as an index. Second 60 and hour 24 are
  // rejected.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || fractionTicks < 0 ||
      fractionTicks >= DateTime::TicksPerSecond) {
    return std::nullopt;
  }
  const std::int64_t days = DaysFromCivil(year, month, day) + DaysTo1970;
  return days * DateTime::TicksPerDay + hour * TicksPerHour + minute * TicksPerMinute +
         second * DateTime::TicksPerSecond + fractionTicks;
}

std::optional<DateTime> FromLocalTicks(std::int64_t localTicks, int offsetMinutes) {
  if (offsetMinutes < -DateTime::MaxOffsetMinutes || offsetMinutes > DateTime::MaxOffsetMinutes) return std::nullopt;
  // Clock time is UTC plus offset, so 10:00 at +60 minutes is 09:00 UTC. Midnight of 0001-01-01 at
  // +01:00 would fall before MinTicks and gives nullopt.
  const std::int64_t utc = localTicks - offsetMinutes * TicksPerMinute;
  if (utc < DateTime::MinTicks || utc > DateTime::MaxTicks) return std::nullopt;
  return DateTime::FromUtcTicks(utc, offsetMinutes);
}

// Clamps while still a double, because llround has no defined result for values outside the 64-bit
// range. The bound also leaves room for AddTicks to add the result to any stored tick count
// without overflow.
std::int64_t ClampedTicks(double ticks) {
  return std::llround(std::clamp(ticks, -static_cast<double>(DateTime::MaxTicks), static_cast<double>(DateTime::MaxTicks)));
}

// Reads ISO 8601 texts piece by piece.
class IsoReader {
 public:
  explicit IsoReader(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ == text_.size(); }
  bool Take(char c) {
    if (AtEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool TakeAnyOf(std::string_view chars, char& taken) {
    if (AtEnd() || chars.find(text_[pos_]) == std::string_view::npos) return false;
    taken = text_[pos_++];
    return true;
  }
  bool NextIsDigit() const { return !AtEnd() && text_[pos_] >= '0' && text_[pos_] <= '9'; }
  // Exactly `count` digits.
  bool Digits(int count, int& value) {
    // On failure the digits already read stay consumed; callers abandon the whole parse then.
    value = 0;
    for (int i = 0; i < count; ++i) {
      if (!NextIsDigit()) return false;
      value = value * 10 + (text_[pos_++] - '0');
    }
    return true;
  }
  // One or more fraction digits as ticks; digits beyond the seventh are dropped.
  bool Fraction(std::int64_t& ticks) {
    if (!NextIsDigit()) return false;
    ticks = 0;
    std::int64_t scale = DateTime::TicksPerSecond;
    while (NextIsDigit()) {
      // The first digit is worth 1,000,000 ticks and the seventh 1; after that scale is 0, so
      // further digits are consumed but add nothing. "123" gives 1,230,000.
      scale /= 10;
      ticks += (text_[pos_++] - '0') * scale;
    }
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// "Z", "+hh:mm", "+hhmm" or "+hh"; nothing means UTC.
bool ReadOffset(IsoReader& in, int& offsetMinutes) {
  offsetMinutes = 0;
  if (in.AtEnd() || in.Take('Z') || in.Take('z')) return true;
  char sign = 0;
  int hours = 0, minutes = 0;
  if (!in.TakeAnyOf("+-", sign) || !in.Digits(2, hours)) return false;
  if (in.Take(':')) {
    if (!in.Digits(2, minutes)) return false;
  } else if (in.NextIsDigit() && !in.Digits(2, minutes)) {
    return false;
  }
  if (minutes > 59) return false;
  offsetMinutes = (sign == '-' ? -1 : 1) * (hours * 60 + minutes);
  return true;
}

}  // namespace

DateTime DateTime::FromUtcTicks(std::int64_t utcTicks, int offsetMinutes) {
  DateTime t;
  t.offsetMinutes_ = std::clamp(offsetMinutes, -MaxOffsetMinutes, MaxOffsetMinutes);
  const std::int64_t offsetTicks = t.offsetMinutes_ * TicksPerMinute;
  // Bounds both the UTC ticks and the clock time. At +60 the upper limit drops by one hour, at -60
  // the lower limit rises by one hour. The offset has to be clamped first, since the limits derive
  // from it.
  t.utcTicks_ = std::clamp(utcTicks, std::max(MinTicks, MinTicks - offsetTicks), std::min(MaxTicks, MaxTicks - offsetTicks));
  return t;
}

DateTime DateTime::FromUnixMilliseconds(std::int64_t milliseconds, int offsetMinutes) {
  // Limiting the milliseconds before multiplying keeps the product within 64 bits; FromUtcTicks
  // then does the exact clamping.
  constexpr std::int64_t limit = MaxTicks / TicksPerMillisecond;
  return FromUtcTicks(std::clamp(milliseconds, -limit, limit) * TicksPerMillisecond + UnixEpochTicks, offsetMinutes);
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond, int offsetMinutes) {
  if (millisecond < 0 || millisecond > 999) return std::nullopt;
  const std::optional<std::int64_t> local =
      LocalTicksOf(year, month, day, hour, minute, second, millisecond * TicksPerMillisecond);
  if (!local) return std::nullopt;
  return FromLocalTicks(*local, offsetMinutes);
}

DateTime DateTime::UtcNow() {
  using namespace std::chrono;
  const auto sinceEpoch = duration_cast<duration<std::int64_t, std::ratio<1, TicksPerSecond>>>(
      system_clock::now().time_since_epoch());
  return FromUtcTicks(sinceEpoch.count() + UnixEpochTicks);
}

DateTime DateTime::Now() {
  const DateTime utc = UtcNow();
  const std::time_t seconds = static_cast<std::time_t>(utc.ToUnixMilliseconds() / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_gmtoff is in seconds east of UTC and includes daylight saving time at that instant.
  // ToOffset changes the offset and keeps the instant.
  return utc.ToOffset(static_cast<int>(local.tm_gmtoff / 60));
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
  IsoReader in(text);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, offset = 0;
  std::int64_t fraction = 0;
  if (!in.Digits(4, year) || !in.Take('-') || !in.Digits(2, month) || !in.Take('-') || !in.Digits(2, day)) {
    return std::nullopt;
  }
  char separator = 0;
  // A date alone skips this block, leaving midnight at offset 0. Otherwise hour and minute are
  // required, and a fraction can only follow seconds.
  if (!in.AtEnd()) {
    if (!in.TakeAnyOf("Tt ", separator) || !in.Digits(2, hour) || !in.Take(':') || !in.Digits(2, minute)) {
      return std::nullopt;
    }
    if (in.Take(':')) {
      if (!in.Digits(2, second)) return std::nullopt;
      if ((in.Take('.') || in.Take(',')) && !in.Fraction(fraction)) return std::nullopt;
    }
    // Text left over after the offset makes the whole parse fail.
    if (!ReadOffset(in, offset) || !in.AtEnd()) return std::nullopt;
  }
  const std::optional<std::int64_t> local = LocalTicksOf(year, month, day, hour, minute, second, fraction);
  if (!local) return std::nullopt;
  return FromLocalTicks(*local, offset);
}

// Dividing each term before subtracting rounds down for times before 1970 as well: one tick before
// the epoch gives -1, where dividing the difference would give 0.
std::int64_t DateTime::ToUnixMilliseconds() const { return utcTicks_ / TicksPerMillisecond - UnixEpochTicks / TicksPerMillisecond; }

double DateTime::ToUnixSeconds() const { return static_cast<double>(utcTicks_ - UnixEpochTicks) / TicksPerSecond; }

// Offsets play no part: 10:00+01:00 and 09:00Z are 0 seconds apart.
double DateTime::SecondsSince(const DateTime& earlier) const {
  return static_cast<double>(utcTicks_ - earlier.utcTicks_) / TicksPerSecond;
}

// Rounds to the nearest tick, so 1.5 ms adds 15,000, and keeps the offset.
DateTime DateTime::AddMilliseconds(double ms) const { return AddTicks(ClampedTicks(ms * TicksPerMillisecond)); }

DateTime DateTime::AddSeconds(double s) const { return AddTicks(ClampedTicks(s * TicksPerSecond)); }

int DateTime::Year() const { return CivilFromDays(LocalTicks() / TicksPerDay - DaysTo1970).year; }
int DateTime::Month() const { return CivilFromDays(LocalTicks() / TicksPerDay - DaysTo1970).month; }
int DateTime::Day() const { return CivilFromDays(LocalTicks() / TicksPerDay - DaysTo1970).day; }
// Evaluated left to right: the remainder drops the whole days, then the division counts hours. The
// getters below do the same with the next smaller unit.
int DateTime::Hour() const { return static_cast<int>(LocalTicks() % TicksPerDay / TicksPerHour); }
int DateTime::Minute() const { return static_cast<int>(LocalTicks() % TicksPerHour / TicksPerMinute); }
int DateTime::Second() const { return static_cast<int>(LocalTicks() % TicksPerMinute / TicksPerSecond); }
int DateTime::Millisecond() const { return static_cast<int>(LocalTicks() % TicksPerSecond / TicksPerMillisecond); }

std::string DateTime::ToIsoString() const {
  const std::int64_t local = LocalTicks();
  const Civil date = CivilFromDays(local / TicksPerDay - DaysTo1970);
  std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", date.year, date.month, date.day, Hour(),
                                 Minute(), Second());
  if (const std::int64_t fraction = local % TicksPerSecond; fraction != 0) {
    // Padding to seven digits keeps leading zeros: 1,230,000 ticks become "1230000", then "123",
    // while 50,000 become "005". The fraction is non-zero here, so a digit always remains.
    std::string digits = fmt::format("{:07}", fraction);
    digits.erase(digits.find_last_not_of('0') + 1);
    text += '.';
    text += digits;
  }
  // Splitting the magnitude keeps the minus sign out of both parts: -90 prints as "-01:30". Offset
  // 0 prints as "+00:00", which Parse reads back.
  const int magnitude = std::abs(offsetMinutes_);
  text += fmt::format("{}{:02}:{:02}", offsetMinutes_ < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  return text;
}

}  // namespace Engine
