#pragma once
// A flat rectangle in the object's xy plane whose corners can each be cut into a quarter ellipse;
// the panels, message backgrounds, progress bars and paging dots of the app. Its geometry is also
// available for any target rectangle (ProcessVertexHelper), which UI effects use on graphics.
#include "engine/Collider.hpp"
#include "engine/Math.hpp"
#include "engine/Mesh.hpp"
#include "engine/VertexHelper.hpp"
#include "foundation/mesh/MeshGeneratorBase.hpp"

namespace ZemkoLib {

class RoundCornerQuad : public MeshGeneratorBase {
 public:
  // Fit the object's box collider to the quad on every UpdateMesh.
  bool AutoApplyColliderSize = true;
  Engine::Vector2 quadSize{1, 1};       // centred on the object's origin
  Engine::Vector2 cornerSize{0.1f, 0.1f};  // horizontal and vertical semi-axis of each cut corner
  float uvScaleX = 1.f, uvScaleY = 1.f;
  int roundQuality = 32;                // triangles per cut corner
  bool cutUL = true, cutUR = true, cutLL = true, cutLR = true;
  // The object's box collider, looked up on first need.
  Engine::Ref<Engine::BoxCollider> m_Collider;

  Engine::MeshPtr GenerateMesh() override;
  // Rebuilds, then sizes the box collider to (quadSize.x, quadSize.y, its depth) when
  // AutoApplyColliderSize is set and the object has one.
  void UpdateMesh() override;

  // Adds the cut-corner rectangle covering targetRect at z = 0 in vertexColor. In this order: the
  // middle band, the bottom band with its lower-left and lower-right rounds, the top band with its
  // upper-left and upper-right rounds (bands and rounds only where a corner is cut). Corner sizes
  // are clamped to half the rectangle. Texture coordinates cover the unit square at uvScale (1, 1);
  // a scale above 1 shows the centre 1/scale of the texture, below 1 repeats it.
  static void ProcessVertexHelper(Engine::VertexHelper& vh, const Engine::Rect& targetRect, Engine::Vector2 uvScale,
                                  Engine::Vector2 cornerSize, int roundQuality, Engine::Color32 vertexColor, bool cutUL,
                                  bool cutUR, bool cutLL, bool cutLR);
};

}  // namespace ZemkoLib
