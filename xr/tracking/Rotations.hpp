#pragma once
// The one place that fixes how rotations are read and built by the head trackers, the controllers
// and the rig. The world is left-handed: x right, y up, z forward. A pose's forward, up and right are
// its rotation applied to (0, 0, 1), (0, 1, 0) and (1, 0, 0). Angles are in degrees.
//
// - AngleAxis(a, axis) turns clockwise by a when looking along the axis: a positive angle about up
//   swings forward towards right (a turn to the right), a positive angle about right swings forward
//   downwards (a pitch down).
// - Euler angles apply z first, then x, then y: Euler(x, y, z) = AngleAxis(y, up) * AngleAxis(x,
//   right) * AngleAxis(z, forward). Read back, each angle lies in [0, 360): a pitch of 10 degrees
//   up reads as x = 350.
// - Products apply the right factor first: (a * b) * v turns v by b, then by a.
// - The look rotation of v has forward v and an up as close to world up as possible; straight up
//   and straight down continue the heading of 0 (up then points to -z and +z), the zero vector
//   gives identity.
// - Normalising a zero vector gives the zero vector; angles between vectors are unsigned, 0 to 180.
#include "engine/Math.hpp"

namespace Orvanta::Rotations {

using Engine::Quaternion;
using Engine::Vector3;

inline Vector3 Forward(const Quaternion& q) { return q * Engine::Math::forward; }
inline Vector3 Up(const Quaternion& q) { return q * Engine::Math::up; }
inline Vector3 Right(const Quaternion& q) { return q * Engine::Math::right; }

inline Quaternion Identity() { return Engine::Math::Identity(); }
inline Quaternion AngleAxis(float degrees, const Vector3& axis) { return Engine::Math::AngleAxis(degrees, axis); }
inline Quaternion Euler(float x, float y, float z) { return Engine::Math::Euler(x, y, z); }
inline Quaternion Euler(const Vector3& e) { return Engine::Math::Euler(e); }
// Each angle in [0, 360).
inline Vector3 EulerAngles(const Quaternion& q) { return Engine::Math::EulerAngles(q); }
// An angle in [0, 360) read as (-180, 180]: 350 is -10.
float Signed(float degrees);

// Zero for the zero vector (and for vectors shorter than 1e-5).
Vector3 Normalize(const Vector3& v);
// Unsigned angle in degrees (0 for a zero vector).
float Angle(const Vector3& from, const Vector3& to);
// Angle in degrees between two rotations (0 to 180).
float Angle(const Quaternion& a, const Quaternion& b);
Quaternion LookRotation(const Vector3& forward);

// The horizontal part (x, 0, z) normalised; zero when x and z are both 0.
Vector3 Horizontal(const Vector3& v);
// Angle of a direction above the horizon: positive looking up, negative looking down.
float Pitch(const Vector3& direction);
// Heading of a direction about world up: 0 along +z, 90 along +x (in [0, 360)).
float Heading(const Vector3& direction);

// Turns `current` towards `target` by at most maxDegrees and changes its length by at most
// maxLengthDelta; it never passes the target. Opposite directions turn about world up (or world
// right when they are vertical).
Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxDegrees, float maxLengthDelta);

// The device gyroscope's attitude (right-handed, as the sensor reports it) as a rotation of this
// world: the quaternion (x, y, -z, -w) turned by (90, 0, 0).
Quaternion FromGyroAttitude(const Quaternion& attitude);

}  // namespace Orvanta::Rotations
