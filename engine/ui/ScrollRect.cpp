/*
 * Scrolls a content rect by changing its anchored position in answer to drags, scroll steps,
 * inertia and an elastic pull. The pointer handlers move the content or note the drag's state, and
 * the late frame step then applies velocity, corrects the edges and reports changes. The decisions
 * rest on two boxes, view and content, both in the view's local space. UpdateBounds has to refresh
 * them after either rect changes and before CalculateOffset reads them.
 */
#include "engine/ui/ScrollRect.hpp"

#include <cmath>

#include "engine/Time.hpp"
#include "engine/ui/RectTransform.hpp"

namespace Engine::UI {

namespace {

float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// Turns a distance past the edge into a shorter one that nears viewSize but does not reach it,
// keeping the sign. With a view of 100, pulling 100 too far shows about 35.5.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0.f) return 0.f;
  return (1.f - 1.f / (std::fabs(overStretching) * 0.55f / viewSize + 1.f)) * viewSize * (overStretching < 0.f ? -1.f : 1.f);
}

// A critically damped spring towards target (the usual game-engine smooth damp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  // The lower bound keeps omega finite when elasticity is 0.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.f / smoothTime;
  const float x = omega * deltaTime;
  const float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // No overshoot past the target.
  if ((target - current > 0.f) == (output > target)) {
    // With the output on the target, the velocity below comes out as 0 and the spring rests.
    output = target;
    velocity = deltaTime > 0.f ? (output - target) / deltaTime : 0.f;
  }
  return output;
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
  return viewport ? viewport : gameObject()->transformAs<RectTransform>();
}

void ScrollRect::UpdateBounds() {
  RectTransform* view = viewRect();
  if (!view) return;
  const Rect vr = view->rect();
  viewBounds_ = {{vr.x, vr.y}, {vr.x + vr.width, vr.y + vr.height}};
  if (!content) {
    contentBounds_ = {};
    return;
  }
  // Where the content's corners are in the view's space.
  const auto corners = content->GetCornersIn(view);
  // Takes the extremes of all four corners, since a rotated content no longer has its lowest point
  // at corner 0.
  Vector2 lo(corners[0]), hi(corners[0]);
  for (const Vector3& c : corners) {
    lo = glm::min(lo, Vector2(c));
    hi = glm::max(hi, Vector2(c));
  }
  Vector2 size = hi - lo, centre = (hi + lo) * 0.5f;
  // A content smaller than the view is treated as the view's size, placed by its pivot.
  const Vector2 excess = viewBounds_.size() - size;
  for (int axis = 0; axis < 2; ++axis)
    if (At(excess, axis) > 0.f) {
      // The box grows away from the pivot. In a view from 0 to 100, a content from 40 to 100 with
      // pivot 1 has its centre moved from 70 to 50 and its size set to 100, so it covers the view
      // exactly and needs no correction.
      At(centre, axis) -= At(excess, axis) * (At(content->pivot, axis) - 0.5f);
      At(size, axis) = At(viewBounds_.size(), axis);
    }
  contentBounds_ = {centre - size * 0.5f, centre + size * 0.5f};
}

// Gives the correction to add after a move by delta so that the content covers the view again.
// Only copies of the bounds are shifted. If the content spans -50 to 100 in a view from 0 to 100,
// a delta of -20 on y leaves its top at 80 and returns 20. Gaps up to 0.001 are ignored as
// rounding.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset{0, 0};
  if (movementType == MovementType::Unrestricted) return offset;
  Vector2 min = contentBounds_.min, max = contentBounds_.max;
  if (horizontal) {
    min.x += delta.x;
    max.x += delta.x;
    const float maxOffset = viewBounds_.max.x - max.x, minOffset = viewBounds_.min.x - min.x;
    if (minOffset < -0.001f) offset.x = minOffset;
    else if (maxOffset > 0.001f) offset.x = maxOffset;
  }
  if (vertical) {
    min.y += delta.y;
    max.y += delta.y;
    const float maxOffset = viewBounds_.max.y - max.y, minOffset = viewBounds_.min.y - min.y;
    if (maxOffset > 0.001f) offset.y = maxOffset;
    else if (minOffset < -0.001f) offset.y = minOffset;
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  if (!content) return;
  // An axis that is switched off keeps its present value, whatever the caller worked out.
  if (!horizontal) position.x = content->anchoredPosition.x;
  if (!vertical) position.y = content->anchoredPosition.y;
  if (position != content->anchoredPosition) {
    content->SetAnchoredPosition(position);
    UpdateBounds();
  }
}

