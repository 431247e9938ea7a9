// Head tracking: the combined tracker's pitch limits and give-back, drag directions, the stabiliser,
// the device adjuster's sweep over the pole, re-centring and the gyroscope, with hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Application.hpp"
#include "engine/platform/XRLayer.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/xr/XRTestSupport.hpp"
#include "xr/tracking/HeadTracking.hpp"
#include "xr/tracking/Rotations.hpp"

using namespace Orvanta;
using namespace OrvantaTest;
using Engine::Quaternion;
using Engine::Vector3;
namespace R = Orvanta::Rotations;

namespace {

// A pose looking at the heading (degrees right of +z) and pitch (degrees up).
Quaternion Look(float heading, float pitchUp) { return R::Euler(-pitchUp, heading, 0); }

// Reads only the forward direction, so roll is invisible here and a view tipped past straight up
// reads as 180 minus its pitch: 100 up comes back as 80.
float PitchOf(const Quaternion& q) { return R::Pitch(R::Forward(q)); }
// Folds the 0 to 360 heading into a signed one, so left is negative: 330 reads as -30.
float HeadingOf(const Quaternion& q) { return R::Signed(R::Heading(R::Forward(q))); }

// The camera of the cardboard and smartphone templates: device, finger and final poses beside the
// camera, which carries the combined tracker.
struct Tracked {
  // Builds the rig so that the tracker first becomes active with its pose references already set:
  // the camera object is switched off before the component is added and switched on after the last
  // assignment.
  Tracked(bool withAdjust = false) {
    root = Engine::GameObject::Create("CameraRoot");
    device = Engine::GameObject::Create("DevicePose", root->transform())->transform();
    finger = Engine::GameObject::Create("FingerPose", root->transform())->transform();
    final = Engine::GameObject::Create("FinalPose", root->transform())->transform();
    Engine::GameObject* cameraObject = Engine::GameObject::Create("Camera", root->transform());
    cameraObject->SetActive(false);
    tracker = cameraObject->AddComponent<CombinedHeadTracker>();
    tracker->devicePose = device;
    tracker->fingerPose = finger;
    tracker->finalPose = final;
    // Optional stage. Without the flag devicePoseAdjust is left unassigned and the tracker works
    // from the device pose alone.
    if (withAdjust) tracker->devicePoseAdjust = Engine::GameObject::Create("Adjusted", root->transform())->AddComponent<DeviceHeadAdjust>();
    cameraObject->SetActive(true);
    camera = cameraObject->transform();
  }
  // Plain pointers: the struct has no destructor and frees nothing. Each test declares its
  // AppWorld first, so the world outlives the rig.
  Engine::GameObject* root;
  // All four are siblings under the unrotated root, so local rotations can be compared directly,
  // and turning a pose reaches the camera through the tracker, not through parenting.
  Engine::Transform *device, *finger, *final, *camera;
  CombinedHeadTracker* tracker;
};

}  // namespace

TEST(CombinedHeadTracker, TheFingerPitchStaysFiveDegreesFromThePolesAndGivesBackTheExcess) {
  // All values are degrees up. fingerAfter is the pitch left in the finger pose once the excess
  // has been taken back out of it.
  struct Case {
    const char* what;
    float devicePitch, fingerPitch;
    float finalPitch, fingerAfter;
  };
  // The excess is the sum of both pitches beyond 85 either way. Device 60 plus finger 40 is 100,
  // so 15 is returned and the finger keeps 25; -30 plus -70 overshoots by -15 and leaves -55.
  const Case cases[] = {
      {"level device, 80 up stays", 0, 80, 80, 80},
      {"level device, 88 up is cut to 85 and the finger gives back 3", 0, 88, 85, 85},
      {"level device, 88 down is cut to 85 down", 0, -88, -85, -85},
      {"device 60 up, the finger adds at most 25", 60, 40, 85, 25},
      {"device 30 down, the finger lowers by at most 55", -30, -70, -85, -55},
      {"an excess of 0.05 or less is not fed back", 0, 85.04f, 85, 85.04f},
  };
  for (const Case& c : cases) {
    // A new world for each case, because the give-back rewrites the finger pose and would leak
    // into the next one.
    AppWorld world;
    Tracked t;
    t.device->SetLocalRotation(Look(0, c.devicePitch));
    t.finger->SetLocalRotation(Look(0, c.fingerPitch));
    world.host.Step();
    EXPECT_NEAR(PitchOf(t.final->localRotation()), c.finalPitch, 0.02) << c.what;
    EXPECT_NEAR(PitchOf(t.camera->localRotation()), c.finalPitch, 0.02) << c.what << ": the camera copies it";
    // The tolerance of 0.02 is finer than the 0.04 excess of the last case, so feeding that excess
    // back would fail here.
    EXPECT_NEAR(PitchOf(t.finger->localRotation()), c.fingerAfter, 0.02) << c.what;
  }
}

