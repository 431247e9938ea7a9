/*
 * Turns XR head node, finger drag and gyroscope input into local rotations for the camera's
 * transforms. In the combined path each frame copies the head rotation, derives a device pose with
 * a steady heading, merges it with the finger pose under pitch limits, and writes the result to
 * the camera directly or smoothed. The gyroscope path is separate: it reads one process-wide
 * state, either straight into a target or through OrbitGyroRotation, whose yaw calibration is
 * taken one second after start.
 */
#include "xr/tracking/HeadTracking.hpp"

#include <cmath>

#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/platform/XRLayer.hpp"
#include "foundation/util/MethodExtend.hpp"
#include "foundation/util/PlatformSpec.hpp"
#include "xr/input/ScreenInput.hpp"
#include "xr/tracking/Rotations.hpp"

namespace Orvanta {

using Engine::Quaternion;
using Engine::Transform;
using Engine::Vector3;
namespace R = Rotations;

// ---- the device gyroscope ----

namespace {
struct GyroState {
  bool available = true;
  bool enabled = false;
  Quaternion attitude{1, 0, 0, 0};
};
GyroState& Gyro() {
  static GyroState state;
  return state;
}
}  // namespace

bool DeviceGyroscope::available() { return Gyro().available; }
void DeviceGyroscope::SetAvailable(bool available) { Gyro().available = available; }
bool DeviceGyroscope::enabled() { return Gyro().enabled; }
void DeviceGyroscope::SetEnabled(bool enabled) { Gyro().enabled = enabled; }
// Returns the stored attitude even while switched off; GetRawGyro and OrbitGyroRotation substitute
// identity in that case.
Quaternion DeviceGyroscope::attitude() { return Gyro().attitude; }
void DeviceGyroscope::SetAttitude(const Quaternion& attitude) { Gyro().attitude = attitude; }
void DeviceGyroscope::ResetForTests() { Gyro() = GyroState{}; }

// ---- device tracker ----

void DeviceHeadTracker::OnCreate() {
  if (Engine::Application::isEditor()) Engine::Object::Destroy(this);
}

void DeviceHeadTracker::OnStart() { StartTask(RecenterTask()); }

Engine::Task DeviceHeadTracker::RecenterTask() {
  co_await Engine::WaitFrames(3);
  Recenter();
}

void DeviceHeadTracker::UpdateVRCamTrack() {
  for (const auto& node : Engine::XR::XRLayer::nodes()) {
    if (node.nodeType != Engine::XR::XRNode::Head) continue;
    transform()->SetLocalRotation(node.rotation);
    return;
  }
}

void DeviceHeadTracker::Recenter() { Engine::XR::XRLayer::Recenter(); }

// ---- device adjuster ----

Vector3 DeviceHeadAdjust::GetHorizontalVector(const Vector3& v, bool inverted) {
  const Vector3 h = R::Horizontal(v);
  return inverted ? -h : h;
}

// Near a pole the forward vector loses its horizontal direction while the top of the head still
// has one, so the heading moves from the first to the second as the device tilts. The result keeps
// the raw pitch but no roll.
void DeviceHeadAdjust::AdjustUpdate(const Transform* raw) {
  if (!raw) return;
  const Quaternion pose = raw->localRotation();
  const Vector3 fwd = R::Normalize(R::Forward(pose));
  Vector3 pole, top;
  bool inverted = false;
  if (fwd.y >= 0) {
    pole = Engine::Math::up;
    // Looking up, the top of the head leans backwards, so its opposite gives the heading; looking
    // down, the top itself does. The other sign of top.y means the device has tipped over the
    // pole.
    top = -R::Normalize(R::Up(pose));
    if (top.y > 0) {
      top.y = -top.y;
      inverted = true;
    }
  } else {
    pole = Engine::Math::down;
    top = R::Normalize(R::Up(pose));
    if (top.y < 0) {
      top.y = -top.y;
      inverted = true;
    }
  }
  // 0 with the device level, 1 at the pole.
  const float t = ZemkoLib::MethodExtend::Mapping(90.f - R::Angle(fwd, pole), 0.f, 90.f, 0.f, 1.f);
  const Vector3 hF = GetHorizontalVector(fwd, false);
  const Vector3 hT = GetHorizontalVector(top, false);
  const Vector3 zero(0, 0, 0);
  Vector3 heading;
  if (hT == zero) {
    heading = hF;
  } else if (hF == zero) {
    heading = hT;
  } else {
    const float a = R::Angle(hF, hT);
    // Upright with t = 0.5 and a = 40, forward turns 20 degrees towards the top. Inverted, the
    // turn starts at the top and shrinks to zero at the pole, so both cases meet there in hT.
    heading = inverted ? R::RotateTowards(hT, hF, (1.f - t) * (180.f - a), 1.f) : R::RotateTowards(hF, hT, t * a, 1.f);
  }
  transform()->SetLocalRotation(R::LookRotation(heading));
  // Then the raw pitch again, about its own right axis.
  const Quaternion headingOnly = transform()->localRotation();
  // Looking 30 degrees up, the angle to up is 60 and pitchUp is 30.
  const float pitchUp = 90.f - R::Angle(fwd, Engine::Math::up);
  transform()->SetLocalRotation(headingOnly * R::AngleAxis(-pitchUp, Engine::Math::right));
}

// ---- finger tracker ----

Transform* FingerHeadTracker::pose() const {
  Transform* t = fingerPose.Get();
  return t ? t : transform();
}

// Yaw multiplies on the left, about the parent's up axis, so a sideways drag adds no roll. At 400
// dpi, 200 pixels to the right make 10 degrees to the left.
void FingerHeadTracker::OnRawTouchMove(Engine::Vector2 delta) {
  Transform* target = pose();
  const Engine::Vector2 g = delta * 20.f / ScreenDpi();
  Quaternion rot = R::AngleAxis(-g.x, Engine::Math::up) * target->localRotation();
  const Vector3 up = R::Up(rot), forward = R::Forward(rot), right = R::Right(rot);
  float pitch = g.y;
  // A turn that tips the head further over stops when up is 5 degrees short of straight down. With
  // 12 degrees left, bound is 7 and a pitch of -10 becomes -7; pitching back is not cut.
  const float toDown = R::Angle(up, Engine::Math::down);
  if (toDown > 5.f) {
    const float bound = toDown - 5.f;
    if (std::abs(pitch) > bound) {
      if (pitch < 0 && forward.y > 0) pitch = -bound;
      else if (pitch > 0 && forward.y < 0) pitch = bound;
    }
  } else if ((pitch < 0 && forward.y > 0) || (pitch > 0 && forward.y < 0)) {
    pitch = 0;
  }
  target->SetLocalRotation(R::AngleAxis(pitch, right) * rot);
}

// ---- combined tracker ----

void CombinedHeadTracker::OnCreate() {
  if (Transform* f = finalPose.Get()) f->SetLocalRotation(R::Identity());
}

// Sampled once: an adjuster assigned after start still runs in OnFrame, but
// GetDeviceAdjustedTransform does not return its pose.
void CombinedHeadTracker::OnStart() { deviceAdjustExist_ = devicePoseAdjust.IsAlive(); }

void CombinedHeadTracker::OnFrame() {
  if (enableHardwareHeadTrack) {
    // Called here so that the head rotation is this frame's whatever order the components run in;
    // the adjuster must come after it.
    if (DeviceHeadTracker* tracker = headTracker.Get()) tracker->UpdateVRCamTrack();
    if (DeviceHeadAdjust* adjust = devicePoseAdjust.Get()) adjust->AdjustUpdate(devicePose.Get());
  }
  if (hardwareHeadTrackOnly) {
    RawHardwareUpdate();
    return;
  }
  CamCalcUpdate();
  if (stabilise) {
    StabiliseCamera();
  } else if (Transform* f = finalPose.Get()) {
    transform()->SetLocalRotation(f->localRotation());
  }
}

void CombinedHeadTracker::RawHardwareUpdate() {
  if (!enableHardwareHeadTrack) return;
  const Quaternion device = GetDeviceRotation();
  if (Transform* f = finalPose.Get()) f->SetLocalRotation(device);
  // Elsewhere the XR layer turns the camera itself.
  if (Engine::Application::isEditor() || ZemkoLib::PlatformSpec::IsApple()) transform()->SetLocalRotation(device);
}

// Within 45 degrees of a pole the top of the head gives the front; it points backwards when
// looking up, hence the sign. Elsewhere forward gives it, negated when upside down: a pose pitched
// up 150 degrees from +z has forward towards -z, yet its front stays +z.
Vector3 CombinedHeadTracker::CalculatePoseFrontHorizontal(const Quaternion& pose) {
  const Vector3 fwd = R::Normalize(R::Forward(pose));
  const Vector3 up = R::Up(pose);
  if (R::Angle(fwd, Engine::Math::up) < 45.f || R::Angle(fwd, Engine::Math::down) < 45.f) {
    const Vector3 h = R::Horizontal(up);
    return fwd.y < 0 ? h : -h;
  }
  const Vector3 h = R::Horizontal(fwd);
  return up.y < 0 ? -h : h;
}

void CombinedHeadTracker::CamCalcUpdate() {
  Transform* final = finalPose.Get();
  Transform* device = GetDeviceAdjustedTransform();
  Transform* finger = fingerPose.Get();
  if (!final || !device) return;
  const bool useFinger = enableFingerControl && finger;
  const Quaternion D = device->localRotation();
  const Quaternion F = useFinger ? finger->localRotation() : R::Identity();

  const Vector3 fingerFwd = useFinger ? R::Normalize(R::Forward(F)) : Engine::Math::forward;
  const Vector3 deviceFwd = R::Normalize(R::Forward(D));
  const Vector3 fingerFront = useFinger ? CalculatePoseFrontHorizontal(F) : Engine::Math::forward;
  const Vector3 deviceFront = CalculatePoseFrontHorizontal(D);

  // Heading of both, without roll.
  const Vector3 v = R::LookRotation(deviceFront) * fingerFront;
  // v holds the sum of both yaws: a device at 30 degrees and a finger pose at 20 give 50.
  Vector3 e = R::EulerAngles(R::LookRotation(v));
  const Quaternion heading = R::Euler(e.x, e.y, 0.f);

  // The finger's pitch, held 5 degrees away from straight up and straight down with the device's.
  float p = R::Angle(fingerFwd, fingerFront);
  if (fingerFwd.y < 0) p = -p;
  // With the device 60 degrees up, upper is 30 - 5 = 25 and lower is 5 - 150 = -145. A finger
  // pitch of 40 is cut to 25, and the combined pitch is 60 + 25 = 85.
  const float upper = R::Angle(deviceFwd, Engine::Math::up) - kPoleMargin;
  const float lower = kPoleMargin - R::Angle(deviceFwd, Engine::Math::down);
  // Signed like the cut, so that turning the finger pose by it removes just the surplus; otherwise
  // a drag back would first have to unwind that surplus before the view moved.
  float excess = 0;
  if (p > upper) {
    excess = p - upper;
    p = upper;
  } else if (p < lower) {
    excess = p - lower;
    p = lower;
  }
  float d = R::Angle(deviceFwd, deviceFront);
  if (deviceFwd.y < 0) d = -d;

  // The pitch turns about the right axis of this frame's heading (that of the final pose before the
  // update lags a turn by a frame and leaves the view rolled and off its heading for many frames).
  final->SetLocalRotation(R::AngleAxis(-(d + p), R::Right(heading)) * heading);
  // The finger pose gives back what the limit cut off.
  if (std::abs(excess) > kExcessFeedback && useFinger)
    finger->SetLocalRotation(R::AngleAxis(excess, R::Right(F)) * finger->localRotation());
}

// From rest, a difference of 15 degrees gives a target of 0.5, camSpeed_ becomes 0.15, and the
// view covers 15 percent of the gap, 2.25 degrees.
void CombinedHeadTracker::StabiliseCamera() {
  Transform* final = finalPose.Get();
  if (!final) return;
  const Quaternion own = transform()->localRotation();
  const float a = R::Angle(own, final->localRotation());
  const float target = ZemkoLib::MethodExtend::Mapping(a, 0.f, kStabiliseRange, 0.f, 1.f);
  camSpeed_ = Engine::Math::Lerp(camSpeed_, target, kStabiliseLerp);
  // From rest the target must reach 0.1, a difference of 3 degrees, before the view moves, so
  // small tremors leave it still.
  if (camSpeed_ < kStabiliseFreeze) camSpeed_ = 0;
  transform()->SetLocalRotation(Engine::Math::Slerp(own, final->localRotation(), camSpeed_));
}

// Resets the pose that CamCalcUpdate reads, so that after switching off no old device rotation
// stays in the merged view.
void CombinedHeadTracker::SetHardwareHeadTrackEnable(bool on) {
  enableHardwareHeadTrack = on;
  if (Transform* t = GetDeviceAdjustedTransform()) t->SetLocalRotation(R::Identity());
}

void CombinedHeadTracker::SetFingerTrackerEnable(bool on) {
  if (Transform* f = fingerPose.Get()) f->SetLocalRotation(R::Identity());
  enableFingerControl = on;
}

// With the device at yaw 30 and pitch 10 up, the finger pose gets yaw -30 and pitch 10 down, which
// CamCalcUpdate adds up to zero.
void CombinedHeadTracker::CenterActualView() {
  if (!enableFingerControl) return;
  Transform* device = GetDeviceAdjustedTransform();
  Transform* finger = fingerPose.Get();
  if (!device || !finger) return;
  const Vector3 f = R::Forward(device->localRotation());
  finger->SetLocalRotation(R::LookRotation(R::Normalize(Vector3(-f.x, -f.y, f.z))));
}

// Gives the raw device pose before start, without an adjuster, or once the adjuster is destroyed.
Transform* CombinedHeadTracker::GetDeviceAdjustedTransform() const {
  if (deviceAdjustExist_)
    if (DeviceHeadAdjust* adjust = devicePoseAdjust.Get()) return adjust->transform();
  return devicePose.Get();
}

Quaternion CombinedHeadTracker::GetDeviceRotation() const {
  Transform* device = devicePose.Get();
  if (!device) {
    Engine::Debug::LogError("Device tracker transform is null!");
    return R::Identity();
  }
  return device->localRotation();
}

// ---- gyroscope ----

GyroProcessor::GyroProcessor() { DeviceGyroscope::SetEnabled(true); }

Quaternion GyroProcessor::GetRawGyro() const {
  return DeviceGyroscope::available() && DeviceGyroscope::enabled() ? DeviceGyroscope::attitude() : R::Identity();
}

Quaternion GyroProcessor::GetGyro() const { return R::FromGyroAttitude(GetRawGyro()); }

void GyroHeadTracker::OnStart() {
  if (!gyroProcessor) gyroProcessor = std::make_shared<GyroProcessor>();
}

void GyroHeadTracker::OnFrame() {
  if (!gyroProcessor) return;
  Transform* target = targetTransform.Get();
  (target ? target : transform())->SetLocalRotation(gyroProcessor->GetGyro());
}

Engine::Task CameraProcessor_None::Initialize(Engine::Transform*) { co_await Engine::NextFrame(); }

// The start yaw must be read first, because FrameRotation overwrites refTransform's rotation. The
// wait leaves time for FrameRotation to fill _appliedGyroYAngle; a start yaw of 90 and an applied
// yaw of 130 give a calibration of 40.
Engine::Task CameraProcessor_VROrbit::Initialize(Engine::Transform* refTransform) {
  Engine::Debug::Log("Start Initializing CameraProcessor_VROrbit");
  _initialYAngle = refTransform ? refTransform->eulerAngles().y : 0.f;
  rawGyroRefTransform = refTransform;
  co_await Engine::WaitSeconds(1.f);
  _calibrationYAngle = _appliedGyroYAngle - _initialYAngle;
}

// raw is a scratch transform, rebuilt from the attitude on each call, so the turns do not pile up
// over frames.
Quaternion OrbitGyroRotation(Transform* raw, float calibrationYAngle, float& appliedGyroYAngle) {
  raw->SetRotation(DeviceGyroscope::enabled() ? DeviceGyroscope::attitude() : R::Identity());
  raw->Rotate(Vector3(0, 0, 180), false);
  raw->Rotate(Vector3(90, 180, 0), true);
  // Must be read before the calibration turn, or a second calibration would already contain the
  // first.
  appliedGyroYAngle = raw->eulerAngles().y;
  raw->Rotate(Vector3(0, -calibrationYAngle, 0), true);
  const Vector3 e = raw->eulerAngles();
  return R::AngleAxis(-e.y, Engine::Math::right) * R::AngleAxis(e.x, Engine::Math::up) *
         R::AngleAxis(e.z, Engine::Math::forward);
}

Quaternion CameraProcessor_VROrbit::FrameRotation() {
  Transform* raw = rawGyroRefTransform.Get();
  if (!raw) return R::Identity();
  return OrbitGyroRotation(raw, _calibrationYAngle, _appliedGyroYAngle);
}

}  // namespace Orvanta

