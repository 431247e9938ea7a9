#pragma once
// The interactive widgets: selectables (a state of normal, highlighted, pressed, selected or
// disabled, shown as a colour tint of their target graphic), buttons and toggles.
//
//   auto* button = go->AddComponent<UI::Button>();
//   button->targetGraphic = background;       // an Image on the same object or below it
//   button->onClick.Subscribe([] { Save(); });
//
// Pointer events (PointerEvents.hpp) drive them, and so can any other input: OnPointerEnter /
// OnPointerExit set the highlight, OnPointerDown / OnPointerUp the pressed look (left button
// only), OnPointerClick clicks. A selectable that is not interactable (its own flag, or a canvas
// group above it whose interactable is off, up to one that ignores its parent groups) shows the
// disabled tint and ignores clicks; it still follows enter and exit, so it shows the right state
// when it becomes interactable again. The state is looked at again each frame, so a change of a
// canvas group above shows at once.
#include <vector>

#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/ui/PointerEvents.hpp"

namespace Engine::UI {

class Graphic;

struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1.f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.f;
  float fadeDuration = 0.1f;  // seconds of unscaled time

  static ColorBlock defaultColorBlock() { return {}; }
};

enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
 public:
  enum class Transition { None = 0, ColorTint = 1 };

  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Graphic* targetGraphic = nullptr;  // null: the graphic on this object, found when enabled

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  // Interactable, enabled, and not switched off by a canvas group above.
  bool IsInteractable() const;
  bool isPointerInside() const { return isPointerInside_; }
  bool isPointerDown() const { return isPointerDown_; }
  bool hasSelection() const { return hasSelection_; }
  SelectionState currentSelectionState() const;

  // The selected one (at most one selectable is selected at a time).
  void Select();
  void Deselect();
  static Selectable* currentSelected();

  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;

  void OnEnable() override;
  void OnDisable() override;
  void OnLateFrame() override;

 protected:
  // Shows a state: the tint of its colour times the multiplier, faded unless instant.
  virtual void DoStateTransition(SelectionState state, bool instant);
  // Looks at the state now and shows it when it changed.
  void EvaluateAndTransitionToSelectionState(bool instant = false);

 private:
  Graphic* TargetGraphic();
  bool interactable_ = true;
  bool isPointerInside_ = false;
  bool isPointerDown_ = false;
  bool hasSelection_ = false;
  bool shownValid_ = false;
  SelectionState shown_ = SelectionState::Normal;
  Graphic* shownTarget_ = nullptr;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;

  // Clicks when active and interactable.
  void Press();
  void OnPointerClick(PointerEventData& e) override;
};

class Toggle;

// Keeps at most one of its toggles on (exactly one, unless allowSwitchOff).
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  void RegisterToggle(Toggle* toggle);
  void UnregisterToggle(Toggle* toggle);
  // A toggle turned on: the others go off.
  void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool sendCallback = true);
  // Turns the first registered toggle on when none is and the group does not allow that.
  void EnsureValidState();

 private:
  std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  enum class ToggleTransition { None = 0, Fade = 1 };

  ToggleTransition toggleTransition = ToggleTransition::Fade;
  Graphic* graphic = nullptr;  // the check mark: shown while on
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Raises onValueChanged when the value changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  ToggleGroup* group() const { return group_.Get(); }
  void SetGroup(ToggleGroup* group);

  void OnPointerClick(PointerEventData& e) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLateFrame() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool sendCallback);
  void PlayEffect(bool instant);
  bool isOn_ = false;
  Ref<ToggleGroup> group_;
  Graphic* effectGraphic_ = nullptr;  // the check mark the last effect was played on
};

}  // namespace Engine::UI
