#pragma once
// Shows the first of its textures on the sphere around the user (from its first frame on).
#include <vector>

#include "engine/Object.hpp"
#include "engine/Texture.hpp"
#include "engine/ui/Widgets.hpp"

namespace Orvanta {

class RendererController;

class DefaultSphereTextureSetter : public Engine::Component {
 public:
  Engine::Ref<RendererController> meshRenderer;
  std::vector<Engine::TexturePtr> textureArray;

  void SetInitTexture(std::vector<Engine::TexturePtr> newTextureArray) { textureArray = std::move(newTextureArray); }
  void OnStart() override;
};

// The raw image of the prepare screen's canvas.
class CustomRawImage : public Engine::UI::RawImage {};

}  // namespace Orvanta
