/*
 * Hands the first texture to the renderer at start; a missing renderer, list or texture changes
 * nothing.
 */
#include "screens/DefaultSphereTextureSetter.hpp"

#include "scenes/RendererController.hpp"

namespace Orvanta {

void DefaultSphereTextureSetter::OnStart() {
  RendererController* renderer = meshRenderer.Get();
  if (renderer && !textureArray.empty() && textureArray.front()) renderer->SetTexture(textureArray.front());
}

}  // namespace Orvanta
