/*
 * Lays out the slider of a paged mesh menu: a centred row of dots, a background wide enough for
 * dots and buttons, and a button at each end. The base class asks for the dots and for a new
 * layout when their number changes; button presses are passed on as its next and previous events.
 */
#include "hotspots/menu/StandardPaging.hpp"

namespace Orvanta {

void StandardPagingSlider::SetupLeftRightEvent() {
  const Engine::Ref<StandardPagingSlider> self(this);
  if (InteractiveTriggerBase* next = nextButton.Get())
    next->interactiveConfirmedEvent.SubscribeFor(self, [](StandardPagingSlider* s) { s->OnNextButtonClicked(); });
  if (InteractiveTriggerBase* previous = previousButton.Get())
    previous->interactiveConfirmedEvent.SubscribeFor(self,
                                                     [](StandardPagingSlider* s) { s->OnPreviousButtonClicked(); });
}

Engine::GameObject* StandardPagingSlider::CreateNewIndicator() {
  if (!indicatorPointTemplate) return nullptr;
  Engine::Transform* parent = indicatorPointParent ? indicatorPointParent.Get() : transform();
  return indicatorPointTemplate->Instantiate(parent);
}

void StandardPagingSlider::RearrangePageIndicator() {
  // Dots may have been destroyed since the last layout; their renderers are looked up again when
  // next needed.
  rcDict.clear();
  const int n = pageCount();
  for (int i = 0; i < n; ++i) {
    Engine::GameObject* dot = pageIndicatorList[static_cast<std::size_t>(i)].Get();
    if (!dot) continue;
    // Three dots sit at -1, 0 and 1 times pointDistance, four at -1.5, -0.5, 0.5 and 1.5.
    dot->transform()->SetLocalPosition({pointDistance * (static_cast<float>(i) - (n - 1) / 2.f), 0, 0});
  }
  // With buttonWidth 10, pointDistance 4 and 3 dots, W is 20 + 4 * 3.5 = 34 and the buttons sit at
  // 12 and -12.
  const float W = 2.f * buttonWidth + pointDistance * (static_cast<float>(n) + 0.5f);
  if (ZemkoLib::RoundCornerQuad* background = indicatorBackground.Get()) {
    background->quadSize = {W, background->quadSize.y};
    background->UpdateMesh();
  }
  auto placeX = [](InteractiveTriggerBase* button, float x) {
    if (!button) return;
    const Engine::Vector3 p = button->transform()->localPosition();
    button->transform()->SetLocalPosition({x, p.y, p.z});
  };
  placeX(nextButton.Get(), W / 2.f - buttonWidth / 2.f);
  placeX(previousButton.Get(), buttonWidth / 2.f - W / 2.f);
}

void StandardPagingSlider::SetIndicatorStatus(Engine::GameObject* indicator, bool active) {
  if (!indicator) return;
  RendererController* rc = nullptr;
  if (const auto it = rcDict.find(indicator->GetInstanceID()); it != rcDict.end()) rc = it->second.Get();
  if (!rc) {
    rc = indicator->GetComponentInChildren<RendererController>(true);
    if (!rc) return;
    rcDict[indicator->GetInstanceID()] = rc;
  }
  rc->SetAlphaOverride(active ? 1.f : 0.5f);
}

}  // namespace Orvanta
