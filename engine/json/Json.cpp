/*
 * Converts JSON values and member names to C++ scalars, texts, enums and date-times, and writes
 * floating-point values back. Integers of any source first become a sign and a 64-bit magnitude
 * and are then checked against the target's range, so signed and unsigned targets share one
 * parser. Readers report problems through ReadContext, which records the message with the path of
 * the current value and returns false, so a failing reader can return that call directly.
 */
#include "engine/json/Json.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace Engine::Json {

namespace {

// Works on ASCII alone and ignores the locale, so name matching is the same on every machine.
char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Member names that need the bracket form in a path: ['na.me'].
bool NeedsBrackets(std::string_view name) {
  // An empty name after a dot would be invisible in the path; brackets show it as [''].
  if (name.empty()) return true;
  for (char c : name) {
    if (c == '.' || c == ' ' || c == '\'' || c == '"' || c == '[' || c == ']' || c == '(' || c == ')' ||
        c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
      return true;
    }
  }
  return false;
}

std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  out += text;
  out += '\'';
  return out;
}

// An integer as sign and magnitude, so that every 64-bit value of either signedness fits.
struct WideInteger {
  // A zero may carry the negative flag, as from the text "-0"; the range checks below treat it as
  // plain zero.
  bool negative = false;
  std::uint64_t magnitude = 0;
};

enum class IntegerParse { Ok, NotInteger, OutOfRange };

// Decimal text with optional surrounding white space and sign.
IntegerParse ParseInteger(std::string_view text, WideInteger& out) {
  // The sign is taken off by hand because from_chars accepts no plus sign, and no minus for an
  // unsigned target. The end test comes before the range test, so "1.5" or "12x" is reported as
  // not an integer, and a too large number counts as out of range only when the whole text is
  // digits.
  text = Trim(text);
  out.negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    out.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return IntegerParse::NotInteger;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out.magnitude);
  if (end != text.data() + text.size()) return IntegerParse::NotInteger;
  return ec == std::errc::result_out_of_range ? IntegerParse::OutOfRange : IntegerParse::Ok;
}

// Exactly representable as a double, and the first magnitude that no longer fits; converting it or
// anything larger to uint64 would be undefined.
constexpr double TwoPow64 = 18446744073709551616.0;

// The integer held by v: a JSON integer, a float with an integral value, or a decimal text.
bool ToWideInteger(const Value& v, WideInteger& out, ReadContext& ctx) {
  switch (v.type()) {
    case Value::value_t::number_integer: {
      const std::int64_t n = v.get<std::int64_t>();
      out.negative = n < 0;
      // Negates in unsigned arithmetic, because negating the smallest int64 as a signed value
      // would overflow.
      out.magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
      return true;
    }
    case Value::value_t::number_unsigned:
      out = {false, v.get<std::uint64_t>()};
      return true;
    case Value::value_t::number_float: {
      const double d = v.get<double>();
      // 3.0 passes as 3, while 3.5, NaN and the infinities are refused.
      if (!std::isfinite(d) || d != std::trunc(d)) return ctx.Fail(v.dump() + " is not an integer");
      if (std::fabs(d) >= TwoPow64) return ctx.Fail(v.dump() + " is out of range");
      out = {d < 0, static_cast<std::uint64_t>(std::fabs(d))};
      return true;
    }
    case Value::value_t::string: {
      const auto& text = v.get_ref<const std::string&>();
      switch (ParseInteger(text, out)) {
        case IntegerParse::Ok: return true;
        case IntegerParse::NotInteger: return ctx.Fail(Quoted(text) + " is not an integer");
        case IntegerParse::OutOfRange: return ctx.Fail(Quoted(text) + " is out of range");
      }
      return false;
    }
    default:
      return ctx.FailType(v, "an integer");
  }
}

// The range is expected to include zero: a non-negative number is compared with max only, and max
// is cast to unsigned. Writes out only on success.
bool FitsSigned(const WideInteger& n, std::int64_t min, std::int64_t max, std::int64_t& out) {
  if (n.negative && n.magnitude != 0) {
    if (min >= 0) return false;
    // min's magnitude, computed without overflowing.
    const std::uint64_t limit = static_cast<std::uint64_t>(-(min + 1)) + 1;
    if (n.magnitude > limit) return false;
    // Subtracting one before the cast keeps the magnitude within int64 even for the smallest
    // value. With min -128 the limit is 127 + 1 = 128, and magnitude 128 gives -127 - 1 = -128.
    out = -static_cast<std::int64_t>(n.magnitude - 1) - 1;
    return true;
  }
  if (n.magnitude > static_cast<std::uint64_t>(max)) return false;
  out = static_cast<std::int64_t>(n.magnitude);
  return true;
}

bool FitsUnsigned(const WideInteger& n, std::uint64_t max, std::uint64_t& out) {
  if ((n.negative && n.magnitude != 0) || n.magnitude > max) return false;
  out = n.magnitude;
  return true;
}

