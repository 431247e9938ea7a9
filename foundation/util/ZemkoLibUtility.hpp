#pragma once
// Static helpers for URLs, paths, colours, aspect fitting, sets and lists.
#include <any>
#include <chrono>
#include <concepts>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Math.hpp"

namespace ZemkoLib {

// How a container is fitted to a target aspect ratio.
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

class ZemkoLibUtility {
 public:
  // The parts joined by "/" after trimming every "/" at either end of each part.
  static std::string EnginePathCombiner(std::initializer_list<std::string_view> paths);
  static std::string EnginePathCombiner(const std::vector<std::string>& paths);
  template <class... Parts>
    requires(sizeof...(Parts) > 0 && (std::convertible_to<const Parts&, std::string_view> && ...))
  static std::string EnginePathCombiner(const Parts&... parts) {
    return EnginePathCombiner({std::string_view(parts)...});
  }

  // False for an empty URL, or one that after trimming blanks is "0", empty, ends with "://" or
  // contains "://.".
  static bool IsUrlValid(std::string_view url);

  // A file name made from the URL's last path segment (or, with useFullUrl, from the whole URL): every
  // run of other characters than [0-9a-zA-Z_.()-] (with useFullUrl: [0-9a-zA-Z_]) becomes one "_".
  // An empty URL gives ""; any other URL gives a single usable path component (never "", "." or "..").
  static std::string GetFileNameFromUrl(std::string_view url, bool useFullUrl);

  // "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour name (case-insensitive). A text that does not
  // parse gives (0, 0, 0, 0) and, unless empty, an error log line.
  static Engine::Color ParseHtmlString(std::string_view htmlStr);

  // The scale that fits a container of one aspect ratio to a target aspect ratio.
  static Engine::Vector2 ScaleContainerToTargetAspectRatio(float containerAspectRatio, float targetAspectRatio,
                                                           ScreenMatchMode mode);

  template <class Set>
  static void HashsetUnion(Set& targetSet, const Set& joinSet) {
    for (const auto& item : joinSet) targetSet.insert(item);
  }
  template <class Set>
  static void HashsetExcept(Set& targetSet, const Set& exceptSet) {
    if (&targetSet == &exceptSet) {
      targetSet.clear();
      return;
    }
    for (const auto& item : exceptSet) targetSet.erase(item);
  }

  // Shuffles in place: for each index i, swaps item i with a uniformly chosen item from i to the end.
  template <class List, class Rng>
  static void RandomizeList(List& targetList, Rng& rng) {
    const std::size_t count = targetList.size();
    for (std::size_t i = 0; i < count; ++i) {
      std::uniform_int_distribution<std::size_t> pick(i, count - 1);
      using std::swap;
      swap(targetList[i], targetList[pick(rng)]);
    }
  }
  // The same with a new generator seeded from the clock.
  template <class List>
  static void RandomizeList(List& targetList) {
    std::mt19937_64 rng(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                        std::random_device{}());
    RandomizeList(targetList, rng);
  }

  // The stored value when it is exactly a T (no conversions: a stored int is not a bool), else the default.
  template <class T>
  static T ObjectToT(const std::any& sourceObj, T defaultValue) {
    if (const T* value = std::any_cast<T>(&sourceObj)) return *value;
    return defaultValue;
  }

  // The first character in upper case, the rest unchanged (ASCII letters).
  static std::string FirstLetterToUpper(std::string str);

  static float MillisecondToSecond(int millis) { return static_cast<float>(millis) / 1000.f; }

  static bool AreAllTrue(const std::vector<bool>& values);

  // Not empty, contains "@" and ".", exactly one "@" with a non-empty part before it and a "." after it.
  static bool IsEmailStringValid(std::string_view emailStr);

  // count ints: startInt, startInt + increment, ... A negative count is a programmer error.
  static std::vector<int> CreateIntArray(int count, int startInt, int increment);
};

}  // namespace ZemkoLib
