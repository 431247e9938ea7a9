#pragma once
// Image streamers: components that show a remote or cached image on a mesh renderer
// (StreamerMeshImage), a UI image (StreamerUIImage) or a raw UI image (StreamerUIRawImage).
//
//   streamer->SetContext(manager);   // the owner whose end cancels the download
//   streamer->StartRetrieveImage(key, "cover.jpg", [] { ... }, [](const std::string& error) { ... });
//
// An image comes through the content cache (downloaded into it first when missing), or straight
// from its address when the streamer is marked not to cache, the platform has no local storage or
// no file name is given. Success callbacks gather in successEvent, which fires once and is then
// emptied; failures go straight to the caller's failure callback.
//
// Each request (and each ClearContent) supersedes the ones before it: an answer that arrives for
// an earlier request is dropped, so a late image never replaces a newer one or a cleared view.
#include <functional>
#include <string>

#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Sprite.hpp"
#include "engine/Texture.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/net/CacheKey.hpp"
#include "foundation/net/DataLoader.hpp"

namespace ZemkoLib {

class ContentStreamerBaseComponent : public Engine::Component {
 public:
  using SuccessCallback = std::function<void()>;
  using FailCallback = std::function<void(const std::string&)>;
  using ParameterDict = DataLoader::ParameterDict;

  bool noCache = false;  // never use the cache
  Engine::Event<> successEvent;
  Engine::Event<const std::string&> failEvent;

  const CacheKey& mediaKey() const { return mediaKey_; }
  const std::string& url() const { return url_; }

  // The component on whose tasks later loads run (none: the streamer itself).
  void SetContext(Engine::Component* newContext) { useContext_ = newContext; }
  Engine::Component* context() { return useContext_ ? useContext_.Get() : this; }
  virtual void ClearContent() = 0;

 protected:
  void SetInitialParameter(const CacheKey& targetKey, SuccessCallback successCallback, FailCallback failCallback);
  void OnSuccess();
  void OnFail(const std::string& message);
  // Starts a new request: answers of earlier ones are dropped from now on.
  unsigned NewRequest() { return ++request_; }
  bool IsCurrent(unsigned request) const { return request == request_; }
  // A new request for the key's texture: from the address or through the cache, as the streamer's
  // settings and the file name say. A current answer is shown, then successEvent fires; failures
  // of the current request go to failCallback.
  void StartTextureRequest(const CacheKey& mediaKey, const std::string& fileName, SuccessCallback successCallback,
                           FailCallback failCallback, const ParameterDict* param,
                           std::function<void(const Engine::TexturePtr&)> show);

  CacheKey mediaKey_;
  std::string url_;
  Engine::Ref<Engine::Component> useContext_;
  unsigned request_ = 0;
};

class StreamerMeshImage : public ContentStreamerBaseComponent {
 public:
  Engine::Ref<Engine::MeshRenderer> targetRenderer;  // the object's own when not set
  Engine::Color defaultColor = Engine::Color::white();

  void StartRetrieveImage(const CacheKey& mediaKey, const std::string& fileName, SuccessCallback successCallback,
                          FailCallback failCallback, const ParameterDict* param = nullptr);
  // Never through the cache.
  void StartRetrieveImage(const CacheKey& mediaKey, SuccessCallback successCallback, FailCallback failCallback,
                          const ParameterDict* param = nullptr) {
    StartRetrieveImage(mediaKey, std::string(), std::move(successCallback), std::move(failCallback), param);
  }
  // The texture last loaded, or none.
  const Engine::TexturePtr& GetTexture() const { return loadedTexture_; }
  void SetInitialValue(const Engine::Color& color) { defaultColor = color; }
  void SetImage(const Engine::TexturePtr& texture);
  // The material's own texture shows again, in the default colour.
  void ClearContent() override;

  void OnCreate() override;

 private:
  void SetPropertyBlock(const Engine::Color& color, const Engine::TexturePtr& texture);
  Engine::TexturePtr loadedTexture_;
};

class StreamerUIImage : public ContentStreamerBaseComponent {
 public:
  Engine::Ref<Engine::UI::Image> targetImage;

  void StartRetrieveImage(const CacheKey& mediaKey, SuccessCallback successCallback, FailCallback failCallback,
                          const ParameterDict* param = nullptr);
  void SetImage(const Engine::SpritePtr& sprite);
  void ClearContent() override;
};

class StreamerUIRawImage : public ContentStreamerBaseComponent {
 public:
  enum class ScaleType { None = 0, FitParent = 1, CropFill = 2 };

  Engine::Ref<Engine::UI::RawImage> targetImage;
  ScaleType scaleType = ScaleType::FitParent;
  Engine::Color defaultColor = Engine::Color::clear();

  void StartRetrieveImage(const CacheKey& mediaKey, const std::string& fileName, SuccessCallback successCallback,
                          FailCallback failCallback, const ParameterDict* param = nullptr);
  void StartRetrieveImage(const CacheKey& mediaKey, SuccessCallback successCallback, FailCallback failCallback,
                          const ParameterDict* param = nullptr) {
    StartRetrieveImage(mediaKey, std::string(), std::move(successCallback), std::move(failCallback), param);
  }
  // Shows the texture at once, fitting the rectangle to its aspect by the scale type.
  void SetImage(const Engine::TexturePtr& texture);
  // No texture, the default colour, and the rectangle's first size again.
  void ClearContent() override;

  Engine::Vector2 initialRectSize() const { return initialRectSize_; }
  float initialAspectRatio() const { return initialAspectRatio_; }

 private:
  void AdjustAspect(float targetImgAspect);
  Engine::Vector2 initialRectSize_{0, 0};
  float initialAspectRatio_ = 0;
};

}  // namespace ZemkoLib