std::string IntegerText(const WideInteger& n) {
  return (n.negative && n.magnitude != 0 ? "-" : "") + std::to_string(n.magnitude);
}

// Object keys are always text in JSON, so integer keys go through the same parser as integer
// texts.
bool ParseIntegerKey(std::string_view key, WideInteger& out, ReadContext& ctx) {
  switch (ParseInteger(key, out)) {
    case IntegerParse::Ok: return true;
    case IntegerParse::NotInteger: return ctx.Fail(Quoted(key) + " is not an integer");
    case IntegerParse::OutOfRange: return ctx.Fail(Quoted(key) + " is out of range");
  }
  return false;
}

// JSON has no number form for these values, so they are written as texts, which ReadFloating
// accepts again.
void WriteNonFinite(Value& out, double d) { out = std::isnan(d) ? "NaN" : (d > 0 ? "Infinity" : "-Infinity"); }

}  // namespace

// Bytes outside ASCII must match exactly, so accented letters in UTF-8 are not folded.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  }
  return true;
}

// An exact match anywhere in the object wins over one that differs in case, hence two full passes.
// The result points into obj and lives no longer than that member; a value that is not an object
// gives null.
const Value* FindMember(const Value& obj, std::string_view name) {
  if (!obj.is_object()) return nullptr;
  const auto& members = obj.get_ref<const Value::object_t&>();
  for (const auto& [key, value] : members) {
    if (key == name) return &value;
  }
  for (const auto& [key, value] : members) {
    if (EqualsIgnoreCase(key, name)) return &value;
  }
  return nullptr;
}

// ---- ReadContext ----

bool ReadContext::Fail(std::string_view message) {
  // The path is built from the frames active at this moment, so a failure must be reported before
  // its frame is left. A later failure overwrites an earlier one, and without an error target the
  // path is not built at all.
  if (error_) {
    error_->path = Path();
    error_->message = message;
  }
  return false;
}

bool ReadContext::FailType(const Value& v, std::string_view expected) {
  std::string message = "expected ";
  message += expected;
  message += ", got ";
  message += v.type_name();
  return Fail(message);
}

// Frames link from the innermost outwards, so they are collected first and then walked in reverse.
// Member items, index 2 and member na.me give $.items[2]['na.me'].
std::string ReadContext::Path() const {
  std::vector<const Frame*> frames;
  for (const Frame* f = top_; f; f = f->parent) frames.push_back(f);
  std::string path = "$";
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    const Frame& f = **it;
    if (f.isIndex) {
      path += '[';
      path += std::to_string(f.index);
      path += ']';
    } else if (NeedsBrackets(f.name)) {
      path += '[';
      path += Quoted(f.name);
      path += ']';
    } else {
      path += '.';
      path += f.name;
    }
  }
  return path;
}

namespace detail {

// The hint is the position the caller expects next, which saves the search when keys arrive in
// that order; a hint past the end is harmless. The flag in the result tells an exact match from
// one that ignores case, and exact matches are tried over all names first.
FieldMatch MatchField(std::span<const std::string_view> names, std::string_view key, std::size_t hint) {
  if (hint < names.size() && names[hint] == key) return {hint, true};
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == key) return {i, true};
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (EqualsIgnoreCase(names[i], key)) return {i, false};
  }
  return {NoField, false};
}

bool ReadBool(const Value& v, bool& out, ReadContext& ctx) {
  if (!v.is_boolean()) return ctx.FailType(v, "a boolean");
  out = v.get<bool>();
  return true;
}

// Two steps can fail: the value may not be an integer at all, or it may not fit the caller's
// range. With max 127, the text "300" parses and then fails as "300 is out of range".
bool ReadSigned(const Value& v, std::int64_t min, std::int64_t max, std::int64_t& out, ReadContext& ctx) {
  WideInteger n;
  if (!ToWideInteger(v, n, ctx)) return false;
  if (!FitsSigned(n, min, max, out)) return ctx.Fail(IntegerText(n) + " is out of range");
  return true;
}

bool ReadUnsigned(const Value& v, std::uint64_t max, std::uint64_t& out, ReadContext& ctx) {
  WideInteger n;
  if (!ToWideInteger(v, n, ctx)) return false;
  if (!FitsUnsigned(n, max, out)) return ctx.Fail(IntegerText(n) + " is out of range");
  return true;
}

// Unlike ReadSigned, the range message quotes the key as it was written, including its spaces.
bool ReadSignedKey(std::string_view key, std::int64_t min, std::int64_t max, std::int64_t& out, ReadContext& ctx) {
  WideInteger n;
  if (!ParseIntegerKey(key, n, ctx)) return false;
  if (!FitsSigned(n, min, max, out)) return ctx.Fail(Quoted(key) + " is out of range");
  return true;
}

bool ReadUnsignedKey(std::string_view key, std::uint64_t max, std::uint64_t& out, ReadContext& ctx) {
  WideInteger n;
  if (!ParseIntegerKey(key, n, ctx)) return false;
  if (!FitsUnsigned(n, max, out)) return ctx.Fail(Quoted(key) + " is out of range");
  return true;
}

