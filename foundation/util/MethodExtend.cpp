/*
 * Holds no state, so results depend on the arguments alone. The vector operations work on copies
 * and leave the caller's value as it was, whereas InitIntArray and SortArray change the given
 * array and return a reference to it. Axis arguments are flag values, and a combination such as x
 * with y (3) selects no component.
 */
#include "foundation/util/MethodExtend.hpp"

#include <algorithm>
#include <cmath>

namespace ZemkoLib {

namespace {
// The component named by a single axis value, or null for any other value.
float* Component(Engine::Vector3& v, MethodExtend::CoordinateAxis axis) {
  switch (axis) {
    case MethodExtend::CoordinateAxis::x: return &v.x;
    case MethodExtend::CoordinateAxis::y: return &v.y;
    case MethodExtend::CoordinateAxis::z: return &v.z;
  }
  return nullptr;
}
}  // namespace

Engine::Vector3 MethodExtend::SetOneValue(Engine::Vector3 v, CoordinateAxis axis, float value) {
  if (float* c = Component(v, axis)) *c = value;
  return v;
}

Engine::Vector3 MethodExtend::AddOneValue(Engine::Vector3 v, CoordinateAxis axis, float value) {
  if (float* c = Component(v, axis)) *c += value;
  return v;
}

float MethodExtend::Mapping(float value, float originRangeLeft, float originRangeRight, float newRangeLeft,
                            float newRangeRight) {
  if (originRangeLeft <= originRangeRight) {
    if (value <= originRangeLeft) return newRangeLeft;
    if (value >= originRangeRight) return newRangeRight;
  } else {
    if (value >= originRangeLeft) return newRangeLeft;
    if (value <= originRangeRight) return newRangeRight;
  }
  // For example, 5 from 0..10 onto 100..200 gives 5 * 100 / 10 + 100 = 150. With a downward
  // origin, 7.5 from 10..0 onto 0..1 gives -2.5 * 1 / -10 = 0.25, as both signs cancel.
  return (value - originRangeLeft) * (newRangeRight - newRangeLeft) / (originRangeRight - originRangeLeft) +
         newRangeLeft;
}

// For angles from 0 to 360 the result is the shorter turn with its sign flipped: 90 gives -90 and
// 270 gives 90.
float MethodExtend::GetZRotationAngle(const Engine::Quaternion& rotation) {
  float a = Engine::Math::EulerAngles(rotation).z;
  // 0 - a rather than -a, so that no rotation gives +0.
  return a > 180.f ? 360.f - a : 0.f - a;
}

float MethodExtend::GetVectorAngle(Engine::Vector2 _vector, Engine::Vector2 _baseVector) {
  float denominator = std::sqrt(glm::dot(_vector, _vector) * glm::dot(_baseVector, _baseVector));
  float angle = 0.f;
  if (denominator >= 1e-15f) {
    // Rounding can push the quotient just past 1 or -1, where acos would give NaN, hence the
    // clamp.
    float cosine = Engine::Math::Clamp(glm::dot(_vector, _baseVector) / denominator, -1.f, 1.f);
    angle = std::acos(cosine) * Engine::Math::Rad2Deg;
  }
  // The sign comes from the cross product, as acos cannot tell the sides apart. Base (1, 0) and
  // vector (0, 1) give an angle of 90 and crossZ = 1, so the result is -90. A zero vector skips
  // the division above and gives 0.
  float crossZ = _baseVector.x * _vector.y - _baseVector.y * _vector.x;
  return crossZ > 0.f ? -angle : angle;
}

std::vector<int>& MethodExtend::InitIntArray(std::vector<int>& array, int value) {
  std::fill(array.begin(), array.end(), value);
  return array;
}

std::vector<int>& MethodExtend::SortArray(std::vector<int>& array) {
  std::sort(array.begin(), array.end());
  return array;
}

std::vector<Engine::Vector3> MethodExtend::SortVector3Array(const std::vector<Engine::Vector3>& array,
                                                            CoordinateAxis axis, bool _reverse) {
  std::vector<Engine::Vector3> out = array;
  int index = -1;
  switch (axis) {
    case CoordinateAxis::x: index = 0; break;
    case CoordinateAxis::y: index = 1; break;
    case CoordinateAxis::z: index = 2; break;
  }
  // A combined axis value leaves index at -1, which skips the sort, yet _reverse still applies to
  // the copy.
  if (index >= 0) {
    std::sort(out.begin(), out.end(),
              [index](const Engine::Vector3& a, const Engine::Vector3& b) { return a[index] < b[index]; });
  }
  if (_reverse) std::reverse(out.begin(), out.end());
  return out;
}

bool MethodExtend::Contains(std::string_view value, const std::vector<std::string>& testValue, bool isEither) {
  if (value.empty()) return false;
  // An empty test string is found in every value. With no test strings at all, any_of gives false
  // and all_of gives true.
  auto found = [value](const std::string& test) { return value.find(test) != std::string_view::npos; };
  return isEither ? std::any_of(testValue.begin(), testValue.end(), found)
                  : std::all_of(testValue.begin(), testValue.end(), found);
}

}  // namespace ZemkoLib
