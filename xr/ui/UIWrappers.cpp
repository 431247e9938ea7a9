/*
 * Turns ray events into calls on ordinary UI widgets, so a widget reacts as it would to the UI's
 * own pointer. UIRayTargets::Attach builds the chain on an object: a box to hit, a setter that
 * fits the box to the rectangle, a reaction, and a wrapper that Wire subscribes to the reaction. A
 * confirm goes through Click to the wrapper's PerformConfirm, where button, toggle and dropdown
 * differ. An opened dropdown feeds its items back into Attach. Component references are cached and
 * looked up again once the cached one is no longer alive.
 */
#include "xr/ui/UIWrappers.hpp"

#include <algorithm>

#include "engine/ui/PointerEvents.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/ui/ModifiedDropdownUI.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

using Engine::UI::PointerButton;
using Engine::UI::PointerEventData;

namespace {

PointerEventData LeftButtonData() {
  PointerEventData d;
  d.button = PointerButton::Left;
  return d;
}

}  // namespace

// ---- SelectableWrapper --------------------------------------------------------------------------

Engine::UI::Selectable* SelectableWrapper::selectable() {
  // The lookup repeats while nothing is found, so a selectable added after the wrapper is still
  // picked up.
  if (!m_Selectable.IsAlive()) m_Selectable = GetComponent<Engine::UI::Selectable>();
  return m_Selectable.Get();
}

void SelectableWrapper::Click() {
  Engine::UI::Selectable* s = selectable();
  if (s && s->IsInteractable()) PerformConfirm();
}

void SelectableWrapper::Enter() {
  PointerEventData d;
  if (Engine::UI::Selectable* s = selectable()) s->OnPointerEnter(d);
}

void SelectableWrapper::Exit() {
  PointerEventData d;
  if (Engine::UI::Selectable* s = selectable()) s->OnPointerExit(d);
}

void SelectableWrapper::Down() {
  PointerEventData d = LeftButtonData();
  if (Engine::UI::Selectable* s = selectable()) s->OnPointerDown(d);
}

void SelectableWrapper::Up() {
  PointerEventData d = LeftButtonData();
  if (Engine::UI::Selectable* s = selectable()) s->OnPointerUp(d);
}

// Null when the object's selectable is of another kind; PerformConfirm then does nothing.
Engine::UI::Button* ButtonWrapper::button() { return dynamic_cast<Engine::UI::Button*>(selectable()); }

void ButtonWrapper::PerformConfirm() {
  if (Engine::UI::Button* b = button()) b->onClick.Raise();
}

Engine::UI::Toggle* ToggleWrapper::toggle() { return dynamic_cast<Engine::UI::Toggle*>(selectable()); }

void ToggleWrapper::PerformConfirm() {
  if (Engine::UI::Toggle* t = toggle()) t->SetIsOn(!t->isOn());
}

// ---- DropdownWrapper ----------------------------------------------------------------------------

Engine::UI::Dropdown* DropdownWrapper::dropdown() {
  if (!m_Dropdown.IsAlive()) m_Dropdown = dynamic_cast<Engine::UI::Dropdown*>(selectable());
  return m_Dropdown.Get();
}

void DropdownWrapper::OnCreate() {
  dropdownShowing_ = false;
  Subscribe();
}

void DropdownWrapper::Subscribe() {
  Engine::UI::Dropdown* dd = dropdown();
  // A non-zero valueToken_ marks the subscription as made. This lets OnCreate and every
  // SetShowDropdownList call Subscribe without the handlers being added twice.
  if (!dd || valueToken_) return;
  const Engine::Ref<DropdownWrapper> self(this);
  valueToken_ = dd->onValueChanged.SubscribeFor(self, [](DropdownWrapper* w, int v) { w->DropdownValueChanged(v); });
  // Only this kind of dropdown reports its list opening and closing. For others, dropdownShowing_
  // changes only through SetShowDropdownList and DropdownValueChanged.
  if (auto* modified = dynamic_cast<ZemkoLib::ModifiedDropdownUI*>(dd))
    showToken_ = modified->OnDropdownShowEvent.SubscribeFor(self, [](DropdownWrapper* w, bool on) { w->DropdownShowChanged(on); });
}

