#pragma once
// The bending of a flat layout onto a cylinder or a sphere around a view centre, keeping the arc
// length: a point a from the plane centre ends a / R radians around the sphere of radius R.
#include "engine/Math.hpp"

namespace Orvanta::Curve {

// u turned towards v by at most angle radians in the plane of the two, never past v; a negative
// angle turns u away from v. The result has unit length.
Engine::Vector3 TurnTowards(const Engine::Vector3& u, const Engine::Vector3& v, float angle);

// The point s of the plane through planeCenter (square to planeCenter - sphereCenter) moved onto
// the sphere around sphereCenter through planeCenter, at the same arc length from planeCenter.
Engine::Vector3 PlaneToSphere(const Engine::Vector3& s, const Engine::Vector3& planeCenter,
                              const Engine::Vector3& sphereCenter);

struct Pose {
  Engine::Vector3 position{0, 0, 0};
  Engine::Quaternion rotation{1, 0, 0, 0};
};

// A whole pose bent the same way: the point of the plane nearest to it moved onto the sphere, the
// pose turned with the surface and kept at its distance in front of or behind it. A pose at the
// exact origin is returned unchanged.
Pose PlaneToSphere(const Pose& pose, const Engine::Vector3& planeCenter, const Engine::Vector3& sphereCenter);

}  // namespace Orvanta::Curve
