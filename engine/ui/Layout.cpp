/*
 * Sizes and places UI rects from what they contain. The pass collects the outermost rect of each
 * chain of nested groups and handles these one by one, the horizontal axis before the vertical.
 * For an axis, Calc works from the innermost groups outwards and stores minimum, preferred and
 * flexible totals in each group; Set then works inwards, letting a fitter resize a rect before its
 * group divides that size among the children. A group asked for its size answers from the stored
 * totals, so Set depends on Calc having run for the same axis. Results go into the rects' anchors,
 * sizeDelta and anchoredPosition.
 */
#include "engine/ui/Layout.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"

namespace Engine::UI {

namespace {

float Axis(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
void SetAxis(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
float RectSize(const RectTransform* rt, int axis) {
  const Rect r = rt->rect();
  return axis == 0 ? r.width : r.height;
}

// Finds the first live, enabled component that is a T, in component order. The dynamic cast also
// matches derived types, so asking for LayoutGroup finds a row, a column or a grid.
template <class T>
T* Enabled(const GameObject* go) {
  for (const auto& c : go->components())
    if (!c->IsDestroyed() && c->enabled())
      if (auto* p = dynamic_cast<T*>(c.get())) return p;
  return nullptr;
}

// A child is left out when it is destroyed, inactive, without a RectTransform, or told to ignore
// layout. A disabled LayoutElement does not count, so its ignoreLayout has no effect.
bool TakesPart(const Transform* child) {
  const GameObject* go = child->gameObject();
  if (!go || go->IsDestroyed() || !go->activeInHierarchy()) return false;
  if (!dynamic_cast<const RectTransform*>(child)) return false;
  const LayoutElement* e = Enabled<LayoutElement>(go);
  return !(e && e->ignoreLayout);
}

}  // namespace

LayoutController::LayoutController() = default;
LayoutController::~LayoutController() = default;

// ---- LayoutUtility ------------------------------------------------------------------------------

namespace LayoutUtility {

namespace {
enum class Kind { Min, Preferred, Flexible };

// Asks three sources in order: an enabled LayoutElement, then a layout group, then the content
// itself. A negative value in the element means "not set" and falls through to the next source.
// Text and images only have a preferred size; their minimum and flexible sizes are 0.
float SizeOf(RectTransform* rect, int axis, Kind kind) {
  if (!rect || !rect->gameObject()) return 0.f;
  const GameObject* go = rect->gameObject();
  if (const LayoutElement* e = Enabled<LayoutElement>(go)) {
    const float v = kind == Kind::Min ? (axis == 0 ? e->minWidth : e->minHeight)
                    : kind == Kind::Preferred ? (axis == 0 ? e->preferredWidth : e->preferredHeight)
                                              : (axis == 0 ? e->flexibleWidth : e->flexibleHeight);
    if (v >= 0.f) {
      // A preferred size never falls below the minimum.
      if (kind == Kind::Preferred) return std::max(v, SizeOf(rect, axis, Kind::Min));
      return v;
    }
  }
  if (const LayoutGroup* g = Enabled<LayoutGroup>(go)) {
    // These are the totals of the group's last CalculateLayoutInput on this axis, so a nested
    // group must be calculated before its parent asks.
    if (kind == Kind::Min) return g->minSize(axis);
    if (kind == Kind::Preferred) return std::max(g->minSize(axis), g->preferredSize(axis));
    // A grid reports -1 for flexible; as 0 it cannot lower the total of the group around it.
    return std::max(0.f, g->flexibleSize(axis));
  }
  if (kind != Kind::Preferred) return 0.f;
  if (Text* text = Enabled<Text>(go)) return axis == 0 ? text->preferredWidth() : text->preferredHeight();
  if (const Image* image = Enabled<Image>(go); image && image->sprite)
    return axis == 0 ? image->sprite->rect.width : image->sprite->rect.height;
  return 0.f;
}
}  // namespace

float GetMinSize(RectTransform* rect, int axis) { return SizeOf(rect, axis, Kind::Min); }
float GetPreferredSize(RectTransform* rect, int axis) { return SizeOf(rect, axis, Kind::Preferred); }
float GetFlexibleSize(RectTransform* rect, int axis) { return SizeOf(rect, axis, Kind::Flexible); }

}  // namespace LayoutUtility

// ---- LayoutGroup --------------------------------------------------------------------------------

RectTransform* LayoutGroup::rectTransform() const { return gameObject() ? gameObject()->transformAs<RectTransform>() : nullptr; }

// Done anew before both measuring and placing, so both work on the children as they are then. The
// cast is valid because TakesPart has already checked the type.
void LayoutGroup::CollectChildren() {
  children_.clear();
  for (Transform* child : transform()->children())
    if (TakesPart(child)) children_.push_back(static_cast<RectTransform*>(child));
}

// The anchor's value is read as a cell of a 3 by 3 table: 5 is column 2 and row 1, giving 1
// (right) on x and 0.5 (middle) on y.
float LayoutGroup::AlignmentOnAxis(int axis) const {
  const int a = static_cast<int>(childAlignment);
  return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Gives where the content starts, counted from the left or top edge. In a size of 200 with padding
// 10 on both sides, content of 100 leaves 80; centred, it starts at 10 + 40 = 50. When the content
// is too large the surplus is negative, and centred content sticks out on both sides.
float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
  const float required = requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  const float surplus = RectSize(rectTransform(), axis) - required;
  return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

// Here pos counts from the left edge on x and downwards from the top edge on y, so y is negated
// for the upward axis. With pos 10, size 30 and a centred pivot, the anchored position is 25 on x
// and -25 on y.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  if (!child) return;
  // Has to be read before the anchors are rewritten, since a stretched child's size depends on
  // them.
  if (size < 0.f) size = RectSize(child, axis);  // keeps its own size
  SetAxis(child->anchorMin, axis, axis == 0 ? 0.f : 1.f);
  SetAxis(child->anchorMax, axis, axis == 0 ? 0.f : 1.f);
  SetAxis(child->sizeDelta, axis, size);
  const float pivot = Axis(child->pivot, axis);
  SetAxis(child->anchoredPosition, axis, axis == 0 ? pos + size * pivot : -pos - size * (1.f - pivot));
}

void LayoutGroup::SetLayoutInput(float totalMin, float totalPreferred, float totalFlexible, int axis) {
  totalMin_[axis] = totalMin;
  totalPreferred_[axis] = totalPreferred;
  totalFlexible_[axis] = totalFlexible;
}

// ---- horizontal and vertical groups -------------------------------------------------------------

void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand,
                                                 float& min, float& preferred, float& flexible) const {
  // A child whose size the group does not control counts with its present size as both minimum and
  // preferred, so it cannot be squeezed.
  if (!controlSize) {
    min = RectSize(child, axis);
    preferred = min;
    flexible = 0.f;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  // Forced expansion gives each child at least one share of spare space, but does not reduce a
  // larger flexible value.
  if (forceExpand) flexible = std::max(flexible, 1.f);
}

// Sums the children along the stacking axis and takes the largest across it. With 10 of padding in
// total, spacing 5 and preferred sizes 20, 30 and 40, stacking gives 10 + 90 + 10 = 110, and
// across gives 50.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  const float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
  const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0.f;
  // True when this axis is not the one the children are stacked on: x for a column, y for a row.
  const bool alongOtherAxis = isVertical ^ (axis == 1);
  for (RectTransform* child : children_) {
    float min, preferred, flexible;
    ChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
    if (useScale) {
      const float s = axis == 0 ? child->localScale().x : child->localScale().y;
      min *= s;
      preferred *= s;
      flexible *= s;
    }
    if (alongOtherAxis) {
      totalMin = std::max(min + combinedPadding, totalMin);
      totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + spacing;
      totalPreferred += preferred + spacing;
      totalFlexible += flexible;
    }
  }
  // The loop added a spacing after each child, which is one too many; an empty group has none to
  // take back.
  if (!alongOtherAxis && !children_.empty()) {
    totalMin -= spacing;
    totalPreferred -= spacing;
  }
  // Keeps preferred from falling below minimum, which the interpolation in SetChildrenAlongAxis
  // relies on.
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInput(totalMin, totalPreferred, totalFlexible, axis);
}

// Divides the rect's current size using the totals CalcAlongAxis stored for this axis. It asks
// each child for its sizes again with the same settings, so the shares agree with those totals.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  const float size = RectSize(rectTransform(), axis);
  const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
  const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  const float alignment = AlignmentOnAxis(axis);
  const bool alongOtherAxis = isVertical ^ (axis == 1);
  const float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  const size_t n = children_.size();
  auto childAt = [&](size_t i) { return children_[reverseArrangement ? n - 1 - i : i]; };
  auto scaleOf = [&](RectTransform* c) { return useScale ? (axis == 0 ? c->localScale().x : c->localScale().y) : 1.f; };
  if (alongOtherAxis) {
    const float innerSize = size - combinedPadding;
    for (size_t i = 0; i < n; ++i) {
      RectTransform* child = childAt(i);
      float min, preferred, flexible;
      ChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
      const float scale = scaleOf(child);
      // A child fills the inner size only if it is flexible; otherwise it stops at its preferred
      // size. With an inner size of 180, minimum 50 and preferred 100, it gets 100, or 180 when
      // flexible; with an inner size of 30 it still gets 50 and overflows. The inner max keeps the
      // upper bound at or above the lower, as std::clamp requires.
      const float required = std::clamp(innerSize, min, std::max(min, flexible > 0.f ? size : preferred));
      const float start = StartOffset(axis, required * scale);
      if (controlSize) {
        SetChildAlongAxis(child, axis, start, required);
      } else {
        // The child keeps its own size and is only moved within its slot: 40 in a slot of 100,
        // centred, shifts by 30.
        const float own = RectSize(child, axis);
        SetChildAlongAxis(child, axis, start + (required - own) * alignment);
      }
    }
    return;
  }
  float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
  float flexibleMultiplier = 0.f;
  const float surplus = size - preferredSize(axis);
  // Space beyond the preferred total either moves the whole block by the alignment, when no child
  // is flexible, or is shared out by flexible size. A surplus of 60 over a flexible total of 3 is
  // 20 per unit, so a child with 2 grows by 40.
  if (surplus > 0.f) {
    if (flexibleSize(axis) == 0.f) pos = StartOffset(axis, preferredSize(axis) - combinedPadding);
    else if (flexibleSize(axis) > 0.f) flexibleMultiplier = surplus / flexibleSize(axis);
  }
  // Between minimum and preferred, children shrink in step: totals of 100 and 200 in a size of 150
  // give 0.5, so each child gets the midpoint of its own two sizes. The comparison avoids dividing
  // by zero when the totals are equal.
  float minMaxLerp = 0.f;
  if (minSize(axis) != preferredSize(axis))
    minMaxLerp = Math::Clamp01((size - minSize(axis)) / (preferredSize(axis) - minSize(axis)));
  for (size_t i = 0; i < n; ++i) {
    RectTransform* child = childAt(i);
    float min, preferred, flexible;
    ChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
    const float scale = scaleOf(child);
    float childSize = Math::LerpUnclamped(min, preferred, minMaxLerp) + flexible * flexibleMultiplier;
    if (controlSize) {
      SetChildAlongAxis(child, axis, pos, childSize);
    } else {
      const float own = RectSize(child, axis);
      SetChildAlongAxis(child, axis, pos + (childSize - own) * alignment);
    }
    pos += childSize * scale + spacing;
  }
}

void HorizontalLayoutGroup::CalculateLayoutInput(int axis) { CalcAlongAxis(axis, false); }
void HorizontalLayoutGroup::SetLayout(int axis) { SetChildrenAlongAxis(axis, false); }
void VerticalLayoutGroup::CalculateLayoutInput(int axis) { CalcAlongAxis(axis, true); }
void VerticalLayoutGroup::SetLayout(int axis) { SetChildrenAlongAxis(axis, true); }

// ---- grid ---------------------------------------------------------------------------------------

void GridLayoutGroup::CalculateLayoutInput(int axis) {
  const int count = static_cast<int>(children_.size());
  const int fixed = std::max(1, constraintCount);
  if (axis == 0) {
    // Without a constraint the grid could do with one column but prefers a roughly square shape:
    // 10 children give the square root 3.16, so 4 columns. With 3 fixed rows, 10 children also
    // need 4 columns; the small 0.001 keeps rounding from adding a column to an exact division.
    int minColumns = 0, preferredColumns = 0;
    if (constraint == Constraint::FixedColumnCount) {
      minColumns = preferredColumns = fixed;
    } else if (constraint == Constraint::FixedRowCount) {
      minColumns = preferredColumns = static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(fixed) - 0.001f));
    } else {
      minColumns = 1;
      preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    const float pad = static_cast<float>(padding.horizontal());
    // Each column brings a spacing, and the one after the last column is taken off again.
    SetLayoutInput(pad + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x,
                   pad + (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) - spacing.x, -1.f, 0);
    return;
  }
  int minRows = 0;
  if (constraint == Constraint::FixedColumnCount) {
    minRows = static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(fixed) - 0.001f));
  } else if (constraint == Constraint::FixedRowCount) {
    minRows = fixed;
  } else {
    // The number of rows follows from the real width, so the horizontal axis must already be set.
    // The last cell has no gap after it, so one spacing is added to the width first: 320 wide with
    // cells of 100 and gaps of 10 gives 330 / 110 = 3 columns, and 7 children take 3 rows.
    const float width = RectSize(rectTransform(), 0);
    const float step = cellSize.x + spacing.x;
    const int columns = step <= 0.f ? std::max(1, count)
                                    : std::max(1, static_cast<int>(std::floor((width - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) / step)));
    minRows = static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(columns)));
  }
  const float space = static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * static_cast<float>(minRows) - spacing.y;
  SetLayoutInput(space, space, -1.f, 1);
}

