/*
 * Moves the component's transform towards the source once per late frame, axis by axis. Follow
 * checks whether there is anything to do, then PositionStep and RotationStep run SmoothDamp with
 * velocities kept in the members between frames. Position eases towards the source itself,
 * rotation only towards the edge of its dead zone.
 */
#include "ui/TransformFollower.hpp"

#include <cmath>

#include "engine/Time.hpp"

namespace Orvanta {

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime) {
  // The floor keeps the division for omega finite.
  smoothTime = std::fmax(0.0001f, smoothTime);
  if (deltaTime <= 0.f) return current;
  const float omega = 2.f / smoothTime;
  const float x = omega * deltaTime;
  const float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // No overshoot past the target.
  if ((target - current > 0.f) == (output > target)) {
    output = target;
    currentVelocity = (output - target) / deltaTime;
  }
  return output;
}

void TransformFollower::OnCreate() {
  targetTransform_ = transform();
  sourceTransformExist_ = sourceTransform.Get() != nullptr;
}

// Change the source through this method after creation: Follow relies on the flag, which assigning
// the field alone does not update. Null stops the following.
void TransformFollower::SetSourceTransform(Engine::Transform* newTransform) {
  sourceTransform = newTransform;
  sourceTransformExist_ = newTransform != nullptr;
}

void TransformFollower::CalculateAngleCorrection(float currentAxisAngle, float sourceAxisAngle, float& deltaAxisAngle,
                                                 float& sourceAxisAngleMod) {
  sourceAxisAngleMod = sourceAxisAngle;
  // Current 350 and source 10 differ by 340, so the source becomes 370 and the delta -20: the
  // short way round.
  if (currentAxisAngle - sourceAxisAngle > 180.f) sourceAxisAngleMod += 360.f;
  else if (currentAxisAngle - sourceAxisAngle < -180.f) sourceAxisAngleMod -= 360.f;
  deltaAxisAngle = currentAxisAngle - sourceAxisAngleMod;
}

void TransformFollower::OnLateFrame() { Follow(Engine::Time::deltaTime()); }

void TransformFollower::Follow(float dt) {
  // The reference is tested besides the flag because the source can vanish after it was set.
  if (!sourceTransformExist_ || followLocked || !sourceTransform) return;
  if (!targetTransform_) targetTransform_ = transform();
  if (trackPosition) PositionStep(dt);
  if (trackRotation) RotationStep(dt);
}

void TransformFollower::PositionStep(float dt) {
  const Engine::Vector3 source = sourceTransform->position();
  // Without the buffer the source position is copied whole; the axis switches and dead zone do not
  // apply.
  if (!trackPosBuffer) {
    targetTransform_->SetPosition(source);
    return;
  }
  Engine::Vector3 own = targetTransform_->position();
  const bool track[3] = {trackPosX, trackPosY, trackPosZ};
  float* velocity[3] = {&currentPosVelocityX, &currentPosVelocityY, &currentPosVelocityZ};
  for (int axis = 0; axis < 3; ++axis) {
    // Checked anew each frame, so an axis comes to rest once it is within the dead zone, not on
    // the source.
    if (!track[axis] || std::fabs(own[axis] - source[axis]) <= trackPosBufferDeadZone) continue;
    own[axis] = SmoothDamp(own[axis], source[axis], *velocity[axis], trackPosBufferSmoothTime, dt);
  }
  targetTransform_->SetPosition(own);
}

void TransformFollower::RotationStep(float dt) {
  if (!trackRotBuffer) {
    targetTransform_->SetRotation(sourceTransform->rotation());
    return;
  }
  Engine::Vector3 own = targetTransform_->eulerAngles();
  const Engine::Vector3 source = sourceTransform->eulerAngles();
  const bool track[3] = {trackRotX, trackRotY, trackRotZ};
  float* velocity[3] = {&currentRotVelocityX, &currentRotVelocityY, &currentRotVelocityZ};
  for (int axis = 0; axis < 3; ++axis) {
    if (!track[axis]) continue;
    float delta = 0.f, sourceMod = 0.f;
    CalculateAngleCorrection(own[axis], source[axis], delta, sourceMod);
    if (std::fabs(delta) <= trackRotBufferDeadZoneAngle) continue;
    // With own angle 100, source 50 and a zone of 40, the goal is 90, so the transform trails the
    // source by the zone's width.
    const float edge = delta > 0.f ? sourceMod + trackRotBufferDeadZoneAngle : sourceMod - trackRotBufferDeadZoneAngle;
    own[axis] = SmoothDamp(own[axis], edge, *velocity[axis], trackRotBufferSmoothTime, dt);
  }
  targetTransform_->SetEulerAngles(own);
}

}  // namespace Orvanta
