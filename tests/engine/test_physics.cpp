/*
 * Checks ray and sphere casts against box, sphere and mesh colliders, using small scenes whose
 * distances and normals can be worked out by hand. Many rays run from the origin along +z, so the
 * expected distance is simply the z of the surface that is met. Casts follow directly after
 * objects are made or changed, with no host step between, so they must see the current state of
 * the scene. Tables of cases carry the variations, and SCOPED_TRACE names the failing one.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/Mesh.hpp"
#include "engine/Object.hpp"
#include "engine/TestHost.hpp"
#include "engine/physics/Physics.hpp"

using namespace Engine;

namespace {

// An absolute tolerance, wide enough for float rounding at the distances used here, which stay
// around 10 or below.
constexpr float kEps = 1e-4f;

// Position and size are both in the parent's space, so a parent's rotation and scale act on them.
// The default unit box reaches 0.5 to each side of its centre.
BoxCollider* BoxAt(const std::string& name, Vector3 pos, Vector3 size = {1, 1, 1}, Transform* parent = nullptr) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(pos);
  auto* box = go->AddComponent<BoxCollider>();
  box->size = size;
  return box;
}

// A unit quad in the xy plane of its object, seen from -z as its front (corners run clockwise from
// there), with texture coordinates from (0,0) at the lower left to (1,1) at the upper right.
MeshPtr FrontQuad() {
  auto mesh = std::make_shared<Mesh>();
  std::vector<Vector3> v{{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
  std::vector<Vector2> uv{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  // The two triangles share the diagonal from lower left to upper right: triangle 0 is the upper
  // left half, triangle 1 the lower right. Tests rely on this numbering and on the winding.
  std::vector<int> tris{0, 1, 2, 0, 2, 3};
  mesh->SetVertices(v);
  mesh->SetUVs(uv);
  mesh->SetTriangles(tris);
  return mesh;
}

// Keeps the order of the hits, so one comparison checks both which objects were met and their
// sorting.
std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
  std::vector<std::string> out;
  for (auto& h : hits) out.push_back(h.collider->gameObject()->name);
  return out;
}

const Ray kForward({0, 0, 0}, {0, 0, 1});

}  // namespace

TEST(Physics, StackedCollidersComeBackNearestFirstWithExactDistances) {
  TestHost host;
  // Made out of distance order; ties keep the order of creation.
  BoxAt("box5", {0, 0, 5});
  // Nearer than box5 but made after it, so results left in creation order would fail.
  BoxAt("box3", {0, 0, 3});
  GameObject* ball = GameObject::Create("sphere9");
  ball->transform()->SetLocalPosition({0, 0, 9});
  ball->AddComponent<SphereCollider>()->radius = 1.f;
  GameObject* quad = GameObject::Create("mesh7");
  quad->transform()->SetLocalPosition({0, 0, 7});
  quad->AddComponent<MeshCollider>()->sharedMesh = FrontQuad();
  BoxAt("tieA", {0, 0, 11});
  BoxAt("tieB", {0, 0, 11});
  // Spans x from 2.5 to 3.5, well clear of the ray along x = 0.
  BoxAt("beside", {3, 0, 4});

  auto hits = Physics::RaycastAll(kForward);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"box3", "box5", "mesh7", "sphere9", "tieA", "tieB"}));
  // Distances go to the front surface, not the centre: 3 - 0.5 = 2.5 for box3, 7 for the flat
  // quad, 9 - 1 = 8 for the sphere and 11 - 0.5 = 10.5 for the tied boxes.
  const std::array<float, 6> distances{2.5f, 4.5f, 7.f, 8.f, 10.5f, 10.5f};
  // Bounded by both sizes, because the EXPECT above lets the test go on with a wrong number of
  // hits.
  for (size_t i = 0; i < hits.size() && i < distances.size(); ++i) {
    EXPECT_NEAR(hits[i].distance, distances[i], kEps) << hits[i].collider->gameObject()->name;
    EXPECT_NEAR(hits[i].point.z, distances[i], kEps);
    EXPECT_NEAR(hits[i].normal.z, -1.f, kEps) << "normals face the ray";
  }
  RaycastHit first;
  ASSERT_TRUE(Physics::Raycast(kForward, first));
  EXPECT_EQ(first.collider->gameObject()->name, "box3");

  // A limit cuts the far ones off; a fixed buffer keeps the nearest.
  EXPECT_EQ(Names(Physics::RaycastAll(kForward, 7.5f)), (std::vector<std::string>{"box3", "box5", "mesh7"}));
  std::array<RaycastHit, 2> buffer;
  // Six colliders lie on the ray but the buffer holds two; the result counts the entries written,
  // not all the hits.
  ASSERT_EQ(Physics::RaycastNonAlloc(kForward, buffer), 2);
  EXPECT_EQ(buffer[0].collider->gameObject()->name, "box3");
  EXPECT_EQ(buffer[1].collider->gameObject()->name, "box5");
}

// Each case changes only the near box. The far box stays on the ray behind it, so a near box that
// is left out shows as "far" being hit first, never as a miss.
TEST(Physics, CollidersLeftOutOfACastAndTriggers) {
  struct Case {
    const char* name;
    std::function<void(BoxCollider*)> change;  // applied to the near box
    // One bit per layer: ~(1 << 5) leaves out layer 5 alone, while (1 << 5) | 1 takes layers 5 and
    // 0, the latter being where the unchanged far box sits.
    int layerMask;
    bool includeTriggers;
    const char* firstHit;
  };
  const std::vector<Case> cases = {
      {"plain", [](BoxCollider*) {}, Physics::DefaultRaycastLayers, true, "near"},
      {"disabled", [](BoxCollider* b) { b->SetEnabled(false); }, Physics::DefaultRaycastLayers, true, "far"},
      {"disabled and enabled again", [](BoxCollider* b) { b->SetEnabled(false); b->SetEnabled(true); },
       Physics::DefaultRaycastLayers, true, "near"},
      {"inactive object", [](BoxCollider* b) { b->gameObject()->SetActive(false); }, Physics::DefaultRaycastLayers, true, "far"},
      {"inactive parent", [](BoxCollider* b) {
         // The box's own active flag is untouched here; only its new parent is switched off.
         GameObject* parent = GameObject::Create("parent");
         b->transform()->SetParent(parent->transform());
         parent->SetActive(false);
       }, Physics::DefaultRaycastLayers, true, "far"},
      {"destroyed this frame", [](BoxCollider* b) { Object::Destroy(b); }, Physics::DefaultRaycastLayers, true, "far"},
      {"trigger is hit", [](BoxCollider* b) { b->isTrigger = true; }, Physics::DefaultRaycastLayers, true, "near"},
      {"trigger left out", [](BoxCollider* b) { b->isTrigger = true; }, Physics::DefaultRaycastLayers, false, "far"},
      {"layer outside the mask", [](BoxCollider* b) { b->gameObject()->layer = 5; }, ~(1 << 5), true, "far"},
      {"layer inside the mask", [](BoxCollider* b) { b->gameObject()->layer = 5; }, (1 << 5) | 1, true, "near"},
      {"ignore-raycast layer by default", [](BoxCollider* b) { b->gameObject()->layer = Physics::kIgnoreRaycastLayer; },
       Physics::DefaultRaycastLayers, true, "far"},
      {"ignore-raycast layer with all layers", [](BoxCollider* b) { b->gameObject()->layer = Physics::kIgnoreRaycastLayer; },
       Physics::AllLayers, true, "near"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host for each case keeps the boxes of one case out of the next one's ray.
    TestHost host;
    BoxCollider* nearBox = BoxAt("near", {0, 0, 2});
    BoxAt("far", {0, 0, 6});
    c.change(nearBox);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kForward, hit, Physics::kInfinity, c.layerMask, c.includeTriggers));
    EXPECT_EQ(hit.collider->gameObject()->name, c.firstHit);
    auto all = Physics::RaycastAll(kForward, Physics::kInfinity, c.layerMask, c.includeTriggers);
    // Must stop the test here, since front() on an empty vector is undefined.
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().collider->gameObject()->name, c.firstHit);
    // With the near box in play both boxes are hit, otherwise just the far one. The conversion to
    // std::string matters: comparing two char pointers would compare addresses.
    EXPECT_EQ(all.size(), std::string(c.firstHit) == "near" ? 2u : 1u);
  }
}

TEST(Physics, SphereFromOutsideInsideAndBehind) {
  TestHost host;
  GameObject* go = GameObject::Create("ball");
  go->transform()->SetLocalPosition({0, 0, 10});
  auto* sphere = go->AddComponent<SphereCollider>();
  sphere->radius = 2.f;
  struct Case {
    const char* name;
    Ray ray;
    bool hit;
    float distance;
    Vector3 normal;
  };
  // The grazing ray passes 1 off the centre of a sphere of radius 2, so it enters sqrt(4 - 1)
  // before the centre, at about 8.27, and the normal is (0, 1, -sqrt(3)) / 2. The sphere spans z
  // from 8 to 12, so a ray from 10.5 starts inside and must report no hit.
  const std::vector<Case> cases = {
      {"from outside", Ray({0, 0, 0}, {0, 0, 1}), true, 8.f, {0, 0, -1}},
      {"grazing off centre", Ray({0, 1, 0}, {0, 0, 1}), true, 10.f - std::sqrt(3.f), {0, 0.5f, -std::sqrt(3.f) / 2}},
      {"from inside", Ray({0, 0, 10.5f}, {0, 0, 1}), false, 0, {}},
      {"pointing away", Ray({0, 0, 0}, {0, 0, -1}), false, 0, {}},
      {"passing beside", Ray({0, 2.5f, 0}, {0, 0, 1}), false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    ASSERT_EQ(Physics::Raycast(c.ray, hit), c.hit);
    if (!c.hit) continue;
    EXPECT_NEAR(hit.distance, c.distance, kEps);
    // The length of the difference checks all three components in one go.
    EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.f, kEps);
  }
  // Non-uniform scale: the sphere stays round with the largest factor.
  go->transform()->SetLocalScale({1, 3, 0.5f});
  RaycastHit hit;
  // The largest factor, 3, makes the radius 6 and the front 10 - 6 = 4. Scaling by the z factor
  // alone would give radius 1 and a distance of 9.
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_NEAR(hit.distance, 4.f, kEps);
}

TEST(Physics, MeshTrianglesAreHitFromTheFrontWithTriangleAndTextureCoordinate) {
  TestHost host;
  GameObject* go = GameObject::Create("quad");
  go->transform()->SetLocalPosition({0, 0, 4});
  // The filter gets its mesh before the collider is added, because the collider takes the mesh
  // over at that point.
  go->AddComponent<MeshFilter>()->sharedMesh = FrontQuad();
  auto* mc = go->AddComponent<MeshCollider>();
  ASSERT_TRUE(mc->sharedMesh) << "takes the filter's mesh";

  struct Case {
    const char* name;
    Ray ray;
    bool hit;
    int triangle;
    Vector2 uv;
  };
  // The quad is centred and one unit wide, so the texture coordinate is the hit position plus 0.5:
  // (-0.25, 0.25) gives (0.25, 0.75), which lies above the diagonal and so in triangle 0.
  const std::vector<Case> cases = {
      {"upper left half", Ray({-0.25f, 0.25f, 0}, {0, 0, 1}), true, 0, {0.25f, 0.75f}},
      {"lower right half", Ray({0.25f, -0.25f, 0}, {0, 0, 1}), true, 1, {0.75f, 0.25f}},
      {"from behind", Ray({0, 0, 8}, {0, 0, -1}), false, -1, {}},
      {"outside the quad", Ray({0.6f, 0, 0}, {0, 0, 1}), false, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    ASSERT_EQ(Physics::Raycast(c.ray, hit), c.hit);
    if (!c.hit) continue;
    EXPECT_NEAR(hit.distance, 4.f, kEps);
    EXPECT_EQ(hit.triangleIndex, c.triangle);
    EXPECT_NEAR(hit.textureCoord.x, c.uv.x, kEps);
    EXPECT_NEAR(hit.textureCoord.y, c.uv.y, kEps);
    EXPECT_NEAR(hit.normal.z, -1.f, kEps);
  }

  // Turned half round, the quad shows its front to +z: the ray from the origin meets its back.
  go->transform()->SetLocalRotation(Math::Euler(0, 180, 0));
  EXPECT_FALSE(Physics::Raycast(kForward));
  EXPECT_TRUE(Physics::Raycast(Ray({0, 0, 8}, {0, 0, -1})));
  // Mirrored on x it keeps its front where drawing shows it.
  go->transform()->SetLocalRotation(Math::Identity());
  // A negative scale on one axis reverses the winding of the corners in world space; the cast has
  // to allow for that, or the front would count as the back.
  go->transform()->SetLocalScale({-1, 1, 1});
  EXPECT_TRUE(Physics::Raycast(kForward));
}

TEST(Physics, RotatedAndScaledParentsPlaceCollidersInTheWorld) {
  TestHost host;
  // The parent turns its local +z to world +x and its local x (scaled by 2) to world -z.
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->SetLocalRotation(Math::Euler(0, 90, 0));
  parent->transform()->SetLocalScale({2, 1, 1});
  // Lands at world (3, 0, 0). Its local x side is doubled and lies along world z, so it spans x
  // from 2.5 to 3.5 and z from -1 to 1.
  BoxAt("box", {0, 0, 3}, {1, 1, 1}, parent->transform());
  GameObject* ball = GameObject::Create("ball", parent->transform());
  // Lands at world (-3, 0, 0) with radius 0.5 * 2 = 1, so a ray from x = -6 meets it at -4, after
  // 2 units.
  ball->transform()->SetLocalPosition({0, 0, -3});
  ball->AddComponent<SphereCollider>()->radius = 0.5f;
  GameObject* quad = GameObject::Create("quad", parent->transform());
  // Stands in the world plane x = 0 at height 4, reaching from -1 to 1 along z.
  quad->transform()->SetLocalPosition({0, 4, 0});
  quad->AddComponent<MeshCollider>()->sharedMesh = FrontQuad();

  struct Case {
    const char* name;
    Ray ray;
    const char* collider;
    float distance;
    Vector3 normal;
  };
  const std::vector<Case> cases = {
      {"box along world x", Ray({0, 0, 0}, {1, 0, 0}), "box", 2.5f, {-1, 0, 0}},
      {"box along world z (scaled side)", Ray({3, 0, -5}, {0, 0, 1}), "box", 4.f, {0, 0, -1}},
      {"box near the edge of the scaled side", Ray({3.4f, 0, -5}, {0, 0, 1}), "box", 4.f, {0, 0, -1}},
      {"sphere radius grows by the scale", Ray({-6, 0, 0}, {1, 0, 0}), "ball", 2.f, {-1, 0, 0}},
      {"quad faces world +x", Ray({-5, 4, 0.9f}, {1, 0, 0}), "quad", 5.f, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.ray, hit));
    EXPECT_EQ(hit.collider->gameObject()->name, c.collider);
    EXPECT_NEAR(hit.distance, c.distance, kEps);
    EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.f, kEps);
    // The reported point must also lie on the ray at the expected distance, which catches a point
    // left in the collider's local space.
    EXPECT_NEAR(glm::length(hit.point - c.ray.GetPoint(c.distance)), 0.f, kEps);
  }
  // Short of the box, and just past its edge, there is nothing.
  EXPECT_FALSE(Physics::Raycast(Ray({3.f, 0, -5}, {0, 0, 1}), 3.9f));
  // The box ends at x = 3.5, so this ray passes it by 0.1.
  EXPECT_FALSE(Physics::Raycast(Ray({3.6f, 0, -5}, {0, 0, 1})));
  // The quad's scaled width (2 along world z) takes a ray 0.9 off its centre; 1.1 misses.
  EXPECT_FALSE(Physics::Raycast(Ray({-5, 4, 1.1f}, {1, 0, 0})));
}

TEST(Physics, SphereCastTouchesWhatLiesWithinItsRadius) {
  TestHost host;
  // The nearest side is at x = 0.4, out of reach for a cast of radius 0.1 but within reach for
  // 0.8.
  BoxAt("box", {0.9f, 0, 5});
  GameObject* ball = GameObject::Create("ball");
  ball->transform()->SetLocalPosition({-1.2f, 0, 8});
  // Its surface comes within 1.2 - 0.5 = 0.7 of the centre line. With a cast radius of 0.8 the
  // centres touch at 0.8 + 0.5 = 1.3, and sqrt(1.69 - 1.44) = 0.5 puts the contact at 8 - 0.5 =
  // 7.5.
  ball->AddComponent<SphereCollider>()->radius = 0.5f;
  // Starts at x = 2.5, beyond both cast radii, although it is the nearest along z.
  BoxAt("far off", {3, 0, 3});
  std::vector<RaycastHit> hits;
  EXPECT_EQ(Physics::SphereCastAll(kForward, 0.1f, 100.f, hits), 0);
  ASSERT_EQ(Physics::SphereCastAll(kForward, 0.8f, 100.f, hits), 2);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"box", "ball"}));
  // The ball is touched where the centre line comes within 1.3 of its centre.
  EXPECT_NEAR(hits[1].distance, 8.f - std::sqrt(1.3f * 1.3f - 1.2f * 1.2f), kEps);
}
