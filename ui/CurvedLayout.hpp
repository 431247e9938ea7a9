#pragma once
// A layout group that places its children as a grid, a row or a column and, when enableCurve is
// on, moves them from that flat plane onto a cylinder (each row on its own horizontal circle) or a
// hemisphere around a view centre, keeping the arc length.
//
// The layout system's hooks: OnEnable, CalculateLayoutInputHorizontal (takes the children over),
// CalculateLayoutInputVertical (nothing), SetLayoutHorizontal and SetLayoutVertical (each lays
// out). Until a layout system drives it, the group lays out in its late frame while enabled.
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "content/HotspotData.hpp"

namespace Orvanta::UI {

enum class CurveMode { Cylinder = 0, Hemisphere = 1 };

class CurvedLayout : public Engine::Component {
 public:
  bool enableCurve = false;
  CurveMode curveMode = CurveMode::Cylinder;
  bool itemZEulerReset = false;
  UILayoutMode m_layoutMode = UILayoutMode::Grid;
  int minItemRequirement = 0;
  int itemXDistance = 0, itemYDistance = 0;
  int maxRows = 0;
  bool lookatViewCenter = false;
  Engine::TransformRef<> viewCenterObject;
  float curveRadius = 4.f;
  bool itemLookAtCenter = false;
  // Outputs of the last pass.
  Engine::Vector3 viewCenter{0, 0, 0};
  int columnCount = 0, rowCount = 0;

  UILayoutMode layoutMode() const;

  void CalculateLayoutInputHorizontal() { SetChildren(); }
  void CalculateLayoutInputVertical() {}
  void SetLayoutHorizontal() { ProcessLayout(); }
  void SetLayoutVertical() { ProcessLayout(); }

  void ProcessLayout();
  void CalculateGridParam();
  Engine::Vector2 CalculateFlatPosition(int itemIndex, Engine::Vector2 centerIndexRef) const;
  static Engine::Vector3 TransformPositionFromPlaneToSphere(const Engine::Vector3& sourcePosition,
                                                            const Engine::Vector3& planeCenter,
                                                            const Engine::Vector3& sphereCenter);

  void OnEnable() override;
  void OnLateFrame() override;

 private:
  void SetChildren();
  std::vector<Engine::Transform*> LaidOutChildren() const;
  void ApplyCurve(const std::vector<Engine::Transform*>& children);
};

}  // namespace Orvanta::UI
