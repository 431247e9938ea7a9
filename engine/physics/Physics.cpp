/*
 * Keeps the list of enabled colliders and answers casts by testing them one after another, so the
 * cost grows with their number. The ray queries share ForEachHit, which filters and casts, and
 * differ in what they do with a hit: keep the best, collect and sort, or insert into a fixed
 * buffer. SphereCastAll walks the same list with its own test. Each registered collider stores its
 * slot in the list, and nothing here takes a lock.
 */
#include "engine/physics/Physics.hpp"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

std::vector<Collider*>& Registry() {
  static std::vector<Collider*>* r = new std::vector<Collider*>();  // colliders may outlive static exit
  return *r;
}

bool Considered(const Collider* c, int layerMask, bool includeTriggers) {
  if (!c->isActiveAndEnabled()) return false;
  if (c->isTrigger && !includeTriggers) return false;
  const int layer = c->layer();
  // Shifting by a negative count or by 32 and more is undefined, so such layers are dropped before
  // the mask is read.
  if (layer < 0 || layer > 31) return false;
  // Under the default mask, ~(1 << 2), layer 2 gives 0 and layer 3 gives 1.
  return (static_cast<unsigned>(layerMask) >> layer) & 1u;
}

// Nearest first; at equal distance the older collider first.
bool Nearer(const RaycastHit& a, const RaycastHit& b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  // Registry order changes as colliders leave, so ties need a rule that does not depend on it.
  return a.collider->GetInstanceID() < b.collider->GetInstanceID();
}

template <class F>
void ForEachHit(const Ray& ray, float maxDistance, int layerMask, bool includeTriggers, F&& onHit) {
  if (!(maxDistance >= 0)) return;
  // One hit is reused for all colliders, so onHit must copy what it keeps. The walk also needs the
  // registry unchanged until it ends.
  RaycastHit hit;
  for (Collider* c : Registry())
    if (Considered(c, layerMask, includeTriggers) && c->Raycast(ray, hit, maxDistance)) onHit(hit);
}

}  // namespace

void Physics::Register(Collider* c) {
  // A second entry would make the collider report every hit twice.
  if (c->registryIndex_ >= 0) return;
  auto& r = Registry();
  c->registryIndex_ = static_cast<std::int32_t>(r.size());
  r.push_back(c);
}

void Physics::Unregister(Collider* c) {
  const std::int32_t i = c->registryIndex_;
  if (i < 0) return;
  auto& r = Registry();
  if (static_cast<size_t>(i) < r.size() && r[static_cast<size_t>(i)] == c) {
    // The last collider fills the gap, which avoids shifting the rest: removing A from [A, B, C]
    // leaves [C, B] with C at index 0.
    r[static_cast<size_t>(i)] = r.back();
    r[static_cast<size_t>(i)]->registryIndex_ = i;
    r.pop_back();
  }
  // Must come after the swap, which writes i back into c itself when c was the last entry.
  c->registryIndex_ = -1;
}

// This views the registry itself, so enabling or disabling a collider can invalidate it.
std::span<Collider* const> Physics::colliders() { return Registry(); }

bool Physics::Raycast(const Ray& ray, RaycastHit& best, float maxDistance, int layerMask, bool includeTriggers) {
  bool found = false;
  ForEachHit(ray, maxDistance, layerMask, includeTriggers, [&](const RaycastHit& hit) {
    // The caller's old value is not compared before the first hit, and it stays untouched when
    // nothing is hit.
    if (!found || Nearer(hit, best)) best = hit;
    found = true;
  });
  return found;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, bool includeTriggers) {
  RaycastHit hit;
  return Raycast(ray, hit, maxDistance, layerMask, includeTriggers);
}

int Physics::RaycastAll(const Ray& ray, float maxDistance, std::vector<RaycastHit>& results, int layerMask,
                        bool includeTriggers) {
  results.clear();
  ForEachHit(ray, maxDistance, layerMask, includeTriggers, [&](const RaycastHit& hit) { results.push_back(hit); });
  std::sort(results.begin(), results.end(), Nearer);
  return static_cast<int>(results.size());
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, bool includeTriggers) {
  std::vector<RaycastHit> hits;
  RaycastAll(ray, maxDistance, hits, layerMask, includeTriggers);
  return hits;
}

int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, int layerMask,
                             bool includeTriggers) {
  size_t count = 0;
  // Needed before the walk: with no room, results[count - 1] would index before the start.
  if (results.empty()) return 0;
  ForEachHit(ray, maxDistance, layerMask, includeTriggers, [&](const RaycastHit& hit) {
    // Insertion into the sorted buffer; the farthest falls out when it is full.
    if (count == results.size() && !Nearer(hit, results[count - 1])) return;
    // With room left, i is a new slot; when full, it is the last slot, whose hit is given up. Two
    // slots holding distances 1 and 4 become 0.5 and 1 after a hit at 0.5.
    size_t i = count < results.size() ? count++ : count - 1;
    while (i > 0 && Nearer(hit, results[i - 1])) {
      results[i] = results[i - 1];
      --i;
    }
    results[i] = hit;
  });
  return static_cast<int>(count);
}

int Physics::SphereCastAll(const Ray& ray, float radius, float maxDistance, std::vector<RaycastHit>& results,
                           int layerMask, bool includeTriggers) {
  results.clear();
  if (!(maxDistance >= 0)) return 0;
  radius = std::fabs(radius);
  for (Collider* c : Registry()) {
    if (!Considered(c, layerMask, includeTriggers)) continue;
    float t = 0;
    bool touched;
    if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
      bool inside = false;
      // Growing the target by the swept radius turns the sweep into a ray test: radius 1 towards a
      // sphere of radius 2 centred 10 ahead touches at 7. Starting in contact counts here, at
      // distance 0.
      touched = IntersectSphere(ray, sphere->worldCenter(), sphere->worldRadius() + radius, t, inside);
    } else {
      const Bounds b = c->bounds();
      BoxSpan span;
      touched = IntersectAxisBox(ray.origin, ray.direction, b.min() - Vector3(radius), b.max() + Vector3(radius), span) &&
                span.tFar >= 0.f;
      // tNear is negative when the sweep starts within the grown box, so the touch is put at the
      // start.
      t = std::max(0.f, span.tNear);
    }
    if (!touched || t > maxDistance) continue;
    RaycastHit hit;
    hit.collider = c;
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    // No surface normal is worked out for a sweep; this one just faces back along the ray.
    hit.normal = -ray.direction;
    results.push_back(hit);
  }
  std::sort(results.begin(), results.end(), Nearer);
  return static_cast<int>(results.size());
}

}  // namespace Engine
