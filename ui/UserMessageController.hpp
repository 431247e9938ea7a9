#pragma once
// The toast that shows the app's messages to the user. Every toast shows the same shared text;
// showing and hiding fade it in and out.
#include <string>

#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Widgets.hpp"

namespace Orvanta {

class UserMessageController : public Engine::Component {
 public:
  static constexpr float SPEED_FADE = 12.f;
  // A longer message is cut there (at a whole character) and ends with an ellipsis.
  static constexpr std::size_t kMaxShownBytes = 600;

  static void SetText(const std::string& text);
  static const std::string& currentText() { return currentText_; }

  // Fades in (activating the toast) or out (deactivating it at the end), from the present value.
  void SetShow(bool showMessage);
  float currentFadeValue() const { return currentFadeValue_; }

  void OnCreate() override { SetFade(0.f); }

 protected:
  virtual void SetTextView() = 0;
  virtual void SetFade(float fadeValue) = 0;

 private:
  Engine::Task SetShowTask(bool showMessage);

  inline static std::string currentText_;
  Engine::TaskHandle fadeAnimHandle_;
  float currentFadeValue_ = 0.f;
};

// The toast of a canvas: a text faded by a canvas group, on a background that takes the text's
// size (plus padding) a frame after the text changed, once the text has been laid out.
class UserMessageController_UI : public UserMessageController {
 public:
  Engine::Ref<Engine::CanvasGroup> canvasGroup;
  Engine::Ref<Engine::UI::Text> textUI;
  Engine::Ref<Engine::UI::Image> background;  // optional
  Engine::Vector2 padding{24.f, 14.f};        // canvas units around the text
  bool boundSet = false;

  void SetBound();
  void OnEnable() override;

 protected:
  void SetTextView() override;
  void SetFade(float fadeValue) override;

 private:
  Engine::Task SetBoundDelay();
  void StartBoundDelay();
  bool boundPending_ = false;
};

}  // namespace Orvanta
