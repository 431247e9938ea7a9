/*
 * Turns the mouse or the first touch into rays and tells the targets under the pointer about
 * entering, pressing, clicking and leaving. OnFrame takes either the mouse or the touch path, then
 * a raw step that sends drags, and clicks made away from UI and targets, to the bound raw
 * reactions. Each path tells a click from a drag by the summed length of the pointer's way, held
 * against a pixel threshold. Shared state from the current runtime holds the device instance and
 * the enabled event systems, the last of which supplies the raw threshold.
 */
#include "xr/input/ScreenInput.hpp"

#include <cmath>
#include <vector>

#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/input/GraphicRaycaster.hpp"
#include "engine/input/Input.hpp"

namespace Orvanta {

using Engine::Input;
using Engine::Vector2;

namespace {
constexpr float kFallbackDpi = 96.f;
constexpr float kRawThresholdWithoutEventSystem = 20.f;

// The references are weak, so entries may have died; the event system functions drop those before
// using the list.
struct ScreenInputState {
  Engine::Ref<ScreenInputDevice> instance;
  std::vector<Engine::Ref<UIEventSystem>> eventSystems;  // enabled ones, the current last
};
ScreenInputState& State() { return Engine::Runtime::Current().Service<ScreenInputState>(); }

// Two empty differences mean the same members; their order plays no part.
bool SameMembers(const RayTargetSet& a, const RayTargetSet& b) {
  return InputUtility::Except(a, b).empty() && InputUtility::Except(b, a).empty();
}
}  // namespace

float ScreenDpi() {
  const float dpi = Engine::Application::profile().dpi;
  // A zero, negative, infinite or NaN dpi would spoil the thresholds computed from inches, so the
  // fallback replaces it.
  return std::isfinite(dpi) && dpi > 0 ? dpi : kFallbackDpi;
}

// ---- event system ----

UIEventSystem* UIEventSystem::current() {
  auto& list = State().eventSystems;
  // Dead entries go first, so that the system enabled before a destroyed one becomes current
  // again.
  std::erase_if(list, [](const auto& e) { return !e.IsAlive(); });
  return list.empty() ? nullptr : list.back().Get();
}

void UIEventSystem::OnEnable() {
  auto& list = State().eventSystems;
  // Removing itself first keeps one entry per system and moves a re-enabled one to the end, which
  // makes it current.
  std::erase_if(list, [this](const auto& e) { return e == this || !e.IsAlive(); });
  list.emplace_back(this);
}

void UIEventSystem::OnDisable() {
  std::erase_if(State().eventSystems, [this](const auto& e) { return e == this || !e.IsAlive(); });
}

void EventSystemThresholdSetter::OnStart() {
  // Very small values would leave no tolerance at all: 0.005 inch at 96 dpi is 0.48, which the
  // cast below cuts to 0 pixels. The replacement of 0.06 gives 5.76, stored as 5.
  if (thresholdInch < 0.01f) thresholdInch = 0.06f;
  if (auto* eventSystem = GetComponent<UIEventSystem>())
    eventSystem->pixelDragThreshold = static_cast<int>(thresholdInch * ScreenDpi());
}

void RawScreenInputReaction::AutoBind(Engine::GameObject* source) { AutoBindTo<RawScreenInputReaction>(source, this); }

// ---- device ----

ScreenInputDevice* ScreenInputDevice::instance() { return State().instance.Get(); }

void ScreenInputDevice::OnCreate() {
  InputDevice::OnCreate();
  auto& state = State();
  // A second live device is reported, yet still takes the place of the first as the instance.
  if (state.instance.IsAlive()) Engine::Debug::LogError("ScreenInputDevice.OnCreate() More than one ScreenInputDevice is initiated!");
  state.instance = this;
  // Padding set before creation is kept; otherwise the centre area spans the whole screen.
  if (!screenEdgeChanged_) SetScreenEdge(0, 0);
  pixelDragThreshold = thresholdInch * ScreenDpi();
}

void ScreenInputDevice::SwitchEventCamera(Engine::Transform* camera, float verticalFovDegrees) {
  attachedCamera_ = camera;
  cameraFov_ = verticalFovDegrees;
}

// Three sources are tried in order: the installed function, the attached camera, whose rotation
// turns the view direction into world space, and failing both a ray from the world origin with the
// direction left unturned.
Engine::Ray ScreenInputDevice::ScreenPointToRay(Vector2 point) const {
  if (screenPointToRay_) return screenPointToRay_(point);
  Engine::Transform* camera = attachedCamera_.Get();
  const Engine::Vector3 local = Engine::ViewDirectionThroughScreenPoint(point, Input::screenSize(), cameraFov_);
  if (!camera) return Engine::Ray(Engine::Vector3(0, 0, 0), local);
  return Engine::Ray(camera->position(), camera->rotation() * local);
}

void ScreenInputDevice::SetScreenEdge(float widthPaddingPercent, float heightPaddingPercent) {
  const Vector2 size = Input::screenSize();
  // The paddings are fractions of the screen, cut to whole pixels: 0.1 of a width of 1920 is 192,
  // so the centre area runs from 192 to 1728. The limits are stored in pixels, so a new screen
  // size needs another call.
  const float bandX = std::trunc(size.x * widthPaddingPercent);
  const float bandY = std::trunc(size.y * heightPaddingPercent);
  minCenterAreaPoint_ = Vector2(bandX, bandY);
  maxCenterAreaPoint_ = Vector2(size.x - bandX, size.y - bandY);
  screenEdgeChanged_ = true;
}

bool ScreenInputDevice::IsPointAtScreenArea(Vector2 point) const {
  const Vector2 size = Input::screenSize();
  if (point.x < 0 || point.y < 0 || point.x > size.x || point.y > size.y) return false;
  // The bounds are strict, so even without padding a point exactly on the screen's border is
  // outside.
  return minCenterAreaPoint_.x < point.x && point.x < maxCenterAreaPoint_.x && minCenterAreaPoint_.y < point.y &&
         point.y < maxCenterAreaPoint_.y;
}

bool ScreenInputDevice::IsPointOverInteractableUI(Vector2 point) const {
  // With no enabled event system no UI counts as interactable, and the ray casts go ahead.
  if (!UIEventSystem::current()) return false;
  static thread_local std::vector<Engine::UI::GraphicHit> hits;
  const Engine::Ray ray = ScreenPointToRay(point);
  return Engine::UI::GraphicRaycaster::RaycastAll(point, hits, &ray) > 0;
}

// Mouse and touch exclude each other: while this is true, OnFrame and the input queries do not
// look at touches.
bool ScreenInputDevice::mousePresent() const { return enableMouse && !Input::mouseAsTouch(); }

bool ScreenInputDevice::IsInputDown() const {
  if (mousePresent()) return Input::GetMouseButtonDown(0);
  return enableTouch && Input::touchCount() > 0 && Input::GetTouch(0).phase == Engine::TouchPhase::Began;
}

bool ScreenInputDevice::IsInputUp() const {
  if (mousePresent()) return Input::GetMouseButtonUp(0);
  if (!enableTouch || Input::touchCount() == 0) return false;
  const auto phase = Input::GetTouch(0).phase;
  return phase == Engine::TouchPhase::Ended || phase == Engine::TouchPhase::Canceled;
}

bool ScreenInputDevice::IsInputHold() const {
  if (mousePresent()) return Input::GetMouseButton(0);
  if (!enableTouch || Input::touchCount() == 0) return false;
  const auto phase = Input::GetTouch(0).phase;
  return phase == Engine::TouchPhase::Stationary || phase == Engine::TouchPhase::Moved;
}

Vector2 ScreenInputDevice::GetInputPosition() const {
  if (mousePresent()) return Vector2(Input::mousePosition());
  if (enableTouch && Input::touchCount() > 0) return Input::GetTouch(0).position;
  // Without a touch OnFrame passes the status empty, for which RawScreenStep does not read the
  // position.
  return Vector2(0, 0);
}

void ScreenInputDevice::BindReaction(RayInputReaction* target) { InputUtility::BindSingle(bindedRayReaction_, target); }

void ScreenInputDevice::UnbindReaction(RayInputReaction* target) {
  if (!target) return;
  bindedRayReaction_.Remove(target);
  target->Unbind();
}

void ScreenInputDevice::RefreshAllReaction() {
  bindedRayReaction_.Purge();
  bindedRawScreenInputReaction_.Purge();
}

void ScreenInputDevice::ClearAllReaction() {
  // The targets of the pointer and of the fingers are gathered first and the sets emptied before
  // listeners run, so these find a device that holds no targets.
  std::vector<RayInputReaction*> out = pointerCurrentReaction_.Snapshot();
  for (auto& [finger, set] : touchDict_)
    for (RayInputReaction* r : set.Snapshot()) out.push_back(r);
  pointerCurrentReaction_.Clear();
  touchDict_.clear();
  touchDistanceDict_.clear();
  for (RayInputReaction* r : out)
    if (!r->IsDestroyed()) r->RayOut(deviceID());
  InputUtility::UnbindAll(bindedRayReaction_);
  pointerDownDistance_ = 0;
}

void ScreenInputDevice::OnFrame() {
  if (isPause()) return;
  if (mousePresent())
    MouseRayStep();
  else if (enableTouch && Input::touchCount() > 0)
    TouchRayStep();
  // Down and up are asked before hold, so a button that also reads as held in the frame of its
  // press still counts as down.
  const InputStatus status = IsInputDown()   ? InputStatus::down
                             : IsInputUp()   ? InputStatus::up
                             : IsInputHold() ? InputStatus::hold
                                             : InputStatus::empty;
  RawScreenStep(status, GetInputPosition());
}

void ScreenInputDevice::MouseRayStep() {
  const Vector2 mouse(Input::mousePosition());
  activeReaction_.Clear();
  RayInputReaction* top = nullptr;
  Engine::Vector3 topPoint(0, 0, 0);
  // Over interactable UI the cast is skipped and the set stays empty, so targets now covered by UI
  // get RayOut below.
  if (!IsPointOverInteractableUI(mouse))
    InputUtility::GetRaycastResult(ScreenPointToRay(mouse), rayLength, includedLayers, activeReaction_, top, topPoint,
                                   showDebugRay);
  // Listeners of the enter and leave events may destroy the top before RayStay is sent.
  const Engine::Ref<RayInputReaction> topRef(top);

  InputUtility::EnterAndLeave(activeReaction_, pointerCurrentReaction_, deviceID());

  if (RayInputReaction* t = topRef.Get(); t && t->isAlive())
    t->RayStay(deviceID(), t->transform()->InverseTransformPoint(topPoint));

  if (Input::GetMouseButtonDown(0)) {
    pointerDownDistance_ = 0;
    for (RayInputReaction* r : pointerCurrentReaction_.Snapshot()) r->RayDown();
  } else if (Input::GetMouseButton(0)) {
    // Sums the way travelled, not the distance from the press: 4 pixels right and 4 back make 8, a
    // drag under a threshold of 6.
    pointerDownDistance_ += glm::length(mouse - lastPointerPosition_);
  } else if (Input::GetMouseButtonUp(0)) {
    // A way exactly as long as the threshold is already a drag.
    const bool click = pointerDownDistance_ < pixelDragThreshold;
    for (RayInputReaction* r : pointerCurrentReaction_.Snapshot()) {
      const Engine::Ref<RayInputReaction> ref(r);
      r->RayUp();
      if (!click) continue;
      if (RayInputReaction* alive = ref.Get()) alive->Confirm();
      // Looked up again because the confirm listeners may have destroyed the target. The click
      // goes to the whole hit set, not just the top; with A and B in it, A is bound first and then
      // gives way to B.
      if (RayInputReaction* alive = ref.Get()) BindReaction(alive);
    }
    pointerDownDistance_ = 0;
  }
  // Stored without a button down too, so the first held frame adds only its own movement.
  lastPointerPosition_ = mouse;
}

// Handles the first touch only, with state kept per finger id. A move or an end for a finger whose
// start was not recorded is ignored.
void ScreenInputDevice::TouchRayStep() {
  const Engine::Touch touch = Input::GetTouch(0);
  activeReaction_.Clear();
  if (!IsPointOverInteractableUI(touch.position))
    InputUtility::GetRaycastResult(ScreenPointToRay(touch.position), rayLength, includedLayers, activeReaction_,
                                   showDebugRay);
  const int finger = touch.fingerId;
  switch (touch.phase) {
    case Engine::TouchPhase::Began: {
      RayTargetSet& set = touchDict_[finger];
      InputUtility::CopyInto(set, activeReaction_);
      touchDistanceDict_[finger] = 0;
      // The loop walks a copy, so a listener that clears the device, and with it this finger's
      // entry, does not disturb it.
      for (RayInputReaction* r : set.Snapshot()) {
        const Engine::Ref<RayInputReaction> ref(r);
        r->RayIn(deviceID());
        if (RayInputReaction* alive = ref.Get()) alive->RayDown();
      }
      return;
    }
    case Engine::TouchPhase::Ended:
    case Engine::TouchPhase::Canceled: {
      auto it = touchDict_.find(finger);
      if (it == touchDict_.end()) return;
      // Targets and click decision are read before the entries are erased, and the entries are
      // erased before listeners run, so a listener that clears the device does not report these
      // targets a second time.
      const auto targets = it->second.Snapshot();
      const bool click = touchDistanceDict_[finger] < pixelDragThreshold;
      touchDict_.erase(it);
      touchDistanceDict_.erase(finger);
      for (RayInputReaction* r : targets) {
        const Engine::Ref<RayInputReaction> ref(r);
        if (click) {
          r->Confirm();
          if (RayInputReaction* alive = ref.Get()) BindReaction(alive);
        }
        // No RayUp is sent on this path, since RayOut itself raises the up event once the last ray
        // has left the target.
        if (RayInputReaction* alive = ref.Get()) alive->RayOut(deviceID());
      }
      return;
    }
    case Engine::TouchPhase::Moved:
    case Engine::TouchPhase::Stationary: {
      auto it = touchDict_.find(finger);
      if (it == touchDict_.end()) return;
      float& distance = touchDistanceDict_[finger];
      distance += glm::length(touch.deltaPosition);
      // A change of targets under the finger rules out a click even if it hardly moved: with a
      // threshold of 6, a move of 1 becomes 1 + 12 = 13.
      if (!SameMembers(it->second, activeReaction_)) distance += 2 * pixelDragThreshold;
      // EnterAndLeave would not do here, because a target the finger slides onto needs RayDown as
      // well as RayIn.
      const auto entered = InputUtility::Except(activeReaction_, it->second);
      const auto left = InputUtility::Except(it->second, activeReaction_);
      InputUtility::CopyInto(it->second, activeReaction_);
      // From here on listeners may clear touchDict_, so neither `it` nor `distance` may be used
      // any more.
      for (RayInputReaction* r : entered) {
        const Engine::Ref<RayInputReaction> ref(r);
        r->RayIn(deviceID());
        if (RayInputReaction* alive = ref.Get()) alive->RayDown();
      }
      for (RayInputReaction* r : left)
        if (!r->IsDestroyed()) r->RayOut(deviceID());
      return;
    }
  }
}

float ScreenInputDevice::RawDragThreshold() const {
  const UIEventSystem* eventSystem = UIEventSystem::current();
  return eventSystem ? static_cast<float>(eventSystem->pixelDragThreshold) : kRawThresholdWithoutEventSystem;
}

void ScreenInputDevice::RawScreenStep(InputStatus status, Vector2 position) {
  switch (status) {
    case InputStatus::down:
      // This cast has its own set, so the enter and leave state of the ray steps stays untouched.
      InputUtility::GetRaycastResult(ScreenPointToRay(position), rayLength, includedLayers, rawInputReactionTest_);
      rawInputMovedDistance_ = 0;
      rawInputLastPosition_ = position;
      // Decided at the press and kept until the next one: a press that began on UI or on a target
      // gives no raw click, even when released over empty screen.
      rawInputOnUISelectable_ = IsPointOverInteractableUI(position) || !rawInputReactionTest_.Empty();
      break;
    case InputStatus::hold: {
      const Vector2 movement = position - rawInputLastPosition_;
      rawInputMovedDistance_ += glm::length(movement);
      // Each held frame past the threshold sends its own movement, and the way before it is not
      // made up. With a threshold of 20 and steps of 12, the first step sends nothing and the
      // second sends 12, not 24.
      if (!bindedRawScreenInputReaction_.Empty() && rawInputMovedDistance_ > RawDragThreshold())
        for (RawScreenInputReaction* r : bindedRawScreenInputReaction_.Snapshot())
          if (!r->IsDestroyed()) r->RawDrag(movement);
      rawInputLastPosition_ = position;
      break;
    }
    case InputStatus::up:
      // The counterpart of the test for drags: while the threshold stays the same, a press that
      // has sent a drag cannot also click. The release must lie inside the area set by
      // SetScreenEdge.
      if (!bindedRawScreenInputReaction_.Empty() && rawInputMovedDistance_ <= RawDragThreshold() &&
          IsPointAtScreenArea(position) && !rawInputOnUISelectable_)
        for (RawScreenInputReaction* r : bindedRawScreenInputReaction_.Snapshot())
          if (!r->IsDestroyed()) r->RawClick(position);
      rawInputMovedDistance_ = 0;
      break;
    case InputStatus::empty:
      break;
  }
}

}  // namespace Orvanta
