#pragma once
// Geometry checks shared by the mesh tests.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.hpp"
#include "engine/Math.hpp"
#include "engine/Mesh.hpp"
#include "engine/VertexHelper.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"

namespace meshtest {

using Engine::Vector2;
using Engine::Vector3;

// The face vector cross(b - a, c - a): it points towards the side from which a, b, c run clockwise
// (the front), and its length is twice the triangle's area.
inline Vector3 FaceVector(const Vector3& a, const Vector3& b, const Vector3& c) { return glm::cross(b - a, c - a); }

// Calls f(a, b, c) with the positions of every triangle.
template <class F>
void ForEachTriangle(std::span<const Vector3> pos, std::span<const int> idx, F&& f) {
  for (size_t i = 0; i + 2 < idx.size(); i += 3)
    f(pos[static_cast<size_t>(idx[i])], pos[static_cast<size_t>(idx[i + 1])], pos[static_cast<size_t>(idx[i + 2])]);
}

struct FlatStats {
  int backFacing = 0;   // triangles seen from behind by a viewer looking along +z
  int degenerate = 0;   // triangles of (almost) no area
  double area = 0;      // summed area of all triangles
};

// For flat shapes in the xy plane: which way the triangles face and how much they cover.
inline FlatStats FlatTriangles(std::span<const Vector3> pos, std::span<const int> idx) {
  FlatStats s;
  ForEachTriangle(pos, idx, [&](const Vector3& a, const Vector3& b, const Vector3& c) {
    const float z = FaceVector(a, b, c).z;
    if (std::fabs(z) < 1e-9f)
      ++s.degenerate;
    else if (z > 0)
      ++s.backFacing;
    s.area += std::fabs(z) / 2.0;
  });
  return s;
}
inline FlatStats FlatTriangles(const Engine::VertexHelper& vh) { return FlatTriangles(vh.positions(), vh.indices()); }

inline bool AllFinite(std::span<const Vector3> pos) {
  for (const Vector3& p : pos)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  return true;
}

inline void ExpectNear(Vector3 actual, Vector3 expected, float tol, const std::string& what = {}) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}
inline void ExpectNear(Vector2 actual, Vector2 expected, float tol, const std::string& what = {}) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
}

// Collects log lines of a given severity or worse while alive.
class LogCapture {
 public:
  LogCapture() {
    token_ = Engine::Debug::logMessageReceived().Subscribe(
        [this](const std::string& m, const std::string&, Engine::LogType t) {
          if (t == Engine::LogType::Error || t == Engine::LogType::Exception) errors.push_back(m);
        });
  }
  ~LogCapture() { Engine::Debug::logMessageReceived().Unsubscribe(token_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::vector<std::string> errors;

 private:
  Engine::EventToken token_ = 0;
};

inline int QueuedMeshes() { return ZemkoLib::ObjectPoolSystem::QueuedCount(typeid(Engine::Mesh)); }
inline int QueuedHelpers() { return ZemkoLib::ObjectPoolSystem::QueuedCount(typeid(Engine::VertexHelper)); }

}  // namespace meshtest
