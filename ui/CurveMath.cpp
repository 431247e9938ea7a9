/*
 * Bends flat points and poses onto a sphere by turning direction vectors. The point version of
 * PlaneToSphere turns its distance from the plane centre into an angle and lets TurnTowards find
 * the direction from the sphere centre. The pose version splits off the height above the plane,
 * bends the foot point and turns the rest along.
 */
#include "ui/CurveMath.hpp"

#include <algorithm>
#include <cmath>

namespace Orvanta::Curve {

namespace {

// Any unit vector square to u (u of unit length).
Engine::Vector3 AnyPerpendicular(const Engine::Vector3& u) {
  // The cross product shrinks to nothing for parallel vectors, so a u close to the y axis is
  // crossed with the x axis instead.
  const Engine::Vector3 other = std::fabs(u.y) < 0.9f ? Engine::Vector3(0, 1, 0) : Engine::Vector3(1, 0, 0);
  return glm::normalize(glm::cross(u, other));
}

}  // namespace

Engine::Vector3 TurnTowards(const Engine::Vector3& u, const Engine::Vector3& v, float angle) {
  const Engine::Vector3 a = Engine::Math::Normalized(u);
  const Engine::Vector3 b = Engine::Math::Normalized(v);
  if (glm::dot(a, a) == 0.f) return a;
  if (glm::dot(b, b) == 0.f) return a;
  const float cosPhi = std::clamp(glm::dot(a, b), -1.f, 1.f);
  const float phi = std::acos(cosPhi);
  Engine::Vector3 w = b - cosPhi * a;
  // w is the part of b square to a. It vanishes when the two are parallel or opposite, and
  // normalizing it would then divide by zero.
  w = glm::dot(w, w) > 1e-12f ? glm::normalize(w) : AnyPerpendicular(a);
  // The cap works on the upper side alone, so a negative angle passes through and turns away from
  // v.
  const float turn = std::min(angle, phi);
  return glm::normalize(std::cos(turn) * a + std::sin(turn) * w);
}

Engine::Vector3 PlaneToSphere(const Engine::Vector3& s, const Engine::Vector3& planeCenter,
                              const Engine::Vector3& sphereCenter) {
  const Engine::Vector3 d = s - planeCenter;
  const float radius = glm::length(planeCenter - sphereCenter);
  if (radius <= 0.f) return s;
  const float theta = glm::length(d) / radius;
  // TurnTowards stops at its target, so turning from the centre direction towards d could not pass
  // a quarter circle. Past 1 radian the turn starts at d instead: with radius 2 and distance 4,
  // theta is 2 and d turns about 0.43 further, to the far side. Between 1 and a quarter circle the
  // angle is negative and turns back.
  const Engine::Vector3 direction =
      theta > 1.f ? TurnTowards(d, sphereCenter - planeCenter, theta - 1.5707963267948966f)
                  : TurnTowards(planeCenter - sphereCenter, d, theta);
  return sphereCenter + direction * radius;
}

Pose PlaneToSphere(const Pose& pose, const Engine::Vector3& planeCenter, const Engine::Vector3& sphereCenter) {
  if (pose.position == Engine::Vector3(0, 0, 0)) return pose;
  const Engine::Vector3 axis = sphereCenter - planeCenter;
  const float radius = glm::length(axis);
  if (radius <= 0.f) return pose;
  const Engine::Vector3 normal = axis / radius;
  // The foot of the perpendicular from the pose to the plane; off below is the signed height that
  // is left.
  const Engine::Vector3 onPlane = pose.position - glm::dot(pose.position - planeCenter, normal) * normal;
  const Engine::Vector3 off = pose.position - onPlane;
  const Engine::Vector3 moved = PlaneToSphere(onPlane, planeCenter, sphereCenter);
  // The rotation from the old surface normal to the new one. Applied to off as well, it keeps a
  // pose 0.1 above the plane 0.1 above the sphere.
  const Engine::Quaternion delta =
      glm::rotation(glm::normalize(planeCenter - sphereCenter), glm::normalize(moved - sphereCenter));
  return {moved + delta * off, delta * pose.rotation};
}

}  // namespace Orvanta::Curve
