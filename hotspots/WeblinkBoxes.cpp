/*
 * Offers a web address through buttons and passes it to the system browser. The canvas box wires
 * its own open button in OnCreate, while the container makes its buttons from a template and
 * leaves their wiring to its owner.
 */
#include "hotspots/WeblinkBoxes.hpp"

#include "engine/platform/BrowserOpener.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Widgets.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

void WeblinkBoxUIView::OnCreate() {
  BaseBoxUIView::OnCreate();
  if (RayInputReaction* button = openLinkButton.Get())
    openSubscription_.AddFor(button->onConfirmEvent, Engine::Ref<WeblinkBoxUIView>(this),
                             [](WeblinkBoxUIView* box) { box->OpenLink(); });
  if (Engine::Canvas* canvas = subCanvas.Get()) canvas->sortingOrder = subCanvasSortingOrder;
}

void WeblinkBoxUIView::SetUrl(const std::string& url) {
  targetUrl = url;
  if (Engine::UI::Text* text = addressText.Get()) text->text = url;
}

void WeblinkBoxUIView::OpenLink() {
  // A refused address skips the close request too, so the box stays open.
  if (!Engine::Platform::BrowserOpener::Open(targetUrl)) return;
  OnWeblinkOpenedEvent.Raise();
  CloseRequestEvent.Raise();
}

// Clearing goes through SetUrl, so the address shown on the box is emptied along with targetUrl.
void WeblinkBoxUIView::ResetValue() {
  BaseBoxUIView::ResetValue();
  OnWeblinkOpenedEvent.Clear();
  SetUrl("");
}

void WeblinkContainerView::InitButton() {
  if (!buttonTemplate) return;
  auto make = [this](const Engine::TransformRef<>& anchor) -> InteractiveTextMeshButton* {
    Engine::GameObject* go = buttonTemplate->Instantiate(transform());
    // Without an anchor the copy keeps the position Instantiate gave it.
    if (const Engine::Transform* at = anchor.Get()) go->transform()->SetPosition(at->position());
    go->transform()->SetLocalRotation(Engine::Math::Identity());
    return go->GetComponent<InteractiveTextMeshButton>();
  };
  // Buttons that are already set are kept, so a second call adds no copies.
  if (!closeButton) closeButton = make(positionBack);
  if (!openButton) openButton = make(positionOpen);
}

void WeblinkContainerView::OpenLink() {
  if (Engine::Platform::BrowserOpener::Open(targetUrl)) OnWeblinkOpenedEvent.Raise();
}

}  // namespace Orvanta
