/*
 * Turns the value given to UpdateValue into a visible state: a canvas group's alpha, a transform's
 * position and scale, or a UI rectangle's depth. 0 gives the off or unfocused end, 1 the other.
 */
#include "ui/widgets/SimpleSwitchAnimations.hpp"

namespace Orvanta {

void SimpleCanvasGroupAnimation::OnCreate() {
  SimpleSwitchAnimationBase::OnCreate();
  canvasGroup = GetComponent<Engine::CanvasGroup>();
}

void SimpleCanvasGroupAnimation::UpdateValue(float value) {
  if (!canvasGroup) canvasGroup = GetComponent<Engine::CanvasGroup>();  // a group added after this
  if (canvasGroup) canvasGroup->alpha = value;
}

void SimpleCanvasGroupAnimation::SetOnOffStatus(bool status) {
  SimpleSwitchAnimationBase::SetOnOffStatus(status);
  if (!canvasGroup) canvasGroup = GetComponent<Engine::CanvasGroup>();
  // Takes effect at once with the status, whatever alpha has been reached.
  if (switchInteractable && canvasGroup) canvasGroup->interactable = status;
}

void SimpleFocusAnimation::Editor_SetUnfocusPos() { unfocusPos = transform()->localPosition(); }

void SimpleFocusAnimation::UpdateValue(float value) {
  transform()->SetLocalPosition(unfocusPos + (focusPos - unfocusPos) * value);
  // With a multiplier of 0.2, value 0.5 gives 1.1 times the unfocused scale.
  transform()->SetLocalScale(unfocusScale * (1.f + focusScaleMultiplier * value));
}

namespace UI {

void SimpleFocusableUIAnimation::OnCreate() {
  SimpleSwitchAnimationBase::OnCreate();
  rectTransform = gameObject()->transformAs<Engine::RectTransform>();
  ready = false;
}

void SimpleFocusableUIAnimation::OnStart() {
  SimpleSwitchAnimationBase::OnStart();
  StartTask(RecordOriginTask());
}

Engine::Task SimpleFocusableUIAnimation::RecordOriginTask() {
  // The position is read a frame after start, once layout has had time to place the rectangle;
  // until then UpdateValue does nothing.
  co_await Engine::NextFrame();
  if (!rectTransform) co_return;
  originPos = rectTransform->localPosition();
  focusedPos = originPos;
  focusedPos.z -= deltaPos;
  ready = true;
}

void SimpleFocusableUIAnimation::UpdateValue(float value) {
  if (!ready || !rectTransform) return;
  // Only the depth moves: x and y stay where the layout puts them.
  Engine::Vector3 p = rectTransform->localPosition();
  // From z 0 with deltaPos 30, value 0.5 gives -15.
  p.z = originPos.z + (focusedPos.z - originPos.z) * value;
  rectTransform->SetLocalPosition(p);
}

}  // namespace UI
}  // namespace Orvanta