void DropdownWrapper::OnDestroy() {
  // Reads the cached reference rather than dropdown(), since the tokens belong to that dropdown
  // and a fresh lookup has no place during teardown.
  if (Engine::UI::Dropdown* dd = m_Dropdown.Get()) {
    dd->onValueChanged.Unsubscribe(valueToken_);
    if (auto* modified = dynamic_cast<ZemkoLib::ModifiedDropdownUI*>(dd)) modified->OnDropdownShowEvent.Unsubscribe(showToken_);
  }
  valueToken_ = showToken_ = 0;
}

void DropdownWrapper::PerformConfirm() { SetShowDropdownList(!dropdownShowing_); }

void DropdownWrapper::SetShowDropdownList(bool show) {
  Subscribe();  // a dropdown added after the wrapper
  Engine::UI::Dropdown* dd = dropdown();
  if (dd) {
    if (show) dd->Show();
    else dd->Hide();
  }
  // The state is read back from the dropdown instead of copied from show, so a list that did not
  // open leaves the flag false and the next confirm tries to open it again.
  dropdownShowing_ = dd ? dd->IsExpanded() : false;
  if (dropdownShowing_) WrapItems();
}

void DropdownWrapper::DropdownValueChanged(int) {
  if (Engine::UI::Dropdown* dd = dropdown()) dd->Hide();
  dropdownShowing_ = false;
}

void DropdownWrapper::DropdownShowChanged(bool show) {
  dropdownShowing_ = show;
  if (show) WrapItems();
}

void DropdownWrapper::WrapItems() {
  Engine::UI::Dropdown* dd = dropdown();
  if (!dd) return;
  // Items that already have a wrapper are skipped, so WrapItems may run more than once for one
  // opening, from the show event and from SetShowDropdownList.
  for (const auto& item : dd->items())
    if (Engine::GameObject* go = item.Get(); go && !go->GetComponent<SelectableWrapper>()) UIRayTargets::Attach(go);
}

// ---- ScrollRectWrapper --------------------------------------------------------------------------

Engine::UI::ScrollRect* ScrollRectWrapper::scrollRect() {
  if (!m_ScrollRect.IsAlive()) m_ScrollRect = GetComponent<Engine::UI::ScrollRect>();
  return m_ScrollRect.Get();
}

void ScrollRectWrapper::StopScroll() {
  // Both steps are needed: with speed left set, the next OnFixedStep would start the view moving
  // again.
  speed = {0, 0};
  if (Engine::UI::ScrollRect* s = scrollRect()) s->StopMovement();
}

void ScrollRectWrapper::OnFixedStep() {
  Engine::UI::ScrollRect* s = scrollRect();
  if (!s) return;
  PointerEventData d = LeftButtonData();
  // The delta is applied per physics step and not scaled by time: at 50 steps a second, a speed of
  // 1 adds up to a delta of 50 each second.
  d.scrollDelta = speed;
  if (speed != Engine::Vector2(0, 0)) s->OnScroll(d);
}

// ---- UIColliderSetter ---------------------------------------------------------------------------

void UIColliderSetter::OnCreate() {
  boxCollider = GetComponent<Engine::BoxCollider>();
  rectTransform = gameObject()->transformAs<Engine::RectTransform>();
}

void UIColliderSetter::OnStart() {
  if (!boxCollider.IsAlive()) boxCollider = GetComponent<Engine::BoxCollider>();
  if (Engine::BoxCollider* box = boxCollider.Get()) box->isTrigger = true;
  AdjustBoxCollider();
}

void UIColliderSetter::AdjustBoxCollider() {
  // A change of the rectangle's dimensions also leads here, so the method does its own lookups and
  // does not depend on OnCreate or OnStart having run.
  if (!boxCollider.IsAlive()) boxCollider = GetComponent<Engine::BoxCollider>();
  if (!rectTransform) rectTransform = gameObject()->transformAs<Engine::RectTransform>();
  Engine::BoxCollider* box = boxCollider.Get();
  if (!box || !rectTransform) return;
  const Engine::Rect r = rectTransform->rect();
  const Engine::Vector3 size(r.width, r.height, 1.f);
  if (box->size != size) box->size = size;
  const Engine::Vector2 pivot = glm::clamp(rectTransform->pivot, Engine::Vector2(0, 0), Engine::Vector2(1, 1));
  // The offset runs from the pivot to the middle of the rectangle. With width 200, pivot.x 0 gives
  // 100, 0.5 gives 0 and 1 gives -100.
  box->center = {(0.5f - pivot.x) * r.width, (0.5f - pivot.y) * r.height, 0.f};
}

