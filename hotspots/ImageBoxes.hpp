#pragma once
// The image boxes: a rounded mesh panel that the picture covers (cropped equally on both sides of
// its longer direction), a plain mesh quad that takes the picture's aspect, and a canvas box with
// a raw image. Each streams its picture through the content cache; a reset drops a picture still
// on its way (the streamer's next request supersedes it).
#include <functional>
#include <string>

#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Texture.hpp"
#include "foundation/net/CacheKey.hpp"
#include "foundation/net/ContentStreamers.hpp"
#include "foundation/pool/IRecyclableGameObject.hpp"
#include "hotspots/ContentBoxBase.hpp"

namespace Engine {
class MeshRenderer;
namespace UI {
class RawImage;
}
}  // namespace Engine

namespace Orvanta {

using ImageSuccessCallback = std::function<void()>;
using ImageFailCallback = std::function<void(const std::string&)>;

// The UV scale with which a picture of aspect t covers a panel of aspect c: (t / c, 1) when the
// picture is wider, else (1, c / t).
Engine::Vector2 CoverFitUVScale(float panelAspect, float pictureAspect);

class ImageBoxMeshPanel : public ContentRoundMeshBoxBase {
 public:
  Engine::Ref<Engine::MeshRenderer> meshRenderer;
  Engine::Ref<ZemkoLib::StreamerMeshImage> imageStreamer;
  Engine::Event<> successCallback;
  Engine::Event<const std::string&> failCallback;

  // Replaces both callbacks; on success the panel's UV scale covers it with the picture.
  void StreamImageFromUrl(const ZemkoLib::CacheKey& key, const std::string& fileName, ImageSuccessCallback onSuccess,
                          ImageFailCallback onFail, Engine::Component* context);
  // Covers the panel with the streamer's picture (nothing without one).
  void ApplyCoverFit();
  void ResetValue() override;
};

class ImageBoxMeshSimple : public Engine::Component, public ZemkoLib::IRecyclableObject {
 public:
  // Its local scale is the picture's size (z kept).
  Engine::TransformRef<> container;
  Engine::Ref<Engine::MeshRenderer> meshRenderer;
  Engine::Ref<ZemkoLib::StreamerMeshImage> imageStreamer;

  void SetSize(Engine::Vector2 size);
  // Width sizeX, height sizeX x 9 / 16.
  void SetSize(float sizeX);
  Engine::Vector2 GetSize() const;
  // With a picture: matchY keeps the height and takes the width from the aspect, else the width
  // is kept. Nothing without a picture.
  void SetSizeForTexture(bool matchY);
  void StreamImageFromUrl(const ZemkoLib::CacheKey& key, const std::string& fileName, ImageSuccessCallback onSuccess,
                          ImageFailCallback onFail, Engine::Component* context);
  void ResetValue() override;
};

class ImageBoxUIView : public BaseBoxUIView {
 public:
  Engine::Ref<Engine::UI::RawImage> image;
  Engine::Ref<ZemkoLib::StreamerUIRawImage> imageStreamer;
  Engine::Event<> successEvent;
  Engine::Event<const std::string&> failEvent;

  // Adds the callbacks to the events; each event fires once per load and then drops its subscribers.
  void StreamImageFromUrl(const ZemkoLib::CacheKey& key, const std::string& fileName, ImageSuccessCallback onSuccess,
                          ImageFailCallback onFail, Engine::Component* context);
  // Without a picture 16:9; with one the picture's aspect, in whole pixels.
  void SetBoxSize(int sizeX) override;
  using BaseBoxUIView::SetBoxSize;
  // Subscribers dropped, no picture, the image fully transparent.
  void ResetValue() override;
  Engine::TexturePtr texture() const;
};

}  // namespace Orvanta
