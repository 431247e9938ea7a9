#pragma once
// "{0}"-style formatting of the system's texts, over libfmt.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

namespace detail {
template <class T>
concept FmtFormattable = fmt::is_formattable<T>::value;
template <class T>
concept HasToString = requires(const T& t) {
  { t.ToString() } -> std::convertible_to<std::string>;
};
}  // namespace detail

// Text form of one value as the log and the system's texts show it: booleans as "True"/"False"
// (the wording stored files and logs rely on), numbers locale-independent.
template <class T>
std::string ToText(const T& v) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>) {
    return v ? "True" : "False";
  } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
    return std::string(v);
  } else if constexpr (std::is_convertible_v<D, const char*>) {
    const char* p = v;
    return p ? std::string(p) : std::string();
  } else if constexpr (detail::HasToString<D>) {
    return v.ToString();
  } else if constexpr (std::is_enum_v<D>) {
    return std::to_string(static_cast<long long>(v));
  } else if constexpr (detail::FmtFormattable<D>) {
    return fmt::format("{}", v);
  } else {
    std::ostringstream os;
    os << v;
    return os.str();
  }
}

// Replaces "{0}", "{1}", ... by the arguments' text forms. Unknown indices and stray braces stay as
// they are, so a text from a table can never make formatting throw.
std::string FormatIndexed(std::string_view pattern, const std::vector<std::string>& args);

template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return std::string(pattern);
  } else {
    std::vector<std::string> texts{ToText(args)...};
    return FormatIndexed(pattern, texts);
  }
}

}  // namespace Engine
