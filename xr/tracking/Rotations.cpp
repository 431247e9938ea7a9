/*
 * Supplies the direction and angle helpers of the head trackers on top of the engine's math. The
 * care goes into inputs without a usable direction: zero vectors, vertical directions and opposite
 * vectors each get a defined result instead of NaN.
 */
#include "xr/tracking/Rotations.hpp"

#include <cmath>

namespace Orvanta::Rotations {

// fmod leaves a value between -360 and 360, so one correction is enough: 350 gives -10, -190 gives
// 170 and -180 gives 180.
float Signed(float degrees) {
  float a = std::fmod(degrees, 360.f);
  if (a <= -180.f) a += 360.f;
  if (a > 180.f) a -= 360.f;
  return a;
}

Vector3 Normalize(const Vector3& v) { return Engine::Math::Normalized(v); }

float Angle(const Vector3& from, const Vector3& to) { return Engine::Math::Angle(from, to); }

float Angle(const Quaternion& a, const Quaternion& b) { return Engine::Math::Angle(a, b); }

Quaternion LookRotation(const Vector3& forward) {
  const Vector3 f = Normalize(forward);
  if (f == Vector3(0, 0, 0)) return Identity();
  // A vertical forward is parallel to the up hint and leaves the roll undefined, so the rotation
  // is built from pitch alone.
  if (Horizontal(f) == Vector3(0, 0, 0)) return Euler(f.y > 0 ? -90.f : 90.f, 0.f, 0.f);
  return Engine::Math::LookRotation(f, Engine::Math::up);
}

Vector3 Horizontal(const Vector3& v) { return Normalize(Vector3(v.x, 0.f, v.z)); }

float Pitch(const Vector3& direction) {
  const Vector3 d = Normalize(direction);
  if (d == Vector3(0, 0, 0)) return 0.f;
  // Rounding can push y just past 1, where asin returns NaN.
  return std::asin(Engine::Math::Clamp(d.y, -1.f, 1.f)) * Engine::Math::Rad2Deg;
}

float Heading(const Vector3& direction) {
  if (direction.x == 0.f && direction.z == 0.f) return 0.f;
  float h = std::atan2(direction.x, direction.z) * Engine::Math::Rad2Deg;
  if (h < 0) h += 360.f;
  // A tiny negative angle plus 360 can round to exactly 360, which lies outside the range.
  return h >= 360.f ? 0.f : h;
}

Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxDegrees, float maxLengthDelta) {
  const float currentLength = glm::length(current);
  const float targetLength = glm::length(target);
  const float length = Engine::Math::MoveTowards(currentLength, targetLength, maxLengthDelta);
  if (currentLength < 1e-6f || targetLength < 1e-6f) {
    // No direction to turn: move along the straight line by the length limit.
    const Vector3 delta = target - current;
    const float distance = glm::length(delta);
    return distance <= maxLengthDelta || distance < 1e-6f ? target : current + delta / distance * maxLengthDelta;
  }
  const Vector3 from = current / currentLength;
  const Vector3 to = target / targetLength;
  const float angle = Angle(from, to);
  if (angle <= maxDegrees) return to * length;
  Vector3 axis = glm::cross(from, to);
  // Opposite vectors have no cross product to turn about, so a perpendicular axis is chosen.
  if (glm::length(axis) < 1e-6f) {
    axis = Horizontal(from) == Vector3(0, 0, 0) ? Engine::Math::right : Engine::Math::up;
  }
  // A positive turn about cross(from, to) moves from towards to.
  return (AngleAxis(maxDegrees, axis) * from) * length;
}

Quaternion FromGyroAttitude(const Quaternion& attitude) {
  // The constructor takes w first.
  return Euler(90.f, 0.f, 0.f) * Quaternion(-attitude.w, attitude.x, attitude.y, -attitude.z);
}

}  // namespace Orvanta::Rotations