TEST(CombinedHeadTracker, HeadingsAddAndTheDevicePitchStaysWithoutFingerControl) {
  AppWorld world;
  Tracked t;
  t.device->SetLocalRotation(Look(30, 20));
  t.finger->SetLocalRotation(Look(-50, 10));
  world.host.Step();  // right in the first frame: the pitch axis is the new heading's right
  // Headings and pitches add separately: 30 - 50 = -20 and 20 + 10 = 30.
  EXPECT_NEAR(HeadingOf(t.camera->localRotation()), -20, 0.05);
  EXPECT_NEAR(PitchOf(t.camera->localRotation()), 30, 0.05);
  // A plain product of the two tilted rotations would lift the right axis off the horizontal,
  // although both inputs are free of roll.
  EXPECT_NEAR(R::Right(t.camera->localRotation()).y, 0, 1e-4) << "no roll";

  t.tracker->SetFingerTrackerEnable(false);
  // The finger pose is cleared by the call itself, before another frame has run.
  EXPECT_EQ(t.finger->localRotation(), R::Identity());
  t.finger->SetLocalRotation(Look(90, 40));  // ignored now
  world.host.Step();
  EXPECT_NEAR(HeadingOf(t.camera->localRotation()), 30, 0.05);
  EXPECT_NEAR(PitchOf(t.camera->localRotation()), 20, 0.05);
}

TEST(CombinedHeadTracker, CenteringTurnsTheFingerPoseSoTheViewLooksAhead) {
  AppWorld world;
  Tracked t;
  t.device->SetLocalRotation(Look(40, 20));
  t.finger->SetLocalRotation(Look(10, -5));
  world.host.Step();
  // The view stands at 50 right and 15 up here. As the angles add, the finger pose must end up
  // cancelling the device's 40 right and 20 up.
  t.tracker->CenterActualView();
  world.host.Step(2);
  const Vector3 f = R::Forward(t.camera->localRotation());
  EXPECT_NEAR(f.x, 0, 1e-3);
  EXPECT_NEAR(f.y, 0, 1e-3);
  EXPECT_NEAR(f.z, 1, 1e-3);

  // With finger control off nothing changes.
  t.tracker->enableFingerControl = false;
  // Compared exactly and without a frame in between, since the call itself must leave the pose
  // untouched.
  const Quaternion before = t.finger->localRotation();
  t.tracker->CenterActualView();
  EXPECT_EQ(t.finger->localRotation(), before);
}

