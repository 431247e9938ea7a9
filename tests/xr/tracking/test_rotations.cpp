// The rotation conventions the head trackers rely on, each pinned by a hand-computed value.
#include <gtest/gtest.h>

#include <string>

#include "xr/tracking/Rotations.hpp"

using namespace Orvanta;
using Engine::Quaternion;
using Engine::Vector3;

namespace {

// Compares component by component, so a failure shows which axis is off. Callers widen the
// tolerance where angles are converted back and forth.
void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Sine and cosine of 45 degrees, the components of a unit vector halfway between two axes.
const float s45 = 0.70710678f;

}  // namespace

TEST(Rotations, AngleAxisSignsTurnRightAndPitchDown) {
  struct Case {
    const char* what;
    Quaternion rotation;
    Vector3 forward;
  };
  // Worked example: 30 about right takes (0, 0, 1) to (0, -sin 30, cos 30), which is (0, -0.5,
  // 0.866). The turn about forward can't show in this vector, so roll is checked through the up
  // axis below.
  const Case cases[] = {
      {"+90 about up turns right", Rotations::AngleAxis(90, Engine::Math::up), {1, 0, 0}},
      {"-90 about up turns left", Rotations::AngleAxis(-90, Engine::Math::up), {-1, 0, 0}},
      {"+30 about right pitches down", Rotations::AngleAxis(30, Engine::Math::right), {0, -0.5f, 0.8660254f}},
      {"-45 about right pitches up", Rotations::AngleAxis(-45, Engine::Math::right), {0, s45, s45}},
      {"+90 about forward keeps forward", Rotations::AngleAxis(90, Engine::Math::forward), {0, 0, 1}},
  };
  for (const Case& c : cases) ExpectNear(Rotations::Forward(c.rotation), c.forward, c.what);
  // Rolling +90 about forward brings up onto left: a clockwise turn seen along +z.
  ExpectNear(Rotations::Up(Rotations::AngleAxis(90, Engine::Math::forward)), {-1, 0, 0}, "roll");
  // Pins the third axis too: a right turn carries +x round to -z, which a mirrored convention
  // would get wrong.
  ExpectNear(Rotations::Right(Rotations::AngleAxis(90, Engine::Math::up)), {0, 0, -1}, "right after a right turn");
}