void GridLayoutGroup::SetLayout(int axis) {
  if (axis == 0) return;  // cells are placed once both sizes are known
  const int count = static_cast<int>(children_.size());
  // Also protects the clamps below, whose upper bounds would drop below 1 without children.
  if (count == 0) return;
  const float width = RectSize(rectTransform(), 0), height = RectSize(rectTransform(), 1);
  const int fixed = std::max(1, constraintCount);
  int cellCountX = 1, cellCountY = 1;
  // Counts the whole cells that fit, at least one. A step of zero or less would make the division
  // meaningless, so all n cells are taken to fit.
  auto fits = [](float space, int pad, float cell, float gap, int n) {
    const float step = cell + gap;
    if (step <= 0.f) return std::max(1, n);
    return std::max(1, static_cast<int>(std::floor((space - static_cast<float>(pad) + gap + 0.001f) / step)));
  };
  if (constraint == Constraint::FixedColumnCount) {
    cellCountX = fixed;
    if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
  } else if (constraint == Constraint::FixedRowCount) {
    cellCountY = fixed;
    if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
  } else {
    cellCountX = fits(width, padding.horizontal(), cellSize.x, spacing.x, count);
    cellCountY = fits(height, padding.vertical(), cellSize.y, spacing.y, count);
  }
  // The corner's value holds two choices: the remainder picks left or right, the quotient top or
  // bottom.
  const int cornerX = static_cast<int>(startCorner) % 2, cornerY = static_cast<int>(startCorner) / 2;
  int perMainAxis = 1, actualX = 1, actualY = 1;
  const auto ceilDiv = [](int a, int b) { return (a + b - 1) / b; };
  // Cells are filled along the start axis first. The actual counts cover only what the children
  // occupy, so alignment and mirroring do not reckon with empty columns: 2 children where 4
  // columns fit are aligned as a block of 2.
  if (startAxis == Axis::Horizontal) {
    perMainAxis = cellCountX;
    actualX = std::clamp(cellCountX, 1, count);
    actualY = std::clamp(cellCountY, 1, ceilDiv(count, perMainAxis));
  } else {
    perMainAxis = cellCountY;
    actualY = std::clamp(cellCountY, 1, count);
    actualX = std::clamp(cellCountX, 1, ceilDiv(count, perMainAxis));
  }
  const Vector2 required(static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
                         static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y);
  const Vector2 start(StartOffset(0, required.x), StartOffset(1, required.y));
  for (int i = 0; i < count; ++i) {
    // With 3 per row, child 3 lands at x = 0, y = 1; starting from the right in 3 columns, x
    // becomes 2.
    int x = startAxis == Axis::Horizontal ? i % perMainAxis : i / perMainAxis;
    int y = startAxis == Axis::Horizontal ? i / perMainAxis : i % perMainAxis;
    if (cornerX == 1) x = actualX - 1 - x;
    if (cornerY == 1) y = actualY - 1 - y;
    SetChildAlongAxis(children_[static_cast<size_t>(i)], 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(x), cellSize.x);
    SetChildAlongAxis(children_[static_cast<size_t>(i)], 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(y), cellSize.y);
  }
}

