/*
 * Builds a sphere section as a grid: rows of vertices from the lowest latitude up, then two
 * triangles per cell that index into those rows. GenerateMesh passes the component's fields to the
 * static builder, which can also append to a helper that already holds vertices.
 */
#include "foundation/mesh/DynamicUVSphere.hpp"

#include <cmath>

namespace ZemkoLib {

using Engine::Vector2;
using Engine::Vector3;

Engine::MeshPtr DynamicUVSphere::GenerateMesh() {
  return BuildFromVertexHelper([this](Engine::VertexHelper& vh) {
    ProcessVertexHelper(vh, sphereXAngle, sphereYAngle, radius, quality, faceInside);
  });
}

Vector3 DynamicUVSphere::GeoCoordToLocalPosCoord(float lonPos, float latPos, float distance) {
  const float lon = lonPos * Engine::Math::Deg2Rad;
  const float lat = latPos * Engine::Math::Deg2Rad;
  const float ring = distance * std::cos(lat);
  // Longitude 90 at latitude 0 gives (distance, 0, 0); at latitude 90 the ring shrinks to about
  // zero, leaving the top pole.
  return {ring * std::sin(lon), distance * std::sin(lat), ring * std::cos(lon)};
}

void DynamicUVSphere::ProcessVertexHelper(Engine::VertexHelper& vh, int xAngle, int yAngle, float radius,
                                          int quality, bool faceInside) {
  if (quality <= 0) return;
  const float step = 360.f / static_cast<float>(quality);
  const int xSteps = static_cast<int>(static_cast<float>(xAngle) / step);
  const int ySteps = static_cast<int>(static_cast<float>(yAngle) / step);
  if (xSteps < 1 || ySteps < 1) return;

  // Truncation may drop part of a segment, so the step is stretched to cover the whole span: 100
  // degrees at quality 30 has 12-degree segments, giving 8 steps of 12.5.
  const float lonStep = static_cast<float>(xAngle) / static_cast<float>(xSteps);
  const float latStep = static_cast<float>(yAngle) / static_cast<float>(ySteps);
  const int first = vh.currentVertCount();
  // One more vertex than cells per row; on a full turn the first and last columns coincide but
  // carry u 0 and 1.
  const int rowLength = xSteps + 1;
  auto v = [first, rowLength](int x, int y) { return first + y * rowLength + x; };

  float lat = -static_cast<float>(yAngle) / 2.f;
  for (int y = 0; y <= ySteps; ++y) {
    float lon = -static_cast<float>(xAngle) / 2.f;
    const float vCoord = static_cast<float>(y) / static_cast<float>(ySteps);
    for (int x = 0; x <= xSteps; ++x) {
      vh.AddVert(GeoCoordToLocalPosCoord(lon, lat, radius), Engine::Color32::white(),
                 Vector2(static_cast<float>(x) / static_cast<float>(xSteps), vCoord));
      lon += lonStep;
    }
    lat += latStep;
  }

  for (int y = 0; y < ySteps; ++y) {
    for (int x = 0; x < xSteps; ++x) {
      // The two branches wind the same cell in opposite orders, which decides the visible side.
      if (faceInside) {
        vh.AddTriangle(v(x, y), v(x, y + 1), v(x + 1, y + 1));
        vh.AddTriangle(v(x + 1, y + 1), v(x + 1, y), v(x, y));
      } else {
        vh.AddTriangle(v(x, y), v(x + 1, y), v(x + 1, y + 1));
        vh.AddTriangle(v(x + 1, y + 1), v(x, y + 1), v(x, y));
      }
    }
  }
}

}  // namespace ZemkoLib
