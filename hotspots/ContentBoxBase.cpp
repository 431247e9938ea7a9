/*
 * Provides the shared sizing and closing behaviour of two kinds of content box. BaseBoxUIView
 * resizes a rect transform and forwards its close button's confirm event to
 * OnCloseRequestTriggered(). ContentRoundMeshBoxBase resizes a quad and rebuilds its mesh. In
 * both, a size given by width alone takes its height from BoxHeight16x9(), and unset references
 * are skipped.
 */
#include "hotspots/ContentBoxBase.hpp"

#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

void BaseBoxUIView::OnCreate() {
  RayInputReaction* button = closeButton.Get();
  if (!button) return;
  // Without a separate close object, the button's own object is the one SetShowCloseButton() shows
  // and hides.
  if (!closeObject) closeObject = button->gameObject();
  closeSubscription_.AddFor(button->onConfirmEvent, Engine::Ref<BaseBoxUIView>(this),
                            [](BaseBoxUIView* box) { box->OnCloseRequestTriggered(); });
}

// The casts to float select the two-argument overload below.
void BaseBoxUIView::SetBoxSize(int sizeX) { SetBoxSize(static_cast<float>(sizeX), static_cast<float>(BoxHeight16x9(sizeX))); }

void BaseBoxUIView::SetBoxSize(float sizeX, float sizeY) {
  // Stored even when there is no rect transform to resize.
  currentBoxSize_ = {sizeX, sizeY};
  if (Engine::RectTransform* rect = boxRectTransform.Get()) rect->SetSizeWithCurrentAnchors({sizeX, sizeY});
}

void BaseBoxUIView::ResetValue() { CloseRequestEvent.Clear(); }

void BaseBoxUIView::SetShowCloseButton(bool show) {
  if (Engine::GameObject* close = closeObject.Get()) close->SetActive(show);
}

void BaseBoxUIView::SetCloseButtonColor(const Engine::Color& color) {
  if (Engine::UI::Graphic* graphic = closeButtonGraphic.Get()) {
    graphic->color = color;
    graphic->SetVerticesDirty();
  }
}

void ContentRoundMeshBoxBase::SetBoxSize(float sizeX) { SetBoxSize(sizeX, BoxHeight16x9(sizeX)); }

void ContentRoundMeshBoxBase::SetBoxSize(float sizeX, float sizeY) {
  ZemkoLib::RoundCornerQuad* panel = bottomPanel.Get();
  if (!panel) return;
  // The size must be set before UpdateMesh() rebuilds from it. GetBoxSize() reads it back from the
  // panel, so no second copy can drift.
  panel->quadSize = {sizeX, sizeY};
  panel->UpdateMesh();
}

Engine::Vector2 ContentRoundMeshBoxBase::GetBoxSize() const {
  const ZemkoLib::RoundCornerQuad* panel = bottomPanel.Get();
  return panel ? panel->quadSize : Engine::Vector2(0, 0);
}

}  // namespace Orvanta
