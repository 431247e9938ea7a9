#pragma once
// Lets its own transform follow a source transform (the head) lazily: nothing moves while the
// source stays within a dead zone (per world axis for the position, per Euler angle for the
// rotation), then it eases after it with a smooth damp. The HUD root, the world bar and the
// dialog stack follow the head with it.
#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace Orvanta {

// The critically damped spring step towards target (no speed limit), with its velocity carried
// over frames.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime);

class TransformFollower : public Engine::Component {
 public:
  Engine::TransformRef<> sourceTransform;
  bool trackPosition = false;
  bool trackPosX = true, trackPosY = true, trackPosZ = true;
  bool trackPosBuffer = true;
  float trackPosBufferDeadZone = 0.15f;
  float trackPosBufferSmoothTime = 0.08f;
  bool trackRotation = false;
  bool trackRotX = true, trackRotY = true, trackRotZ = true;
  bool trackRotBuffer = true;
  float trackRotBufferDeadZoneAngle = 40.f;  // degrees
  float trackRotBufferSmoothTime = 0.3f;
  bool followLocked = false;
  float currentPosVelocityX = 0, currentPosVelocityY = 0, currentPosVelocityZ = 0;
  float currentRotVelocityX = 0, currentRotVelocityY = 0, currentRotVelocityZ = 0;

  bool sourceTransformExist() const { return sourceTransformExist_; }
  Engine::Transform* targetTransform() const { return targetTransform_; }

  void SetSourceTransform(Engine::Transform* newTransform);
  void SetTrackLock(bool enableLock) { followLocked = enableLock; }
  // The unwrapping of one Euler angle: the source angle moved by a whole turn when the two are more
  // than half a turn apart, and the difference current - source after it.
  static void CalculateAngleCorrection(float currentAxisAngle, float sourceAxisAngle, float& deltaAxisAngle,
                                       float& sourceAxisAngleMod);

  // One step of the following with the frame time dt (OnLateFrame passes the engine's).
  void Follow(float dt);

  void OnCreate() override;
  void OnLateFrame() override;

 private:
  void PositionStep(float dt);
  void RotationStep(float dt);

  Engine::Transform* targetTransform_ = nullptr;
  bool sourceTransformExist_ = false;
};

}  // namespace Orvanta
