/*
 * Stores mesh data so that each optional channel is either empty or has one entry per vertex, and
 * triangle indices stay within the vertices. Setters report bad input by logging an error and
 * returning false. maxIndex_ caches the largest index in use, or -1, so SetVertices() can check a
 * new count without scanning triangles. Vertices therefore have to be set before the channels and
 * triangles that refer to them.
 */
#include "engine/Mesh.hpp"

#include <algorithm>

#include "engine/Log.hpp"

namespace Engine {

// An empty source is accepted and removes the channel.
template <class T>
bool Mesh::SetChannel(std::vector<T>& dst, std::span<const T> src, const char* what) {
  if (!src.empty() && src.size() != vertices_.size()) {
    Debug::LogErrorFormat("Mesh.{0}(): {1} entries for {2} vertices; the channel is left unchanged", what,
                          src.size(), vertices_.size());
    return false;
  }
  dst.assign(src.begin(), src.end());
  Touch();
  return true;
}

bool Mesh::SetVertices(std::span<const Vector3> v) {
  // The cast keeps the comparison signed; against an unsigned size, the -1 of a mesh without
  // triangles would become huge and reject every call.
  if (maxIndex_ >= static_cast<int>(v.size())) {
    Debug::LogErrorFormat("Mesh.SetVertices(): {0} vertices, but the triangles refer to index {1}", v.size(),
                          maxIndex_);
    return false;
  }
  vertices_.assign(v.begin(), v.end());
  // Channels that still match in length are kept, so moving vertices preserves colours, but also
  // the old normals until they are recalculated.
  auto fit = [n = v.size()](auto& channel) {
    if (channel.size() != n) channel.clear();
  };
  fit(colors_);
  fit(uv_);
  fit(normals_);
  fit(tangents_);
  RecalculateBounds();
  Touch();
  return true;
}

bool Mesh::SetColors(std::span<const Color32> c) { return SetChannel(colors_, c, "SetColors"); }
bool Mesh::SetUVs(std::span<const Vector2> uv) { return SetChannel(uv_, uv, "SetUVs"); }
bool Mesh::SetNormals(std::span<const Vector3> n) { return SetChannel(normals_, n, "SetNormals"); }
bool Mesh::SetTangents(std::span<const Vector4> t) { return SetChannel(tangents_, t, "SetTangents"); }

bool Mesh::SetTriangles(std::span<const int> indices) {
  // The old triangles go before the check, so a rejected call leaves the mesh without any.
  triangles_.clear();
  maxIndex_ = -1;
  Touch();
  if (indices.size() % 3 != 0) {
    Debug::LogErrorFormat("Mesh.SetTriangles(): {0} indices is not a whole number of triangles", indices.size());
    return false;
  }
  // With these starting values an empty list passes and leaves maxIndex_ at -1.
  int lo = 0, hi = -1;
  for (int i : indices) {
    lo = std::min(lo, i);
    hi = std::max(hi, i);
  }
  if (lo < 0 || hi >= vertexCount()) {
    Debug::LogErrorFormat("Mesh.SetTriangles(): index {0} lies outside the {1} vertices", lo < 0 ? lo : hi,
                          vertexCount());
    return false;
  }
  triangles_.assign(indices.begin(), indices.end());
  maxIndex_ = hi;
  return true;
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds{};
    return;
  }
  // Starting from a real vertex keeps the origin out of the box unless the mesh reaches it.
  Vector3 lo = vertices_.front(), hi = lo;
  for (const Vector3& p : vertices_) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  bounds_ = Bounds::MinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  normals_.assign(vertices_.size(), Vector3(0));
  for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
    // Clockwise seen from the front: this cross product points towards the viewer, and its length
    // is twice the area, which weights the face.
    Vector3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    normals_[a] += face;
    normals_[b] += face;
    normals_[c] += face;
  }
  for (Vector3& n : normals_) {
    float len = glm::length(n);
    // Vertices used by no triangle, or only by ones without area, keep a zero normal instead of
    // NaN.
    n = len > 0.f ? n / len : Vector3(0);
  }
  Touch();
}

void Mesh::Clear() {
  vertices_.clear();
  colors_.clear();
  uv_.clear();
  normals_.clear();
  tangents_.clear();
  triangles_.clear();
  maxIndex_ = -1;
  bounds_ = Bounds{};
  Touch();
}

void Mesh::Destroy() {
  Clear();
  // clear() keeps the capacity, so the memory is given up separately here.
  vertices_.shrink_to_fit();
  colors_.shrink_to_fit();
  uv_.shrink_to_fit();
  normals_.shrink_to_fit();
  tangents_.shrink_to_fit();
  triangles_.shrink_to_fit();
  destroyed_ = true;
}

}  // namespace Engine