// ---- content size fitter ------------------------------------------------------------------------

void ContentSizeFitter::SetLayout(int axis) {
  const FitMode fit = axis == 0 ? horizontalFit : verticalFit;
  if (fit == FitMode::Unconstrained) return;
  auto* rt = gameObject()->transformAs<RectTransform>();
  if (!rt) return;
  const float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
  // A rect's size is the span of its anchors plus sizeDelta, so that span is taken off the wanted
  // size. Stretched over 200 with a sizeDelta of -20 the rect is 180; to make it 120, sizeDelta
  // becomes -80.
  const float parent = RectSize(rt, axis) - Axis(rt->sizeDelta, axis);  // the anchored part of the size
  SetAxis(rt->sizeDelta, axis, size - parent);
}

// ---- the pass -----------------------------------------------------------------------------------

struct LayoutRebuild {
  struct Root {
    RectTransform* rect;
    int depth;
  };

  static bool Live(const Component* c) { return c && c->isActiveAndEnabled(); }

  // Children are measured before their group, because the group's totals are built from theirs. A
  // node without an enabled group stores nothing and ends the walk; its size is asked for directly
  // when needed.
  static void Calc(RectTransform* node, int axis) {
    LayoutGroup* g = Enabled<LayoutGroup>(node->gameObject());
    if (!g) return;
    g->CollectChildren();
    for (RectTransform* child : g->children_) Calc(child, axis);
    g->CalculateLayoutInput(axis);
  }

