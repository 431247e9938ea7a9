/*
 * Each component here sets its transform from values that something else moves or writes.
 * SimpleLookAtUser remembers the two positions of its last turn, and its tasks turn it again once
 * either has changed. RotateThroughPointer keeps the goal apart from the motion: ApplyRotate and
 * Revert write targetQuaternion, and OnFrame eases toward it. PositionDriver converts its
 * coordinates anew in each frame.
 */
#include "scenes/elements/ElementPlacement.hpp"

#include "content/AppUtility.hpp"
#include "foundation/util/MethodExtend.hpp"
#include "xr/UserRigManager.hpp"

namespace Orvanta {

namespace {
constexpr float kSamePlaceTolerance = 0.00001f;
constexpr int kKeepLookingFrames = 5;
constexpr float kRotateStopDegrees = 1.f;
}  // namespace

void SimpleLookAtUser::LookAtUser() {
  myPosition_ = transform()->position();
  userCenter_ = UserRigManager::GetUserCenterPosition();
  AppUtility::TransformLookAt(transform(), userCenter_);
  if (lockXRotation) {
    Engine::Vector3 euler = transform()->eulerAngles();
    euler.x = 0;
    transform()->SetEulerAngles(euler);
  }
}

bool SimpleLookAtUser::NeedRefresh() const {
  return Engine::Math::Magnitude(UserRigManager::GetUserCenterPosition() - userCenter_) > kSamePlaceTolerance ||
         Engine::Math::Magnitude(transform()->position() - myPosition_) > kSamePlaceTolerance;
}

void SimpleLookAtUser::OnEnable() {
  LookAtUser();
  // A position that is set later in the enabling frame is caught by this second look.
  StartTask(LookOnceTask(Engine::Ref<SimpleLookAtUser>(this)));
  if (alwaysUpdateLooking) StartTask(KeepLookingTask(Engine::Ref<SimpleLookAtUser>(this)));
}

void SimpleLookAtUser::OnDisable() {
  userCenter_ = {0, 0, 0};
  myPosition_ = {0, 0, 0};
}

Engine::Task SimpleLookAtUser::LookOnceTask(Engine::Ref<SimpleLookAtUser> self) {
  co_await Engine::NextFrame();
  if (auto* look = self.Get(); look && look->NeedRefresh()) look->LookAtUser();
}

Engine::Task SimpleLookAtUser::KeepLookingTask(Engine::Ref<SimpleLookAtUser> self) {
  while (true) {
    co_await Engine::WaitFrames(kKeepLookingFrames);
    auto* look = self.Get();
    // The component can be gone after a wait, so the reference is resolved again each time and a
    // dead one ends the loop.
    if (!look) co_return;
    if (look->NeedRefresh()) look->LookAtUser();
  }
}

float RotateThroughPointer::DistanceToAngle(float targetDistance) const {
  return ZemkoLib::MethodExtend::Mapping(targetDistance, -MAX_DISTANCE, MAX_DISTANCE, -MAX_ANGLE, MAX_ANGLE);
}

void RotateThroughPointer::ApplyRotate(const Engine::Vector3& interactPos) {
  targetQuaternion = Engine::Math::Euler(DistanceToAngle(interactPos.y), -DistanceToAngle(interactPos.x), 0);
}

void RotateThroughPointer::OnFrame() {
  const Engine::Quaternion& current = transform()->localRotation();
  // At the default speed, 10 degrees shrink to 6, 3.6, 2.16, 1.3 and 0.78, and there the turning
  // rests.
  if (Engine::Math::Angle(current, targetQuaternion) > kRotateStopDegrees)
    transform()->SetLocalRotation(Engine::Math::Slerp(current, targetQuaternion, speed));
}

void PositionDriver::OnFrame() {
  if (auto* target = targetTransform_.Get())
    target->SetLocalPosition(AppUtility::GeoCoordToLocalPosCoord(sphereCoord.x, sphereCoord.y, distance));
}

}  // namespace Orvanta
