#pragma once
// Pointer events of the UI: what a pointer (the mouse on the screen, or a ray in the world) does to
// the widgets under it. A PointerInputModule is fed one PointerFrame per frame (where the pointer
// is, as a screen point, a world ray or both, whether its button is held and how far it scrolled);
// it finds the graphics under it with the GraphicRaycaster and sends the handlers on the objects
// hit (and their ancestors) enter, exit, down, up, click, the drag events and scroll.
//
//   PointerInputModule pointer;             // one per pointer
//   pointer.Process({.ray = controllerRay, .hasRay = true, .pressed = triggerHeld});
//
// Handlers are interfaces implemented by components. An event goes to the first object, from the
// object hit up through its ancestors, that has a component implementing its handler:
//   enter/exit: every object from the one hit up to (not including) the nearest ancestor shared
//     with the object hit before gets the enter (exit) of its own, as the pointer crosses it;
//   down: the first handler above the hit; its object becomes the pressed object (or, without
//     a down handler, the first object with a click handler);
//   up: the pressed object, wherever the pointer is; click: the pressed object, when the pointer
//     is released over it (the click handler above the hit is the pressed object) and no drag began;
//   drag: once the pointer moved farther than the drag threshold while pressed (screen pixels for
//     screen pointers; for world rays the threshold is compared with the move of the hit point in
//     the pressed object's rect units), the first drag handler above the press gets begin-drag,
//     drag every frame and end-drag on release; a drag that begins elsewhere than the pressed
//     object releases the press (no click follows);
//   scroll: the first scroll handler above the hit.
// A handler destroyed by an earlier handler is not called.
#include <cstdint>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/input/GraphicRaycaster.hpp"
#include "engine/physics/Ray.hpp"

namespace Engine {
class RectTransform;
}

namespace Engine::UI {

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

// What a pointer did, given to the handlers. Positions are screen pixels (lower left origin) for
// screen pointers; world pointers carry their ray.
struct PointerEventData {
  int pointerId = 0;
  PointerButton button = PointerButton::Left;
  Vector2 position{0, 0};
  Vector2 delta{0, 0};
  Vector2 pressPosition{0, 0};
  Vector2 scrollDelta{0, 0};  // positive y scrolls up
  bool hasScreenPoint = false;
  bool hasWorldRay = false;
  Ray worldRay{};
  GraphicHit pointerCurrentRaycast{};
  GraphicHit pointerPressRaycast{};
  Ref<GameObject> pointerEnter;     // the object hit
  Ref<GameObject> pointerPress;     // the object that took the press
  Ref<GameObject> rawPointerPress;  // the object hit when pressed
  Ref<GameObject> pointerDrag;      // the object that takes the drag
  std::vector<Ref<GameObject>> hovered;  // every object the pointer is in, the hit first
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  float clickTime = 0.f;
  bool used = false;

  void Use() { used = true; }
  bool IsPointerMoving() const { return delta.x != 0.f || delta.y != 0.f; }
  // The pointer's point on the plane of rt, in rt's local units: the screen point for overlay
  // canvases, the ray met with the rect's plane otherwise; false when it cannot be found.
  bool LocalPointIn(const RectTransform& rt, Vector2& local) const;
};

struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
struct IScrollHandler { virtual ~IScrollHandler() = default; virtual void OnScroll(PointerEventData& e) = 0; };

namespace ExecuteEvents {

// The first live, enabled component implementing H on the object itself.
template <class H>
H* HandlerOn(const GameObject* go) {
  if (!go || go->IsDestroyed() || !go->activeInHierarchy()) return nullptr;
  for (const auto& c : go->components())
    if (!c->IsDestroyed() && c->enabled())
      if (auto* h = dynamic_cast<H*>(c.get())) return h;
  return nullptr;
}

// The object, from go up through its ancestors, that handles H; null when none does.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (HandlerOn<H>(t->gameObject())) return t->gameObject();
  return nullptr;
}

// Calls f on every handler of H on the object (in component order); false when there is none.
template <class H, class F>
bool Execute(GameObject* go, F&& f) {
  if (!go || go->IsDestroyed() || !go->activeInHierarchy()) return false;
  std::vector<Ref<Component>> targets;
  for (const auto& c : go->components())
    if (!c->IsDestroyed() && c->enabled() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
  for (const Ref<Component>& ref : targets)
    if (Component* c = ref.Get(); c && c->enabled()) f(*dynamic_cast<H*>(c));
  return !targets.empty();
}

// Execute on the first object from go upwards that handles H; returns it (or null).
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& f) {
  GameObject* target = GetEventHandler<H>(go);
  if (target) Execute<H>(target, f);
  return target;
}

}  // namespace ExecuteEvents

// One frame of a pointer.
struct PointerFrame {
  bool hasScreenPoint = false;
  Vector2 screenPoint{0, 0};   // pixels, lower left origin; tests overlay canvases
  bool hasRay = false;
  Ray ray{};                   // tests world canvases
  float maxDistance = GraphicRaycaster::kInfinity;
  bool pressed = false;        // the button is held this frame
  Vector2 scrollDelta{0, 0};
};

// One pointer's state between frames and the dispatch of its events.
class PointerInputModule {
 public:
  explicit PointerInputModule(int pointerId = 0) { data_.pointerId = pointerId; }
  ~PointerInputModule();
  PointerInputModule(const PointerInputModule&) = delete;
  PointerInputModule& operator=(const PointerInputModule&) = delete;

  float dragThreshold = 10.f;      // screen pixels
  float worldDragThreshold = 8.f;  // rect units of the pressed object (world rays)
  float doubleClickTime = 0.3f;    // seconds between clicks counted together

  // Raycasts, then sends the frame's events.
  void Process(const PointerFrame& frame);
  // Sends the events of a frame whose hits are given (front first) instead of cast.
  void Process(const PointerFrame& frame, const std::vector<GraphicHit>& hits);
  // Ends what the pointer holds: a press is released without a click, a drag ends, every hovered
  // object gets its exit. For a pointer that goes away (disabled device, lost focus).
  void Release();

  const PointerEventData& data() const { return data_; }
  // The object under the pointer after the last frame.
  GameObject* hoveredObject() const { return data_.pointerEnter.Get(); }

 private:
  void HandleEnterExit(GameObject* newEnter);
  void HandlePress(GameObject* current);
  void HandleRelease(GameObject* current);
  void HandleDrag();
  Vector2 DragPoint() const;

  PointerEventData data_;
  std::vector<GraphicHit> hits_;
  bool wasPressed_ = false;
  Vector2 dragStartPoint_{0, 0};
  bool dragStartValid_ = false;
};

// Drives one pointer from the mouse each frame: the cursor as a screen point (overlay canvases)
// and the main camera's ray through it (world canvases), the left button and the wheel. Add it to
// an object of the scene where the window's mouse should use the UI directly.
class MousePointerInput : public Component {
 public:
  float maxDistance = 100.f;
  void OnFrame() override;
  void OnDisable() override { module_.Release(); }
  PointerInputModule& module() { return module_; }

 private:
  PointerInputModule module_{-1};
};

}  // namespace Engine::UI
