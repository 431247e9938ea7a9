#include "ui/UserMessageController.hpp"

#include <cmath>

#include "engine/Math.hpp"
#include "engine/Time.hpp"

namespace Orvanta {

void UserMessageController::SetShow(bool showMessage) {
  fadeAnimHandle_.Stop();
  if (showMessage) SetTextView();
  gameObject()->SetActive(true);
  if (!gameObject()->activeInHierarchy()) {
    // Inside a hidden group there is nothing to animate: the toast takes its end state at once.
    currentFadeValue_ = showMessage ? 1.f : 0.f;
    SetFade(currentFadeValue_);
    if (!showMessage) gameObject()->SetActive(false);
    return;
  }
  fadeAnimHandle_ = StartTask(SetShowTask(showMessage));
}

Engine::Task UserMessageController::SetShowTask(bool showMessage) {
  const float target = showMessage ? 1.f : 0.f;
  while (true) {
    const bool last = std::fabs(target - currentFadeValue_) <= 0.03f;
    currentFadeValue_ = last ? target
                             : Engine::Math::Lerp(currentFadeValue_, target,
                                                  Engine::Math::Clamp01(Engine::Time::smoothDeltaTime() * SPEED_FADE));
    SetFade(currentFadeValue_);
    co_await Engine::NextFrame();
    if (last) break;
  }
  if (target <= 0.01f) gameObject()->SetActive(false);
}

void UserMessageController_UI::SetTextView() {
  if (auto* text = textUI.Get()) text->text = currentText();
}

void UserMessageController_UI::SetFade(float fadeValue) {
  if (auto* group = canvasGroup.Get()) group->alpha = fadeValue;
}

}  // namespace Orvanta
