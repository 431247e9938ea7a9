#pragma once
// Ray casts against the live colliders (enabled, on active objects).
//
//   std::vector<RaycastHit> hits;                       // kept and reused: no allocation per cast
//   Physics::RaycastAll(ray, 100.f, hits, layerMask);   // every hit, nearest first
//   RaycastHit hit;
//   if (Physics::Raycast(ray, hit)) Pick(hit.collider);
//
// Trigger colliders are hit unless includeTriggers is false. Hits at the same distance come in the
// order in which their colliders were created.
#include <limits>
#include <span>
#include <vector>

#include "engine/physics/Collider.hpp"
#include "engine/physics/Ray.hpp"

namespace Engine {

class Physics {
 public:
  static constexpr int kIgnoreRaycastLayer = 2;
  static constexpr int AllLayers = -1;
  // Every layer except "Ignore Raycast" (layer 2).
  static constexpr int DefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The nearest hit.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = DefaultRaycastLayers, bool includeTriggers = true);
  static bool Raycast(const Ray& ray, float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                      bool includeTriggers = true);
  // Every hit, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            int layerMask = DefaultRaycastLayers, bool includeTriggers = true);
  // The same into a list the caller keeps (emptied first, its capacity reused); returns the count.
  static int RaycastAll(const Ray& ray, float maxDistance, std::vector<RaycastHit>& results,
                        int layerMask = DefaultRaycastLayers, bool includeTriggers = true);
  // The nearest results.size() hits, nearest first, into a fixed buffer; returns how many.
  static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = kInfinity,
                             int layerMask = DefaultRaycastLayers, bool includeTriggers = true);

  // Every collider touched by a sphere of the given radius swept along the ray (a near-area test),
  // nearest first; the point is the swept sphere's centre at the touch. Spheres are exact; boxes
  // and meshes count as their world bounds grown by the radius (a generous test).
  static int SphereCastAll(const Ray& ray, float radius, float maxDistance, std::vector<RaycastHit>& results,
                           int layerMask = DefaultRaycastLayers, bool includeTriggers = true);

  // The live colliders, in no particular order.
  static std::span<Collider* const> colliders();

 private:
  friend class Collider;
  static void Register(Collider* c);
  static void Unregister(Collider* c);
};

}  // namespace Engine