TEST(Rotations, EulerAppliesZThenXThenYAndReadsBackInZeroTo360) {
  // Pitch first, then heading: a view pitched 30 down and turned 90 right looks along +x, downwards.
  const Quaternion q = Rotations::Euler(30, 90, 0);
  // The pitch gives (0, -0.5, 0.866), then the turn moves the z part onto x. In the other order
  // the pitch about x would leave the view level along +x.
  ExpectNear(Rotations::Forward(q), {0.8660254f, -0.5f, 0}, "pitch then heading");
  const Quaternion product = Rotations::AngleAxis(90, Engine::Math::up) * Rotations::AngleAxis(30, Engine::Math::right);
  EXPECT_LT(Rotations::Angle(q, product), 1e-2f) << "products apply the right factor first";

  struct Case {
    Vector3 euler, expected;
  };
  // Each angle returns as its equivalent in 0 to 360: -10 becomes 350 and 400 becomes 40. The
  // pitches stay within 90 of level, where the angles read back are not ambiguous.
  const Case cases[] = {
      {{-10, 0, 0}, {350, 0, 0}},
      {{0, -90, 0}, {0, 270, 0}},
      {{20, 400, -5}, {20, 40, 355}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    ExpectNear(Rotations::EulerAngles(Rotations::Euler(c.euler)), c.expected, "euler " + Engine::Math::ToString(c.euler),
               2e-3f);
  }
  // The signed range excludes -180 and includes 180: 350 - 360 = -10, 180 is kept, and -190 + 360
  // = 170.
  EXPECT_FLOAT_EQ(Rotations::Signed(350), -10);
  EXPECT_FLOAT_EQ(Rotations::Signed(180), 180);
  EXPECT_FLOAT_EQ(Rotations::Signed(-190), 170);
  EXPECT_FLOAT_EQ(Rotations::Signed(45), 45);
}

TEST(Rotations, LookRotationKeepsUpAndContinuesTheHeadingAtThePoles) {
  struct Case {
    const char* what;
    Vector3 direction, forward, up;
  };
  // At the poles the world's up can't serve as a reference. The expected up is what a view from +z
  // carries along when it pitches there: back to -z when looking up, on to +z when looking down.
  // Length is ignored, and a zero direction gives identity.
  const Case cases[] = {
      {"ahead", {0, 0, 2}, {0, 0, 1}, {0, 1, 0}},
      {"right", {1, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      {"up and ahead", {0, 1, 1}, {0, s45, s45}, {0, s45, -s45}},
      {"straight up", {0, 3, 0}, {0, 1, 0}, {0, 0, -1}},
      {"straight down", {0, -1, 0}, {0, -1, 0}, {0, 0, 1}},
      {"zero", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    // Forward and up together fix the whole rotation, so a wrong roll can't slip through.
    const Quaternion q = Rotations::LookRotation(c.direction);
    ExpectNear(Rotations::Forward(q), c.forward, std::string(c.what) + " forward");
    ExpectNear(Rotations::Up(q), c.up, std::string(c.what) + " up");
  }
}

TEST(Rotations, DirectionsAnglesAndTurnsTowards) {
  // A zero vector must not be divided by its length, which would spread NaN into the rotations
  // built from it.
  ExpectNear(Rotations::Normalize({0, 0, 0}), {0, 0, 0}, "zero stays zero");
  ExpectNear(Rotations::Normalize({3, 0, 4}), {0.6f, 0, 0.8f}, "unit");
  ExpectNear(Rotations::Horizontal({0, 5, 0}), {0, 0, 0}, "vertical has no horizontal part");
  ExpectNear(Rotations::Horizontal({1, 5, 1}), {s45, 0, s45}, "horizontal part");
  EXPECT_NEAR(Rotations::Angle(Vector3(0, 0, 1), Vector3(0, 0, -1)), 180, 1e-3);
  EXPECT_NEAR(Rotations::Angle(Vector3(1, 0, 0), Vector3(0, -1, 0)), 90, 1e-3) << "unsigned";
  // No angle is defined against a zero vector; the result is 0, not NaN.
  EXPECT_EQ(Rotations::Angle(Vector3(0, 0, 0), Vector3(1, 0, 0)), 0);
  EXPECT_NEAR(Rotations::Pitch({0, 1, 1}), 45, 1e-3);
  EXPECT_NEAR(Rotations::Pitch({0, -1, 0}), -90, 1e-3);
  // Headings count clockwise seen from above, from +z, and stay positive: left is 270, not -90.
  EXPECT_NEAR(Rotations::Heading({1, 0, 0}), 90, 1e-3);
  EXPECT_NEAR(Rotations::Heading({-1, 0, 0}), 270, 1e-3);
  EXPECT_NEAR(Rotations::Heading({0, 0, -1}), 180, 1e-3);

  // Turning towards a target by at most the limit, never past it.
  ExpectNear(Rotations::RotateTowards({0, 0, 1}, {1, 0, 0}, 30, 1), {0.5f, 0, 0.8660254f}, "30 of 90");
  // The target is 90 away, so the limit of 120 must stop there and not swing past.
  ExpectNear(Rotations::RotateTowards({0, 0, 1}, {1, 0, 0}, 120, 1), {1, 0, 0}, "limit beyond the target");
  // Opposite directions have no unique turning plane; the axis is fixed to up, so 90 degrees from
  // +z lands on +x.
  ExpectNear(Rotations::RotateTowards({0, 0, 1}, {0, 0, -1}, 90, 1), {1, 0, 0}, "opposite turns about up");
  // The direction already matches, so only the length changes: from 1 towards 3 by at most 1.
  ExpectNear(Rotations::RotateTowards({0, 0, 1}, {0, 0, 3}, 10, 1), {0, 0, 2}, "length by at most the delta");
}

TEST(Rotations, TheGyroscopeAttitudeIsMirroredInZAndTurnedUpright) {
  // A phone lying flat, screen up (the sensor's identity): its camera looks at the floor.
  ExpectNear(Rotations::Forward(Rotations::FromGyroAttitude(Rotations::Identity())), {0, -1, 0}, "flat phone");
  // The phone stood upright (sensor: 90 about its x axis, right-handed) looks ahead.
  const Quaternion upright(std::cos(45 * Engine::Math::Deg2Rad), std::sin(45 * Engine::Math::Deg2Rad), 0, 0);
  // Standing the phone up cancels the flat pose's downward view, so both samples together pin the
  // fixed turn between sensor and camera.
  ExpectNear(Rotations::Forward(Rotations::FromGyroAttitude(upright)), {0, 0, 1}, "upright phone", 1e-3f);
  // Turning the upright phone left about the sensor's vertical axis (+z of the sensor, counter-clockwise
  // seen from above) turns the view left.
  const Quaternion turnedLeft = Quaternion(std::cos(15 * Engine::Math::Deg2Rad), 0, 0, std::sin(15 * Engine::Math::Deg2Rad)) * upright;
  const Vector3 f = Rotations::Forward(Rotations::FromGyroAttitude(turnedLeft));
  // A 30 degree left turn gives x = -sin 30 = -0.5. The bound of -0.4 checks the side and rough
  // size; a missing z mirror would give a positive x.
  EXPECT_LT(f.x, -0.4f) << Engine::Math::ToString(f);
  EXPECT_NEAR(f.y, 0, 1e-3);
}
