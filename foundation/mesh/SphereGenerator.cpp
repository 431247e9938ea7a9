/*
 * Builds a sphere from horizontal rings of vertices between two pole vertices, then joins them
 * with a cap at each end and two triangles per cell between neighbouring rings. Vertex 0 is the
 * north pole, ring r starts at 1 + r * (nbLong + 1), and the last vertex is the south pole; the
 * triangle loops depend on this layout.
 */
#include "foundation/mesh/SphereGenerator.hpp"

#include <cmath>
#include <numbers>

namespace ZemkoLib {

using Engine::Vector2;
using Engine::Vector3;

Engine::MeshPtr SphereGenerator::GenerateMesh() {
  PrepareGeneratedMesh(false);
  // This check comes before the divisions by nbLong and the index arithmetic, which need at least
  // one segment and one ring.
  if (nbLong < 1 || nbLat < 1) return generatedMesh;

  const float pi = std::numbers::pi_v<float>;
  const int ring = nbLong + 1;
  const int n = nbLat * ring + 2;
  const size_t count = static_cast<size_t>(n);
  positions_.resize(count);
  normals_.resize(count);
  uvs_.resize(count);

  positions_[0] = Vector3(0, radius, 0);
  uvs_[0] = Vector2(0, 1);
  for (int r = 0; r < nbLat; ++r) {
    // The rings divide the half turn into nbLat + 1 equal gaps, so none falls on a pole: with 16
    // rings the first lies at pi / 17.
    const float a1 = pi * static_cast<float>(r + 1) / static_cast<float>(nbLat + 1);
    const float sin1 = std::sin(a1), cos1 = std::cos(a1);
    const float along = static_cast<float>(r + 1) / static_cast<float>(nbLat + 1);
    const float v = invertTexture ? 1.f - along : along;
    for (int k = 0; k <= nbLong; ++k) {
      // The closing column uses angle 0 instead of 2 * pi, so its positions match column 0 exactly
      // and rounding opens no seam.
      const float a2 = k == nbLong ? 0.f : 2.f * pi * static_cast<float>(k) / static_cast<float>(nbLong);
      const size_t i = static_cast<size_t>(k + r * ring + 1);
      positions_[i] = radius * Vector3(sin1 * std::cos(a2), cos1, sin1 * std::sin(a2));
      uvs_[i] = Vector2(static_cast<float>(k) / static_cast<float>(nbLong), v);
    }
  }
  positions_[count - 1] = Vector3(0, -radius, 0);
  uvs_[count - 1] = invertTexture ? Vector2(0, 0) : Vector2(0, 1);
  if (!invertTexture) uvs_[0] = Vector2(0, 0);

  for (size_t i = 0; i < count; ++i) {
    const float len = glm::length(positions_[i]);
    // With radius 0 the normals become zero vectors instead of the result of a division by zero.
    const Vector3 unit = len > 0.f ? positions_[i] / len : Vector3(0);
    normals_[i] = invertNormal ? -unit : unit;
  }

  triangles_.clear();
  auto tri = [this](int a, int b, int c) {
    triangles_.push_back(a);
    triangles_.push_back(b);
    triangles_.push_back(c);
  };
  for (int k = 0; k < nbLong; ++k) tri(k + 2, k + 1, 0);
  for (int r = 0; r < nbLat - 1; ++r) {
    for (int k = 0; k < nbLong; ++k) {
      // The cell's corners are c and c + 1 on this ring and next and next + 1 on the ring below.
      // With 24 segments the first cell gives (1, 2, 27) and (1, 27, 26).
      const int c = k + r * ring + 1;
      const int next = c + ring;
      tri(c, c + 1, next + 1);
      tri(c, next + 1, next);
    }
  }
  // The south cap walks the last ring backwards from its closing column. With 24 segments and 16
  // rings, n is 402 and the first triangle is (401, 399, 400).
  for (int k = 0; k < nbLong; ++k) tri(n - 1, n - k - 3, n - k - 2);

  generatedMesh->SetVertices(positions_);
  generatedMesh->SetNormals(normals_);
  generatedMesh->SetUVs(uvs_);
  generatedMesh->SetTriangles(triangles_);
  return generatedMesh;
}

}  // namespace ZemkoLib