TEST(CombinedHeadTracker, TheStabiliserFreezesSmallDifferencesAndCatchesUpOnLargeOnes) {
  AppWorld world;
  Tracked t;
  t.tracker->stabilise = true;
  // Leaves the device as the one source of movement, so the angle between camera and target is
  // known.
  t.tracker->enableFingerControl = false;
  t.device->SetLocalRotation(Look(1, 0));
  world.host.Step();
  EXPECT_EQ(t.tracker->camSpeed(), 0) << "1 degree: 0.3 x 1/30 stays below 0.03";
  EXPECT_EQ(t.camera->localRotation(), R::Identity());

  // The camera is still at identity, so the gap is the full 60 degrees. The speed goes from 0 by
  // 0.3 of the way to its target of 1.
  t.device->SetLocalRotation(Look(60, 0));
  world.host.Step();
  EXPECT_NEAR(t.tracker->camSpeed(), 0.3, 1e-4) << "30 degrees or more: the target speed is 1";
  float previous = t.tracker->camSpeed();
  for (int i = 0; i < 4; ++i) {
    world.host.Step();
    // The speed may drop as the gap closes, but in these four frames it must keep at least half of
    // its previous value.
    EXPECT_GE(t.tracker->camSpeed(), previous * 0.5f);
    previous = t.tracker->camSpeed();
  }
  EXPECT_GT(HeadingOf(t.camera->localRotation()), 50) << "caught up most of the way in five frames";
  world.host.Step(60);
  // Not an exact match: small differences are frozen, so the camera may stop short of 60.
  EXPECT_LT(std::abs(HeadingOf(t.camera->localRotation()) - 60), 2.f) << "and rests within the frozen band";
}

TEST(CombinedHeadTracker, HardwareOnlyCopiesTheRawDeviceRotationToTheFinalPose) {
  AppWorld world;
  LogCapture log;
  Tracked t;
  t.tracker->SetHardwareOnly(true);
  // 88 is above the combined path's limit of 85, so a clamp applied here would show up as a 3
  // degree error.
  t.device->SetLocalRotation(Look(25, 88));  // no pitch limit on this path
  t.finger->SetLocalRotation(Look(90, 0));
  world.host.Step();
  EXPECT_LT(R::Angle(t.final->localRotation(), Look(25, 88)), 1e-2f);
  EXPECT_EQ(t.camera->localRotation(), R::Identity()) << "on the headset's platform the XR layer turns the camera";

  // With no device pose the getter must fall back to identity and log once. The count covers the
  // whole test, so the frame above must not have logged it either.
  t.tracker->devicePose.Reset();
  EXPECT_EQ(t.tracker->GetDeviceRotation(), R::Identity());
  EXPECT_EQ(log.Count(Engine::LogType::Error, "Device tracker transform is null!"), 1);
}

TEST(FingerHeadTracker, ADragToTheRightTurnsTheViewLeftAndADragUpPitchesItDown) {
  AppWorld world;
  // Fixes the scale from pixels to degrees: 100 px is a quarter inch here, which makes 20 degrees
  // an inch.
  Engine::Application::profile().dpi = 400;
  auto* finger = Engine::GameObject::Create("Finger")->AddComponent<FingerHeadTracker>();
  finger->OnRawTouchMove({100, 0});  // 100 px at 400 dpi: 5 degrees
  EXPECT_NEAR(HeadingOf(finger->transform()->localRotation()), -5, 1e-3);
  finger->OnRawTouchMove({0, 100});
  EXPECT_NEAR(PitchOf(finger->transform()->localRotation()), -5, 1e-3) << "a positive value pitches down";
  EXPECT_NEAR(HeadingOf(finger->transform()->localRotation()), -5, 1e-3);
  // Drags accumulate: -200 px adds 10 to the heading of -5, and -300 px adds 15 to the pitch of
  // -5.
  finger->OnRawTouchMove({-200, -300});
  EXPECT_NEAR(HeadingOf(finger->transform()->localRotation()), 5, 1e-3);
  EXPECT_NEAR(PitchOf(finger->transform()->localRotation()), 10, 1e-3);

  // A pose given as the finger pose turns instead of its own transform.
  Engine::Transform* pose = Engine::GameObject::Create("Pose")->transform();
  // The new pose starts from identity, so the drag gives 5. Carrying over the 5 degrees already
  // turned would give 10.
  finger->fingerPose = pose;
  finger->OnRawTouchMove({-100, 0});
  EXPECT_NEAR(HeadingOf(pose->localRotation()), 5, 1e-3);
}

