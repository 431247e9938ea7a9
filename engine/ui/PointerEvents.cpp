/*
 * Turns one pointer's frames into events on the objects under it. Each frame is raycast, or comes
 * with its hits; the first live hit becomes the current object, and comparing the held state with
 * the last frame's decides between press, release and drag. All steps read and write the one event
 * data member, which is also what handlers receive, so the order in which its fields change is
 * visible to them. Objects are kept between frames as Refs and fetched again after handlers have
 * run, since a handler may destroy them. The mouse component at the end feeds its module once per
 * frame.
 */
#include "engine/ui/PointerEvents.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Time.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"

namespace Engine::UI {

namespace {

bool Contains(const std::vector<Ref<GameObject>>& list, const GameObject* go) {
  return std::any_of(list.begin(), list.end(), [go](const Ref<GameObject>& r) { return r == go; });
}

}  // namespace

// Works in rt's local space, where the rect lies in the plane z = 0. The root canvas decides the
// route: an overlay root needs a screen point, while any other mode, or no canvas at all, needs a
// world ray. On false, local is left as it was.
bool PointerEventData::LocalPointIn(const RectTransform& rt, Vector2& local) const {
  const Matrix4x4 toLocal = glm::inverse(rt.localToWorldMatrix());
  const Canvas* canvas = rt.gameObject()->GetComponentInParent<Canvas>();
  if (canvas) canvas = canvas->rootCanvas();
  if (canvas && canvas->renderMode == RenderMode::ScreenSpaceOverlay) {
    if (!hasScreenPoint) return false;
    const auto* crt = dynamic_cast<const RectTransform*>(canvas->transform());
    if (!crt) return false;
    const Vector2 screen = Input::screenSize();
    const Rect r = crt->rect();
    // The pixel position becomes a fraction of the screen, then a point in the root canvas rect.
    // With a 1920 pixel wide screen and a rect from x = -400 of width 800, pixel 960 gives -400 +
    // 0.5 * 800 = 0. The max keeps a zero-sized screen from dividing by zero.
    const Vector2 p(r.x + position.x / std::max(1.f, screen.x) * r.width,
                    r.y + position.y / std::max(1.f, screen.y) * r.height);
    const Vector3 l(toLocal * crt->localToWorldMatrix() * Vector4(p, 0.f, 1.f));
    local = {l.x, l.y};
    return true;
  }
  if (!hasWorldRay) return false;
  const Vector3 lo(toLocal * Vector4(worldRay.origin, 1.f));
  // The w of 0 keeps translation out of the direction. It isn't normalized after the transform, so
  // t means the same distance along the local ray as along the world one.
  const Vector3 ld(toLocal * Vector4(worldRay.direction, 0.f));
  // A ray parallel to the rect's plane has no single meeting point.
  if (std::fabs(ld.z) < 1e-12f) return false;
  // Solves lo.z + t * ld.z = 0: lo.z = -5 and ld.z = 2 give t = 2.5. A negative t puts the plane
  // behind the ray's origin.
  const float t = -lo.z / ld.z;
  if (t < 0.f) return false;
  const Vector3 p = lo + ld * t;
  local = {p.x, p.y};
  return true;
}

PointerInputModule::~PointerInputModule() = default;

void PointerInputModule::Process(const PointerFrame& frame) {
  if (frame.hasScreenPoint) {
    const Ray* ray = frame.hasRay ? &frame.ray : nullptr;
    GraphicRaycaster::RaycastAll(frame.screenPoint, hits_, ray, frame.maxDistance);
  } else if (frame.hasRay) {
    GraphicRaycaster::RaycastAll(frame.ray, frame.maxDistance, hits_);
  } else {
    hits_.clear();
  }
  Process(frame, hits_);
}

void PointerInputModule::Process(const PointerFrame& frame, const std::vector<GraphicHit>& hits) {
  PointerEventData& d = data_;
  // Must run before position and hasScreenPoint are overwritten, as it needs last frame's values.
  // The first frame with a screen point gets a zero delta instead of a jump from (0, 0).
  d.delta = frame.hasScreenPoint && d.hasScreenPoint ? frame.screenPoint - d.position : Vector2(0, 0);
  d.hasScreenPoint = frame.hasScreenPoint;
  d.position = frame.hasScreenPoint ? frame.screenPoint : Vector2(0, 0);
  d.hasWorldRay = frame.hasRay;
  d.worldRay = frame.ray;
  d.scrollDelta = frame.scrollDelta;
  d.used = false;
  // The first hit whose object is still there.
  d.pointerCurrentRaycast = {};
  for (const GraphicHit& h : hits)
    if (h.graphic && !h.graphic->IsDestroyed() && h.graphic->gameObject()) {
      d.pointerCurrentRaycast = h;
      break;
    }
  GameObject* current = d.pointerCurrentRaycast.graphic ? d.pointerCurrentRaycast.graphic->gameObject() : nullptr;

  const bool pressedNow = frame.pressed && !wasPressed_;
  const bool releasedNow = !frame.pressed && wasPressed_;
  wasPressed_ = frame.pressed;

  // Press and release go out before enter and exit, so their handlers still see the previous
  // pointerEnter. The press frame itself sends no drag.
  if (pressedNow) HandlePress(current);
  if (releasedNow) HandleRelease(current);
  HandleEnterExit(current);
  if (frame.pressed && !pressedNow) HandleDrag();
  if (current && (frame.scrollDelta.x != 0.f || frame.scrollDelta.y != 0.f))
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(current, [&](IScrollHandler& h) { h.OnScroll(d); });
}

// World pointers are measured in the rect of the drag object, or of the pressed object if there is
// none. If no point can be found the result is (0, 0).
Vector2 PointerInputModule::DragPoint() const {
  if (data_.hasScreenPoint) return data_.position;
  Vector2 local{0, 0};
  if (GameObject* press = data_.pointerDrag.Get() ? data_.pointerDrag.Get() : data_.pointerPress.Get())
    if (auto* rt = press->transformAs<RectTransform>()) data_.LocalPointIn(*rt, local);
  return local;
}

void PointerInputModule::HandlePress(GameObject* current) {
  PointerEventData& d = data_;
  d.eligibleForClick = true;
  d.delta = {0, 0};
  d.dragging = false;
  d.useDragThreshold = true;
  d.pressPosition = d.position;
  d.pointerPressRaycast = d.pointerCurrentRaycast;
  d.rawPointerPress = current;
  GameObject* press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(current, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
  if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
  const float now = Time::unscaledTime();
  if (press && d.pointerPress == press && now - d.clickTime < doubleClickTime) ++d.clickCount;
  else d.clickCount = 1;
  d.clickTime = now;
  d.pointerPress = press;
  d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(current);
  dragStartValid_ = false;
  if (GameObject* drag = d.pointerDrag.Get()) {
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
    // Taken after the initialize handler and once pointerDrag is set, so that for world rays the
    // start and later points are in the same object's units.
    dragStartPoint_ = DragPoint();
    dragStartValid_ = true;
  }
}

void PointerInputModule::HandleRelease(GameObject* current) {
  PointerEventData& d = data_;
  GameObject* press = d.pointerPress.Get();
  if (press) ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  press = d.pointerPress.Get();  // an up handler may have destroyed it
  GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
  // Press and release may hit different children: pressing a button's label and releasing on its
  // icon both lead up to the button, so it is clicked.
  if (press && press == clickHandler && d.eligibleForClick)
    ExecuteEvents::Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  // Comes after up and click, and only if begin-drag was sent; a press that stayed under the
  // threshold ends without it.
  if (GameObject* drag = d.pointerDrag.Get(); drag && d.dragging)
    ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  d.eligibleForClick = false;
  d.pointerPress.Reset();
  d.rawPointerPress.Reset();
  d.pointerDrag.Reset();
  d.dragging = false;
  dragStartValid_ = false;
}

void PointerInputModule::HandleDrag() {
  PointerEventData& d = data_;
  GameObject* drag = d.pointerDrag.Get();
  if (!drag || !dragStartValid_) return;
  if (!d.dragging) {
    const Vector2 moved = DragPoint() - dragStartPoint_;
    const float threshold = d.hasScreenPoint ? dragThreshold : worldDragThreshold;
    // A move of (6, 8) has length 10, which is not below a threshold of 10, so the drag begins.
    // Clearing useDragThreshold starts it on the next held frame even without movement.
    if (d.useDragThreshold && glm::length(moved) < threshold) return;
    ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    // Set after OnBeginDrag, so that handler still sees dragging as false.
    d.dragging = true;
    // A drag taken by another object than the press releases the press: no click follows.
    if (GameObject* press = d.pointerPress.Get(); press && press != d.pointerDrag.Get()) {
      ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
      d.eligibleForClick = false;
      d.pointerPress.Reset();
      d.rawPointerPress.Reset();
    }
  }
  // Fetched again because the begin-drag or up handlers may have destroyed it.
  if (GameObject* target = d.pointerDrag.Get())
    ExecuteEvents::Execute<IDragHandler>(target, [&](IDragHandler& h) { h.OnDrag(d); });
}

void PointerInputModule::HandleEnterExit(GameObject* newEnter) {
  PointerEventData& d = data_;
  std::erase_if(d.hovered, [](const Ref<GameObject>& r) { return !r.IsAlive(); });
  GameObject* old = d.pointerEnter.Get();
  // Null on both sides is not enough to stop: if the object hit was destroyed, its surviving
  // ancestors are still in hovered and need their exits.
  if (old == newEnter && (newEnter || d.hovered.empty())) return;
  // The objects the pointer is in now: the hit and its ancestors.
  std::vector<GameObject*> chain;
  for (Transform* t = newEnter ? newEnter->transform() : nullptr; t; t = t->parent()) chain.push_back(t->gameObject());
  // Exits first, nearest the old hit first, for every hovered object not in the new chain.
  std::vector<Ref<GameObject>> exits;
  // hovered is stored hit first, so the exits keep that order. Going from A under P to B under P
  // exits A and enters B, while P gets neither.
  for (const Ref<GameObject>& h : d.hovered)
    if (std::find(chain.begin(), chain.end(), h.Get()) == chain.end()) exits.push_back(h);
  d.pointerEnter = newEnter;
  for (const Ref<GameObject>& e : exits) {
    // Removed before the call, so an exit handler no longer finds its own object in hovered.
    std::erase_if(d.hovered, [&](const Ref<GameObject>& r) { return r == e; });
    if (GameObject* go = e.Get()) ExecuteEvents::Execute<IPointerExitHandler>(go, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
  }
  // Enters from the outermost new object in, each object once.
  std::vector<Ref<GameObject>> hovered;
  for (GameObject* go : chain) hovered.emplace_back(go);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    GameObject* go = *it;
    if (Contains(d.hovered, go)) continue;
    ExecuteEvents::Execute<IPointerEnterHandler>(go, [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
  }
  // Replaced only after the enters, because Contains has to test against the objects that were
  // hovered before.
  d.hovered = std::move(hovered);
}

// Passing null as the current object still sends up and end-drag, and then makes every hovered
// object count as left.
void PointerInputModule::Release() {
  PointerEventData& d = data_;
  if (wasPressed_) {
    d.eligibleForClick = false;  // released without a click
    HandleRelease(nullptr);
    wasPressed_ = false;
  }
  HandleEnterExit(nullptr);
}

void MousePointerInput::OnFrame() {
  PointerFrame frame;
  frame.hasScreenPoint = true;
  frame.screenPoint = Vector2(Input::mousePosition());
  // Without a main camera the frame has no ray and carries only the screen point.
  if (Camera* cam = Camera::main()) {
    const Vector3 local = ViewDirectionThroughScreenPoint(frame.screenPoint, Input::screenSize(), cam->fieldOfView);
    const Transform* t = cam->transform();
    frame.ray = Ray(t->position(), t->rotation() * local);
    frame.hasRay = true;
  }
  frame.maxDistance = maxDistance;
  frame.pressed = Input::GetMouseButton(0);
  frame.scrollDelta = Input::mouseScrollDelta();
  module_.Process(frame);
}

}  // namespace Engine::UI