bool ReadFloating(const Value& v, double& out, ReadContext& ctx) {
  if (v.is_number()) {
    out = v.get<double>();
    return true;
  }
  if (!v.is_string()) return ctx.FailType(v, "a number");
  const auto& original = v.get_ref<const std::string&>();
  std::string_view text = Trim(original);
  // from_chars does not accept a leading plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The empty test is needed because parsing nothing also stops at the end of the text. Syntax is
  // judged before range, so "1e999" is out of range but "1e999x" is not a number.
  if (text.empty() || end != text.data() + text.size()) return ctx.Fail(Quoted(original) + " is not a number");
  if (ec == std::errc::result_out_of_range) return ctx.Fail(Quoted(original) + " is out of range");
  return true;
}

// Converting a double beyond float's range is undefined, so such values become infinity
// explicitly: 1e39 gives +infinity. NaN fails both comparisons and goes through the cast.
float NarrowToFloat(double d) {
  constexpr double max = std::numeric_limits<float>::max();
  if (d > max) return std::numeric_limits<float>::infinity();
  if (d < -max) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

// Scalars are accepted as text, with booleans capitalised as "True" and "False" and numbers in
// their JSON spelling. Null, arrays and objects fail.
bool ReadText(const Value& v, std::string& out, ReadContext& ctx) {
  switch (v.type()) {
    case Value::value_t::string: out = v.get_ref<const std::string&>(); return true;
    case Value::value_t::boolean: out = v.get<bool>() ? "True" : "False"; return true;
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float: out = v.dump(); return true;
    default: return ctx.FailType(v, "a text");
  }
}

bool ReadDateTime(const Value& v, DateTime& out, ReadContext& ctx) {
  if (!v.is_string()) return ctx.FailType(v, "a date-time text");
  const auto& text = v.get_ref<const std::string&>();
  const std::optional<DateTime> parsed = DateTime::Parse(text);
  // On failure out keeps its previous value.
  if (!parsed) return ctx.Fail(Quoted(text) + " is not an ISO 8601 date-time");
  out = *parsed;
  return true;
}

void WriteFloating(Value& out, double v) {
  if (std::isfinite(v)) {
    out = v;
  } else {
    WriteNonFinite(out, v);
  }
}

void WriteFloat(Value& out, float v) {
  if (!std::isfinite(v)) return WriteNonFinite(out, v);
  // The double nearest to the shortest text of the float, so that 0.1f is written as 0.1.
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, v);
  // Widening alone would turn 0.1f into 0.10000000149011612; this value stays only if reading the
  // short text back fails.
  double d = v;
  std::from_chars(text, written.ptr, d);
  out = d;
}

// Names are tried before numbers, exactly and then ignoring case. A match yields the index into
// names; otherwise a decimal text such as "2" yields the number itself with byName false. A number
// outside min and max ends in the same message as an unknown name.
bool ReadEnumText(std::string_view text, std::span<const std::string_view> names, std::string_view typeName,
                  std::int64_t min, std::int64_t max, EnumValue& out, ReadContext& ctx) {
  const FieldMatch match = MatchField(names, text, 0);
  if (match.index != NoField) {
    out = {true, match.index, 0};
    return true;
  }
  WideInteger n;
  if (ParseInteger(text, n) == IntegerParse::Ok && FitsSigned(n, min, max, out.number)) {
    out.byName = false;
    return true;
  }
  std::string message = Quoted(text) + " is not a value of ";
  message += typeName;
  return ctx.Fail(message);
}

bool ReadEnum(const Value& v, std::span<const std::string_view> names, std::string_view typeName,
              std::int64_t min, std::int64_t max, EnumValue& out, ReadContext& ctx) {
  if (v.is_string()) return ReadEnumText(v.get_ref<const std::string&>(), names, typeName, min, max, out, ctx);
  // Floats are refused here even when integral, so 2.0 fails although ReadSigned alone would take
  // it.
  if (!v.is_number_integer()) return ctx.FailType(v, "a value name");
  if (!ReadSigned(v, min, max, out.number, ctx)) return false;
  out.byName = false;
  return true;
}

// Turns the parser's exception into a false result, so callers need no try block. Comments in the
// text are skipped. The error path is the root, since no value exists yet to point into, and out
// is assigned only after a complete parse.
bool ParseText(std::string_view text, Value& out, ReadError* err) {
  try {
    out = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
    return true;
  } catch (const Value::exception& e) {
    if (err) *err = {"$", e.what()};
    return false;
  }
}

std::string Dump(const Value& v, bool indented) {
  // An indent of -1 gives compact output on one line. The replace handler puts U+FFFD in place of
  // invalid UTF-8, where the default handler would throw.
  return v.dump(indented ? 2 : -1, ' ', false, Value::error_handler_t::replace);
}

}  // namespace detail

}  // namespace Engine::Json
