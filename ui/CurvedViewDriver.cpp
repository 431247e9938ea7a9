/*
 * Keeps a flat local pose for each tracked transform and derives the bent pose from it. ApplyCurve
 * reads the recorded poses without changing them, so a new radius or mode takes effect by calling
 * it again. Entries come from a pool and return to it in ClearTrackTransform, which also runs on
 * destruction.
 */
#include "ui/CurvedViewDriver.hpp"

#include "foundation/pool/ObjectPoolSystem.hpp"

namespace Orvanta {

// A null transform still gets an entry, which the other methods skip.
void CurvedViewDriver::AddTrackTransform(Engine::Transform* newTransform) {
  std::shared_ptr<PosePoint> point = ZemkoLib::ObjectPoolSystem::RetrieveFromPooling<PosePoint>();
  if (!point) point = std::make_shared<PosePoint>();
  point->pointTransform = newTransform;
  if (newTransform) point->pointPose = {newTransform->localPosition(), newTransform->localRotation()};
  pointList.push_back(std::move(point));
}

void CurvedViewDriver::ClearTrackTransform() {
  for (auto& point : pointList) {
    // Reset before pooling, so that a parked entry holds on to no transform.
    point->ResetValue();
    ZemkoLib::ObjectPoolSystem::AddToPooling<PosePoint>(std::move(point));
  }
  pointList.clear();
}

// Takes the present poses as the new flat ones. Call it while the transforms are flat: after
// ApplyCurve it would record the bent poses, and the next call would bend them again.
void CurvedViewDriver::SetCurrentTransformInitial() {
  for (const auto& point : pointList)
    if (Engine::Transform* t = point->pointTransform.Get()) point->pointPose = {t->localPosition(), t->localRotation()};
}

void CurvedViewDriver::RevertTransformPose() {
  for (const auto& point : pointList)
    if (Engine::Transform* t = point->pointTransform.Get()) ApplyTransformFromPose(t, point->pointPose);
}

void CurvedViewDriver::ApplyTransformFromPose(Engine::Transform* targetTransform, const Curve::Pose& targetPose) {
  if (!targetTransform) return;
  targetTransform->SetLocalPosition(targetPose.position);
  targetTransform->SetLocalRotation(targetPose.rotation);
}

void CurvedViewDriver::ApplyCurve() {
  // The driver's position and the recorded poses are both local and are combined as if they shared
  // one parent frame.
  const Engine::Vector3 own = transform()->localPosition();
  viewCenter = own - Engine::Vector3(0, 0, radius);
  if (curveMode == CurveMode::None) {
    RevertTransformPose();
    return;
  }
  for (const auto& point : pointList) {
    Engine::Transform* t = point->pointTransform.Get();
    if (!t) continue;
    const Curve::Pose& flat = point->pointPose;
    const bool cylinder = curveMode == CurveMode::Cylinder;
    // In cylinder mode both centres move to the pose's own height, so it bends around a vertical
    // axis and keeps its y.
    const Engine::Vector3 planeCenter = cylinder ? Engine::Vector3(own.x, flat.position.y, own.z) : own;
    const Engine::Vector3 sphereCenter =
        cylinder ? Engine::Vector3(viewCenter.x, flat.position.y, viewCenter.z) : viewCenter;
    ApplyTransformFromPose(t, Curve::PlaneToSphere(flat, planeCenter, sphereCenter));
  }
}

}  // namespace Orvanta
