// Hierarchy changes made by hooks while objects are destroyed: the end-of-frame flush and
// immediate destruction must never leave a live object pointing at freed memory.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/Object.hpp"
#include "engine/TestHost.hpp"
#include "engine/World.hpp"

using namespace Engine;

namespace {
// Runs the given actions from its teardown hooks.
struct HookAction : Component {
  std::function<void(HookAction*)> onDisable, onDestroy;
  void OnDisable() override {
    if (onDisable) onDisable(this);
  }
  void OnDestroy() override {
    if (onDestroy) onDestroy(this);
  }
};

struct Counter : Component {
  int frames = 0;
  void OnFrame() override { ++frames; }
};
}  // namespace

// Hooks of a hierarchy being destroyed try to change it; each change is refused, and after the
// flush nothing alive refers to the destroyed objects.
TEST(ObjectTeardown, HooksCannotMoveObjectsOutOfOrCreateObjectsUnderADyingHierarchy) {
  struct Case {
    const char* name;
    bool immediate;  // DestroyImmediate instead of the end-of-frame flush
    bool onDestroy;  // act in OnDestroy instead of OnDisable
    enum Act { ReturnToPool, CreateChild } act;
  };
  const Case cases[] = {
      {"pool return in OnDisable, flush", false, false, Case::ReturnToPool},
      {"pool return in OnDestroy, flush", false, true, Case::ReturnToPool},
      {"pool return in OnDisable, immediate", true, false, Case::ReturnToPool},
      {"child created in OnDestroy, flush", false, true, Case::CreateChild},
      {"child created in OnDisable, immediate", true, false, Case::CreateChild},
  };
  for (const Case& tc : cases) {
    TestHost host;
    auto* pool = GameObject::Create("pool");
    auto* container = GameObject::Create("container");
    auto* pooled = GameObject::Create("pooled", container->transform());
    auto* hook = pooled->AddComponent<HookAction>();
    Ref<GameObject> made;
    auto act = [&, tc](HookAction* self) {
      if (tc.act == Case::ReturnToPool)
        self->transform()->SetParent(pool->transform());
      else
        made = GameObject::Create("late child", self->transform());
    };
    (tc.onDestroy ? hook->onDestroy : hook->onDisable) = act;
    const size_t before = World::Get().objectCount();
    if (tc.immediate)
      Object::DestroyImmediate(container);
    else
      Object::Destroy(container);
    host.Step(2);
    EXPECT_EQ(pool->transform()->childCount(), 0) << tc.name << ": the live pool holds no freed child";
    EXPECT_FALSE(made) << tc.name;
    EXPECT_EQ(World::Get().objectCount(), before - 2) << tc.name << ": no orphan is left behind";
    for (GameObject* root : World::Get().Roots()) EXPECT_EQ(root->transform()->parent(), nullptr);
  }
}

// Outside teardown: moving onto a dying object or moving a destroyed object is refused; a child
// taken out of a dying hierarchy before the flush lives on.
TEST(ObjectTeardown, MarkedHierarchiesRefuseNewMembersAndReleaseChildrenLeavingBeforeTheFlush) {
  TestHost host;
  auto* pool = GameObject::Create("pool");
  auto* container = GameObject::Create("container");
  auto* kept = GameObject::Create("kept", container->transform());
  auto* grandchild = GameObject::Create("grandchild", kept->transform());
  auto* doomedChild = GameObject::Create("doomed", kept->transform());
  auto* counter = kept->AddComponent<Counter>();
  auto* outsider = GameObject::Create("outsider");
  host.Step();
  Object::Destroy(doomedChild);
  Object::Destroy(container);
  EXPECT_FALSE(Ref<GameObject>(kept)) << "a child of a destroyed object tests as gone at once";

  outsider->transform()->SetParent(container->transform());
  EXPECT_EQ(outsider->transform()->parent(), nullptr) << "no new child for a dying object";
  auto* lateChild = GameObject::Create("late", container->transform());
  EXPECT_TRUE(lateChild->IsDestroyed()) << "created under a dying object: gone at once";
  EXPECT_EQ(lateChild->transform()->parent(), nullptr);
  doomedChild->transform()->SetParent(pool->transform());
  EXPECT_EQ(doomedChild->transform()->parent(), kept->transform()) << "a destroyed object stays where it is";

  kept->transform()->SetParent(pool->transform());
  Ref<GameObject> keptRef(kept), grandRef(grandchild), doomedRef(doomedChild);
  Ref<Counter> counterRef(counter);
  EXPECT_TRUE(keptRef) << "out of the dying hierarchy before the flush: alive again";
  host.Step(2);
  EXPECT_TRUE(keptRef);
  EXPECT_TRUE(grandRef);
  EXPECT_FALSE(doomedRef) << "destroyed itself: stays destroyed";
  ASSERT_TRUE(counterRef);
  const int frames = counter->frames;
  host.Step();
  EXPECT_EQ(counter->frames, frames + 1) << "its components keep their frame hooks";
  EXPECT_EQ(pool->transform()->childCount(), 1);
  EXPECT_EQ(kept->transform()->childCount(), 1);
}

// OnDestroy of a marked component destroys another marked component (or object) at once: the flush
// must not visit the freed one afterwards.
TEST(ObjectTeardown, FlushSurvivesHooksThatDestroyOtherMarkedObjectsAtOnce) {
  struct Case {
    const char* name;
    bool otherIsObject;  // the second target is a whole marked object, not a component
    bool sameObject;     // both components sit on one object
  };
  const Case cases[] = {
      {"component on another object", false, false},
      {"component on the same object", false, true},
      {"marked object", true, false},
  };
  for (const Case& tc : cases) {
    TestHost host;
    auto* a = GameObject::Create("a");
    auto* b = tc.sameObject ? a : GameObject::Create("b");
    auto* first = a->AddComponent<HookAction>();
    auto* second = b->AddComponent<HookAction>();
    int secondDestroyed = 0;
    second->onDestroy = [&](HookAction*) { ++secondDestroyed; };
    Object* other = tc.otherIsObject ? static_cast<Object*>(b) : second;
    first->onDestroy = [other](HookAction*) { Object::DestroyImmediate(other); };
    host.Step();
    Object::Destroy(first);
    Object::Destroy(other);
    host.Step();
    EXPECT_EQ(secondDestroyed, 1) << tc.name << ": hooks run once";
    EXPECT_EQ(a->GetComponent<HookAction>(), nullptr) << tc.name;
  }
}