TEST(FingerHeadTracker, TheViewTurnsWithDragsThroughTheCombinedTrackerUpToEightyFiveDegrees) {
  AppWorld world;
  Engine::Application::profile().dpi = 400;
  Tracked t;
  // No finger pose is assigned, so the drags turn this object's own transform, which is the one
  // the combined tracker reads and corrects.
  auto* finger = t.finger->gameObject()->AddComponent<FingerHeadTracker>();
  // Twenty drags ask for 100 degrees. The limit is reached after 17, and the last three are each
  // taken back in the same frame.
  for (int i = 0; i < 20; ++i) {
    finger->OnRawTouchMove({0, -100});  // drags down: the view pitches up by 5 each
    world.host.Step();
  }
  EXPECT_NEAR(PitchOf(t.camera->localRotation()), 85, 0.05) << "the combined tracker's limit";
  EXPECT_NEAR(PitchOf(t.finger->localRotation()), 85, 0.05) << "the finger pose gave the rest back";
  // Depends on the give-back: a finger pose left at 100 would need four such drags before the view
  // reached 80.
  finger->OnRawTouchMove({0, 100});
  world.host.Step();
  EXPECT_NEAR(PitchOf(t.camera->localRotation()), 80, 0.05) << "and comes down at once";
}

TEST(DeviceHeadAdjust, ASweepOverThePoleStaysContinuousAndUpright) {
  for (const float heading : {0.f, 30.f, -120.f}) {
    AppWorld world;
    auto* adjust = Engine::GameObject::Create("Adjusted")->AddComponent<DeviceHeadAdjust>();
    Engine::Transform* raw = Engine::GameObject::Create("Raw")->transform();
    // Zero marks "no sample yet"; a forward direction has length 1 and can't be mistaken for it.
    Vector3 last(0, 0, 0);
    // Pitching up from 60 over the top to 60 on the other side (upside down, looking back).
    for (float pitch = 60; pitch <= 120.f; pitch += 1.f) {
      // The right factor applies first: pitch about the local right axis, then heading. Beyond 90
      // the raw up axis points downwards, with y = -0.5 at 120.
      raw->SetLocalRotation(R::Euler(0, heading, 0) * R::AngleAxis(-pitch, Engine::Math::right));
      adjust->AdjustUpdate(raw);
      const Quaternion q = adjust->transform()->localRotation();
      const Vector3 f = R::Forward(q);
      const std::string where = "heading " + std::to_string(heading) + " pitch " + std::to_string(pitch);
      EXPECT_NEAR(PitchOf(q), pitch <= 90 ? pitch : 180 - pitch, 0.05) << where;
      // Straight up has no heading, and beyond it the view faces the opposite way, so the last
      // pitch checked is 89.
      if (pitch < 89.5f) {
        EXPECT_NEAR(HeadingOf(q), heading, 0.1) << where;
      }
      EXPECT_GE(R::Up(q).y, -1e-4f) << where << ": never upside down";
      if (last != Vector3(0, 0, 0)) {
        // The raw pose moves 1 degree a step, so a snap at the pole would exceed this bound.
        EXPECT_LT(R::Angle(last, f), 1.1f) << where;
      }
      last = f;
    }
  }
  // A vertical direction has no horizontal part and gives zero instead of a division by zero.
  EXPECT_EQ(DeviceHeadAdjust::GetHorizontalVector({0, 1, 0}, false), Vector3(0, 0, 0));
  // Drops y, scales (3, 4) by its length of 5 and, with the flag set, reverses the result.
  const Vector3 h = DeviceHeadAdjust::GetHorizontalVector({3, 1, 4}, true);
  EXPECT_NEAR(h.x, -0.6, 1e-5);
  EXPECT_NEAR(h.z, -0.8, 1e-5);
}

TEST(CombinedHeadTracker, WithTheAdjusterAPitchSweepOverThePoleTurnsTheViewSmoothly) {
  AppWorld world;
  Tracked t(true);
  t.tracker->enableFingerControl = false;
  Vector3 last(0, 0, 0);
  for (float pitch = 50; pitch <= 130.f; pitch += 1.f) {
    t.device->SetLocalRotation(R::AngleAxis(-pitch, Engine::Math::right));
    world.host.Step();
    const Vector3 f = R::Forward(t.camera->localRotation());
    if (last != Vector3(0, 0, 0)) {
      // At the 85 degree limit, flipping the heading by 180 in one frame would move the view
      // direction by 10 degrees, so the turn has to be spread over several frames.
      EXPECT_LT(R::Angle(last, f), 1.1f) << "pitch " << pitch;
    }
    EXPECT_LE(PitchOf(t.camera->localRotation()), 85.05f) << "pitch " << pitch;
    last = f;
  }
}

