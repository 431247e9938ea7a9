/*
 * Implements stateless helpers for paths, URLs, colours, aspect ratios and small checks. The text
 * functions work on string views and compare plain ASCII ranges, so the locale plays no part.
 * Parsers in the unnamed namespace report failure by return value, and the public functions turn
 * that into a fallback result. CreateIntArray() differs in that it throws on bad input.
 */
#include "foundation/util/ZemkoLibUtility.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

#include "engine/Log.hpp"

namespace ZemkoLib {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view into the caller's characters and is valid only as long as they are.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TrimSlashes(std::string_view s) {
  while (!s.empty() && s.front() == '/') s.remove_prefix(1);
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return s;
}

// Empty parts keep their separator: "a", "", "b" gives "a//b". A leading slash is lost, so
// "/root/" and "x" give "root/x".
template <class Range>
std::string JoinTrimmed(const Range& paths) {
  std::string out;
  // Testing out.empty() instead would drop the separator after an empty first part.
  bool first = true;
  for (std::string_view part : paths) {
    if (!first) out += '/';
    first = false;
    out += TrimSlashes(part);
  }
  return out;
}

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Copies s, replacing each run of characters that `keep` rejects by a single "_".
template <class Keep>
std::string ReplaceRuns(std::string_view s, Keep keep) {
  std::string out;
  out.reserve(s.size());
  bool inRun = false;
  for (char c : s) {
    if (keep(c)) {
      out += c;
      inRun = false;
    } else if (!inRun) {
      out += '_';
      inRun = true;
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expects the digits without "#" and writes out only on success.
bool ParseHexColor(std::string_view digits, Engine::Color& out) {
  const size_t n = digits.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  // Alpha starts at 255, so the forms with 3 or 6 digits come out opaque.
  std::array<int, 4> channel{0, 0, 0, 255};
  const bool shortForm = n <= 4;
  // One digit per channel in the short form, two in the long: "F80" gives 255, 136, 0 and "FF8000"
  // gives 255, 128, 0.
  const size_t channels = shortForm ? n : n / 2;
  for (size_t i = 0; i < channels; ++i) {
    if (shortForm) {
      int v = HexValue(digits[i]);
      if (v < 0) return false;
      channel[i] = v * 17;  // "F" stands for "FF"
    } else {
      int hi = HexValue(digits[2 * i]);
      int lo = HexValue(digits[2 * i + 1]);
      if (hi < 0 || lo < 0) return false;
      channel[i] = hi * 16 + lo;
    }
  }
  out = Engine::Color(channel[0] / 255.f, channel[1] / 255.f, channel[2] / 255.f, channel[3] / 255.f);
  return true;
}

struct NamedColor {
  std::string_view name;
  std::uint32_t rgb;
};

// Searched in order, and some colours have two names. As in HTML, "green" is the half-bright one
// and "lime" the full one.
constexpr NamedColor kNamedColors[] = {
    {"red", 0xFF0000},     {"cyan", 0x00FFFF},   {"blue", 0x0000FF},  {"darkblue", 0x0000A0},
    {"lightblue", 0xADD8E6}, {"purple", 0x800080}, {"yellow", 0xFFFF00}, {"lime", 0x00FF00},
    {"fuchsia", 0xFF00FF}, {"white", 0xFFFFFF},  {"silver", 0xC0C0C0}, {"grey", 0x808080},
    {"gray", 0x808080},    {"black", 0x000000},  {"orange", 0xFFA500}, {"brown", 0xA52A2A},
    {"maroon", 0x800000},  {"green", 0x008000},  {"olive", 0x808000},  {"navy", 0x000080},
    {"teal", 0x008080},    {"aqua", 0x00FFFF},   {"magenta", 0xFF00FF},
};

bool ParseColorName(std::string_view name, Engine::Color& out) {
  auto equalsIgnoreCase = [](std::string_view a, std::string_view b) {
    // The size test must come first, because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
             return lower(x) == lower(y);
           });
  };
  for (const auto& named : kNamedColors) {
    if (equalsIgnoreCase(name, named.name)) {
      // Unpacks 0xRRGGBB: orange, 0xFFA500, gives 255, 165 and 0, each divided by 255.
      out = Engine::Color(((named.rgb >> 16) & 0xFF) / 255.f, ((named.rgb >> 8) & 0xFF) / 255.f,
                          (named.rgb & 0xFF) / 255.f, 1.f);
      return true;
    }
  }
  return false;
}

}  // namespace

std::string ZemkoLibUtility::EnginePathCombiner(std::initializer_list<std::string_view> paths) {
  return JoinTrimmed(paths);
}

std::string ZemkoLibUtility::EnginePathCombiner(const std::vector<std::string>& paths) { return JoinTrimmed(paths); }

