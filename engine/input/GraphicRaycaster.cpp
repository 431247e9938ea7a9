/*
 * Finds the UI graphics under a ray or a screen point by walking each canvas's hierarchy and
 * intersecting the ray with the graphics' planes. Enabled raycasters keep themselves in a shared
 * registry, which the static RaycastAll() functions go through before sorting the combined hits.
 * Both Raycast() overloads check the kind of canvas, bring their input into the canvas's local
 * space and hand it to CastInCanvasSpace(). That walk carries the group blocking and the mask
 * rectangle down from parent to child. The registry has no lock, so casting and enabling belong on
 * one thread.
 */
#include "engine/input/GraphicRaycaster.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Application.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"

namespace Engine::UI {
namespace {

std::vector<GraphicRaycaster*>& Registry() {
  static std::vector<GraphicRaycaster*>* r = new std::vector<GraphicRaycaster*>();
  return *r;
}

// Whether rays pass through an object's subtree, given the state above it.
bool BlockedBelow(const GameObject* go, bool blockedAbove) {
  // The result is true when rays are blocked. Groups on one object are applied in component order,
  // so one that ignores its parents also overrides the groups before it on the same object.
  bool blocked = blockedAbove;
  for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
    if (!g->isActiveAndEnabled()) continue;
    if (g->ignoreParentGroups) blocked = !g->blocksRaycasts;
    else blocked = blocked || !g->blocksRaycasts;
  }
  return blocked;
}

// Collects the ancestors upwards but applies them from the outermost down, because a group with
// ignoreParentGroups cancels only what lies above it. The canvas object is left out, since the
// walk applies its groups itself.
bool BlockedAbove(const Transform* canvasTransform) {
  std::vector<const GameObject*> chain;
  for (const Transform* t = canvasTransform->parent(); t; t = t->parent()) chain.push_back(t->gameObject());
  bool blocked = false;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) blocked = BlockedBelow(*it, blocked);
  return blocked;
}

bool IsOverlay(const Canvas* c) { return c->renderMode == RenderMode::ScreenSpaceOverlay; }

// Looks only at the component's own enabled flag; the walk has already skipped objects that are
// inactive.
bool ClipsChildren(const GameObject* go) {
  for (const auto& c : go->components())
    if (!c->IsDestroyed() && c->enabled() && (dynamic_cast<const RectMask2D*>(c.get()) || dynamic_cast<const Mask*>(c.get())))
      return true;
  return false;
}

