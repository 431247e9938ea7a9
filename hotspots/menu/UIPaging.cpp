/*
 * Fades canvas pages and connects the canvas slider's buttons and indicator graphics to the shared
 * pager. A missing group, button, template or indicator is skipped.
 */
#include "hotspots/menu/UIPaging.hpp"

namespace Orvanta {

void UIPageItem::SetFadeValue(float v) {
  Engine::CanvasGroup* group = canvasGroup.Get();
  if (!group) return;
  group->alpha = v;
  // Input goes off below 0.1: a page at 0.05 is still faintly drawn but takes no clicks. The flag
  // is written only when it flips.
  const bool interactable = v >= 0.1f;
  if (group->interactable != interactable) group->interactable = interactable;
}

float UIPageItem::GetFadeValue() {
  const Engine::CanvasGroup* group = canvasGroup.Get();
  return group ? group->alpha : 0.f;
}

void UIPagingSlider::SetupLeftRightEvent() {
  const Engine::Ref<UIPagingSlider> self(this);
  if (Engine::UI::Button* next = nextButton.Get())
    next->onClick.SubscribeFor(self, [](UIPagingSlider* s) { s->OnNextButtonClicked(); });
  if (Engine::UI::Button* previous = previousButton.Get())
    previous->onClick.SubscribeFor(self, [](UIPagingSlider* s) { s->OnPreviousButtonClicked(); });
}

Engine::GameObject* UIPagingSlider::CreateNewIndicator() {
  if (!pageIndicatorTemplate) return nullptr;
  // With no indicator group set, the dot goes under the slider itself.
  return pageIndicatorTemplate->Instantiate(pageIndicatorGroup ? pageIndicatorGroup.Get() : transform());
}

void UIPagingSlider::SetIndicatorStatus(Engine::GameObject* indicator, bool active) {
  if (!indicator) return;
  if (auto* graphic = indicator->GetComponent<Engine::UI::Graphic>())
    graphic->color = active ? Engine::Color::white() : kIndicatorOff;
}

}  // namespace Orvanta
