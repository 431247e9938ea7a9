/*
 * Makes the rig's small meshes and their unlit materials. The shape functions compute vertices and
 * triangle indices and hand them to Make, which fills the mesh. The triangles are not wound for
 * one visible side, so they rely on the culling that ColorMaterial turns off.
 */
#include "xr/rig/RigMeshes.hpp"

#include <cmath>
#include <vector>

namespace Orvanta::RigMeshes {

using Engine::Vector3;

namespace {
Engine::MeshPtr Make(const char* name, const std::vector<Vector3>& vertices, const std::vector<int>& triangles) {
  auto mesh = std::make_shared<Engine::Mesh>();
  mesh->name = name;
  mesh->SetVertices(vertices);
  mesh->SetTriangles(triangles);
  // White leaves the material's colour unchanged in a shader that multiplies the two.
  const std::vector<Engine::Color32> white(vertices.size(), Engine::Color32::white());
  mesh->SetColors(white);
  return mesh;
}
}  // namespace

Engine::MeshPtr Disc(float diameter, int segments) {
  std::vector<Vector3> v{{0, 0, 0}};
  std::vector<int> t;
  const float r = diameter * 0.5f;
  for (int i = 0; i < segments; ++i) {
    const float a = static_cast<float>(i) / static_cast<float>(segments) * 2.f * 3.14159265f;
    v.emplace_back(r * std::cos(a), r * std::sin(a), 0.f);
    // Vertex 0 is the centre and the rim is 1 to segments; the modulo closes the fan. With 32
    // segments, i = 31 gives next = 1.
    const int next = (i + 1) % segments + 1;
    t.insert(t.end(), {0, next, i + 1});
  }
  return Make("Disc", v, t);
}

Engine::MeshPtr Box(const Vector3& size) {
  const Vector3 h = size * 0.5f;
  std::vector<Vector3> v;
  std::vector<int> t;
  // Each face: its normal axis and two in-plane axes.
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a) {
    const Vector3 n = axes[a], u = axes[(a + 1) % 3], w = axes[(a + 2) % 3];
    for (const float side : {1.f, -1.f}) {
      const int base = static_cast<int>(v.size());
      // Products are per component. For size (0.04, 0.03, 0.14), a = 0 and side = 1, c is (0.02,
      // 0, 0), du (0, 0.015, 0) and dw (0, 0, 0.07).
      const Vector3 c = n * side * h;
      const Vector3 du = u * h, dw = w * h;
      v.insert(v.end(), {c - du - dw, c + du - dw, c + du + dw, c - du + dw});
      t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  }
  return Make("Box", v, t);
}

Engine::MeshPtr Beam(float from, float to, float width) {
  const float h = width * 0.5f;
  const std::vector<Vector3> v{{-h, 0, from}, {h, 0, from}, {h, 0, to}, {-h, 0, to},
                               {0, -h, from}, {0, h, from}, {0, h, to}, {0, -h, to}};
  return Make("Beam", v, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
}

Engine::MaterialPtr ColorMaterial(const Engine::Color& color, bool overlay) {
  auto m = std::make_shared<Engine::Material>("Unlit/Color");
  m->SetColor("_Color", color);
  m->cull = Engine::CullMode::Off;
  // Without depth, overlays are layered by draw order, so overlapping ones need a sortingOrder.
  if (overlay) {
    m->renderQueue = Engine::RenderQueue::Overlay;
    m->blend = Engine::BlendMode::Alpha;
    m->depthTest = false;
    m->depthWrite = false;
  }
  return m;
}

}  // namespace Orvanta::RigMeshes
