#pragma once
// The settings panel's legal texts (imprint, privacy policy, cookie notice) shown in the scrolling
// canvas text box: this component sits on the box's root and answers the panel's overlay calls.
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "hotspots/TextBoxes.hpp"
#include "ui/UserSettingPanel.hpp"

namespace Orvanta {

class SettingTextOverlay : public Engine::Component, public ISettingTextOverlay {
 public:
  static constexpr const char* TEMPLATE_KEY = UserSettingPanel::TEXT_OVERLAY_TEMPLATE_KEY;

  Engine::Ref<TextBoxScrollUIView> box;

  void SetBoxSize(Engine::Vector2 size) override;
  void SetBackgroundColor(const Engine::Color& color) override;
  void SetTextColor(const Engine::Color& titleColor, const Engine::Color& textColor) override;
  void SetContent(const std::string& title, const std::string& detail) override;
  void SetOverlayShown(bool shown) override;
  bool overlayShown() const override;
  void ScrollToTop() override;
  void SetCloseRequest(std::function<void()> onCloseRequest) override;

  // The overlay's template (the scrolling text box with this component), registered on first use.
  static const Engine::Prefab* Template();
  // Lets every settings panel find the template.
  static void Install();

  void OnDestroy() override;

 private:
  Engine::EventToken closeToken_{};
  bool subscribed_ = false;
};

}  // namespace Orvanta
