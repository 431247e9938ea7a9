#pragma once
// The outline of a rounded rectangle as a band of a given width, in the object's xy plane. Its
// geometry is also available for any target rectangle (ProcessVertexHelper).
#include "engine/Collider.hpp"
#include "engine/Math.hpp"
#include "engine/Mesh.hpp"
#include "engine/VertexHelper.hpp"
#include "foundation/mesh/MeshGeneratorBase.hpp"

namespace ZemkoLib {

class RingQuad : public MeshGeneratorBase {
 public:
  bool AutoApplyColliderSize = true;
  Engine::Vector2 quadSize{1, 1};          // outer size, centred on the object's origin
  Engine::Vector2 cornerSize{0.1f, 0.1f};  // semi-axes of the rounded corners
  int roundQuality = 32;                   // segments per corner
  float ringWidth = 0.01f;
  Engine::Ref<Engine::BoxCollider> m_Collider;

  Engine::MeshPtr GenerateMesh() override;
  // As RoundCornerQuad::UpdateMesh.
  void UpdateMesh() override;

  // Adds the band along the inside of targetRect at z = 0 in vertexColor: the bottom, top, left
  // and right strips, then the lower-left, lower-right, upper-left and upper-right corner rings.
  // Texture coordinates map targetRect onto the unit square. The width is clamped to half the
  // shorter side; strips and corner rings are narrowed further to the corner size.
  static void ProcessVertexHelper(Engine::VertexHelper& vh, const Engine::Rect& targetRect, Engine::Vector2 cornerSize,
                                  int roundQuality, float ringWidth, Engine::Color32 vertexColor);
};

}  // namespace ZemkoLib
