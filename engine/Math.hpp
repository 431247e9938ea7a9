/*
 * Names GLM's types for the engine and supplies the colour, rectangle, rotation and scalar helpers
 * built on them. The direction constants, AngleAxis() and Euler() set the conventions that
 * EulerAngles() and LookRotation() have to match. Angles are passed in degrees and turned into
 * radians only at the trigonometric calls. Interpolation limits t to [0, 1], except in
 * LerpUnclamped().
 */
#pragma once
// Math types over GLM in the engine's convention: left-handed, y up, z forward, x right; Euler angles
// in degrees applied z first, then x, then y; single precision.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>
#include <string>

namespace Engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Scales alpha too: white times 0.5 is also half transparent.
  Color operator*(float f) const { return {r * f, g * f, b * f, a * f}; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static Color Lerp(const Color& a, const Color& b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

namespace Math {
inline constexpr float Deg2Rad = 0.017453292519943295f;
inline constexpr float Rad2Deg = 57.29577951308232f;
// The smallest normal float, not the rounding step near 1; adding it to ordinary values changes
// nothing.
inline constexpr float Epsilon = 1.17549435e-38f;

inline const Vector3 forward{0, 0, 1};
inline const Vector3 back{0, 0, -1};
inline const Vector3 up{0, 1, 0};
inline const Vector3 down{0, -1, 0};
inline const Vector3 right{1, 0, 0};
inline const Vector3 left{-1, 0, 0};
inline const Vector3 zero{0, 0, 0};
inline const Vector3 one{1, 1, 1};

// The GLM constructor takes w first, whereas ToString() prints w last.
inline Quaternion Identity() { return Quaternion(1, 0, 0, 0); }
// Rotation by angle (degrees) about an axis; positive angles turn clockwise when looking along the axis.
inline Quaternion AngleAxis(float degrees, const Vector3& axis) {
  // GLM expects a unit axis, so any length except zero may be passed.
  return glm::angleAxis(degrees * Deg2Rad, glm::normalize(axis));
}
// Euler angles in degrees, applied z, then x, then y (the engine's order).
inline Quaternion Euler(float x, float y, float z) {
  // Quaternion products act from right to left, so z is applied first; swapping factors breaks the
  // match with EulerAngles().
  return AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward);
}
inline Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
// Euler angles in degrees (each in [0, 360)) of a rotation, inverse of Euler().
Vector3 EulerAngles(const Quaternion& q);
inline Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }
Quaternion LookRotation(const Vector3& forwardDir, const Vector3& upDir = Vector3(0, 1, 0));
float Angle(const Quaternion& a, const Quaternion& b);
float Angle(const Vector3& from, const Vector3& to);
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends would divide by zero, so they give 0. InverseLerp(10, 20, 15) is 0.5.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.f; }
inline bool Approximately(float a, float b) {
  // The tolerance grows with the values: around 1000, differences below about 0.001 count as
  // equal. The Epsilon term keeps it above zero, without which 0 would not equal 0 under the
  // strict comparison.
  return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), Epsilon * 8);
}
inline float MoveTowards(float cur, float target, float maxDelta) {
  // Landing exactly on the target prevents overshoot: from 0 to 10 by 3 gives 3, 6, 9, 10.
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
inline Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return glm::slerp(a, b, Clamp01(t)); }
inline float Magnitude(const Vector3& v) { return glm::length(v); }
inline Vector3 Normalized(const Vector3& v) {
  float m = glm::length(v);
  // Vectors too short to have a reliable direction become zero, which LookRotation() detects and
  // answers with the identity.
  return m > 1e-5f ? v / m : Vector3(0);
}
inline float DeltaAngle(float current, float target) {
  // Yields the shorter turn in (-180, 180]: from 350 to 10, fmod gives -340 and adding 360 makes
  // it 20.
  float d = std::fmod(target - current, 360.f);
  if (d < 0) d += 360.f;
  if (d > 180.f) d -= 360.f;
  return d;
}
std::string ToString(const Vector3& v);
std::string ToString(const Quaternion& q);
}  // namespace Math

}  // namespace Engine
