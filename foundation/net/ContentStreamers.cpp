/*
 * Loads an image for a key and shows it on a mesh renderer, a UI image or a raw UI image. A start
 * call stores the key and its URL text, takes a new request number and hands guarded callbacks to
 * DataLoader or CacheManager. The mesh and raw image streamers share StartTextureRequest and pass
 * in their own way to show the texture, while the sprite streamer has its own start. An answer
 * counts only if the streamer still exists and the number is still current.
 */
#include "foundation/net/ContentStreamers.hpp"

#include "engine/ui/RectTransform.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/util/PlatformSpec.hpp"

namespace ZemkoLib {

void ContentStreamerBaseComponent::SetInitialParameter(const CacheKey& targetKey, SuccessCallback successCallback,
                                                       FailCallback failCallback) {
  if (successCallback) successEvent.Subscribe(std::move(successCallback));
  if (failCallback) failEvent.Subscribe(std::move(failCallback));
  mediaKey_ = targetKey;
  url_ = CacheManager::KeyToUrl(targetKey);
}

void ContentStreamerBaseComponent::OnSuccess() {
  successEvent.Raise();
  successEvent.Clear();
}

void ContentStreamerBaseComponent::OnFail(const std::string& message) {
  failEvent.Raise(message);
  failEvent.Clear();
}

void ContentStreamerBaseComponent::StartTextureRequest(const CacheKey& mediaKey, const std::string& fileName,
                                                       SuccessCallback successCallback, FailCallback failCallback,
                                                       const ParameterDict* param,
                                                       std::function<void(const Engine::TexturePtr&)> show) {
  // No failure callback is subscribed here: the failure lambda below calls it directly, so texture
  // requests do not go through failEvent.
  SetInitialParameter(mediaKey, std::move(successCallback), nullptr);
  // The raw this is used only after the success lambda has checked self and the request number.
  // show runs before OnSuccess so that success callbacks find the new image in place; OnSuccess
  // also runs when show ignores a null texture.
  auto onTexture = [this, show = std::move(show)](const Engine::TexturePtr& texture) {
    show(texture);
    OnSuccess();
  };
  // The number is taken before the load starts, since an invalid URL makes DataLoader::Create
  // report failure within the call, and that answer must already count as current.
  const unsigned request = NewRequest();
  Engine::Ref<ContentStreamerBaseComponent> self(this);
  auto success = [self, request, onTexture = std::move(onTexture)](const Engine::TexturePtr& texture) {
    auto* streamer = self.Get();
    if (!streamer || !streamer->IsCurrent(request)) return;
    onTexture(texture);
  };
  auto failure = [self, request, failCallback = std::move(failCallback)](const std::string& message) {
    auto* streamer = self.Get();
    if (!streamer || !streamer->IsCurrent(request)) return;
    if (failCallback) failCallback(message);
  };
  if (noCache || !PlatformSpec::hasLocalStorage() || fileName.empty()) {
    DataLoader::Create<Engine::Texture2D>(url_, std::move(success), std::move(failure), param);
  } else {
    CacheManager::RetrieveEngineObjAsync<Engine::Texture2D>(mediaKey_, fileName, context(), std::move(success),
                                                            std::move(failure), param);
  }
}

// ---- StreamerMeshImage ----

void StreamerMeshImage::OnCreate() {
  if (!targetRenderer) targetRenderer = GetComponent<Engine::MeshRenderer>();
}

void StreamerMeshImage::StartRetrieveImage(const CacheKey& mediaKey, const std::string& fileName,
                                           SuccessCallback successCallback, FailCallback failCallback,
                                           const ParameterDict* param) {
  StartTextureRequest(mediaKey, fileName, std::move(successCallback), std::move(failCallback), param,
                      [this](const Engine::TexturePtr& texture) {
                        loadedTexture_ = texture;
                        SetImage(texture);
                      });
}

void StreamerMeshImage::SetImage(const Engine::TexturePtr& texture) {
  if (!targetRenderer || !texture) return;
  SetPropertyBlock(Engine::Color::white(), texture);
}

void StreamerMeshImage::ClearContent() {
  // The returned number is not needed: raising it makes answers still under way stale, so none can
  // bring the image back.
  NewRequest();
  loadedTexture_.reset();
  SetPropertyBlock(defaultColor, nullptr);
}

void StreamerMeshImage::SetPropertyBlock(const Engine::Color& color, const Engine::TexturePtr& texture) {
  if (!targetRenderer) targetRenderer = GetComponent<Engine::MeshRenderer>();
  Engine::MeshRenderer* renderer = targetRenderer.Get();
  if (!renderer) return;
  Engine::MaterialPropertyBlock& block = renderer->propertyBlock();
  // Clearing first removes an earlier _MainTex, so a null texture leaves only the colour set in
  // the block. Other properties set on this block are lost too.
  block.Clear();
  if (texture) block.SetTexture("_MainTex", texture);
  block.SetColor("_Color", color);
}

// ---- StreamerUIImage ----

void StreamerUIImage::StartRetrieveImage(const CacheKey& mediaKey, SuccessCallback successCallback,
                                         FailCallback failCallback, const ParameterDict* param) {
  // Unlike the texture streamers, this one subscribes the failure callback as well, and OnFail
  // raises it through failEvent.
  SetInitialParameter(mediaKey, std::move(successCallback), std::move(failCallback));
  const unsigned request = NewRequest();
  Engine::Ref<StreamerUIImage> self(this);
  auto success = [self, request](const Engine::SpritePtr& sprite) {
    if (auto* streamer = self.Get(); streamer && streamer->IsCurrent(request)) streamer->SetImage(sprite);
  };
  auto failure = [self, request](const std::string& message) {
    if (auto* streamer = self.Get(); streamer && streamer->IsCurrent(request)) streamer->OnFail(message);
  };
  if (noCache || !PlatformSpec::hasLocalStorage()) {
    DataLoader::Create<Engine::Sprite>(url_, std::move(success), std::move(failure), param);
  } else {
    CacheManager::RetrieveEngineObjAsync<Engine::Sprite>(mediaKey_, context(), std::move(success), std::move(failure),
                                                         param);
  }
}

void StreamerUIImage::SetImage(const Engine::SpritePtr& sprite) {
  if (auto* image = targetImage.Get()) {
    // ClearContent leaves the colour clear, so white is needed for the sprite to show.
    image->color = Engine::Color::white();
    image->sprite = sprite;
  }
  // Raised even without a target image, and also when SetImage is called directly, so callbacks
  // still gathered fire then.
  OnSuccess();
}

void StreamerUIImage::ClearContent() {
  NewRequest();
  if (auto* image = targetImage.Get()) {
    image->sprite.reset();
    image->color = Engine::Color::clear();
  }
}

// ---- StreamerUIRawImage ----

void StreamerUIRawImage::StartRetrieveImage(const CacheKey& mediaKey, const std::string& fileName,
                                            SuccessCallback successCallback, FailCallback failCallback,
                                            const ParameterDict* param) {
  StartTextureRequest(mediaKey, fileName, std::move(successCallback), std::move(failCallback), param,
                      [this](const Engine::TexturePtr& texture) { SetImage(texture); });
}

void StreamerUIRawImage::SetImage(const Engine::TexturePtr& texture) {
  Engine::UI::RawImage* image = targetImage.Get();
  if (!image || !texture) return;
  image->color = Engine::Color::white();
  image->texture = texture;
  Engine::RectTransform* rect = image->rectTransform();
  if (!rect) return;
  const Engine::Rect r = rect->rect();
  // Measured before AdjustAspect resizes the rectangle, because AdjustAspect and ClearContent both
  // work from this size. A height of 0 gives aspect 0 instead of a division by zero.
  initialRectSize_ = {r.width, r.height};
  initialAspectRatio_ = r.height != 0 ? r.width / r.height : 0.f;
  if (texture->height() <= 0) return;
  const float textureAspect = static_cast<float>(texture->width()) / static_cast<float>(texture->height());
  if (scaleType != ScaleType::None && initialAspectRatio_ != textureAspect) AdjustAspect(textureAspect);
}

void StreamerUIRawImage::AdjustAspect(float targetImgAspect) {
  if (scaleType == ScaleType::None || targetImgAspect == initialAspectRatio_ || targetImgAspect <= 0) return;
  Engine::UI::RawImage* image = targetImage.Get();
  Engine::RectTransform* rect = image ? image->rectTransform() : nullptr;
  if (!rect) return;
  Engine::Vector2 size = initialRectSize_;
  const bool wider = targetImgAspect > initialAspectRatio_;
  // One side of the measured size is kept and the other derived. With a 200 x 100 rectangle
  // (aspect 2) and a texture of aspect 4, FitParent keeps the width and gives 200 x 50, inside the
  // rectangle; CropFill keeps the height and gives 400 x 100, covering it. For a texture of aspect
  // 1 the kept sides swap: 100 x 100 and 200 x 200.
  if (wider == (scaleType == ScaleType::FitParent))
    size.y = initialRectSize_.x / targetImgAspect;
  else
    size.x = initialRectSize_.y * targetImgAspect;
  rect->SetSizeWithCurrentAnchors(size);
}

void StreamerUIRawImage::ClearContent() {
  NewRequest();
  Engine::UI::RawImage* image = targetImage.Get();
  if (!image) return;
  image->texture.reset();
  image->color = defaultColor;
  // (0, 0) is the value before SetImage has measured anything; the rectangle then keeps its
  // present size.
  if (initialRectSize_ != Engine::Vector2(0, 0))
    if (Engine::RectTransform* rect = image->rectTransform()) rect->SetSizeWithCurrentAnchors(initialRectSize_);
}

}  // namespace ZemkoLib
