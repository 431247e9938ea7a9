/*
 * Tests a world-space ray against one shape and gives each shape a world-space box. Raycast checks
 * its arguments, hands over to the virtual CastRay and then puts the collider's name on the
 * result. The base CastRay maps the ray into local space, asks IntersectLocal, which boxes and
 * meshes supply, and maps the answer back; spheres replace CastRay and work in world space
 * throughout. Enabling and disabling put a collider into the Physics registry and take it out
 * again.
 */
#include "engine/physics/Collider.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/Physics.hpp"

namespace Engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Transforms all eight corners, because under rotation any of them can become the extreme one. The
// result encloses the turned box, not the shape in it: a unit cube turned 45 degrees about z gets
// a width of about 1.41.
Bounds WorldBoundsOf(const Matrix4x4& m, const Vector3& lo, const Vector3& hi) {
  Vector3 wlo(kInf), whi(-kInf);
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose the high or low x, y and z: i = 5 gives (hi.x, lo.y, hi.z).
    Vector3 c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    Vector3 w(m * Vector4(c, 1.f));
    wlo = glm::min(wlo, w);
    whi = glm::max(whi, w);
  }
  return Bounds::MinMax(wlo, whi);
}

}  // namespace

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

int Collider::layer() const { return gameObject() ? gameObject()->layer : 0; }

void Collider::OnEnable() { Physics::Register(this); }
void Collider::OnDisable() { Physics::Unregister(this); }
// Covers a collider destroyed while still registered, which would leave a dangling pointer in the
// registry. After OnDisable the call does nothing.
Collider::~Collider() { Physics::Unregister(this); }

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  // The negated comparison turns away NaN as well as negative distances.
  if (!gameObject() || !(maxDistance >= 0)) return false;
  if (!CastRay(ray, maxDistance, hit)) return false;
  // Must follow CastRay, which resets the whole hit.
  hit.collider = const_cast<Collider*>(this);
  return true;
}

