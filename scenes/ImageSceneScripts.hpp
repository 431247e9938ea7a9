#pragma once
// The image scenes: a mono or stereo picture on the media mesh, loaded through the cache.
#include <string>
#include <vector>

#include "foundation/net/DataLoader.hpp"
#include "scenes/MediaSceneScript.hpp"
#include "scenes/PluginStereoMaterialSetter.hpp"

namespace Orvanta {

class ImageSceneScriptBase : public MediaSceneScript {
 public:
  std::string loadFailReason;
  Engine::TexturePtr defaultBackgroundTexture;  // shown instead of a failed image
  Engine::Vector2 viewAngle{0, 0};

  // The picture as the mesh shows it; the first entry is the main texture.
  virtual std::vector<Engine::TexturePtr> ProcessMediaImage(Engine::TexturePtr texture) = 0;

 protected:
  void LoadMediaMesh() override;
  void LoadSceneMedia() override;
  void SetImage(Engine::TexturePtr mainTexture, const std::vector<Engine::TexturePtr>& subTextures,
                std::shared_ptr<LoadingScope> loading);

 private:
  Engine::Task LoadMediaImageTask(std::shared_ptr<LoadingScope> loading);
  Engine::Task SetImageFinished(std::shared_ptr<LoadingScope> loading);

  std::shared_ptr<ZemkoLib::DataLoader> localLoader_;  // the scene test mode's local picture
};

class Image2DSceneScript : public ImageSceneScriptBase {
 public:
  std::vector<Engine::TexturePtr> ProcessMediaImage(Engine::TexturePtr texture) override { return {texture}; }
};

class Image3DSceneScript : public ImageSceneScriptBase {
 public:
  Engine::Ref<PluginStereoMaterialSetter> stereoMatSetter;

  bool isStereo() const override { return true; }
  std::vector<Engine::TexturePtr> ProcessMediaImage(Engine::TexturePtr texture) override;

 protected:
  void LoadSceneMedia() override;
};

}  // namespace Orvanta
