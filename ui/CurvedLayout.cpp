/*
 * Lays out the active children flat around the layout's centre and then, if asked, bends them in
 * world space. Each late frame first centres pivots and anchors, then ProcessLayout counts rows
 * and columns, writes flat local poses and hands the same children to ApplyCurve. Since the flat
 * poses are rewritten on every pass, the bend starts afresh and doesn't build up. The view centre
 * and grid size are left in public fields as results.
 */
#include "ui/CurvedLayout.hpp"

#include <cmath>

#include "engine/ui/RectTransform.hpp"
#include "foundation/util/PlatformSpec.hpp"
#include "ui/CurveMath.hpp"
#include "xr/UserRigManager.hpp"

namespace Orvanta::UI {

namespace {
constexpr Engine::Vector2 kCentre{0.5f, 0.5f};
}

// With fewer active children than minItemRequirement the group falls back to a single row,
// whatever mode is set.
UILayoutMode CurvedLayout::layoutMode() const {
  return static_cast<int>(LaidOutChildren().size()) < minItemRequirement ? UILayoutMode::Horizontal : m_layoutMode;
}

// Inactive children are left out altogether, so they take no cell and leave no gap.
std::vector<Engine::Transform*> CurvedLayout::LaidOutChildren() const {
  std::vector<Engine::Transform*> out;
  for (Engine::Transform* child : transform()->children())
    if (child->gameObject()->activeSelf()) out.push_back(child);
  return out;
}

void CurvedLayout::OnEnable() {
  if (auto* rect = dynamic_cast<Engine::RectTransform*>(transform()); rect && rect->pivot != kCentre)
    rect->SetPivot(kCentre);
}

void CurvedLayout::OnLateFrame() {
  CalculateLayoutInputHorizontal();
  CalculateLayoutInputVertical();
  SetLayoutHorizontal();
}

void CurvedLayout::SetChildren() {
  for (Engine::Transform* child : LaidOutChildren()) {
    auto* rect = dynamic_cast<Engine::RectTransform*>(child);
    if (!rect) continue;
    // With pivot and anchors in the middle, anchoredPosition is the offset between the two
    // centres, which is what CalculateFlatPosition yields.
    rect->pivot = rect->anchorMin = rect->anchorMax = kCentre;
  }
}

// Seven children in Grid mode give 3 rows (the root is 2.65) and 3 columns. With maxRows 2 the
// limit below makes that 2 rows of 4 columns. The limit holds for Vertical too, so a column longer
// than maxRows is wrapped.
void CurvedLayout::CalculateGridParam() {
  // Zero or less counts as one row, and the field itself is changed.
  if (maxRows <= 0) maxRows = 1;
  const int n = static_cast<int>(LaidOutChildren().size());
  switch (layoutMode()) {
    case UILayoutMode::Vertical:
      rowCount = n;
      columnCount = 1;
      break;
    case UILayoutMode::Horizontal:
      rowCount = 1;
      columnCount = n;
      break;
    case UILayoutMode::Grid:
      // Rounded to the nearest integer, halves to even (the default rounding mode).
      rowCount = static_cast<int>(std::nearbyint(std::sqrt(static_cast<double>(n))));
      // Division rounded up, so the last row may be partly filled. Without children rowCount is 0
      // and must not be divided by.
      columnCount = rowCount > 0 ? (n + rowCount - 1) / rowCount : 0;
      break;
  }
  if (rowCount > maxRows) {
    rowCount = maxRows;
    columnCount = (n + maxRows - 1) / maxRows;
  }
}

// Fills row by row from the top left. With 4 columns, 2 rows, centre (1.5, 0.5) and distances 100
// and 50, item 5 is in column 1 of row 1 and lands at (-50, -25).
Engine::Vector2 CurvedLayout::CalculateFlatPosition(int itemIndex, Engine::Vector2 centerIndexRef) const {
  if (columnCount <= 0) return {0, 0};
  const int column = itemIndex % columnCount;
  const int row = itemIndex / columnCount;
  return {(static_cast<float>(column) - centerIndexRef.x) * static_cast<float>(itemXDistance),
          (centerIndexRef.y - static_cast<float>(row)) * static_cast<float>(itemYDistance)};
}

Engine::Vector3 CurvedLayout::TransformPositionFromPlaneToSphere(const Engine::Vector3& sourcePosition,
                                                                 const Engine::Vector3& planeCenter,
                                                                 const Engine::Vector3& sphereCenter) {
  return Curve::PlaneToSphere(sourcePosition, planeCenter, sphereCenter);
}

void CurvedLayout::ProcessLayout() {
  const std::vector<Engine::Transform*> children = LaidOutChildren();
  CalculateGridParam();
  // The middle of the grid in index units; it falls between two cells when a count is even.
  const Engine::Vector2 centre{static_cast<float>(columnCount - 1) * 0.5f, static_cast<float>(rowCount - 1) * 0.5f};
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Engine::Vector2 flat = CalculateFlatPosition(static_cast<int>(i), centre);
    if (auto* rect = dynamic_cast<Engine::RectTransform*>(children[i])) rect->anchoredPosition = flat;
    children[i]->SetLocalPosition({flat.x, flat.y, 0.f});
    children[i]->SetLocalRotation(Engine::Math::Identity());
  }
  if (enableCurve) ApplyCurve(children);
}

