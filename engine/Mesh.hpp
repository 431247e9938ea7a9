#pragma once
// Meshes are data in the engine: per-vertex channels (positions, 32-bit colours, first texture
// coordinates, normals, tangents), one triangle list and the bounds. The renderer uploads a mesh
// when its version changes; nothing here touches a graphics API.
//
// Every channel other than the positions is either empty or holds one entry per vertex. Setters
// copy into the mesh's own buffers, so a mesh that is cleared and refilled every frame keeps its
// capacity and does not allocate once it has grown to its working size.
//
//   auto mesh = std::make_shared<Mesh>();
//   mesh->SetVertices(points);
//   mesh->SetTriangles(indices);
//   mesh->RecalculateNormals();
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace Engine {

// A colour of four bytes: red, green, blue, alpha.
struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  // Each component clamped to 0..1 and rounded to the nearest byte.
  explicit Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

  bool operator==(const Color32&) const = default;
  Color ToColor() const { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
  static constexpr Color32 white() { return {255, 255, 255, 255}; }

  // Per byte, not clamped in t; results beyond a byte's range saturate.
  static Color32 LerpUnclamped(Color32 x, Color32 y, float t) {
    auto mix = [t](std::uint8_t p, std::uint8_t q) {
      float v = p + (static_cast<float>(q) - p) * t;
      return static_cast<std::uint8_t>(v <= 0.f ? 0.f : (v >= 255.f ? 255.f : v));
    };
    return {mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)};
  }

 private:
  static std::uint8_t ToByte(float f) { return static_cast<std::uint8_t>(Math::Clamp01(f) * 255.f + 0.5f); }
};

// An axis-aligned box given by its centre and half size.
struct Bounds {
  Vector3 center{0, 0, 0};
  Vector3 extents{0, 0, 0};

  Vector3 size() const { return extents * 2.f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  bool Contains(const Vector3& p) const {
    Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
  }
  static Bounds MinMax(const Vector3& lo, const Vector3& hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
  bool operator==(const Bounds&) const = default;
};

class Mesh {
 public:
  Mesh() = default;
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  std::string name;

  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Color32>& colors32() const { return colors_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Vector4>& tangents() const { return tangents_; }
  const std::vector<int>& triangles() const { return triangles_; }
  const Bounds& bounds() const { return bounds_; }

  // Replaces the positions and recalculates the bounds. Refused (logged, nothing changes) when the
  // triangles refer to vertices the new list does not have; channels whose length no longer
  // matches are emptied.
  bool SetVertices(std::span<const Vector3> v);
  // Replace one channel; refused (logged) unless empty or one entry per vertex.
  bool SetColors(std::span<const Color32> c);
  bool SetUVs(std::span<const Vector2> uv);
  bool SetNormals(std::span<const Vector3> n);
  bool SetTangents(std::span<const Vector4> t);
  // Replaces the triangle list (three indices per triangle). Refused (logged, the triangles are
  // emptied) when the count is not a multiple of three or an index lies outside the vertices.
  bool SetTriangles(std::span<const int> indices);

  // Box around all vertices (kept up to date by SetVertices); an empty box at the origin without
  // vertices.
  void RecalculateBounds();
  // Vertex normals from the triangles: the sum of the faces' normals, weighted by their areas,
  // normalised. A face's front is the side from which its vertices run clockwise; vertices that
  // belong to no triangle (or only to degenerate ones) get (0, 0, 0).
  void RecalculateNormals();

  // Removes all vertex data and triangles; the buffers keep their capacity.
  void Clear();

  // Releases the data; the mesh then counts as destroyed and must not be used for drawing again.
  void Destroy();
  bool IsDestroyed() const { return destroyed_; }

  // Increases with every change, so the renderer can tell when to upload again.
  std::uint64_t version() const { return version_; }

 private:
  template <class T>
  bool SetChannel(std::vector<T>& dst, std::span<const T> src, const char* what);
  void Touch() { ++version_; }

  std::vector<Vector3> vertices_;
  std::vector<Color32> colors_;
  std::vector<Vector2> uv_;
  std::vector<Vector3> normals_;
  std::vector<Vector4> tangents_;
  std::vector<int> triangles_;
  int maxIndex_ = -1;  // the largest index in triangles_
  Bounds bounds_;
  std::uint64_t version_ = 0;
  bool destroyed_ = false;
};
using MeshPtr = std::shared_ptr<Mesh>;

// Holds the mesh an object shows. Several filters may share one mesh.
class MeshFilter : public Component {
 public:
  MeshPtr sharedMesh;
};

}  // namespace Engine
