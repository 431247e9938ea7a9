#pragma once
// A closed sphere with a vertex at each pole whose triangles face outwards.
#include <vector>

#include "engine/Math.hpp"
#include "foundation/mesh/MeshGeneratorBase.hpp"

namespace ZemkoLib {

class SphereGenerator : public MeshGeneratorBase {
 public:
  float radius = 1.f;
  int nbLong = 24;             // segments around the vertical axis
  int nbLat = 16;              // rings of vertices between the poles
  bool invertNormal = false;   // normals point inwards (the winding stays outwards)
  // On: v runs from 1 at the north pole to 0 at the south pole. Off: the texture is flipped
  // vertically (0 at the north pole, 1 at the south pole).
  bool invertTexture = true;

  // nbLat x (nbLong + 1) + 2 vertices and 2 x nbLong x nbLat triangles; the last column of each
  // ring repeats the first with u = 1. An empty mesh when nbLong or nbLat is below 1.
  Engine::MeshPtr GenerateMesh() override;

 private:
  // Reused from build to build.
  std::vector<Engine::Vector3> positions_;
  std::vector<Engine::Vector3> normals_;
  std::vector<Engine::Vector2> uvs_;
  std::vector<int> triangles_;
};

}  // namespace ZemkoLib
