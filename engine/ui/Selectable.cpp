/*
 * Turns pointer, selection and enable changes into a visible widget state, and builds clicks and
 * on/off values on top of it. Handlers and setters change a flag and then evaluate the state,
 * which starts a tint only when the state or the target graphic differs from what was last shown.
 * The selected widget is shared through one service of the current runtime. Toggle values go
 * through Set, which consults the group and, when turning on, has the group call Set on the
 * others. That exchange relies on active toggles being registered first.
 */
#include "engine/ui/Selectable.hpp"

#include <algorithm>

#include "engine/Runtime.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Widgets.hpp"

namespace Engine::UI {

namespace {

struct SelectionService {
  Ref<Selectable> selected;
};
// The selection lives in the current Runtime's services and not in a static, so it belongs to that
// runtime.
SelectionService& Selection() { return Runtime::Current().Service<SelectionService>(); }

// Whether the canvas groups above the object let it take input.
bool GroupsAllowInteraction(const GameObject* go) {
  // Goes from the object itself up to the root. Disabled groups have no say. A group that ignores
  // its parents ends the walk only after the other groups on the same object are checked, so one
  // of those can still block input.
  for (const Transform* t = go->transform(); t; t = t->parent()) {
    bool ignoreParents = false;
    for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!g->isActiveAndEnabled()) continue;
      if (!g->interactable) return false;
      ignoreParents = ignoreParents || g->ignoreParentGroups;
    }
    if (ignoreParents) break;
  }
  return true;
}

}  // namespace

// ---- Selectable ---------------------------------------------------------------------------------

void Selectable::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  // The flag is already off here, so the evaluation inside Deselect goes straight to Disabled
  // without starting a fade to Normal. The evaluation below then finds nothing new to show.
  if (!on && hasSelection_) Deselect();
  EvaluateAndTransitionToSelectionState();
}

