/*
 * Turns anchors, pivot, anchored position and size into a rectangle and a local position for a
 * tree of UI objects. A rect is placed after its parent, because its own result starts from the
 * parent's rectangle. Each placement is recorded, so a later one can skip unchanged input and
 * notice a position set by hand. Size changes found on the way go into one shared queue, which is
 * flushed after placing, so behaviours are told once the rects stand.
 */
#include "engine/ui/RectTransform.hpp"

#include <vector>

#include "engine/ui/Canvas.hpp"
#include "engine/ui/Layout.hpp"

namespace Engine {

namespace {

// The size is the anchored share of the parent plus sizeDelta. With a parent 200 wide, anchors 0
// to 0.5 and a sizeDelta of 20, the width is 120, and a pivot of 0.5 puts x at -60.
Rect RectIn(const Rect& pr, Vector2 aMin, Vector2 aMax, Vector2 pivot, Vector2 sizeDelta) {
  const float width = pr.width * (aMax.x - aMin.x) + sizeDelta.x;
  const float height = pr.height * (aMax.y - aMin.y) + sizeDelta.y;
  return {-pivot.x * width, -pivot.y * height, width, height};
}

// The anchors' reference point (the anchors blended by the pivot) in the parent's space.
Vector2 AnchorReference(const Rect& pr, Vector2 aMin, Vector2 aMax, Vector2 pivot) {
  // Unclamped, so a pivot outside 0 to 1 extrapolates past the anchors. For a parent from -100 to
  // 100, anchors 0 and 0.5 and pivot 0.5 blend to 0.25, which gives -50.
  return {pr.x + pr.width * Math::LerpUnclamped(aMin.x, aMax.x, pivot.x),
          pr.y + pr.height * Math::LerpUnclamped(aMin.y, aMax.y, pivot.y)};
}

}  // namespace

struct LayoutPassAccess {
  static void Place(RectTransform* rt, std::uint64_t pass) { rt->PlaceInPass(pass); }
  static void Flush() { RectTransform::FlushResized(); }
};

namespace {
// Allocated once and not freed, so the queue outlives static destruction at exit.
std::vector<Ref<GameObject>>& Resized() {
  static auto* list = new std::vector<Ref<GameObject>>();
  return *list;
}
bool flushing = false;
}  // namespace

void RectTransform::NoteResized() {
  GameObject* go = gameObject();
  if (!go) return;
  // One UI behaviour is enough to queue the object, since the flush collects its behaviours
  // itself.
  for (const auto& c : go->components())
    if (dynamic_cast<UI::UIBehaviour*>(c.get())) {
      Resized().emplace_back(go);
      return;
    }
}

void RectTransform::FlushResized() {
  if (flushing) return;  // a behaviour that resizes a rect is told in the same flush
  flushing = true;
  auto& list = Resized();
  // Indexed, with the size read again each round: a callback may queue more objects, and the
  // growing vector would invalidate iterators.
  for (size_t i = 0; i < list.size(); ++i) {
    GameObject* go = list[i].Get();
    if (!go || !go->activeInHierarchy()) continue;
    // Collected before any call, because a callback may add or remove components while the list is
    // being walked.
    std::vector<Ref<UI::UIBehaviour>> targets;
    for (const auto& c : go->components())
      if (auto* b = dynamic_cast<UI::UIBehaviour*>(c.get()); b && !b->IsDestroyed() && b->enabled()) targets.emplace_back(b);
    for (const auto& t : targets)
      if (UI::UIBehaviour* b = t.Get()) b->OnRectTransformDimensionsChange();
  }
  list.clear();
  flushing = false;
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
  ApplyLayout();
}

void RectTransform::SetSizeWithCurrentAnchors(Vector2 size) {
  const Rect pr = parentRect();
  sizeDelta = {size.x - pr.width * (anchorMax.x - anchorMin.x), size.y - pr.height * (anchorMax.y - anchorMin.y)};
  ApplyLayout();
}

const RectTransform* RectTransform::parentRectTransform() const {
  const Transform* p = parent();
  if (!p) return nullptr;
  // Instance ids are never reused, so the same pointer and id are the same parent.
  const std::int64_t id = p->gameObject() ? p->gameObject()->GetInstanceID() : 0;
  // The pointer alone would not do, as a new parent can be allocated at the address of a freed
  // one.
  if (p != castParent_ || id != castParentId_) {
    castParent_ = p;
    castParentId_ = id;
    castParentRect_ = dynamic_cast<RectTransform*>(const_cast<Transform*>(p));
  }
  return castParentRect_;
}

Rect RectTransform::parentRect() const {
  if (const RectTransform* p = parentRectTransform()) return p->rect();
  return {};
}

// Computed up the chain of parents from the present fields, so it already reflects fields written
// but not yet placed.
Rect RectTransform::rect() const { return RectIn(parentRect(), anchorMin, anchorMax, pivot, sizeDelta); }

void RectTransform::ApplyLayout() {
  PlaceSubtree(parentRect());
  FlushResized();
}

Rect RectTransform::Place(const Rect& parent) {
  const Vector3 p = localPosition();
  // A local position that differs from the one last written here was set from outside.
  const bool moved = placedValid_ && (p.x != placed_.written.x || p.y != placed_.written.y);
  if (placedValid_ && !moved && parent == placed_.parent && anchorMin == placed_.anchorMin &&
      anchorMax == placed_.anchorMax && pivot == placed_.pivot && anchoredPosition == placed_.anchoredPosition &&
      sizeDelta == placed_.sizeDelta)
    return placed_.rect;
  if (moved && anchoredPosition == placed_.anchoredPosition) {
    // Placed by hand since the last placement: keep it as an anchored position in the present
    // parent, for the anchors and pivot it was placed with. An anchored position set meanwhile wins.
    anchoredPosition = Vector2(p.x, p.y) - AnchorReference(parent, placed_.anchorMin, placed_.anchorMax, placed_.pivot);
  }
  const Vector2 target = AnchorReference(parent, anchorMin, anchorMax, pivot) + anchoredPosition;
  if (p.x != target.x || p.y != target.y) SetLocalPosition({target.x, target.y, p.z});
  const Rect rect = RectIn(parent, anchorMin, anchorMax, pivot, sizeDelta);
  // Only width and height count, so a pivot change that merely shifts the rectangle notifies
  // nobody.
  const bool resized = !placedValid_ || rect.width != placed_.rect.width || rect.height != placed_.rect.height;
  placed_ = {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, parent, target, rect};
  placedValid_ = true;
  if (resized) NoteResized();
  return placed_.rect;
}

const Rect& RectTransform::PlaceInPass(std::uint64_t pass) {
  if (placedInPass_ != pass) {
    // Marked before climbing to the parent. A rect reached first through a child is skipped when
    // its own turn comes.
    placedInPass_ = pass;
    // Called to refresh castParentRect_, which the next line reads because it needs a non-const
    // parent.
    parentRectTransform();
    Place(castParentRect_ ? castParentRect_->PlaceInPass(pass) : Rect{});
  }
  return placed_.rect;
}

void RectTransform::PlaceSubtree(const Rect& parent) {
  const Rect own = Place(parent);
  // A child that is not a rect transform ends the descent, and rects below it are left alone.
  for (Transform* child : children())
    if (auto* rt = dynamic_cast<RectTransform*>(child)) rt->PlaceSubtree(own);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  const Rect r = rect();
  return {Vector3{r.x, r.y, 0}, Vector3{r.x, r.y + r.height, 0}, Vector3{r.x + r.width, r.y + r.height, 0},
          Vector3{r.x + r.width, r.y, 0}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const { return GetCornersIn(nullptr); }

std::array<Vector3, 4> RectTransform::GetCornersIn(const Transform* space) const {
  std::array<Vector3, 4> c = GetLocalCorners();
  Matrix4x4 m = localToWorldMatrix();
  if (space) m = space->worldToLocalMatrix() * m;
  // The w of 1 makes the matrix's translation apply to the corners.
  for (Vector3& v : c) v = Vector3(m * Vector4(v, 1.f));
  return c;
}

void RectTransform::GetWorldCorners(Vector3 (&corners)[4]) const {
  const auto c = GetWorldCorners();
  for (int i = 0; i < 4; ++i) corners[i] = c[static_cast<size_t>(i)];
}

namespace UI {

void LayoutPass::Run() {
  static std::uint64_t pass = 0;
  // Raised before use, so the first pass is 1 and a new rect, which holds 0, does not look placed.
  ++pass;
  // Canvases and controllers change the inputs of the placement, so both come before it.
  Canvas::FitScreenCanvases();
  UI::RunLayoutControllers();
  // Each rect is placed once, after the rects above it, whatever the registry's order.
  InstanceList<RectTransform>::ForEach([](RectTransform* rt) { LayoutPassAccess::Place(rt, pass); });
  LayoutPassAccess::Flush();
}

void LayoutPass::Run(RectTransform* root) {
  // Does not fit the screen canvases or run the layout controllers, unlike the full pass.
  if (root) root->ApplyLayout();
}

}  // namespace UI
}  // namespace Engine
