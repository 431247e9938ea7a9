#pragma once
// A ray: an origin and a direction of unit length.
#include <limits>
#include <utility>

#include "engine/Math.hpp"

namespace Engine {

struct Ray {
  Vector3 origin{0, 0, 0};
  Vector3 direction{0, 0, 1};

  Ray() = default;
  // The direction is normalised; a zero direction becomes forward (+z).
  Ray(const Vector3& o, const Vector3& d) : origin(o), direction(glm::length(d) > 1e-12f ? glm::normalize(d) : Math::forward) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The part [tNear, tFar] of the line origin + t * dir inside an axis-aligned box (dir need not be of
// unit length); axis and sign (-1: the low face) of the face entered at tNear, axis -1 when the
// line is inside on every axis for all t. False when the line misses the box.
struct BoxSpan {
  float tNear = -std::numeric_limits<float>::infinity();
  float tFar = std::numeric_limits<float>::infinity();
  int axis = -1;
  float sign = 0;
};
inline bool IntersectAxisBox(const Vector3& o, const Vector3& d, const Vector3& lo, const Vector3& hi, BoxSpan& s) {
  for (int a = 0; a < 3; ++a) {
    if (d[a] == 0.f) {
      if (o[a] < lo[a] || o[a] > hi[a]) return false;
      continue;
    }
    const float inv = 1.f / d[a];
    float t0 = (lo[a] - o[a]) * inv, t1 = (hi[a] - o[a]) * inv;
    float sign = -1.f;
    if (t0 > t1) {
      std::swap(t0, t1);
      sign = 1.f;
    }
    if (t0 > s.tNear) {
      s.tNear = t0;
      s.axis = a;
      s.sign = sign;
    }
    if (t1 < s.tFar) s.tFar = t1;
    if (s.tNear > s.tFar) return false;
  }
  return true;
}

// Where a ray enters a sphere: false when it misses it or points away; `inside` when it starts
// within it (t is then 0).
inline bool IntersectSphere(const Ray& ray, const Vector3& centre, float radius, float& t, bool& inside) {
  const Vector3 oc = ray.origin - centre;
  const float cc = glm::dot(oc, oc) - radius * radius;
  inside = cc <= 0.f;
  if (inside) {
    t = 0;
    return true;
  }
  const float b = glm::dot(oc, ray.direction);
  const float disc = b * b - cc;
  if (b >= 0.f || disc < 0.f) return false;
  t = -b - std::sqrt(disc);
  return true;
}

// The direction, in the view's own space (looking along +z, y up, x right), of the ray through a
// screen point: point and screen size in pixels with the origin at the lower left corner, the
// view's vertical field of view in degrees. The centre of the screen gives +z; a point right of it
// turns the ray towards +x, a point above it towards +y. Unit length.
inline Vector3 ViewDirectionThroughScreenPoint(Vector2 point, Vector2 screenSize, float verticalFovDegrees) {
  if (screenSize.x <= 0 || screenSize.y <= 0) return Math::forward;
  const float tanHalf = std::tan(verticalFovDegrees * 0.5f * Math::Deg2Rad);
  const float aspect = screenSize.x / screenSize.y;
  const float x = (2.f * point.x / screenSize.x - 1.f) * tanHalf * aspect;
  const float y = (2.f * point.y / screenSize.y - 1.f) * tanHalf;
  return glm::normalize(Vector3(x, y, 1.f));
}

}  // namespace Engine
