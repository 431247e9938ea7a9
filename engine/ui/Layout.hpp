#pragma once
// Automatic layout: layout groups place and size their children (a row, a column or a grid),
// content size fitters size a rect to what it holds, and layout elements give a child the sizes
// the groups read. The layout pass (LayoutPass::Run, before the UI is drawn) runs them first:
// widths before heights (a text's height follows from the width it was given), each axis first
// measured from the children up, then set from the parents down; nested groups (a group whose
// parent is a group) are laid out with their parent, other trees of groups in the order of
// their depth in the hierarchy, outer ones first.
//
//   auto* column = list->AddComponent<UI::VerticalLayoutGroup>();
//   column->spacing = 8;  column->childControlHeight = false;
//   list->AddComponent<UI::ContentSizeFitter>()->verticalFit = UI::ContentSizeFitter::FitMode::PreferredSize;
//
// A group sets the anchors of each child it places to its upper left corner (anchorMin =
// anchorMax = (0, 1)) and writes the child's anchored position (and size, along the axes it
// controls); children that are inactive or whose layout element says ignoreLayout are left alone.
// The sizes of an element along an axis: its layout element's, where set (0 or more); else a
// group's measured sizes; else a text's preferred size or an image's sprite size; else 0.
#include <cstdint>

#include "engine/InstanceList.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/text/TextLayout.hpp"

namespace Engine {
class RectTransform;
}

namespace Engine::UI {

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

// Sizes a layout group reads for its child; a negative value is unset.
class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
};

// What the layout pass runs before placing rects.
class LayoutController : public Component {
 public:
  LayoutController();
  ~LayoutController() override;

 private:
  friend struct LayoutRebuild;
  InstanceList<LayoutController> instances_{this};
};

class LayoutGroup : public LayoutController {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // What the last measure found along an axis (0 horizontal, 1 vertical).
  float minSize(int axis) const { return totalMin_[axis]; }
  float preferredSize(int axis) const { return totalPreferred_[axis]; }
  float flexibleSize(int axis) const { return totalFlexible_[axis]; }

  // Measure (from the children's sizes) and place the children along an axis.
  virtual void CalculateLayoutInput(int axis) = 0;
  virtual void SetLayout(int axis) = 0;

 protected:
  friend struct LayoutRebuild;
  RectTransform* rectTransform() const;
  // The children taking part, in sibling order.
  void CollectChildren();
  float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
  float AlignmentOnAxis(int axis) const;
  // Places a child's edge at pos (from the left, or down from the top) with an optional size.
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size = -1.f);
  void SetLayoutInput(float totalMin, float totalPreferred, float totalFlexible, int axis);

  std::vector<RectTransform*> children_;  // reused from frame to frame

 private:
  float totalMin_[2] = {0, 0}, totalPreferred_[2] = {0, 0}, totalFlexible_[2] = {0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0.f;
  bool childForceExpandWidth = true, childForceExpandHeight = true;
  bool childControlWidth = false, childControlHeight = false;
  bool childScaleWidth = false, childScaleHeight = false;
  bool reverseArrangement = false;

 protected:
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  void ChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min, float& preferred,
                  float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInput(int axis) override;
  void SetLayout(int axis) override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInput(int axis) override;
  void SetLayout(int axis) override;
};

// Children in cells of one size, filled row by row (or column by column) from a start corner.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void CalculateLayoutInput(int axis) override;
  void SetLayout(int axis) override;
};

// Sizes its own rect to its minimum or preferred size along each axis it fits.
class ContentSizeFitter : public LayoutController {
 public:
  enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetLayout(int axis);
};

namespace LayoutUtility {
float GetMinSize(RectTransform* rect, int axis);
float GetPreferredSize(RectTransform* rect, int axis);
float GetFlexibleSize(RectTransform* rect, int axis);
}  // namespace LayoutUtility

// Runs every layout controller now (the layout pass does this first).
void RunLayoutControllers();

}  // namespace Engine::UI