TEST(DeviceHeadTracker, CopiesTheHeadNodeAndRecentresThreeFramesAfterStart) {
  AppWorld world;
  // The counter is shared by the whole process, so the test measures the increase and not the
  // value.
  const int before = Engine::XR::XRLayer::recenterCount();
  Engine::XR::XRNodeState head;
  head.nodeType = Engine::XR::XRNode::Head;
  head.tracked = true;
  head.rotation = Look(15, 10);
  Engine::XR::XRLayer::AddNode(head);
  auto* tracker = Engine::GameObject::Create("Device")->AddComponent<DeviceHeadTracker>();
  world.host.Step(3);
  EXPECT_EQ(Engine::XR::XRLayer::recenterCount(), before);
  world.host.Step();
  EXPECT_EQ(Engine::XR::XRLayer::recenterCount(), before + 1);
  EXPECT_LT(R::Angle(tracker->transform()->localRotation(), Look(15, 10)), 1e-3f);
  // The node list is static as well; a head left in it would still be there for later tests.
  Engine::XR::XRLayer::RemoveNode(Engine::XR::XRNode::Head);
}

TEST(Gyroscope, TheTrackerFollowsTheScriptedAttitudeAndAMissingGyroscopeGivesIdentity) {
  AppWorld world;
  DeviceGyroscope::ResetForTests();
  auto* tracker = Engine::GameObject::Create("Phone")->AddComponent<GyroHeadTracker>();
  world.host.Step();
  EXPECT_TRUE(DeviceGyroscope::enabled()) << "the processor switched it on";
  // Upright, turned 30 degrees left about the vertical.
  const float h = 15 * Engine::Math::Deg2Rad;
  // Components run w, x, y, z and take half angles: 45 stands for 90 degrees about x, and h for 30
  // degrees about z.
  const Quaternion upright(std::cos(45 * Engine::Math::Deg2Rad), std::sin(45 * Engine::Math::Deg2Rad), 0, 0);
  DeviceGyroscope::SetAttitude(Quaternion(std::cos(h), 0, 0, std::sin(h)) * upright);
  world.host.Step();
  EXPECT_NEAR(HeadingOf(tracker->transform()->localRotation()), -30, 0.05);
  EXPECT_NEAR(PitchOf(tracker->transform()->localRotation()), 0, 0.05);

  // The attitude set above must not linger: without a gyroscope the tracker returns to identity,
  // which looks straight down.
  DeviceGyroscope::SetAvailable(false);
  world.host.Step();
  EXPECT_LT(R::Angle(tracker->transform()->localRotation(), R::Euler(90, 0, 0)), 1e-3f)
      << "identity attitude: the flat phone's view";
  DeviceGyroscope::ResetForTests();
}

TEST(Gyroscope, TheNoneProcessorIsIdentityAndTheGyroCameraHelperGoesWithIt) {
  AppWorld world;
  CameraProcessor_None none;
  EXPECT_EQ(none.FrameRotation(), R::Identity());

  auto* camera = Engine::GameObject::Create("GyroCamera")->AddComponent<GyroCamera>();
  world.host.Step();
  Engine::Ref<Engine::GameObject> helper(Engine::GameObject::Find("GyroRaw"));
  // Stops here if the helper was never found; otherwise the final check would pass without proving
  // anything.
  ASSERT_TRUE(helper.IsAlive());
  // Only the camera's object is destroyed, so the helper has to disappear as a consequence. The
  // reference is kept to observe that after the next frame.
  Engine::Object::Destroy(camera->gameObject());
  world.host.Step();
  EXPECT_FALSE(helper.IsAlive());
  DeviceGyroscope::ResetForTests();
}