// The box around a rect in the canvas's space.
Rect BoxIn(const RectTransform& rt, const Matrix4x4& toCanvas) {
  // The box is aligned to the canvas axes, so a rotated mask clips to its bounding box: a 100x100
  // mask turned by 45 degrees gives a box about 141 wide.
  const auto corners = rt.GetLocalCorners();
  Vector2 lo(toCanvas * Vector4(corners[0], 1.f)), hi = lo;
  for (const Vector3& c : corners) {
    const Vector2 p(toCanvas * Vector4(c, 1.f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  // Rects that don't meet give size 0 rather than a negative one: x ranges 0..10 and 20..30 give
  // x0 = 20, x1 = 10 and width 0.
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

}  // namespace

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

void GraphicRaycaster::OnEnable() {
  // A non-negative index means already registered; a second entry would report each hit twice.
  if (registryIndex_ >= 0) return;
  registryIndex_ = static_cast<std::int32_t>(Registry().size());
  Registry().push_back(this);
}

void GraphicRaycaster::OnDisable() {
  auto& r = Registry();
  const std::int32_t i = registryIndex_;
  if (i >= 0 && static_cast<size_t>(i) < r.size() && r[static_cast<size_t>(i)] == this) {
    // Removes in constant time by moving the last entry into the gap and telling it its new index,
    // so registry order is not stable. If this is the last entry it overwrites itself, and the
    // index is reset below.
    r[static_cast<size_t>(i)] = r.back();
    r[static_cast<size_t>(i)]->registryIndex_ = i;
    r.pop_back();
  }
  registryIndex_ = -1;
}

// Keeps a dangling pointer out of the registry; after an earlier OnDisable() the index is -1 and
// nothing happens.
GraphicRaycaster::~GraphicRaycaster() { OnDisable(); }

void GraphicRaycaster::CastInCanvasSpace(const Vector3& origin, const Vector3& dir, float maxDistance, bool overlay,
                                         std::vector<GraphicHit>& out) const {
  Canvas* cv = canvas();
  const Transform* root = transform();
  const Matrix4x4& canvasWorld = root->localToWorldMatrix();
  const Matrix4x4 canvasInv = glm::inverse(canvasWorld);
  int depth = 0;
  // Masks (RectMask2D, Mask) clip what rays hit below them, as they clip what is drawn.
  struct Item {
    const Transform* t;
    bool blockedAbove;
    bool clip;
    Rect clipRect;  // in the canvas's space
  };
  // An explicit stack gives a depth-first walk, parents before children. Each item carries the
  // state inherited from above, so siblings can't affect one another.
  std::vector<Item> stack{{root, BlockedAbove(root), false, {}}};
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    const GameObject* go = item.t->gameObject();
    // Skips the whole subtree, as nothing below an inactive object is active.
    if (!go->activeInHierarchy()) continue;
    // A nested canvas with a raycaster of its own reports its graphics itself.
    if (item.t != root)
      if (auto* nested = go->GetComponent<GraphicRaycaster>(); nested && nested->enabled()) continue;
    const bool blocked = BlockedBelow(go, item.blockedAbove);
    // Counts visited objects, with or without graphics: the root gets 0, its first child 1, that
    // child's child 2, the second child 3. Graphics on one object share a depth.
    const int myDepth = depth++;
    const auto* rt = dynamic_cast<const RectTransform*>(item.t);
    bool clip = item.clip;
    Rect clipRect = item.clipRect;
    if (rt && ClipsChildren(go)) {
      const Rect box = BoxIn(*rt, canvasInv * rt->localToWorldMatrix());
      // Nested masks narrow each other. The rect is updated before the object's own graphics are
      // tested, so those are clipped by it as well.
      clipRect = clip ? Intersect(clipRect, box) : box;
      clip = true;
    }
    // Children in reverse so the first child is visited (and numbered) first.
    const auto& kids = item.t->children();
    // Pushed even when this object is blocked, because a group further down may ignore its parents
    // and accept rays again.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, blocked, clip, clipRect});
    if (blocked || !rt) continue;
    for (Graphic* g : go->GetComponents<Graphic>()) {
      if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;
      const Matrix4x4 toGraphic = glm::inverse(canvasInv * rt->localToWorldMatrix());
      // A point takes w = 1 and a direction w = 0, so the translation moves only the origin.
      const Vector3 lo(toGraphic * Vector4(origin, 1.f));
      const Vector3 ld(toGraphic * Vector4(dir, 0.f));
      if (std::fabs(ld.z) < 1e-12f) continue;               // along the graphic's plane
      if (ignoreReversedGraphics && ld.z < 0.f) continue;   // seen from behind
      // The graphic's plane is z = 0 in its own space: lo.z = -5 and ld.z = 1 meet it at t = 5.
      // The transforms are affine and ld is not normalised, so t is the same parameter along the
      // caller's ray.
      const float t = -lo.z / ld.z;
      // On an overlay only the place under the point matters, so graphics shifted in depth, even
      // behind the start, still count.
      if (!overlay && (t < 0.f || t > maxDistance)) continue;
      const Vector3 p = lo + ld * t;
      const Rect r = rt->rect();
      if (p.x < r.x || p.y < r.y || p.x > r.x + r.width || p.y > r.y + r.height) continue;
      if (clip) {
        // The clip rectangle is in canvas space, so the hit has to go back there before the
        // comparison.
        const Vector3 inCanvas(canvasInv * rt->localToWorldMatrix() * Vector4(p.x, p.y, 0.f, 1.f));
        if (inCanvas.x < clipRect.x || inCanvas.y < clipRect.y || inCanvas.x > clipRect.x + clipRect.width ||
            inCanvas.y > clipRect.y + clipRect.height)
          continue;  // masked away
      }
      GraphicHit hit;
      hit.graphic = g;
      hit.canvas = cv;
      hit.localPosition = {p.x, p.y};
      hit.worldPosition = Vector3(rt->localToWorldMatrix() * Vector4(p.x, p.y, 0.f, 1.f));
      hit.distance = overlay ? 0.f : t;
      hit.sortingOrder = cv ? cv->sortingOrder : 0;
      hit.depth = myDepth;
      hit.overlay = overlay;
      out.push_back(hit);
    }
  }
}

void GraphicRaycaster::Raycast(const Ray& ray, float maxDistance, std::vector<GraphicHit>& out) const {
  Canvas* cv = canvas();
  // Written as a negated comparison so that a NaN distance is refused too.
  if (!cv || !cv->isActiveAndEnabled() || IsOverlay(cv) || !(maxDistance >= 0)) return;
  const Matrix4x4 inv = glm::inverse(transform()->localToWorldMatrix());
  // The parameter along the ray stays the world distance in the canvas's space.
  CastInCanvasSpace(Vector3(inv * Vector4(ray.origin, 1.f)), Vector3(inv * Vector4(ray.direction, 0.f)), maxDistance,
                    false, out);
}

void GraphicRaycaster::Raycast(Vector2 screenPoint, std::vector<GraphicHit>& out) const {
  Canvas* cv = canvas();
  if (!cv || !cv->isActiveAndEnabled() || !IsOverlay(cv)) return;
  const auto* rt = dynamic_cast<const RectTransform*>(transform());
  if (!rt) return;
  // Input pixels to the canvas's rectangle (which covers the device's screen).
  const Vector2 input = Input::screenSize();
  const Rect r = rt->rect();
  // Maps by fraction of the screen: with a 1280x720 input screen and a rect at (-960, -540) sized
  // 1920x1080, the point (640, 360) lands on (0, 0). The lower bound of 1 prevents a division by
  // zero.
  const Vector2 p(r.x + screenPoint.x / std::max(1.f, input.x) * r.width,
                  r.y + screenPoint.y / std::max(1.f, input.y) * r.height);
  CastInCanvasSpace(Vector3(p, 0.f), Math::forward, kInfinity, true, out);
}

void GraphicRaycaster::Sort(std::vector<GraphicHit>& hits) {
  // Coplanar graphics of a world canvas have equal distances and fall through to depth. Hits that
  // tie throughout, such as two graphics on one object, keep the order they were found in.
  std::stable_sort(hits.begin(), hits.end(), [](const GraphicHit& a, const GraphicHit& b) {
    if (a.overlay != b.overlay) return a.overlay;
    if (!a.overlay && a.distance != b.distance) return a.distance < b.distance;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (a.canvas != b.canvas)  // the canvas made later draws later
      return a.canvas && b.canvas && a.canvas->GetInstanceID() > b.canvas->GetInstanceID();
    return a.depth > b.depth;
  });
}

int GraphicRaycaster::RaycastAll(const Ray& ray, float maxDistance, std::vector<GraphicHit>& out) {
  out.clear();
  for (GraphicRaycaster* r : Registry())
    if (r->isActiveAndEnabled()) r->Raycast(ray, maxDistance, out);
  Sort(out);
  return static_cast<int>(out.size());
}

int GraphicRaycaster::RaycastAll(Vector2 screenPoint, std::vector<GraphicHit>& out, const Ray* ray, float maxDistance) {
  out.clear();
  for (GraphicRaycaster* r : Registry()) {
    if (!r->isActiveAndEnabled()) continue;
    r->Raycast(screenPoint, out);
    // A raycaster adds hits from at most one of these two calls, as each refuses the other kind of
    // canvas. Without a ray only overlays are tested.
    if (ray) r->Raycast(*ray, maxDistance, out);
  }
  Sort(out);
  return static_cast<int>(out.size());
}

}  // namespace Engine::UI