void CurvedLayout::ApplyCurve(const std::vector<Engine::Transform*>& children) {
  Engine::Transform* layout = transform();
  const Engine::Vector3 layoutPosition = layout->position();
  // When looking at the view centre, the radius is the layout's actual distance from it and
  // curveRadius is not used. Otherwise the centre is placed curveRadius behind the layout along
  // its forward axis.
  if (lookatViewCenter) {
    if (Engine::Transform* centre = viewCenterObject.Get()) viewCenter = centre->position();
    else viewCenter = ZemkoLib::PlatformSpec::IsEditor() ? Engine::Vector3(0, 0, 0) : UserRigManager::GetUserCenterPosition();
    const Engine::Vector3 away = layoutPosition - viewCenter;
    // Turning the layout carries its children with it, so their world positions must be read after
    // this. At zero distance there is no direction to face and the rotation stays.
    if (glm::dot(away, away) > 0.f) layout->SetRotation(Engine::Math::LookRotation(away));
  } else {
    viewCenter = layoutPosition - layout->forward() * curveRadius;
  }
  // Taken after the turn above, as its z places the cylinder's axis in the layout's own frame.
  const Engine::Vector3 centreLocal = layout->InverseTransformPoint(viewCenter);
  for (Engine::Transform* child : children) {
    Engine::Vector3 facing;
    if (curveMode == CurveMode::Hemisphere) {
      const Engine::Vector3 moved = TransformPositionFromPlaneToSphere(child->position(), layoutPosition, viewCenter);
      child->SetPosition(moved);
      facing = moved - viewCenter;
    } else {
      // Both centres lie at the child's own height, so the bend runs along a horizontal circle of
      // the layout and leaves that height unchanged.
      const float y = child->localPosition().y;
      const Engine::Vector3 planeCenter = layout->TransformPoint({0.f, y, 0.f});
      const Engine::Vector3 axisPoint = layout->TransformPoint({0.f, y, centreLocal.z});
      const Engine::Vector3 moved = TransformPositionFromPlaneToSphere(child->position(), planeCenter, axisPoint);
      child->SetPosition(moved);
      // Facing away from the view centre tilts rows above and below it; facing away from the axis
      // point keeps them upright relative to the layout.
      facing = itemLookAtCenter ? moved - viewCenter : moved - axisPoint;
    }
    if (glm::dot(facing, facing) > 0.f) child->SetRotation(Engine::Math::LookRotation(facing));
    // Removes the roll about the child's local z that the look rotation may have brought in.
    if (itemZEulerReset) {
      Engine::Vector3 euler = child->localEulerAngles();
      euler.z = 0.f;
      child->SetLocalEulerAngles(euler);
    }
  }
}

}  // namespace Orvanta::UI
