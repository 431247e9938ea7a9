/*
 * Builds UI geometry in parallel per-vertex arrays plus one index list, then copies it to a Mesh
 * with FillMesh. A vertex has the same index in each array, so vertices are added through AddVert
 * and read or changed through CheckedIndex. Indices appended from a stream aren't checked until
 * GetUIVertexStream reads them.
 */
#include "engine/VertexHelper.hpp"

#include <stdexcept>
#include <string>

namespace Engine {

VertexHelper::VertexHelper(const Mesh& mesh) {
  const int n = mesh.vertexCount();
  const auto& colors = mesh.colors32();
  const auto& uv = mesh.uv();
  const auto& normals = mesh.normals();
  const auto& tangents = mesh.tangents();
  for (int i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    // A channel the mesh lacks gets its default; one that is present needs an entry for each
    // vertex.
    AddVert(mesh.vertices()[k], colors.empty() ? Color32::white() : colors[k], uv.empty() ? Vector2(0) : uv[k],
            normals.empty() ? kDefaultNormal : normals[k], tangents.empty() ? kDefaultTangent : tangents[k]);
  }
  indices_.assign(mesh.triangles().begin(), mesh.triangles().end());
}

void VertexHelper::AddUIVertexQuad(std::span<const UIVertex, 4> verts) {
  const int start = currentVertCount();
  for (const UIVertex& v : verts) AddVert(v);
  // Corners go around the quad; with start 4 the triangles are 4, 5, 6 and 6, 7, 4.
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexStream(std::span<const UIVertex> verts, std::span<const int> indices) {
  const int start = currentVertCount();
  for (const UIVertex& v : verts) AddVert(v);
  // Stream indices count from the stream's own first vertex, so index 0 becomes start.
  for (int i : indices) indices_.push_back(start + i);
}

void VertexHelper::AddUIVertexTriangleStream(std::span<const UIVertex> verts) {
  // Leftover vertices are dropped: 8 give two triangles.
  const size_t whole = verts.size() - verts.size() % 3;
  for (size_t i = 0; i < whole; i += 3) {
    const int start = currentVertCount();
    AddVert(verts[i]);
    AddVert(verts[i + 1]);
    AddVert(verts[i + 2]);
    AddTriangle(start, start + 1, start + 2);
  }
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
  // One vertex per index, so shared vertices are repeated: a quad of 4 vertices and 6 indices
  // gives 6.
  stream.resize(indices_.size());
  for (size_t k = 0; k < indices_.size(); ++k) PopulateUIVertex(stream[k], indices_[k]);
}

size_t VertexHelper::CheckedIndex(int i) const {
  if (i < 0 || i >= currentVertCount())
    throw std::out_of_range("VertexHelper: vertex " + std::to_string(i) + " of " +
                            std::to_string(currentVertCount()));
  return static_cast<size_t>(i);
}

void VertexHelper::PopulateUIVertex(UIVertex& vertex, int i) const {
  const size_t k = CheckedIndex(i);
  vertex.position = positions_[k];
  vertex.color = colors_[k];
  // Only x and y of uv0 are stored; SetUIVertex drops the rest, and it reads back as 0.
  vertex.uv0 = Vector4(uv0_[k], 0, 0);
  vertex.normal = normals_[k];
  vertex.tangent = tangents_[k];
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int i) {
  const size_t k = CheckedIndex(i);
  positions_[k] = vertex.position;
  colors_[k] = vertex.color;
  uv0_[k] = Vector2(vertex.uv0);
  normals_[k] = vertex.normal;
  tangents_[k] = vertex.tangent;
}

void VertexHelper::FillMesh(Mesh& mesh) const {
  mesh.Clear();
  mesh.SetVertices(positions_);
  mesh.SetColors(colors_);
  mesh.SetUVs(uv0_);
  mesh.SetNormals(normals_);
  mesh.SetTangents(tangents_);
  mesh.SetTriangles(indices_);
}

void VertexHelper::Clear() {
  positions_.clear();
  colors_.clear();
  uv0_.clear();
  normals_.clear();
  tangents_.clear();
  indices_.clear();
}

}  // namespace Engine