  // The opposite order to Calc: the fitter settles this rect's size, the group divides it, and
  // only then do the children lay out their own insides within the sizes they were given.
  static void Set(RectTransform* node, int axis) {
    if (ContentSizeFitter* f = Enabled<ContentSizeFitter>(node->gameObject())) f->SetLayout(axis);
    LayoutGroup* g = Enabled<LayoutGroup>(node->gameObject());
    if (!g) return;
    g->CollectChildren();
    g->SetLayout(axis);
    for (size_t i = 0; i < g->children_.size(); ++i) Set(g->children_[i], axis);
  }

  static void Run() {
    static std::vector<Root> roots;
    roots.clear();
    InstanceList<LayoutController>::ForEach([](LayoutController* c) {
      if (!Live(c)) return;
      auto* rt = c->gameObject()->transformAs<RectTransform>();
      if (!rt) return;
      // The outermost of a chain of groups.
      while (auto* parent = dynamic_cast<RectTransform*>(rt->parent())) {
        if (!TakesPart(rt) || !Live(Enabled<LayoutGroup>(parent->gameObject()))) break;
        rt = parent;
      }
      // Several controllers in one tree climb to the same root, which should be laid out once.
      if (std::any_of(roots.begin(), roots.end(), [rt](const Root& r) { return r.rect == rt; })) return;
      int depth = 0;
      for (const Transform* t = rt->parent(); t; t = t->parent()) ++depth;
      roots.push_back({rt, depth});
    });
    // Shallower roots go first, since laying them out can change the size of a deeper root's
    // surroundings.
    std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) { return a.depth < b.depth; });
    for (const Root& r : roots) {
      // The horizontal axis is finished for the whole tree before the vertical is measured,
      // because heights can depend on final widths, as a grid's row count does.
      for (int axis = 0; axis < 2; ++axis) {
        Calc(r.rect, axis);
        Set(r.rect, axis);
      }
    }
  }
};

void RunLayoutControllers() { LayoutRebuild::Run(); }

}  // namespace Engine::UI
