/*
 * Sizes the two video boxes and passes loading and resetting on to their VideoBoxPlayer. The
 * canvas view also hides its close graphic while a video loads and shows it again on the player's
 * closeAvailableEvent.
 */
#include "hotspots/videobox/VideoBoxViews.hpp"

#include "engine/ui/Widgets.hpp"

namespace Orvanta {

namespace {
// In front of the panel, so the video is not hidden by it.
constexpr float kVideoFront = -0.005f;
}  // namespace

// A box of 1.6 by 0.9 with an inset of 0.96 gives a picture of 1.536 by 0.864.
void VideoBoxMeshPanel::SetBoxSize(float sizeX, float sizeY) {
  ContentRoundMeshBoxBase::SetBoxSize(sizeX, sizeY);
  if (auto* quad = videoQuad.Get()) {
    quad->SetLocalScale({sizeX * videoInset, sizeY * videoInset, 1.f});
    quad->SetLocalPosition({0.f, 0.f, kVideoFront});
  }
}

void VideoBoxMeshPanel::ResetValue() {
  if (auto* p = playback.Get()) p->ResetValue();
}

void VideoBoxUIView::OnCreate() {
  if (auto* p = playback.Get()) {
    Engine::Ref<VideoBoxUIView> self(this);
    subs_.AddFor(p->closeAvailableEvent, self, [](VideoBoxUIView* v) { v->ShowCloseGraphic(true); });
  }
}

void VideoBoxUIView::ShowCloseGraphic(bool show) {
  if (auto* graphic = closeButtonGraphic.Get()) graphic->SetEnabled(show);
}

bool VideoBoxUIView::closeGraphicShown() const {
  auto* graphic = closeButtonGraphic.Get();
  return graphic && graphic->enabled();
}

void VideoBoxUIView::LoadVideo() {
  // Hidden before the load, because a video that cannot be opened reports closeAvailableEvent at
  // once; hiding afterwards would undo that.
  ShowCloseGraphic(false);
  if (auto* p = playback.Get()) p->LoadVideo();
}

void VideoBoxUIView::SetBoxSize(float sizeX, float sizeY) {
  BaseBoxUIView::SetBoxSize(sizeX, sizeY);
  if (auto* quad = videoQuad.Get()) quad->SetLocalScale({sizeX, sizeY, 1.f});
}

void VideoBoxUIView::ResetValue() {
  BaseBoxUIView::ResetValue();
  if (auto* p = playback.Get()) p->ResetValue();
  ShowCloseGraphic(true);
}

}  // namespace Orvanta
