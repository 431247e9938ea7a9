/*
 * Builds two meshes by filling vertex, uv, normal and index arrays and handing them to a new Mesh.
 * Both list a face's corners as bottom left, top left, top right, bottom right as its viewer sees
 * them, so the triangles 0-1-2 and 0-2-3 run clockwise, which the renderer takes as the front.
 */
#include "engine/render/Primitives.hpp"

#include <vector>

namespace Engine::Primitives {

MeshPtr CreateQuad(float width, float height) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Quad";
  const float w = width * 0.5f, h = height * 0.5f;
  const Vector3 v[] = {{-w, -h, 0}, {-w, h, 0}, {w, h, 0}, {w, -h, 0}};
  const Vector2 uv[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const Vector3 n[] = {Math::back, Math::back, Math::back, Math::back};
  const int t[] = {0, 1, 2, 0, 2, 3};
  mesh->SetVertices(v);
  mesh->SetUVs(uv);
  mesh->SetNormals(n);
  mesh->SetTriangles(t);
  return mesh;
}

MeshPtr CreateLayoutCube(float size) {
  struct Face {
    Vector3 centre, up;
    int column, row;  // row 1 is the top row of the texture
  };
  const Face faces[] = {
      {Math::left, Math::up, 0, 1},   {Math::forward, Math::up, 1, 1}, {Math::right, Math::up, 2, 1},
      {Math::down, Math::forward, 0, 0}, {Math::back, Math::up, 1, 0}, {Math::up, Math::back, 2, 0},
  };
  std::vector<Vector3> v;
  std::vector<Vector2> uv;
  std::vector<Vector3> n;
  std::vector<int> t;
  const float h = size * 0.5f;
  for (const Face& f : faces) {
    // Seen from the centre, looking at the face with its up on top: right = up x forward (left-handed).
    const Vector3 r = glm::cross(f.up, f.centre);
    // Faces share no corners, as uv and normal differ per face: the third face starts at 8 and
    // uses 8, 9, 10 and 8, 10, 11.
    const int base = static_cast<int>(v.size());
    const Vector3 c = f.centre * h, u = f.up * h, rr = r * h;
    v.insert(v.end(), {c - rr - u, c - rr + u, c + rr + u, c + rr - u});
    // The front face, column 1 and row 1, gets u from 1/3 to 2/3 and v from 0.5 to 1.
    const float u0 = f.column / 3.f, v0 = f.row * 0.5f, u1 = u0 + 1.f / 3.f, v1 = v0 + 0.5f;
    uv.insert(uv.end(), {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}});
    n.insert(n.end(), 4, -f.centre);
    t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "LayoutCube";
  mesh->SetVertices(v);
  mesh->SetUVs(uv);
  mesh->SetNormals(n);
  mesh->SetTriangles(t);
  return mesh;
}

}  // namespace Engine::Primitives
