#pragma once
// Bends a list of transforms driven by code (the HUD's world bar) onto a cylinder or a hemisphere
// around a view centre radius behind the driver. It bends whole poses from the flat poses recorded
// when the transforms were added, so applying it again and again never drifts.
#include <memory>
#include <vector>

#include "engine/Object.hpp"
#include "foundation/pool/IRecyclableGameObject.hpp"
#include "ui/CurveMath.hpp"

namespace Orvanta {

// A tracked transform and its recorded flat local pose (pooled by type).
class PosePoint : public ZemkoLib::IRecyclableGameObject {
 public:
  Engine::TransformRef<> pointTransform;
  Curve::Pose pointPose;

  void ResetValue() override {
    pointTransform = nullptr;
    pointPose = Curve::Pose();
  }
};

class CurvedViewDriver : public Engine::Component {
 public:
  enum class CurveMode { None = 0, Cylinder = 1, Hemisphere = 2 };

  std::vector<std::shared_ptr<PosePoint>> pointList;
  CurveMode curveMode = CurveMode::None;
  float radius = 2.f;
  Engine::Vector3 viewCenter{0, 0, 0};  // local, computed by ApplyCurve

  void AddTrackTransform(Engine::Transform* newTransform);
  void ClearTrackTransform();
  void SetRadius(float newR) { radius = newR; }
  void ApplyCurve();
  void SetCurrentTransformInitial();
  void RevertTransformPose();
  static void ApplyTransformFromPose(Engine::Transform* targetTransform, const Curve::Pose& targetPose);

  void OnDestroy() override { ClearTrackTransform(); }
};

}  // namespace Orvanta
