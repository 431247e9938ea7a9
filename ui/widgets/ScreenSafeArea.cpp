/*
 * Padding is measured once, at creation, and sizes are recorded then and again at start, before
 * they are first applied. Each new size is built from the recorded one, not the current one, so
 * applying again does not add the padding twice.
 */
#include "ui/widgets/ScreenSafeArea.hpp"

#include "engine/ui/Screen.hpp"

namespace Orvanta::UI {

void ScreenSafeArea::OnCreate() {
  const Engine::Rect safe = Engine::Screen::safeArea();
  leftPadding = safe.x;
  bottomPadding = safe.y;
  // The safe rect is measured from the bottom left: height 1000, y 30 and safe height 900 leave 70
  // on top.
  topPadding = static_cast<float>(Engine::Screen::height()) - (safe.y + safe.height);
  rightPadding = static_cast<float>(Engine::Screen::width()) - (safe.x + safe.width);
  rectTransform = gameObject()->transformAs<Engine::RectTransform>();
  RegisterRTSizeDict();
}

void ScreenSafeArea::OnStart() {
  RegisterRTSizeDict();
  ApplySafeArea();
}

void ScreenSafeArea::RegisterRTSizeDict() {
  // try_emplace keeps the first size, so repeated calls are harmless.
  for (const auto* list : {&topLeftRT, &topRightRT, &bottomLeftRT, &bottomRightRT})
    for (const RectRef& ref : *list)
      if (Engine::RectTransform* rt = ref.Get()) rtSizeDict.try_emplace(rt->gameObject()->GetInstanceID(), rt->sizeDelta);
}

void ScreenSafeArea::ApplySafeArea() {
  if (!rectTransform) return;
  const float share = mode == SafeAreaMode::full ? 1.f : mode == SafeAreaMode::middle ? 0.5f : 0.f;
  const auto apply = [&](const std::vector<RectRef>& list, float horizontal, float vertical) {
    for (const RectRef& ref : list) {
      Engine::RectTransform* rt = ref.Get();
      if (!rt) continue;
      auto it = rtSizeDict.find(rt->gameObject()->GetInstanceID());
      // A rectangle without a recorded size keeps its current one.
      if (it == rtSizeDict.end()) continue;
      rt->SetSizeDelta(it->second + Engine::Vector2(horizontal, vertical) * share);
    }
  };
  apply(topLeftRT, leftPadding, topPadding);
  apply(topRightRT, rightPadding, topPadding);
  apply(bottomLeftRT, leftPadding, bottomPadding);
  apply(bottomRightRT, rightPadding, bottomPadding);
}

}  // namespace Orvanta::UI
