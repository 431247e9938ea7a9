#pragma once
// The renderer slot of the media scenes: the material that draws a mesh of the scene (the media
// sphere or cube, their overlays, a stereo image). It holds the data the renderer draws.
// TODO(lead): once the GL renderer's MeshRenderer is in the tree, make this an alias of it
// (`using MediaRenderer = Engine::MeshRenderer;`): the member names are the same.
#include "engine/Object.hpp"
#include "engine/render/Material.hpp"

namespace Orvanta {

class MediaRenderer : public Engine::Component {
 public:
  Engine::MaterialPtr sharedMaterial;
};

}  // namespace Orvanta
