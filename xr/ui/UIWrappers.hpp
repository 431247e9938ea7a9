#pragma once
// The UI widgets answering the rays of the input library. A widget on a world canvas gets a
// trigger box over its rectangle (UIColliderSetter), so the gaze, controller and screen rays hit
// it, a RayInputReaction beside the box, and a wrapper that the reaction's events drive: ray in
// to Enter, ray out to Exit, down to Down, up to Up, confirm to Click. The wrapper works the widget
// as the UI's pointer would (highlight, pressed look, click).
//
//   SelectableWrapper* w = UIRayTargets::Attach(buttonObject);   // box, reaction, ButtonWrapper, wired
//
// Attach picks the wrapper by the widget on the object (button, toggle, dropdown); templates that
// want another wiring add the parts themselves and call UIRayTargets::Wire.
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Widgets.hpp"

namespace Orvanta {

class RayInputReaction;

class SelectableWrapper : public Engine::Component {
 public:
  // The selectable on this object, looked up on first use.
  Engine::UI::Selectable* selectable();

  // PerformConfirm, when the selectable is enabled and interactable.
  void Click();
  // The selectable's pointer enter and exit (highlight on and off), and its pointer down and up
  // with the left button (pressed look on and off). Passed on whether or not it is interactable.
  virtual void Enter();
  virtual void Exit();
  virtual void Down();
  virtual void Up();

 protected:
  virtual void PerformConfirm() {}

 private:
  Engine::Ref<Engine::UI::Selectable> m_Selectable;
};

class ButtonWrapper : public SelectableWrapper {
 public:
  Engine::UI::Button* button();

 protected:
  // Raises the button's click event.
  void PerformConfirm() override;
};

class ToggleWrapper : public SelectableWrapper {
 public:
  Engine::UI::Toggle* toggle();

 protected:
  // Flips the toggle (its value-changed event follows).
  void PerformConfirm() override;
};

// Opens and closes the dropdown's list on confirm. While the list is open its items answer rays
// too (each gets its own box, reaction and toggle wrapper).
class DropdownWrapper : public SelectableWrapper {
 public:
  Engine::UI::Dropdown* dropdown();
  bool dropdownShowing() const { return dropdownShowing_; }

  void SetShowDropdownList(bool show);
  // A value picked: the list closes.
  void DropdownValueChanged(int value);
  // The list of a dropdown that reports it opened or closed.
  void DropdownShowChanged(bool show);

  void OnCreate() override;
  void OnDestroy() override;

 protected:
  void PerformConfirm() override;

 private:
  void Subscribe();
  void WrapItems();
  Engine::Ref<Engine::UI::Dropdown> m_Dropdown;
  Engine::EventToken valueToken_ = 0, showToken_ = 0;
  bool dropdownShowing_ = false;
};

// Scrolls the scroll view beside it by speed every physics step while enabled (as a scroll
// delta: positive y towards the content's top).
class ScrollRectWrapper : public Engine::Component {
 public:
  Engine::Vector2 defaultSpeed{1, 1};
  Engine::Vector2 speed{0, 0};

  Engine::UI::ScrollRect* scrollRect();
  void SpeedScroll(Engine::Vector2 newSpeed) { speed = newSpeed; }
  void AutoScrollUp() { speed = {0.f, defaultSpeed.y}; }
  void AutoScrollDown() { speed = {0.f, -defaultSpeed.y}; }
  // No speed, and the scroll view stops at once.
  void StopScroll();
  void Drag() {}

  void OnFixedStep() override;

 private:
  Engine::Ref<Engine::UI::ScrollRect> m_ScrollRect;
};

// Keeps the box collider of its object over the object's UI rectangle (size (w, h, 1), centred
// on the rectangle whatever the pivot) and makes it a trigger. A box under a RectMask2D is
// switched off while the rectangle's centre lies outside the mask, so scrolled-away items of a
// list are not hit.
class UIColliderSetter : public Engine::UI::UIBehaviour {
 public:
  Engine::Ref<Engine::BoxCollider> boxCollider;
  Engine::RectTransform* rectTransform = nullptr;

  void AdjustBoxCollider();

  void OnCreate() override;
  void OnStart() override;
  void OnLateFrame() override;
  void OnRectTransformDimensionsChange() override { AdjustBoxCollider(); }

 private:
  Engine::Ref<Engine::UI::RectMask2D> mask_;
  bool maskLooked_ = false;
};

struct UIRayTargets {
  // Adds what the object lacks of a box collider, a UIColliderSetter, a RayInputReaction and the
  // wrapper for its widget (none for an object without button, toggle or dropdown), wires them
  // and returns the wrapper.
  static SelectableWrapper* Attach(Engine::GameObject* widget);
  // Calls the wrapper from the reaction's events (ray in, out, down, up, confirm).
  static void Wire(RayInputReaction* reaction, SelectableWrapper* wrapper);
};

}  // namespace Orvanta