bool Collider::CastRay(const Ray& ray, float maxDistance, RaycastHit& out) const {
  const Matrix4x4& m = transform()->localToWorldMatrix();
  const glm::mat3 linear(m);
  // The determinant is the volume scale: a uniform scale of 0.001 gives about 1e-9 and passes,
  // 1e-7 gives about 1e-21 and fails. The inverse below divides by it.
  if (!(std::fabs(glm::determinant(linear)) > 1e-18f)) return false;  // flattened to nothing
  const Matrix4x4 inv = glm::inverse(m);
  const Vector3 origin(inv * Vector4(ray.origin, 1.f));
  // With w = 0 the translation drops out. The length is left as it comes, so that t stays a world
  // distance: at scale 2 a unit direction becomes 0.5 long, and a face 3 local units away is met
  // at t = 6.
  const Vector3 dir(inv * Vector4(ray.direction, 0.f));
  LocalHit local;
  if (!IntersectLocal(origin, dir, maxDistance, local)) return false;
  out = RaycastHit{};
  out.distance = local.t;
  out.point = ray.GetPoint(local.t);
  // Normals map by the inverse transpose.
  Vector3 n = glm::transpose(glm::mat3(inv)) * local.normal;
  // A zero normal cannot be normalised, so the hit then faces back along the ray.
  out.normal = glm::length(n) > 0 ? glm::normalize(n) : -ray.direction;
  out.triangleIndex = local.triangle;
  out.textureCoord = local.uv;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Box

Bounds BoxCollider::bounds() const {
  const Vector3 half = glm::abs(size) * 0.5f;
  return WorldBoundsOf(transform()->localToWorldMatrix(), center - half, center + half);
}

bool BoxCollider::IntersectLocal(const Vector3& o, const Vector3& d, float tMax, LocalHit& hit) const {
  // A negative size counts as its magnitude, which keeps the low corner below the high one as the
  // slab test needs.
  const Vector3 half = glm::abs(size) * 0.5f;
  BoxSpan s;
  if (!IntersectAxisBox(o, d, center - half, center + half, s)) return false;
  // Starting inside (or on the box's far side) is no hit.
  if (s.axis < 0 || s.tNear < 0.f || s.tNear > tMax) return false;
  hit.t = s.tNear;
  hit.normal = Vector3(0);
  // Entering through the low x face gives (-1, 0, 0).
  hit.normal[s.axis] = s.sign;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Sphere

Vector3 SphereCollider::worldCenter() const { return transform()->TransformPoint(center); }

float SphereCollider::worldRadius() const {
  const Vector3 s = glm::abs(transform()->lossyScale());
  // Signs are dropped: radius 0.5 under scale (1, -3, 2) gives 1.5.
  return std::fabs(radius) * std::max({s.x, s.y, s.z});
}

Bounds SphereCollider::bounds() const { return {worldCenter(), Vector3(worldRadius())}; }

bool SphereCollider::CastRay(const Ray& ray, float maxDistance, RaycastHit& out) const {
  const Vector3 c = worldCenter();
  const float r = worldRadius();
  float t = 0;
  bool inside = false;
  // A start inside comes back as true with t = 0, so it has to be refused separately.
  if (!IntersectSphere(ray, c, r, t, inside) || inside || t > maxDistance) return false;
  out = RaycastHit{};
  out.distance = t;
  out.point = ray.GetPoint(t);
  out.normal = Math::Normalized(out.point - c);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Mesh

void MeshCollider::OnCreate() {
  // The filter's mesh is taken once; giving the filter another mesh later does not change this
  // collider.
  if (!sharedMesh)
    if (auto* filter = GetComponent<MeshFilter>()) sharedMesh = filter->sharedMesh;
}

Bounds MeshCollider::bounds() const {
  if (!sharedMesh) return {transform()->position(), Vector3(0)};
  const Bounds& b = sharedMesh->bounds();
  return WorldBoundsOf(transform()->localToWorldMatrix(), b.min(), b.max());
}

bool MeshCollider::IntersectLocal(const Vector3& o, const Vector3& d, float tMax, LocalHit& hit) const {
  const Mesh* mesh = sharedMesh.get();
  if (!mesh || mesh->IsDestroyed()) return false;
  const auto& verts = mesh->vertices();
  const auto& tris = mesh->triangles();
  if (tris.empty()) return false;
  // Reject rays that miss the mesh's box (which they may start inside).
  BoxSpan s;
  const Bounds& b = mesh->bounds();
  // The margin gives a flat mesh's box some thickness, so that rounding does not lose rays that
  // meet its plane.
  if (!IntersectAxisBox(o, d, b.min() - Vector3(1e-4f), b.max() + Vector3(1e-4f), s) || s.tFar < 0.f || s.tNear > tMax)
    return false;
  const auto& uvs = mesh->uv();
  float best = tMax;
  bool found = false;
  // One or two left-over indices at the end are ignored.
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    const Vector3& a = verts[static_cast<size_t>(tris[i])];
    const Vector3& bv = verts[static_cast<size_t>(tris[i + 1])];
    const Vector3& c = verts[static_cast<size_t>(tris[i + 2])];
    const Vector3 e1 = bv - a, e2 = c - a;
    // Solves o + t * d = a + u * e1 + v * e2. The corners weigh 1 - u - v, u and v, and the point
    // is inside while none is negative: u = 0.2, v = 0.3 leaves 0.5 for a.
    const Vector3 p = glm::cross(d, e2);
    const float det = glm::dot(e1, p);
    // det > 0: the ray meets the side from which the corners run clockwise (the front).
    if (!(det > 0.f)) continue;
    const float invDet = 1.f / det;
    const Vector3 sv = o - a;
    const float u = glm::dot(sv, p) * invDet;
    if (u < 0.f || u > 1.f) continue;
    const Vector3 q = glm::cross(sv, e1);
    const float v = glm::dot(d, q) * invDet;
    if (v < 0.f || u + v > 1.f) continue;
    const float t = glm::dot(e2, q) * invDet;
    // At equal t the earlier triangle keeps the hit, so a shared edge reports the lower index. The
    // test of found still lets a first hit at exactly tMax count.
    if (t < 0.f || t > best || (found && t == best)) continue;
    best = t;
    found = true;
    hit.t = t;
    // Since det > 0, this points against the ray. CastRay brings it to unit length after mapping.
    hit.normal = glm::cross(e1, e2);
    hit.triangle = static_cast<int>(i / 3);
    hit.uv = uvs.empty() ? Vector2(0)
                         : uvs[static_cast<size_t>(tris[i])] * (1.f - u - v) + uvs[static_cast<size_t>(tris[i + 1])] * u +
                               uvs[static_cast<size_t>(tris[i + 2])] * v;
  }
  return found;
}

}  // namespace Engine
