/*
 * Loads pictures into three kinds of box and fits picture and box to each other. A request goes to
 * the box's streamer, which reports success or failure through callbacks. The panel keeps its size
 * and scales the picture's UVs as soon as the picture arrives; the simple mesh and the canvas box
 * change their own size instead, and only when their owner asks for it. The panel and the canvas
 * box pass results on through their own events, while the simple mesh hands the callbacks straight
 * to its streamer.
 */
#include "hotspots/ImageBoxes.hpp"

#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"

namespace Orvanta {

Engine::Vector2 CoverFitUVScale(float panelAspect, float pictureAspect) {
  // An aspect of 0 or less has no usable ratio, so the neutral scale is returned instead.
  if (panelAspect <= 0.f || pictureAspect <= 0.f) return {1.f, 1.f};
  return ZemkoLib::ZemkoLibUtility::ScaleContainerToTargetAspectRatio(panelAspect, pictureAspect,
                                                                     ZemkoLib::ScreenMatchMode::Expand);
}

// ---- mesh panel ------------------------------------------------------------------------------

void ImageBoxMeshPanel::StreamImageFromUrl(const ZemkoLib::CacheKey& key, const std::string& fileName,
                                           ImageSuccessCallback onSuccess, ImageFailCallback onFail,
                                           Engine::Component* context) {
  // The old subscribers go before the streamer is looked up, so they are dropped even when there
  // is none; in that case neither new callback is called.
  successCallback.Clear();
  failCallback.Clear();
  if (onSuccess) successCallback.Subscribe(std::move(onSuccess));
  if (onFail) failCallback.Subscribe(std::move(onFail));
  ZemkoLib::StreamerMeshImage* streamer = imageStreamer.Get();
  if (!streamer) return;
  if (context) streamer->SetContext(context);
  // The picture can arrive after the box is gone, so the callbacks hold a reference that is
  // checked on arrival, not a raw pointer.
  Engine::Ref<ImageBoxMeshPanel> self(this);
  streamer->StartRetrieveImage(
      key, fileName,
      [self] {
        if (ImageBoxMeshPanel* box = self.Get()) {
          // The fit comes before the event, so subscribers find the panel's UVs already adjusted.
          box->ApplyCoverFit();
          box->successCallback.Raise();
        }
      },
      [self](const std::string& message) {
        if (ImageBoxMeshPanel* box = self.Get()) box->failCallback.Raise(message);
      });
}

void ImageBoxMeshPanel::ApplyCoverFit() {
  ZemkoLib::StreamerMeshImage* streamer = imageStreamer.Get();
  ZemkoLib::RoundCornerQuad* panel = bottomPanel.Get();
  if (!streamer || !panel) return;
  const Engine::TexturePtr& texture = streamer->GetTexture();
  // Both heights are divisors below and must be above 0.
  if (!texture || texture->width() <= 0 || texture->height() <= 0 || panel->quadSize.y <= 0.f) return;
  const Engine::Vector2 uv =
      CoverFitUVScale(panel->quadSize.x / panel->quadSize.y,
                      static_cast<float>(texture->width()) / static_cast<float>(texture->height()));
  panel->uvScaleX = uv.x;
  panel->uvScaleY = uv.y;
  panel->UpdateMesh();
}

void ImageBoxMeshPanel::ResetValue() {
  ContentRoundMeshBoxBase::ResetValue();
  if (ZemkoLib::StreamerMeshImage* streamer = imageStreamer.Get()) streamer->ClearContent();
  successCallback.Clear();
  failCallback.Clear();
}

// ---- simple mesh image -----------------------------------------------------------------------

void ImageBoxMeshSimple::SetSize(Engine::Vector2 size) {
  if (Engine::Transform* t = container.Get()) t->SetLocalScale({size.x, size.y, t->localScale().z});
}

void ImageBoxMeshSimple::SetSize(float sizeX) { SetSize({sizeX, BoxHeight16x9(sizeX)}); }

Engine::Vector2 ImageBoxMeshSimple::GetSize() const {
  const Engine::Transform* t = container.Get();
  return t ? Engine::Vector2(t->localScale().x, t->localScale().y) : Engine::Vector2(0, 0);
}

// The side that is kept comes from the current size, so SetSize has to run first. With a size of
// 1.6 x 0.9 and a picture of 1000 x 500, matchY gives 1.8 x 0.9, otherwise 1.6 x 0.8.
void ImageBoxMeshSimple::SetSizeForTexture(bool matchY) {
  const ZemkoLib::StreamerMeshImage* streamer = imageStreamer.Get();
  const Engine::TexturePtr texture = streamer ? streamer->GetTexture() : nullptr;
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return;
  const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
  const Engine::Vector2 size = GetSize();
  SetSize(matchY ? Engine::Vector2(size.y * w / h, size.y) : Engine::Vector2(size.x, size.x * h / w));
}

void ImageBoxMeshSimple::StreamImageFromUrl(const ZemkoLib::CacheKey& key, const std::string& fileName,
                                            ImageSuccessCallback onSuccess, ImageFailCallback onFail,
                                            Engine::Component* context) {
  ZemkoLib::StreamerMeshImage* streamer = imageStreamer.Get();
  if (!streamer) return;
  if (context) streamer->SetContext(context);
  streamer->StartRetrieveImage(key, fileName, std::move(onSuccess), std::move(onFail));
}

void ImageBoxMeshSimple::ResetValue() {
  if (ZemkoLib::StreamerMeshImage* streamer = imageStreamer.Get()) streamer->ClearContent();
}

// ---- canvas image box ------------------------------------------------------------------------

void ImageBoxUIView::StreamImageFromUrl(const ZemkoLib::CacheKey& key, const std::string& fileName,
                                        ImageSuccessCallback onSuccess, ImageFailCallback onFail,
                                        Engine::Component* context) {
  // Subscribers are added before the streamer is asked, so a result delivered at once would still
  // reach them.
  if (onSuccess) successEvent.Subscribe(std::move(onSuccess));
  if (onFail) failEvent.Subscribe(std::move(onFail));
  ZemkoLib::StreamerUIRawImage* streamer = imageStreamer.Get();
  if (!streamer) return;
  if (context) streamer->SetContext(context);
  Engine::Ref<ImageBoxUIView> self(this);
  streamer->StartRetrieveImage(
      key, fileName,
      [self] {
        if (ImageBoxUIView* box = self.Get()) {
          box->successEvent.Raise();
          // Dropped after the call, so a reused box does not tell them about its next picture.
          box->successEvent.Clear();
        }
      },
      [self](const std::string& message) {
        if (ImageBoxUIView* box = self.Get()) {
          box->failEvent.Raise(message);
          box->failEvent.Clear();
        }
      });
}

Engine::TexturePtr ImageBoxUIView::texture() const {
  const Engine::UI::RawImage* raw = image.Get();
  return raw ? raw->texture : nullptr;
}

void ImageBoxUIView::SetBoxSize(int sizeX) {
  const Engine::TexturePtr picture = texture();
  if (!picture || picture->width() <= 0) {
    BaseBoxUIView::SetBoxSize(sizeX);
    return;
  }
  // The product is taken in 64 bits so that it cannot overflow an int, and the division drops the
  // fraction: a width of 300 with a picture of 1000 x 667 gives 200, not 200.1.
  const long long height = (static_cast<long long>(sizeX) * picture->height()) / picture->width();
  BaseBoxUIView::SetBoxSize(static_cast<float>(sizeX), static_cast<float>(height));
}

void ImageBoxUIView::ResetValue() {
  BaseBoxUIView::ResetValue();
  successEvent.Clear();
  failEvent.Clear();
  if (ZemkoLib::StreamerUIRawImage* streamer = imageStreamer.Get()) streamer->ClearContent();
  if (Engine::UI::RawImage* raw = image.Get()) {
    raw->texture.reset();
    raw->color = Engine::Color::clear();
  }
}

}  // namespace Orvanta
