#pragma once
// The mesh-building buffer: what UI graphics fill when they rebuild, what mesh effects rewrite, and
// what procedural meshes are assembled in before they go into a Mesh. It holds per-vertex
// positions, 32-bit colours, first texture coordinates, normals and tangents, and one triangle
// list. Clear() keeps the capacity, so a buffer that is reused does not allocate.
//
//   VertexHelper vh;
//   vh.AddVert({0, 0, 0}, Color32::white(), {0, 0});
//   vh.AddVert({0, 1, 0}, Color32::white(), {0, 1});
//   vh.AddVert({1, 1, 0}, Color32::white(), {1, 1});
//   vh.AddTriangle(0, 1, 2);   // clockwise as seen along +z: faces a viewer looking along +z
//   vh.FillMesh(*mesh);
#include <span>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Mesh.hpp"

namespace Engine {

// One vertex with every attribute a graphic may carry. The buffer keeps the first texture
// coordinate's x and y only; the other coordinates travel with the vertex value.
struct UIVertex {
  Vector3 position{0, 0, 0};
  Vector3 normal{0, 0, -1};
  Vector4 tangent{1, 0, 0, -1};
  Color32 color = Color32::white();
  Vector4 uv0{0, 0, 0, 0};
  Vector4 uv1{0, 0, 0, 0};
  Vector4 uv2{0, 0, 0, 0};
  Vector4 uv3{0, 0, 0, 0};

  // A white vertex at the origin with the default normal and tangent.
  static UIVertex simpleVert() { return {}; }
};

class VertexHelper {
 public:
  static constexpr Vector3 kDefaultNormal{0, 0, -1};
  static constexpr Vector4 kDefaultTangent{1, 0, 0, -1};

  VertexHelper() = default;
  // A buffer holding a copy of the mesh's vertices and triangles.
  explicit VertexHelper(const Mesh& mesh);

  int currentVertCount() const { return static_cast<int>(positions_.size()); }
  int currentIndexCount() const { return static_cast<int>(indices_.size()); }

  // Adds a vertex with the normal (0, 0, -1) and the tangent (1, 0, 0, -1).
  void AddVert(const Vector3& position, Color32 color, const Vector2& uv0) {
    AddVert(position, color, uv0, kDefaultNormal, kDefaultTangent);
  }
  void AddVert(const Vector3& position, Color32 color, const Vector2& uv0, const Vector3& normal,
               const Vector4& tangent) {
    positions_.push_back(position);
    colors_.push_back(color);
    uv0_.push_back(uv0);
    normals_.push_back(normal);
    tangents_.push_back(tangent);
  }
  void AddVert(const UIVertex& v) { AddVert(v.position, v.color, Vector2(v.uv0), v.normal, v.tangent); }

  // Indices are checked when the buffer fills a mesh, not here.
  void AddTriangle(int idx0, int idx1, int idx2) {
    indices_.push_back(idx0);
    indices_.push_back(idx1);
    indices_.push_back(idx2);
  }

  // Four vertices and the triangles (0, 1, 2) and (2, 3, 0) over them.
  void AddUIVertexQuad(std::span<const UIVertex, 4> verts);
  // Vertices appended, with the indices (relative to the first of them) appended as triangles.
  void AddUIVertexStream(std::span<const UIVertex> verts, std::span<const int> indices);
  // Every three vertices form one triangle.
  void AddUIVertexTriangleStream(std::span<const UIVertex> verts);
  // The triangles as a flat vertex list, three vertices per triangle (stream is replaced).
  void GetUIVertexStream(std::vector<UIVertex>& stream) const;

  // Read and write one vertex; i must lie below currentVertCount() (std::out_of_range otherwise).
  void PopulateUIVertex(UIVertex& vertex, int i) const;
  void SetUIVertex(const UIVertex& vertex, int i);

  // Replaces the mesh's content with the buffer's.
  void FillMesh(Mesh& mesh) const;

  // Empties the buffer and keeps its capacity.
  void Clear();

  std::span<const Vector3> positions() const { return positions_; }
  std::span<const Color32> colors() const { return colors_; }
  std::span<const Vector2> uv0() const { return uv0_; }
  std::span<const Vector3> normals() const { return normals_; }
  std::span<const Vector4> tangents() const { return tangents_; }
  std::span<const int> indices() const { return indices_; }

 private:
  size_t CheckedIndex(int i) const;

  std::vector<Vector3> positions_;
  std::vector<Color32> colors_;
  std::vector<Vector2> uv0_;
  std::vector<Vector3> normals_;
  std::vector<Vector4> tangents_;
  std::vector<int> indices_;
};

}  // namespace Engine
