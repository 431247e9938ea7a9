#pragma once
// On/off animations that templates bind to pointer and focus events: a canvas-group fade, a world
// object's focus move-and-grow, and a UI item's push towards the viewer while focused.
#include "engine/Math.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/util/SimpleSwitchAnimationBase.hpp"

namespace Orvanta {

// Fades the canvas group on its object: alpha follows the value; with switchInteractable the
// group takes input exactly while on.
class SimpleCanvasGroupAnimation : public ZemkoLib::SimpleSwitchAnimationBase {
 public:
  float animValueSpeed = 6.f;
  bool switchInteractable = false;
  Engine::CanvasGroup* canvasGroup = nullptr;

  void OnCreate() override;

 protected:
  float valueSpeed() const override { return animValueSpeed; }
  void UpdateValue(float value) override;
  void SetOnOffStatus(bool status) override;
};

// Moves the object from unfocusPos to focusPos and grows it by focusScaleMultiplier as the value
// goes to 1; on from the first step of a focus.
class SimpleFocusAnimation : public ZemkoLib::SimpleSwitchAnimationBase {
 public:
  Engine::Vector3 unfocusPos{0, 0, 0};
  Engine::Vector3 focusPos{0, 0, 0};
  Engine::Vector3 unfocusScale{1, 1, 1};
  float focusScaleMultiplier = 0.f;

  void SetFocusOn() { Switch(true, false); }
  void SetFocusOff() { Switch(false, false); }
  // unfocusPos becomes the present local position (an editing aid).
  void Editor_SetUnfocusPos();

 protected:
  float thresholdStatusOn() const override { return 0.f; }
  float valueSpeed() const override { return 8.f; }
  void UpdateValue(float value) override;
};

namespace UI {

// Pushes a UI item deltaPos towards the viewer (its z reduced) while focused. It takes its rest
// position one frame after its first frame (once the layout has placed it); until then a focus
// moves nothing. Only its depth is animated, so a layout may still move it across.
class SimpleFocusableUIAnimation : public ZemkoLib::SimpleSwitchAnimationBase {
 public:
  float deltaPos = 0.f;
  Engine::RectTransform* rectTransform = nullptr;
  Engine::Vector3 originPos{0, 0, 0};
  Engine::Vector3 focusedPos{0, 0, 0};
  bool ready = false;

  void SetFocusOn() { Switch(true, false); }
  void SetFocusOff() { Switch(false, false); }

  void OnCreate() override;
  void OnStart() override;

 protected:
  float thresholdStatusOn() const override { return 0.f; }
  float valueSpeed() const override { return 8.f; }
  void UpdateValue(float value) override;

 private:
  Engine::Task RecordOriginTask();
};

}  // namespace UI
}  // namespace Orvanta
