#pragma once
// A latitude/longitude grid over any part of a sphere, facing its centre by default: the surface
// 360- and 180-degree media are shown on. u grows with longitude, v with latitude.
#include "engine/Math.hpp"
#include "engine/VertexHelper.hpp"
#include "foundation/mesh/MeshGeneratorBase.hpp"

namespace ZemkoLib {

class DynamicUVSphere : public MeshGeneratorBase {
 public:
  int sphereXAngle = 360;  // span of longitude, degrees
  int sphereYAngle = 180;  // span of latitude, degrees
  float radius = 1.f;
  int quality = 90;        // segments per full turn
  bool faceInside = true;  // triangles are seen from the centre

  Engine::MeshPtr GenerateMesh() override;

  // Adds the grid centred straight ahead: (xSteps + 1) x (ySteps + 1) vertices and
  // 2 x xSteps x ySteps triangles, with xSteps = xAngle / (360 / quality) and ySteps likewise
  // (truncated). Adds nothing when quality is not positive or a span is narrower than one segment.
  static void ProcessVertexHelper(Engine::VertexHelper& vh, int xAngle, int yAngle, float radius, int quality,
                                  bool faceInside);

  // The point at a longitude and latitude (degrees) at a distance from the centre: longitude 0
  // and latitude 0 lie straight ahead (+z), positive longitude turns right, positive latitude up.
  static Engine::Vector3 GeoCoordToLocalPosCoord(float lonPos, float latPos, float distance);
};

}  // namespace ZemkoLib