bool ZemkoLibUtility::IsUrlValid(std::string_view url) {
  if (url.empty()) return false;
  std::string_view trimmed = TrimBlanks(url);
  if (trimmed.empty() || trimmed == "0") return false;
  if (trimmed.ends_with("://")) return false;
  return trimmed.find("://.") == std::string_view::npos;
}

std::string ZemkoLibUtility::GetFileNameFromUrl(std::string_view url, bool useFullUrl) {
  if (url.empty()) return {};
  std::string name;
  if (useFullUrl) {
    name = ReplaceRuns(url, [](char c) { return IsAsciiAlnum(c) || c == '_'; });
  } else {
    // A query stays in the segment: "x/b.png?v=1" gives "b.png_v_1". A URL ending in "/" leaves an
    // empty segment, which becomes "_" below. Different URLs can share a name, since the folders
    // before the last slash are dropped.
    size_t slash = url.rfind('/');
    std::string_view segment = slash == std::string_view::npos ? url : url.substr(slash + 1);
    name = ReplaceRuns(segment, [](char c) {
      return IsAsciiAlnum(c) || c == '_' || c == '.' || c == '(' || c == ')' || c == '-';
    });
  }
  // The name is joined to a folder: it must name a file inside it, not the folder or its parent.
  if (name.empty() || name == "." || name == "..") name.assign(1, '_');
  return name;
}

Engine::Color ZemkoLibUtility::ParseHtmlString(std::string_view htmlStr) {
  Engine::Color color;
  // A leading "#" settles which parser runs; a failed hex text is not tried as a name.
  bool parsed = !htmlStr.empty() && htmlStr.front() == '#' ? ParseHexColor(htmlStr.substr(1), color)
                                                           : ParseColorName(htmlStr, color);
  if (parsed) return color;
  if (!htmlStr.empty()) {
    Engine::Debug::LogErrorFormat("ZemkoLibUtility.ParseHtmlString(): string cannot be parsed, str={0}",
                                  std::string(htmlStr));
  }
  return Engine::Color(0, 0, 0, 0);
}

Engine::Vector2 ZemkoLibUtility::ScaleContainerToTargetAspectRatio(float containerAspectRatio,
                                                                   float targetAspectRatio, ScreenMatchMode mode) {
  const float c = containerAspectRatio;
  const float t = targetAspectRatio;
  // Both modes give the container the target ratio: Expand enlarges one axis, Shrink reduces the
  // other. For container 1 and target 2, Expand gives (2, 1) and Shrink (1, 0.5). Both ratios must
  // be non-zero, as each can be a divisor. MatchWidthOrHeight leaves the scale at 1.
  switch (mode) {
    case ScreenMatchMode::Expand: return c < t ? Engine::Vector2(t / c, 1.f) : Engine::Vector2(1.f, c / t);
    case ScreenMatchMode::Shrink: return c < t ? Engine::Vector2(1.f, c / t) : Engine::Vector2(t / c, 1.f);
    default: return {1.f, 1.f};
  }
}

std::string ZemkoLibUtility::FirstLetterToUpper(std::string str) {
  if (!str.empty() && str[0] >= 'a' && str[0] <= 'z') str[0] = static_cast<char>(str[0] - 'a' + 'A');
  return str;
}

bool ZemkoLibUtility::AreAllTrue(const std::vector<bool>& values) {
  // An empty list counts as all true.
  return std::all_of(values.begin(), values.end(), [](bool b) { return b; });
}

bool ZemkoLibUtility::IsEmailStringValid(std::string_view emailStr) {
  if (emailStr.empty()) return false;
  size_t at = emailStr.find('@');
  if (at == std::string_view::npos || emailStr.find('.') == std::string_view::npos) return false;
  if (emailStr.find('@', at + 1) != std::string_view::npos) return false;
  return at > 0 && emailStr.substr(at + 1).find('.') != std::string_view::npos;
}

std::vector<int> ZemkoLibUtility::CreateIntArray(int count, int startInt, int increment) {
  // Checked before the cast below, which would turn a negative count into a huge size.
  if (count < 0) throw std::invalid_argument("ZemkoLibUtility.CreateIntArray(): negative count");
  std::vector<int> out(static_cast<size_t>(count));
  // Unsigned steps: a sequence that passes the int range wraps around instead of overflowing.
  auto value = static_cast<std::uint32_t>(startInt);
  for (int& entry : out) {
    entry = static_cast<int>(value);
    // A negative increment works through the same wrap-around: count 3, start 10 and increment -2
    // give 10, 8, 6.
    value += static_cast<std::uint32_t>(increment);
  }
  return out;
}

}  // namespace ZemkoLib
