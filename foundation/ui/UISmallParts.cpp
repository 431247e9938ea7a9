/*
 * Passes engine callbacks on as events: a click leaves IndexButton with the stored index and
 * label, a size change leaves RectTransformEvent with its rect. IndexButton subscribes in OnCreate
 * or, if no button is there yet, in OnStart, and OnDestroy undoes it. RectTransformEvent looks its
 * rect up again while it has none.
 */
#include "foundation/ui/UISmallParts.hpp"

namespace ZemkoLib {

void IndexButton::OnCreate() {
  index = -1;
  info.clear();
  Hook();
}

void IndexButton::OnStart() { Hook(); }  // a button added after this component

void IndexButton::Hook() {
  // A second call while the hooked button lives must not subscribe again, or one click would raise
  // the events twice.
  if (hooked_.IsAlive()) return;
  button = GetComponent<Engine::UI::Button>();
  if (!button) return;
  hooked_ = button;
  token_ = button->onClick.SubscribeFor(Engine::Ref<IndexButton>(this), [](IndexButton* self) { self->OnClick(); });
}

void IndexButton::OnDestroy() {
  // Goes through hooked_ because token_ belongs to that button, while the public button field can
  // be reassigned from outside.
  if (Engine::UI::Button* b = hooked_.Get()) b->onClick.Unsubscribe(token_);
  hooked_.Reset();
}

void IndexButton::SetIndex(int newIndex, const std::string& newInfo) {
  index = newIndex;
  info = newInfo;
  if (infoTextbox && !infoTextbox->IsDestroyed()) infoTextbox->text = newInfo;
}

void IndexButton::OnClick() {
  OnClickWithIndex.Raise(index);
  OnClickWithInfo.Raise(index, info);
}

void RectTransformEvent::OnCreate() { rectTransform = gameObject()->transformAs<Engine::RectTransform>(); }

void RectTransformEvent::TriggerTransformEvent() {
  if (!rectTransform) rectTransform = gameObject()->transformAs<Engine::RectTransform>();
  if (rectTransform) rectTransformChangedEvent.Raise(rectTransform);
}

}  // namespace ZemkoLib
