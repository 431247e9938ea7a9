/*
 * Runs a dialog's life from pool to screen and back. CreateDialogBase takes an instance, starts a
 * new opening and shows it; CloseDialog plays the off animation first, and CloseDialogImmediate
 * returns the object to the pool. As instances are reused, a DialogHandle remembers the opening
 * number along with the dialog.
 */
#include "ui/DialogBase.hpp"

#include "engine/Log.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "scenes/RendererController.hpp"

namespace Orvanta {

DialogHandle::DialogHandle(DialogBase* dialog) : dialog_(dialog), generation_(dialog ? dialog->openingGeneration() : 0) {}

// A handle taken at opening 3 gives null once the dialog is closed, and still does after the same
// instance is reused as opening 4.
DialogBase* DialogHandle::Get() const {
  DialogBase* dialog = dialog_.Get();
  return dialog && !dialog->closed() && dialog->openingGeneration() == generation_ ? dialog : nullptr;
}

DialogBase* DialogBase::CreateDialogBase(const Engine::Prefab* dialogTemplate, Engine::Transform* parent) {
  if (!parent) Engine::Debug::LogError("DialogBase.CreateDialog() parent is null!");
  DialogBase* dialog =
      ZemkoLib::ObjectPoolSystem::RetrieveFromPooling<DialogBase>(dialogTemplate, parent, Engine::Math::zero, true);
  if (!dialog) return nullptr;
  // Raised before anything else is reset, which cuts off handles from earlier openings.
  ++dialog->openingGeneration_;
  dialog->closed_ = false;
  dialog->answered_ = false;
  dialog->onClosedWithoutAnswer_ = nullptr;
  dialog->sourceTemplate_ = dialogTemplate;
  dialog->SetHide(false);
  return dialog;
}

void DialogBase::OnStart() {
  // A dialog hidden or closed within the frame it was made in stays so.
  if (auto* anim = onOffAnim.Get(); anim && shown_ && !closed_) anim->Switch(true, false);
}

void DialogBase::SetHide(bool hide) {
  shown_ = !hide;
  if (auto* anim = onOffAnim.Get()) anim->Switch(!hide, false);
}

void DialogBase::CloseDialog() {
  if (closed_) return;
  shown_ = false;
  // A second call during the animation replaces the waiting task, so two of them don't run side by
  // side.
  closeTask_.Stop();
  closeTask_ = StartTask(CloseTask());
}

Engine::Task DialogBase::CloseTask() {
  auto* anim = onOffAnim.Get();
  if (!anim) {
    CloseDialogImmediate();
    co_return;
  }
  anim->Switch(false, false);
  // The animation may be destroyed between frames, so it is held by a checked reference.
  Engine::Ref<ZemkoLib::SimpleSwitchAnimationBase> animRef(anim);
  while (animRef && animRef->isDoingAnim()) co_await Engine::NextFrame();
  // If the dialog was shown again while the task waited, the animation is on and the dialog stays
  // open.
  if (animRef && !animRef->isOn()) CloseDialogImmediate();
}

void DialogBase::CloseDialogImmediate() {
  // A dialog is parked once per opening.
  if (closed_) return;
  shown_ = false;
  if (auto* anim = onOffAnim.Get(); anim && anim->isDoingAnim()) anim->Switch(false, true);
  // Taken out before the reset and called last, when the dialog is already parked. The callback
  // may thus open another dialog, even one that reuses this instance. An answered dialog drops it
  // uncalled.
  std::function<void()> unanswered = answered_ ? nullptr : std::move(onClosedWithoutAnswer_);
  onClosedWithoutAnswer_ = nullptr;
  ResetValue();
  ZemkoLib::ObjectPoolSystem::AddToPooling(sourceTemplate_, gameObject());
  if (unanswered) unanswered();
}

void DialogMeshOnOffAnim::SetOnOffStatus(bool status) {
  SimpleSwitchAnimationBase::SetOnOffStatus(status);
  // Colliders follow the on/off status, not the animated value.
  for (const auto& collider : colliderGroup)
    if (auto* c = collider.Get()) c->SetEnabled(status);
}

// One value drives both size and opacity: 0.5 means half scale and half alpha.
void DialogMeshOnOffAnim::UpdateValue(float value) {
  if (targetTransform) targetTransform->SetLocalScale({value, value, value});
  for (const auto& renderer : renderControllerGroup)
    if (auto* r = renderer.Get()) r->SetAlphaOverride(value);
  for (const auto& text : textGroup)
    if (auto* t = text.Get()) t->color.a = value;
  if (auto* group = canvasGroup.Get()) group->alpha = value;
}

}  // namespace Orvanta
