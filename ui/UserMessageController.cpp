/*
 * Fades a message toast in and out and fits its background to the text. SetShow stops the running
 * fade and starts a new one from the present value, so reversing midway does not jump. The canvas
 * variant marks its background size as outdated on each new text and measures a frame later; if
 * the toast is inactive then, OnEnable catches up.
 */
#include "ui/UserMessageController.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Math.hpp"
#include "engine/Time.hpp"
#include "engine/ui/RectTransform.hpp"

namespace Orvanta {

void UserMessageController::SetText(const std::string& text) {
  if (text.size() <= kMaxShownBytes) {
    currentText_ = text;
    return;
  }
  // Cut before a continuation byte never: back up to the start of a UTF-8 character.
  std::size_t cut = kMaxShownBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  // If a three-byte character starts at byte 599, byte 600 is a continuation byte, so the cut
  // moves back to 599. The ellipsis adds three bytes to what is kept.
  currentText_ = text.substr(0, cut) + "\xE2\x80\xA6";
}

void UserMessageController::SetShow(bool showMessage) {
  fadeAnimHandle_.Stop();
  if (showMessage) SetTextView();
  // Needed for hiding as well, since the fade runs as a task on this object. After it,
  // activeInHierarchy can only be false because of a parent.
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
    // Each frame covers a share of the remaining distance: at 60 frames per second the share is
    // 12/60 = 0.2, giving 0.2, 0.36, 0.488 and so on. That never quite arrives, so the last 0.03
    // is jumped.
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
  boundSet = false;
}

void UserMessageController_UI::OnEnable() {
  boundPending_ = false;  // a task of an earlier activation ended with it
  if (!boundSet) StartBoundDelay();
}

void UserMessageController_UI::SetFade(float fadeValue) {
  // An inactive toast waits for OnEnable to start the measurement.
  if (!boundSet && gameObject()->activeInHierarchy()) StartBoundDelay();
  if (auto* group = canvasGroup.Get()) group->alpha = fadeValue;
}

void UserMessageController_UI::StartBoundDelay() {
  if (!background || boundPending_) return;
  boundPending_ = true;
  StartTask(SetBoundDelay());
}

Engine::Task UserMessageController_UI::SetBoundDelay() {
  co_await Engine::NextFrame();
  boundPending_ = false;
  SetBound();
}

void UserMessageController_UI::SetBound() {
  Engine::UI::Text* text = textUI.Get();
  Engine::UI::Image* image = background.Get();
  if (!text || !image) return;
  auto* textRect = text->gameObject()->transformAs<Engine::RectTransform>();
  // Text wider than its rectangle counts with the rectangle's width: a preferred 900 in a 700 wide
  // rectangle gives a background of 700 + 2 * 24 = 748.
  const float width = std::min(text->preferredWidth(), textRect ? textRect->rect().width : text->preferredWidth());
  const float height = text->preferredHeight();
  if (auto* rect = image->gameObject()->transformAs<Engine::RectTransform>())
    rect->SetSizeDelta({width + 2.f * padding.x, height + 2.f * padding.y});
  boundSet = true;
}

}  // namespace Orvanta
