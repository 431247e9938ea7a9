// Cached world matrices follow every change above them, and transforms are held by weak handle.
#include <gtest/gtest.h>

#include "engine/Object.hpp"
#include "engine/TestHost.hpp"

using namespace Engine;

namespace {
// Compares each axis within 1e-4, since rotations and matrix products in float do not land on
// exact values; what names the failing case.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}
}  // namespace

// Scaling the grandparent by 2 doubles the offsets below it but not its own place: (1,0,0) + 2 *
// (0,1,1) = (1,2,2). Turning the parent 90 degrees about y carries the child's (0,0,1) to (1,0,0),
// and adding (1,1,0) gives (2,1,0).
TEST(Transforms, CachedWorldValuesFollowChangesAboveAfterTheyWereRead) {
  struct Case {
    const char* name;
    void (*change)(Transform* grand, Transform* parent, Transform* other, Transform* child);
    Vector3 expected;  // the child's world position after the change
  };
  // grand at (1,0,0), parent at (0,1,0) under it, child at (0,0,1) under parent; other at (10,0,0).
  const Case cases[] = {
      {"grandparent moved", [](Transform* g, Transform*, Transform*, Transform*) { g->SetLocalPosition({2, 0, 0}); },
       {2, 1, 1}},
      {"grandparent scaled", [](Transform* g, Transform*, Transform*, Transform*) { g->SetLocalScale({2, 2, 2}); },
       {1, 2, 2}},
      {"parent turned", [](Transform*, Transform* p, Transform*, Transform*) { p->SetLocalRotation(Math::Euler(0, 90, 0)); },
       {2, 1, 0}},
      {"parent moved under another, local kept",
       [](Transform*, Transform* p, Transform* o, Transform*) { p->SetParent(o, false); }, {10, 1, 1}},
      {"child moved to the root, world kept",
       [](Transform*, Transform*, Transform*, Transform* c) { c->SetParent(nullptr, true); }, {1, 1, 1}},
      {"child moved under another, world kept",
       [](Transform*, Transform*, Transform* o, Transform* c) { c->SetParent(o, true); }, {1, 1, 1}},
  };
  for (const Case& tc : cases) {
    // A new host for each case, so a change starts from the same four transforms and not from what
    // the last case left.
    TestHost host;
    auto* grand = GameObject::Create("grand")->transform();
    grand->SetLocalPosition({1, 0, 0});
    auto* parent = GameObject::Create("parent", grand)->transform();
    parent->SetLocalPosition({0, 1, 0});
    auto* child = GameObject::Create("child", parent)->transform();
    child->SetLocalPosition({0, 0, 1});
    auto* other = GameObject::Create("other")->transform();
    other->SetLocalPosition({10, 0, 0});
    // This read must come before the change: without a cached value there would be nothing stale
    // to catch.
    ExpectNear(child->position(), {1, 1, 1}, tc.name);  // cached from here on
    tc.change(grand, parent, other, child);
    ExpectNear(child->position(), tc.expected, tc.name);
    // Column 3 of the matrix is its translation, so the matrix and position() must agree after the
    // change.
    ExpectNear(Vector3(child->localToWorldMatrix()[3]), tc.expected, tc.name);
  }
}

TEST(Transforms, WeakHandleToATransformIsNullOnceItsObjectIsDestroyed) {
  TestHost host;
  auto* go = GameObject::Create("held");
  TransformRef<> ref(go->transform());
  EXPECT_EQ(ref.Get(), go->transform());
  // Destroy leaves the memory until the host steps, yet the handle must already test false. After
  // the step go is dangling, so only the handle is asked.
  Object::Destroy(go);
  EXPECT_FALSE(ref) << "gone at once, before the memory is released";
  host.Step();
  EXPECT_EQ(ref.Get(), nullptr);
}
