/*
 * Passes the settings panel's overlay calls on to a scrolling text box on the same object.
 * Template builds that pair from the box's template, and Install hands the panel the function that
 * supplies it. Without a box the content, colour and scroll calls do nothing.
 */
#include "hotspots/SettingTextOverlay.hpp"

#include "hotspots/ContentBoxTemplates.hpp"
#include "scenes/elements/ElementTemplates.hpp"

namespace Orvanta {

void SettingTextOverlay::SetBoxSize(Engine::Vector2 size) {
  if (TextBoxScrollUIView* b = box.Get()) b->SetBoxSize(size.x, size.y);
}

void SettingTextOverlay::SetBackgroundColor(const Engine::Color& color) {
  if (TextBoxScrollUIView* b = box.Get()) b->SetBackgroundColor(color);
}

void SettingTextOverlay::SetTextColor(const Engine::Color& titleColor, const Engine::Color& textColor) {
  if (TextBoxScrollUIView* b = box.Get()) {
    b->SetTitleTextColor(titleColor);
    b->SetContentTextColor(textColor);
  }
}

void SettingTextOverlay::SetContent(const std::string& title, const std::string& detail) {
  if (TextBoxScrollUIView* b = box.Get()) b->SetText(title, detail);
}

void SettingTextOverlay::SetOverlayShown(bool shown) { gameObject()->SetActive(shown); }

bool SettingTextOverlay::overlayShown() const { return gameObject()->activeSelf(); }

void SettingTextOverlay::ScrollToTop() {
  if (TextBoxScrollUIView* b = box.Get()) b->ResetScrollbar();
}

// Holds one handler at a time: the previous one is unsubscribed before the new one is added, so a
// close request is not answered twice. An empty function just removes the current handler.
void SettingTextOverlay::SetCloseRequest(std::function<void()> onCloseRequest) {
  TextBoxScrollUIView* b = box.Get();
  if (!b) return;
  if (subscribed_) b->CloseRequestEvent.Unsubscribe(closeToken_);
  subscribed_ = static_cast<bool>(onCloseRequest);
  if (subscribed_) closeToken_ = b->CloseRequestEvent.Subscribe(std::move(onCloseRequest));
}

void SettingTextOverlay::OnDestroy() {
  // The event belongs to the box, so the handler is taken off it here; subscribed_ tells whether
  // closeToken_ stands for a live subscription.
  if (TextBoxScrollUIView* b = box.Get(); b && subscribed_) b->CloseRequestEvent.Unsubscribe(closeToken_);
  subscribed_ = false;
}

const Engine::Prefab* SettingTextOverlay::Template() {
  return ElementTemplates::Ensure(TEMPLATE_KEY, [](Engine::Transform* parent) -> Engine::GameObject* {
    const Engine::Prefab* boxTemplate = ContentBoxTemplates::TextBoxScrollUIView();
    Engine::GameObject* go = boxTemplate ? boxTemplate->Instantiate(parent) : nullptr;
    if (!go) return nullptr;
    auto* overlay = go->AddComponent<SettingTextOverlay>();
    overlay->box = go->GetComponent<TextBoxScrollUIView>();
    return go;
  });
}

// Only the function's address is stored; the template is built when it is first asked for.
void SettingTextOverlay::Install() { UserSettingPanel::textOverlayTemplateProvider = &SettingTextOverlay::Template; }

}  // namespace Orvanta
