#pragma once
// The few shapes the rig draws: the cursor dots, the controller's ray and body.
#include "engine/Math.hpp"
#include "engine/Mesh.hpp"
#include "engine/render/Material.hpp"

namespace Orvanta::RigMeshes {

// A disc of the diameter in the xy plane, centred on the origin (seen from either side).
Engine::MeshPtr Disc(float diameter, int segments = 32);
// A box of the size centred on the origin.
Engine::MeshPtr Box(const Engine::Vector3& size);
// A thin beam along +z from `from` to `to`: two crossed strips, so it shows from any side.
Engine::MeshPtr Beam(float from, float to, float width);
// A plain colour; `overlay` draws it over everything else, blended.
Engine::MaterialPtr ColorMaterial(const Engine::Color& color, bool overlay);

}  // namespace Orvanta::RigMeshes
