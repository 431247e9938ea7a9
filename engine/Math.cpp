/*
 * Converts rotations to Euler angles, builds them from look directions, measures angles in degrees
 * and formats values as text. Cosines and sines are limited to the valid range before acos and
 * asin, since rounding can push them slightly past 1 and yield NaN.
 */
#include "engine/Math.hpp"

#include <fmt/format.h>

namespace Engine::Math {

namespace {
float Wrap360(float a) {
  a = std::fmod(a, 360.f);
  if (a < 0) a += 360.f;
  // A tiny negative angle plus 360 can round to exactly 360, which must become 0.
  if (a >= 360.f) a -= 360.f;
  return a;
}
}  // namespace

Vector3 EulerAngles(const Quaternion& qIn) {
  // R = Ry * Rx * Rz. Column-major rotation matrix m[col][row].
  Quaternion q = glm::normalize(qIn);
  glm::mat3 m = glm::mat3_cast(q);
  // Element (row r, col c) = m[c][r].
  float r12 = m[2][1];  // row 1, col 2
  float sx = -r12;
  sx = Clamp(sx, -1.f, 1.f);
  float x = std::asin(sx);
  float y, z;
  // Beyond about 89.2 degrees of pitch, both arguments of each atan2 below approach zero.
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);  // r02, r22
    z = std::atan2(m[0][1], m[1][1]);  // r10, r11
  } else {
    // Gimbal lock: put everything into y.
    z = 0;
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

Quaternion LookRotation(const Vector3& forwardDir, const Vector3& upDir) {
  Vector3 f = Normalized(forwardDir);
  if (glm::length(f) < 1e-6f) return Identity();
  Vector3 r = glm::cross(upDir, f);
  // Looking straight up with the default up leaves no cross product; x then stands in as up.
  if (glm::length(r) < 1e-6f) r = glm::cross(Vector3(0, 0, 1) == f ? Vector3(0, 1, 0) : Vector3(1, 0, 0), f);
  r = glm::normalize(r);
  Vector3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quaternion& a, const Quaternion& b) {
  // q and -q are the same rotation, hence the absolute value.
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  d = std::fmin(d, 1.f);
  return d > 0.999999f ? 0.f : 2.f * std::acos(d) * Rad2Deg;
}

float Angle(const Vector3& from, const Vector3& to) {
  float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0.f;
  float d = Clamp(glm::dot(from, to) / denom, -1.f, 1.f);
  return std::acos(d) * Rad2Deg;
}

std::string ToString(const Vector3& v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }
std::string ToString(const Quaternion& q) {
  return fmt::format("({:.5f}, {:.5f}, {:.5f}, {:.5f})", q.x, q.y, q.z, q.w);
}

}  // namespace Engine::Math