Vector2 ScrollRect::normalizedPosition() {
  UpdateBounds();
  Vector2 out{0, 0};
  for (int axis = 0; axis < 2; ++axis) {
    const float contentSize = At(contentBounds_.size(), axis), viewSize = At(viewBounds_.size(), axis);
    // Nothing is hidden on this axis, so dividing by the difference would be meaningless. The
    // answer is just which side the content lies on.
    if (contentSize <= viewSize + 0.001f) {
      At(out, axis) = At(viewBounds_.min, axis) > At(contentBounds_.min, axis) ? 1.f : 0.f;
      continue;
    }
    // The hidden part before the view over all that is hidden: a content from -50 to 250 in a view
    // from 0 to 100 gives 50 / 200 = 0.25.
    At(out, axis) = (At(viewBounds_.min, axis) - At(contentBounds_.min, axis)) / (contentSize - viewSize);
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 v) {
  SetNormalizedPositionOnAxis(v.x, 0);
  SetNormalizedPositionOnAxis(v.y, 1);
}

// The inverse of normalizedPosition. The value is not clamped, so one outside 0 to 1 puts the
// content past its edge, and the axis switches are not consulted.
void ScrollRect::SetNormalizedPositionOnAxis(float value, int axis) {
  if (!content) return;
  UpdateBounds();
  const float hidden = At(contentBounds_.size(), axis) - At(viewBounds_.size(), axis);
  const float wantedMin = At(viewBounds_.min, axis) - value * hidden;
  const float move = wantedMin - At(contentBounds_.min, axis);
  if (std::fabs(move) > 0.01f) {
    Vector2 p = content->anchoredPosition;
    At(p, axis) += move;
    content->SetAnchoredPosition(p);
    // Otherwise leftover inertia would carry the content away from the position just set.
    At(velocity_, axis) = 0.f;
    UpdateBounds();
  }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  // Halts a glide without waiting for a drag to begin.
  velocity_ = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsActive()) return;
  UpdateBounds();
  RectTransform* view = viewRect();
  // Without a pointer position in the view there is no reference to drag from, so dragging_ stays
  // as it was.
  if (!view || !e.LocalPointIn(*view, pointerStartLocalCursor_)) return;
  contentStartPosition_ = content->anchoredPosition;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || e.button != PointerButton::Left || !IsActive()) return;
  RectTransform* view = viewRect();
  Vector2 local{0, 0};
  if (!view || !e.LocalPointIn(*view, local)) return;
  UpdateBounds();
  // Measured from the start of the drag rather than the last event, so moving the pointer back
  // brings the content back too.
  Vector2 position = contentStartPosition_ + (local - pointerStartLocalCursor_);
  // The bounds belong to the content's present position, so the planned move is passed relative to
  // that.
  const Vector2 offset = CalculateOffset(position - content->anchoredPosition);
  position += offset;
  if (movementType == MovementType::Elastic) {
    // The position was just pulled back to the edge, and this lets it out again by the damped
    // amount. In a view 100 wide, an offset of -100 ends about 35.5 past the edge.
    if (offset.x != 0.f) position.x -= RubberDelta(offset.x, viewBounds_.size().x);
    if (offset.y != 0.f) position.y -= RubberDelta(offset.y, viewBounds_.size().y);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!IsActive()) return;
  UpdateBounds();
  Vector2 delta = e.scrollDelta;
  delta.y *= -1.f;  // up moves the content down, towards its top
  if (vertical && !horizontal) {
    // With one axis enabled, the larger component drives it, so a sideways wheel still scrolls a
    // vertical list.
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0.f;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0.f;
  }
  // Slows the elastic return in the next OnLateFrame, which clears the flag.
  scrolling_ = true;
  Vector2 position = content->anchoredPosition + delta * scrollSensitivity;
  // Only Clamped stops here. An Elastic content may step past the edge and is drawn back in
  // OnLateFrame.
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition);
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEnable() {
  UpdateBounds();
  // Taking the present state as the baseline keeps enabling the view from counting as a change.
  prevViewBounds_ = viewBounds_;
  prevContentBounds_ = contentBounds_;
  prevPosition_ = content ? content->anchoredPosition : Vector2(0, 0);
  prevValid_ = content != nullptr;
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  scrolling_ = false;
  velocity_ = {0, 0};
}

void ScrollRect::OnLateFrame() {
  if (!content) return;
  UpdateBounds();
  const float dt = Time::unscaledDeltaTime();
  Vector2 offset = CalculateOffset({0, 0});
  if (dt > 0.f) {
    // During a drag the pointer alone decides the position, so spring and inertia wait.
    if (!dragging_ && (offset != Vector2(0, 0) || velocity_ != Vector2(0, 0))) {
      Vector2 position = content->anchoredPosition;
      for (int axis = 0; axis < 2; ++axis) {
        // Chosen per axis: one axis can spring back from its edge while the other still glides.
        if (movementType == MovementType::Elastic && At(offset, axis) != 0.f) {
          float speed = At(velocity_, axis);
          const float smoothTime = scrolling_ ? elasticity * 3.f : elasticity;
          const float from = At(content->anchoredPosition, axis);
          At(position, axis) = SmoothDamp(from, from + At(offset, axis), speed, smoothTime, dt);
          if (std::fabs(speed) < 1.f) speed = 0.f;
          At(velocity_, axis) = speed;
        } else if (inertia) {
          // The power of dt makes the decay independent of the frame rate: two frames of 0.5 s
          // keep as much as one of 1 s.
          At(velocity_, axis) *= std::pow(decelerationRate, dt);
          if (std::fabs(At(velocity_, axis)) < 1.f) At(velocity_, axis) = 0.f;
          At(position, axis) += At(velocity_, axis) * dt;
        } else {
          At(velocity_, axis) = 0.f;
        }
      }
      if (movementType == MovementType::Clamped) {
        // Tested at the position inertia has just produced, so the content does not show past the
        // edge for a frame.
        offset = CalculateOffset(position - content->anchoredPosition);
        position += offset;
      }
      SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia) {
      const Vector2 newVelocity = (content->anchoredPosition - prevPosition_) / dt;
      // Blends towards the measured speed to even out jerky input: a dt of 0.02 goes 20% of the
      // way, and 0.1 or more takes it whole. This needs prevPosition_ from the last frame, so it
      // is updated only below.
      velocity_ += (newVelocity - velocity_) * Math::Clamp01(dt * 10.f);
    }
  }
  if (!prevValid_ || viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ ||
      content->anchoredPosition != prevPosition_) {
    const bool report = prevValid_;  // a content set after the view was enabled starts it silently
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    prevPosition_ = content->anchoredPosition;
    prevValid_ = true;
    // Raised after the new state is stored, so a handler that moves the content causes a fresh
    // report next frame.
    if (report) onValueChanged.Raise(normalizedPosition());
  }
  scrolling_ = false;
}

}  // namespace Engine::UI
