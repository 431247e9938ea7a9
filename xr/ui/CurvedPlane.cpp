/*
 * Builds a square grid mesh on its own object and bends it into a spherical cap whose radius is
 * the distance from the plane's centre to a target, by default the main camera. CreatePlane does
 * the whole job and can be repeated each frame; material, mesh and buffers are kept between calls
 * and refilled.
 */
#include "xr/ui/CurvedPlane.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Log.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"

namespace CurvedPlaneNS {

using Engine::Vector2;
using Engine::Vector3;

// Read once and then kept, so moving the object later does not shift the centre of the curve.
Vector3 CurvedPlane::Center() {
  if (!centerCached_) {
    center_ = defaultCenter ? transform()->localPosition() : m_CustomCenter;
    centerCached_ = true;
  }
  return center_;
}

Engine::MaterialPtr CurvedPlane::material() {
  if (CustomMaterial) return CustomMaterial;
  if (!material_) {
    material_ = std::make_shared<Engine::Material>("Standard");
    material_->SetColor("_Color", Engine::Color::white());
  }
  return material_;
}

// The assigned target comes first, then the remembered camera; the main camera is looked up again
// only when that one is gone.
Engine::GameObject* CurvedPlane::Target() {
  if (Engine::GameObject* t = m_Target.Get()) return t;
  if (Engine::GameObject* t = target_.Get()) return t;
  if (Engine::Camera* cam = Engine::Camera::main()) target_ = cam->gameObject();
  return target_.Get();
}

void CurvedPlane::OnFrame() {
  if (UseUpdate) CreatePlane();
}

void CurvedPlane::CreatePlane() {
  Engine::GameObject* go = gameObject();
  auto* renderer = go->GetComponent<Engine::MeshRenderer>();
  if (!renderer) renderer = go->AddComponent<Engine::MeshRenderer>();
  renderer->sharedMaterial = material();
  auto* filter = go->GetComponent<Engine::MeshFilter>();
  if (!filter) filter = go->AddComponent<Engine::MeshFilter>();
  if (!mesh_) {
    mesh_ = std::make_shared<Engine::Mesh>();
    mesh_->name = "CurvedPlane";
  }

  const Vector3 centre = Center();
  Engine::GameObject* target = Target();
  // Without a target the radius is 0, which clamps every distance to 0 and leaves the plane flat.
  const Vector3 targetLocal = target ? transform()->InverseTransformPoint(target->transform()->position()) : centre;
  m_Radius = glm::length(centre - targetLocal);

  float w = width, h = height;
  if (TexturesSize) {
    Engine::TexturePtr tex = material()->GetTexture("_MainTex");
    // This call then ends before the mesh is touched; the next one uses width and height.
    if (!tex) {
      Engine::Debug::LogError("No Texture Assigned To The Material -> switching \"SizeByMaterial\" OFF");
      TexturesSize = false;
      return;
    }
    w = Scale * static_cast<float>(tex->width()) / 100.f;
    // One unit per 100 pixels: at a Scale of 1, a texture 512 pixels high gives 5.12.
    h = Scale * static_cast<float>(tex->height()) / 100.f;
  }

  int q = quality;
  // At least two points per side are needed, because the grid coordinates are divided by q - 1.
  if (q < 2) {
    if (!warnedQuality_) Engine::Debug::LogWarning("CurvedPlane: a quality of " + std::to_string(quality) + " has no grid; 2 is used");
    warnedQuality_ = true;
    q = 2;
  }
  const auto n = static_cast<size_t>(q) * static_cast<size_t>(q);
  vertices.resize(n);
  // The normals point along -z at every vertex, also when the plane is curved.
  normals_.assign(n, Vector3(0, 0, -1));
  uvs_.resize(n);
  const float R = m_Radius;
  const bool plainDistance = m_CurveCoeficientX == 1.f && m_CurveCoeficientY == 1.f;
  const Vector3 scale = transform()->localScale();
  const float last = static_cast<float>(q - 1);
  for (int r = 0; r < q; ++r) {
    for (int c = 0; c < q; ++c) {
      const float u = static_cast<float>(c) / last, v = static_cast<float>(r) / last;
      const float x = w * (u - 0.5f), y = h * (v - 0.5f);
      float z = 0.f;
      if (useCurving) {
        float d = 0.f;
        if (plainDistance) {
          d = glm::length(Vector2(x - centre.x, y - centre.y));
        } else {
          const float dx = std::fabs(x - centre.x) * m_CurveCoeficientX * scale.x;
          const float dy = std::fabs(y - centre.y) * m_CurveCoeficientY * scale.y;
          d = std::sqrt(dx * dx + dy * dy);
        }
        d = std::min(d, R);  // beyond the radius: clamped onto the sphere's rim
        // Depth of the sphere below its top at distance d: with R = 10 and d = 6 the root is 8 and
        // z is -2. The max keeps rounding from giving a negative root.
        z = -(R - std::sqrt(std::max(0.f, R * R - d * d)));
      }
      const size_t i = static_cast<size_t>(r) * static_cast<size_t>(q) + static_cast<size_t>(c);
      vertices[i] = {x, y, z};
      uvs_[i] = {u, v};
    }
  }
  triangles_.clear();
  for (int r = 0; r < q - 1; ++r)
    for (int c = 0; c < q - 1; ++c) {
      // b is the cell's lower left vertex and b + q the one above it. With q = 3 the first cell
      // gives the triangles 3, 1, 0 and 3, 4, 1, both wound clockwise seen from -z, the side the
      // normals face.
      const int b = c + r * q;
      triangles_.insert(triangles_.end(), {b + q, b + 1, b, b + q, b + q + 1, b + 1});
    }
  Engine::Mesh& mesh = *mesh_;
  mesh.Clear();
  mesh.SetVertices(vertices);
  mesh.SetNormals(normals_);
  mesh.SetUVs(uvs_);
  mesh.SetTriangles(triangles_);
  mesh.RecalculateBounds();
  filter->sharedMesh = mesh_;
}

}  // namespace CurvedPlaneNS
