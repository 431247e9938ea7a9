#pragma once
// A soft rounded-rectangle shadow behind menu panels: an opaque centre that fades through a border
// band and rounded corners to a clear outer edge. It sits on template objects next to a mesh filter.
#include "engine/Math.hpp"
#include "foundation/mesh/MeshGeneratorBase.hpp"

namespace Orvanta {

class MenuShadowRoundQuad : public ZemkoLib::MeshGeneratorBase {
 public:
  Engine::Vector2 quadSize{1, 1};        // full size, centred on the object's origin
  Engine::Vector2 cornerSize{0.1f, 0.1f};  // width and height of the soft border and corner arcs
  int roundQuality = 16;                 // segments per corner arc; 0 or less: no corners
  Engine::Color centerColor{0, 0, 0, 1};
  Engine::Color edgeInsideColor{0, 0, 0, 0.5f};
  Engine::Color edgeOutsideColor{0, 0, 0, 0};

  Engine::MeshPtr GenerateMesh() override;
};

}  // namespace Orvanta