void UIColliderSetter::OnLateFrame() {
  // The search runs once, starting at the parent, and its result is kept even when no mask is
  // found.
  if (!maskLooked_) {
    maskLooked_ = true;
    if (Engine::Transform* parent = transform()->parent())
      mask_ = parent->gameObject()->GetComponentInParent<Engine::UI::RectMask2D>();
  }
  Engine::UI::RectMask2D* mask = mask_.Get();
  Engine::BoxCollider* box = boxCollider.Get();
  if (!mask || !box || !rectTransform) return;
  auto* maskRect = mask->gameObject()->transformAs<Engine::RectTransform>();
  if (!maskRect) return;
  const Engine::Rect r = rectTransform->rect();
  // The rectangle's centre goes from local to world space, then into the mask's local space, where
  // it can be compared with the mask's rect. The w of 1 makes the matrices apply their
  // translation.
  const Engine::Vector3 centre(rectTransform->localToWorldMatrix() *
                               Engine::Vector4(r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.f, 1.f));
  const Engine::Vector3 inMask(maskRect->worldToLocalMatrix() * Engine::Vector4(centre, 1.f));
  const Engine::Rect m = maskRect->rect();
  // Only the centre counts, edges included. For a mask with x -100 and width 200, a centre at 100
  // is inside and one at 101 is outside, even if part of the item still shows.
  const bool inside = inMask.x >= m.x && inMask.x <= m.x + m.width && inMask.y >= m.y && inMask.y <= m.y + m.height;
  if (box->enabled() != inside) box->SetEnabled(inside);
}

// ---- wiring -------------------------------------------------------------------------------------

void UIRayTargets::Wire(RayInputReaction* reaction, SelectableWrapper* wrapper) {
  // Nothing here checks for an earlier wiring, so call it once per pair; a toggle confirmed
  // through two subscriptions would flip twice and end unchanged.
  if (!reaction || !wrapper) return;
  const Engine::Ref<SelectableWrapper> w(wrapper);
  reaction->onRayInEvent.SubscribeFor(w, [](SelectableWrapper* s) { s->Enter(); });
  reaction->onRayOutEvent.SubscribeFor(w, [](SelectableWrapper* s) { s->Exit(); });
  reaction->onRayDownEvent.SubscribeFor(w, [](SelectableWrapper* s) { s->Down(); });
  reaction->onRayUpEvent.SubscribeFor(w, [](SelectableWrapper* s) { s->Up(); });
  reaction->onConfirmEvent.SubscribeFor(w, [](SelectableWrapper* s) { s->Click(); });
}

SelectableWrapper* UIRayTargets::Attach(Engine::GameObject* widget) {
  if (!widget) return nullptr;
  if (!widget->GetComponent<Engine::BoxCollider>()) widget->AddComponent<Engine::BoxCollider>();
  if (!widget->GetComponent<UIColliderSetter>()) widget->AddComponent<UIColliderSetter>();
  auto* reaction = widget->GetComponent<RayInputReaction>();
  if (!reaction) reaction = widget->AddComponent<RayInputReaction>();
  SelectableWrapper* wrapper = widget->GetComponent<SelectableWrapper>();
  if (!wrapper) {
    // The first match wins, so an object with both a toggle and a button gets a ToggleWrapper.
    // With none of the three the result is null, but the box, setter and reaction stay on the
    // object.
    if (widget->GetComponent<Engine::UI::Dropdown>()) wrapper = widget->AddComponent<DropdownWrapper>();
    else if (widget->GetComponent<Engine::UI::Toggle>()) wrapper = widget->AddComponent<ToggleWrapper>();
    else if (widget->GetComponent<Engine::UI::Button>()) wrapper = widget->AddComponent<ButtonWrapper>();
    else return nullptr;
    // Only a wrapper created here is wired. One already present is returned as it is, which keeps
    // repeated Attach calls from doubling its events.
    Wire(reaction, wrapper);
  }
  return wrapper;
}

}  // namespace Orvanta