bool Selectable::IsInteractable() const {
  return interactable_ && isActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

// The order of the tests is the priority: a selected widget under the pointer reads Selected, not
// Highlighted, and Pressed while the left button is held on it.
SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (isPointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (isPointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Selectable* Selectable::currentSelected() { return Selection().selected.Get(); }

void Selectable::Select() {
  if (!IsInteractable()) return;
  Selectable* old = Selection().selected.Get();
  if (old == this) return;
  // The old widget gives up the slot and its flag before this one takes them, so two widgets never
  // hold hasSelection_ through this path.
  if (old) old->Deselect();
  Selection().selected = this;
  hasSelection_ = true;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::Deselect() {
  // The slot is emptied only when it holds this widget, so deselecting one that is not selected
  // leaves the current selection alone.
  if (Selection().selected.Get() == this) Selection().selected.Reset();
  if (!hasSelection_) return;
  hasSelection_ = false;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  isPointerInside_ = true;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(PointerEventData&) {
  // isPointerDown_ is left as it is, so a press dragged off the widget stays Pressed until the
  // button is released.
  isPointerInside_ = false;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  isPointerDown_ = true;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  isPointerDown_ = false;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnEnable() { EvaluateAndTransitionToSelectionState(true); }

void Selectable::OnDisable() {
  // Back to normal: a pooled widget comes back fresh.
  isPointerInside_ = isPointerDown_ = false;
  if (hasSelection_) Deselect();
  // The transition below bypasses the evaluation, so shown_ may be stale. Marking it invalid makes
  // the next evaluation show its state even if it equals the old one.
  shownValid_ = false;
  DoStateTransition(SelectionState::Normal, true);
}

void Selectable::OnLateFrame() { EvaluateAndTransitionToSelectionState(); }

Graphic* Selectable::TargetGraphic() {
  // The graphic found is stored in the public field, so the search runs again only while that
  // field is null.
  if (!targetGraphic && gameObject()) targetGraphic = GetComponent<Graphic>();
  return targetGraphic;
}

void Selectable::EvaluateAndTransitionToSelectionState(bool instant) {
  if (!gameObject()) return;
  // A disabled component would read as Disabled, because IsInteractable needs it active; Normal is
  // used so that it rests untinted by that state.
  const SelectionState state = isActiveAndEnabled() ? currentSelectionState() : SelectionState::Normal;
  Graphic* target = TargetGraphic();
  // This runs every late frame, so without the check a fade would restart each time and never
  // finish. Comparing the target as well lets a newly assigned graphic receive the current tint.
  if (shownValid_ && state == shown_ && target == shownTarget_) return;
  shownValid_ = true;
  shown_ = state;
  shownTarget_ = target;
  DoStateTransition(state, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
  if (transition != Transition::ColorTint) return;
  Graphic* target = TargetGraphic();
  if (!target || target->IsDestroyed()) return;
  Color c = colors.normalColor;
  switch (state) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  // The fade ignores the time scale, so widgets still respond while the game is paused.
  target->CrossFadeColor(c * colors.colorMultiplier, instant ? 0.f : colors.fadeDuration, true, true);
}

// ---- Button -------------------------------------------------------------------------------------

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Raise();
}

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  Press();
}

// ---- ToggleGroup --------------------------------------------------------------------------------

void ToggleGroup::RegisterToggle(Toggle* toggle) {
  if (!toggle) return;
  // Dead references are dropped on the way. The search that follows keeps entries unique, since
  // both SetGroup and OnEnable may register the same toggle.
  std::erase_if(toggles_, [](const Ref<Toggle>& t) { return !t.IsAlive(); });
  if (std::none_of(toggles_.begin(), toggles_.end(), [toggle](const Ref<Toggle>& t) { return t == toggle; }))
    toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
  std::erase_if(toggles_, [toggle](const Ref<Toggle>& t) { return !t.IsAlive() || t == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
  // ActiveToggles returns its own vector, so a callback that registers or unregisters toggles does
  // not disturb this loop.
  for (Toggle* t : ActiveToggles())
    if (t != toggle) t->Set(false, sendCallback);
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> on;
  for (const Ref<Toggle>& r : toggles_)
    if (Toggle* t = r.Get(); t && t->isOn()) on.push_back(t);
  return on;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  const bool oldAllow = allowSwitchOff;
  // Without this, Set would refuse the last one: with two toggles on, the first goes off while the
  // count is 2, but the second is kept at count 1.
  allowSwitchOff = true;
  for (Toggle* t : ActiveToggles()) t->Set(false, sendCallback);
  allowSwitchOff = oldAllow;
}

void ToggleGroup::EnsureValidState() {
  if (allowSwitchOff || AnyTogglesOn()) return;
  for (const Ref<Toggle>& r : toggles_)
    if (Toggle* t = r.Get(); t && t->isActiveAndEnabled()) {
      t->SetIsOn(true);
      return;
    }
}

// ---- Toggle -------------------------------------------------------------------------------------

void Toggle::SetIsOn(bool on) { Set(on, true); }

void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool sendCallback) {
  if (isOn_ == on) return;
  ToggleGroup* g = group_.Get();
  // The last toggle on in a group that must keep one stays on.
  if (!on && g && !g->allowSwitchOff && isActiveAndEnabled() && g->ActiveToggles().size() == 1) return;
  // This must come before NotifyToggleOn. When B turns on while A is on, A then counts two active
  // toggles and agrees to go off; with B still off, A would count one and stay on.
  isOn_ = on;
  if (on && g && isActiveAndEnabled()) g->NotifyToggleOn(this, sendCallback);
  PlayEffect(toggleTransition == ToggleTransition::None);
  // Raised last, so listeners see the group already settled and the check mark already updated.
  if (sendCallback) onValueChanged.Raise(on);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.Get()) old->UnregisterToggle(this);
  group_ = group;
  // An inactive toggle only remembers the group; OnEnable registers it later.
  if (group && isActiveAndEnabled()) {
    group->RegisterToggle(this);
    if (isOn_) group->NotifyToggleOn(this);
  }
}

void Toggle::PlayEffect(bool instant) {
  effectGraphic_ = graphic;
  if (graphic && !graphic->IsDestroyed()) graphic->CrossFadeAlpha(isOn_ ? 1.f : 0.f, instant ? 0.f : 0.1f, true);
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

// A toggle that is on when enabled turns the group's other toggles off, so the one enabled last
// wins.
void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group_.Get()) {
    g->RegisterToggle(this);
    if (isOn_) g->NotifyToggleOn(this);
  }
  PlayEffect(true);
}

void Toggle::OnLateFrame() {
  Selectable::OnLateFrame();
  if (graphic != effectGraphic_) PlayEffect(true);  // a check mark set after the toggle was made
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(this);
  Selectable::OnDisable();
}

}  // namespace Engine::UI
