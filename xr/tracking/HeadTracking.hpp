#pragma once
// Head tracking where the XR layer does not turn the camera alone: the device tracker copies the XR
// head node's rotation, the device adjuster keeps a stable heading when the device looks almost
// straight up or down, the finger tracker turns a pose by screen drags, the combined tracker merges
// device and finger poses with pitch limits and optional smoothing, the gyroscope tracker follows a
// phone held in the hand, and two gyroscope processors serve the plain-gyro camera. Rotations follow
// xr/tracking/Rotations.hpp. All run on the main thread, every frame.
#include <memory>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"

namespace Orvanta {

// The device's gyroscope as the input system reports it. Linux has none: a script (a test, a
// developer tool) sets its attitude; it reads as identity until it is enabled.
class DeviceGyroscope {
 public:
  static bool available();
  static void SetAvailable(bool available);
  static bool enabled();
  static void SetEnabled(bool enabled);
  // The sensor's attitude (right-handed, as the platform reports it).
  static Engine::Quaternion attitude();
  static void SetAttitude(const Engine::Quaternion& attitude);
  // Present, switched off, attitude identity.
  static void ResetForTests();
};

// Copies the XR layer's head node rotation to its own transform: each frame, late in each frame and
// at each physics step; three frames after start it recentres the XR layer's tracking.
class DeviceHeadTracker : public Engine::Component {
 public:
  // In the editor the editor's own head simulation turns the camera: the tracker removes itself.
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override { UpdateVRCamTrack(); }
  void OnLateFrame() override { UpdateVRCamTrack(); }
  void OnFixedStep() override { UpdateVRCamTrack(); }
  void UpdateVRCamTrack();
  void UpdateApplyTrack() { UpdateVRCamTrack(); }
  void Recenter();

 private:
  Engine::Task RecenterTask();
};

// Its own transform is the adjusted device pose.
class DeviceHeadAdjust : public Engine::Component {
 public:
  void AdjustUpdate(const Engine::Transform* rawDeviceTransform);
  // (v.x, 0, v.z) normalised, negated when inverted; zero when v.x and v.z are both 0.
  static Engine::Vector3 GetHorizontalVector(const Engine::Vector3& v, bool inverted);
};

// Drag-to-look: screen drags turn the finger pose (its own transform unless one is set).
class FingerHeadTracker : public Engine::Component {
 public:
  Engine::TransformRef<> fingerPose;

  // A drag of deltaPos screen pixels since the previous frame: 20 degrees per inch of the screen; a
  // drag to the right turns the view to the left, a drag up pitches it down.
  void OnRawTouchMove(Engine::Vector2 deltaPos);
  Engine::Transform* pose() const;
};

class CombinedHeadTracker : public Engine::Component {
 public:
  static constexpr float kPoleMargin = 5.f;        // the combined pitch stays this far from the poles
  static constexpr float kExcessFeedback = 0.05f;  // smaller cuts are not given back to the finger pose
  static constexpr float kStabiliseRange = 30.f;   // a difference this large catches up at full speed
  static constexpr float kStabiliseLerp = 0.3f;
  static constexpr float kStabiliseFreeze = 0.03f;

  Engine::TransformRef<> devicePose;
  Engine::TransformRef<> fingerPose;
  Engine::Ref<DeviceHeadAdjust> devicePoseAdjust;
  Engine::TransformRef<> finalPose;
  Engine::Ref<DeviceHeadTracker> headTracker;
  bool enableFingerControl = true;
  bool enableHardwareHeadTrack = true;
  bool hardwareHeadTrackOnly = false;
  bool stabilise = false;

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

  void SetHardwareOnly(bool on) { hardwareHeadTrackOnly = on; }
  void SetHardwareHeadTrackEnable(bool on);
  void SetFingerTrackerEnable(bool on);
  // Turns the finger pose so that the combined view looks straight ahead (finger control only).
  void CenterActualView();
  Engine::Transform* GetDeviceAdjustedTransform() const;
  Engine::Quaternion GetDeviceRotation() const;

  bool deviceAdjustExist() const { return deviceAdjustExist_; }
  float camSpeed() const { return camSpeed_; }

  // The horizontal front of a pose: near the poles the direction of the top of the head.
  static Engine::Vector3 CalculatePoseFrontHorizontal(const Engine::Quaternion& pose);

 private:
  void RawHardwareUpdate();
  void CamCalcUpdate();
  void StabiliseCamera();

  bool deviceAdjustExist_ = false;
  float camSpeed_ = 0.f;
};

// The gyroscope as a rotation of the world; switches the gyroscope on when created.
class GyroProcessor {
 public:
  GyroProcessor();
  virtual ~GyroProcessor() = default;
  // The attitude when the gyroscope is there and enabled, else identity.
  virtual Engine::Quaternion GetRawGyro() const;
  // (90, 0, 0) times the attitude mirrored as (x, y, -z, -w).
  virtual Engine::Quaternion GetGyro() const;
};

// A phone held in the hand: the target (its own transform unless one is set) follows the gyroscope.
class GyroHeadTracker : public Engine::Component {
 public:
  Engine::TransformRef<> targetTransform;
  std::shared_ptr<GyroProcessor> gyroProcessor;

  void OnStart() override;
  void OnFrame() override;
  void SetProcessor(std::shared_ptr<GyroProcessor> processor) { gyroProcessor = std::move(processor); }
};

// The rotation the plain-gyro camera applies each frame.
class CameraProcessorBase {
 public:
  virtual ~CameraProcessorBase() = default;
  Engine::TransformRef<> rawGyroRefTransform;
  virtual Engine::Task Initialize(Engine::Transform* refTransform) = 0;
  virtual Engine::Quaternion FrameRotation() = 0;
};

class CameraProcessor_None : public CameraProcessorBase {
 public:
  Engine::Task Initialize(Engine::Transform* refTransform) override;
  Engine::Quaternion FrameRotation() override { return Engine::Math::Identity(); }
};

// The viewer device "rockchip 6360A": the gyroscope composed on a reference transform and
// calibrated to the heading the camera had at start, one second after start.
class CameraProcessor_VROrbit : public CameraProcessorBase {
 public:
  float _initialYAngle = 0, _appliedGyroYAngle = 0, _calibrationYAngle = 0;
  Engine::Task Initialize(Engine::Transform* refTransform) override;
  Engine::Quaternion FrameRotation() override;
};

// The three steps the VR-orbit processor and GyroCamera run on their raw gyroscope transform: gives
// the frame's rotation and the applied yaw.
Engine::Quaternion OrbitGyroRotation(Engine::Transform* raw, float calibrationYAngle, float& appliedGyroYAngle);

}  // namespace Orvanta

// The stand-alone gyroscope camera.
class GyroCamera : public Engine::Component {
 public:
  float _initialYAngle = 0, _appliedGyroYAngle = 0, _calibrationYAngle = 0;
  Engine::TransformRef<> _rawGyroRotation;

  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;
  // Enables the component and calibrates again (the flag is not read).
  void SetEnabled(bool enabled);

 private:
  Engine::Task InitializeTask();
  void Calibrate() { _calibrationYAngle = _appliedGyroYAngle - _initialYAngle; }
};
