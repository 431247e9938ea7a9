#pragma once
// Small value operations on vectors, colours, numbers, strings and sequences.
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Format.hpp"
#include "engine/Log.hpp"
#include "engine/Math.hpp"

namespace ZemkoLib {

class MethodExtend {
 public:
  // Axis flags; the vector operations act on the single values only.
  enum class CoordinateAxis { x = 1, y = 2, z = 4 };

  // The vector with one component replaced (or added to); any other axis value leaves it unchanged.
  static Engine::Vector3 SetOneValue(Engine::Vector3 v, CoordinateAxis axis, float value);
  static Engine::Vector3 AddOneValue(Engine::Vector3 v, CoordinateAxis axis, float value);

  static Engine::Vector3 ToVector3(Engine::Vector2 v, float valueZ) { return {v.x, v.y, valueZ}; }
  static Engine::Vector2 ToVector2(Engine::Vector3 v) { return {v.x, v.y}; }

  static Engine::Color SetAlpha(Engine::Color c, float value) {
    c.a = value;
    return c;
  }
  static bool EqualColor(const Engine::Color& a, const Engine::Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
  }

  // Linear map from the origin range onto the new range, clamped to the new range's ends. The origin
  // range may run downwards; a zero-width origin range yields one of the ends and never divides.
  static float Mapping(float value, float originRangeLeft, float originRangeRight, float newRangeLeft,
                       float newRangeRight);

  // The rotation's Euler angle a about z as 360 - a when a > 180, else -a.
  static float GetZRotationAngle(const Engine::Quaternion& rotation);

  // Unsigned angle in degrees between the vectors, negative when _vector lies counter-clockwise of
  // _baseVector.
  static float GetVectorAngle(Engine::Vector2 _vector, Engine::Vector2 _baseVector);

  static bool IsEven(int value) { return (value & 1) == 0; }

  static std::vector<int>& InitIntArray(std::vector<int>& array, int value);
  static std::vector<int>& SortArray(std::vector<int>& array);

  // A new array sorted ascending by the chosen component (other axis values: copied unsorted), then
  // reversed when _reverse is set. Not stable.
  static std::vector<Engine::Vector3> SortVector3Array(const std::vector<Engine::Vector3>& array, CoordinateAxis axis,
                                                       bool _reverse);

  // False for an empty value; with isEither whether value contains any of testValue, else whether it
  // contains all of them (true for none).
  static bool Contains(std::string_view value, const std::vector<std::string>& testValue, bool isEither);

  // The items' text forms joined by ",\r\n" (eachItemNewLine) or ", ". Pairs show as "[key, value]".
  template <class Range>
  static std::string EnumerableToString(const Range& items, bool eachItemNewLine) {
    const char* separator = eachItemNewLine ? ",\r\n" : ", ";
    std::string out;
    bool first = true;
    for (const auto& item : items) {
      if (!first) out += separator;
      first = false;
      out += ItemText(item);
    }
    return out;
  }
  // A missing sequence gives the empty string.
  template <class Range>
  static std::string EnumerableToString(const Range* items, bool eachItemNewLine) {
    return items ? EnumerableToString(*items, eachItemNewLine) : std::string();
  }

  template <class Range>
  static void PrintEnumerable(const Range& items, bool eachItemNewLine) {
    Engine::Debug::LogFormat("Enumerable: \r\n{0}", EnumerableToString(items, eachItemNewLine));
  }

 private:
  template <class T>
  static std::string ItemText(const T& item) {
    if constexpr (IsPair<T>::value) {
      return "[" + ItemText(item.first) + ", " + ItemText(item.second) + "]";
    } else {
      return Engine::ToText(item);
    }
  }
  template <class T>
  struct IsPair : std::false_type {};
  template <class A, class B>
  struct IsPair<std::pair<A, B>> : std::true_type {};
};

}  // namespace ZemkoLib
