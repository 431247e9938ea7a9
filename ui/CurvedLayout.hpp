#pragma once
// A layout group that places its children as a grid, a row or a column and, when enableCurve is
// on, moves them from that flat plane onto a cylinder (each row on its own horizontal circle) or a
// hemisphere around a view centre, keeping the arc length.
//
// It is a layout group of the UI's layout pass: the horizontal measure takes the children over
// (centred pivots and anchors), the vertical measure does nothing, and each axis' placement lays
// everything out (ProcessLayout).
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "content/HotspotData.hpp"
#include "engine/ui/Layout.hpp"

namespace Orvanta::UI {

enum class CurveMode { Cylinder = 0, Hemisphere = 1 };

class CurvedLayout : public Engine::UI::LayoutGroup {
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
  void CalculateLayoutInput(int axis) override {
    if (axis == 0) CalculateLayoutInputHorizontal();
    else CalculateLayoutInputVertical();
  }
  void SetLayout(int axis) override { axis == 0 ? SetLayoutHorizontal() : SetLayoutVertical(); }

  void ProcessLayout();
  void CalculateGridParam();
  Engine::Vector2 CalculateFlatPosition(int itemIndex, Engine::Vector2 centerIndexRef) const;
  static Engine::Vector3 TransformPositionFromPlaneToSphere(const Engine::Vector3& sourcePosition,
                                                            const Engine::Vector3& planeCenter,
                                                            const Engine::Vector3& sphereCenter);

  void OnEnable() override;

 private:
  void SetChildren();
  std::vector<Engine::Transform*> LaidOutChildren() const;
  void ApplyCurve(const std::vector<Engine::Transform*>& children);
};

}  // namespace Orvanta::UI
