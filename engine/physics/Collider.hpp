#pragma once
// Colliders: the shapes that pointer rays test against, given in the object's local space (so they
// follow its position, rotation and scale, non-uniform scale included). A collider takes part in
// ray casts while it is enabled and its object is active; its layer is its object's layer.
//
// Ray casts do not hit a box or a sphere from inside (a ray that starts inside one passes out of it
// unseen), and a mesh only from the front of its triangles (the side from which a triangle's
// vertices run clockwise in the mesh's own space): the inside of a sphere mesh whose triangles
// face inwards is hit from its centre, its outside is not. A mirroring scale keeps the front where
// the mapped normals point (as drawing does), not where the mirrored winding would put it.
#include <cstdint>

#include "engine/Math.hpp"
#include "engine/Mesh.hpp"
#include "engine/Object.hpp"
#include "engine/physics/Ray.hpp"

namespace Engine {

class Collider;

struct RaycastHit {
  Collider* collider = nullptr;
  Vector3 point{0, 0, 0};   // world space
  Vector3 normal{0, 0, 0};  // world space, unit length, against the ray
  float distance = 0;       // from the ray's origin, world units
  int triangleIndex = -1;   // mesh colliders: the triangle hit (index of its first corner / 3)
  Vector2 textureCoord{0, 0};  // mesh colliders with texture coordinates: at the hit point

  Transform* transform() const;
};

class Collider : public Component {
 public:
  bool isTrigger = false;

  // The object's layer (0..31; other values are in no layer mask).
  int layer() const;
  // Casts against this collider alone (whether or not it is enabled, a trigger or in a mask).
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;
  // The box around the collider in world space.
  virtual Bounds bounds() const = 0;

  void OnEnable() final;
  void OnDisable() final;
  ~Collider() override;

 protected:
  // The world-space cast; by default the ray is mapped into local space for IntersectLocal.
  virtual bool CastRay(const Ray& ray, float maxDistance, RaycastHit& hit) const;
  // Intersection in local space: origin and direction as the world ray maps into the object's
  // space (the direction is not of unit length); t is the ray parameter, the same in both spaces.
  // Gives the nearest t in [0, tMax] and the local normal (any length) of the outer side there.
  struct LocalHit {
    float t = 0;
    Vector3 normal{0, 0, 0};
    int triangle = -1;
    Vector2 uv{0, 0};
  };
  virtual bool IntersectLocal(const Vector3& origin, const Vector3& dir, float tMax, 
                              LocalHit& hit) const {
    return false;
  }

 private:
  friend class Physics;
  std::int32_t registryIndex_ = -1;
};

// A box given by its centre and size in the object's local units.
class BoxCollider : public Collider {
 public:
  Vector3 center{0, 0, 0};
  Vector3 size{1, 1, 1};

  Bounds bounds() const override;

 protected:
  bool IntersectLocal(const Vector3& origin, const Vector3& dir, float tMax, LocalHit& hit) const override;
};

// A sphere given by its centre (local units) and radius. The sphere stays round under non-uniform
// scale: its radius grows by the largest of the object's scale factors.
class SphereCollider : public Collider {
 public:
  Vector3 center{0, 0, 0};
  float radius = 0.5f;

  Bounds bounds() const override;
  Vector3 worldCenter() const;
  float worldRadius() const;

 protected:
  bool CastRay(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
};

// The triangles of a mesh in the object's local space, hit from their front side. Without a mesh of
// its own when created, it takes the mesh of the object's MeshFilter.
class MeshCollider : public Collider {
 public:
  MeshPtr sharedMesh;

  void OnCreate() override;
  Bounds bounds() const override;

 protected:
  bool IntersectLocal(const Vector3& origin, const Vector3& dir, float tMax, LocalHit& hit) const override;
};

}  // namespace Engine
