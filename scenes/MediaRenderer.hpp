#pragma once
// The renderer slot of the media scenes: the mesh renderer that draws a mesh of the scene (the
// media sphere or cube, their overlays, a stereo image) with its material.
#include "engine/render/MeshRenderer.hpp"

namespace Orvanta {

using MediaRenderer = Engine::MeshRenderer;

}  // namespace Orvanta