void GyroCamera::OnStart() { StartTask(InitializeTask()); }

// OnFrame has to run during the wait so that Calibrate finds an applied yaw. The frame rate set
// here holds for the whole application, not just for this camera.
Engine::Task GyroCamera::InitializeTask() {
  Orvanta::DeviceGyroscope::SetEnabled(true);
  Engine::Time::SetTargetFrameRate(60);
  _initialYAngle = transform()->eulerAngles().y;
  Engine::GameObject* raw = Engine::GameObject::Create("GyroRaw");
  raw->transform()->SetPosition(transform()->position());
  raw->transform()->SetRotation(transform()->rotation());
  _rawGyroRotation = raw->transform();
  co_await Engine::WaitSeconds(1.f);
  Calibrate();
}

void GyroCamera::OnFrame() {
  if (Engine::Transform* raw = _rawGyroRotation.Get())
    transform()->SetLocalRotation(Orvanta::OrbitGyroRotation(raw, _calibrationYAngle, _appliedGyroYAngle));
}

void GyroCamera::OnDestroy() {
  // The helper object goes with its camera.
  if (Engine::Transform* raw = _rawGyroRotation.Get()) Engine::Object::Destroy(raw->gameObject());
  _rawGyroRotation.Reset();
}

void GyroCamera::SetEnabled(bool) {
  Component::SetEnabled(true);
  Calibrate();
}
