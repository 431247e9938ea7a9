#pragma once
// Meshes the renderer's users need that no generator of the app makes: a quad and a cube whose
// inside shows a 3x2 layout texture.
#include "engine/Mesh.hpp"

namespace Engine::Primitives {

// A size x size quad in the xy plane centred on the origin, facing -z (seen from a camera in front
// of it that looks along +z); uv (0, 0) at the bottom left.
MeshPtr CreateQuad(float width = 1.f, float height = 1.f);

// A cube of the given edge length seen from its inside; its faces take the tiles of a texture
// laid out in 3 columns and 2 rows:
//   top row:    left (-x)   front (+z)   right (+x)
//   bottom row: down (-y)   back (-z)    up (+y)
// Side faces are upright; the up face's lower edge and the down face's upper edge meet the front.
MeshPtr CreateLayoutCube(float size = 2.f);

}  // namespace Engine::Primitives
