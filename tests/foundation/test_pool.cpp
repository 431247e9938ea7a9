/*
 * Checks a static object pool that parks game objects per prefab and plain shared objects per
 * type, and hands both back oldest first. The fixture supplies a prefab that counts how often it
 * is instantiated, which is how the tests tell a reused object from a new copy. Game objects go
 * out under a target transform and are parked, inactive, under a container. Because the pool
 * outlives each test, the fixture clears it before and after. The last tests cover plain objects
 * and the warning for an overlong queue.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Log.hpp"
#include "engine/Object.hpp"
#include "engine/TestHost.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"

using Engine::GameObject;
using Engine::Prefab;
using Engine::Transform;
using Engine::Vector3;
using ZemkoLib::ObjectPoolSystem;

namespace pooltest {

// The id tells instances apart. The qualified type name is part of the warning text expected
// further down, so renaming or moving the struct breaks that test.
struct HitBuffer {
  int id = 0;
};

// A component with state left over from use, so typed retrieval has something to find and
// ResetValue something to clear.
class Label : public Engine::Component, public ZemkoLib::IRecyclableGameObject {
 public:
  void ResetValue() override { text.clear(); }
  std::string text;
};

}  // namespace pooltest

namespace {

class LogCapture {
 public:
  LogCapture() {
    // The handler holds a pointer to this object, so the destructor has to unsubscribe before
    // lines is gone. Every severity is recorded, which lets a test assert complete silence.
    token_ = Engine::Debug::logMessageReceived().Subscribe(
        [this](const std::string& m, const std::string&, Engine::LogType t) { lines.push_back({t, m}); });
  }
  ~LogCapture() { Engine::Debug::logMessageReceived().Unsubscribe(token_); }
  std::vector<std::pair<Engine::LogType, std::string>> lines;

 private:
  Engine::EventToken token_ = 0;
};

class ObjectPoolTest : public ::testing::Test {
 protected:
  ObjectPoolTest()
      : prefab("Label", [this](Transform* parent) {
          // Runs only when the pool has nothing to reuse, so made is the number of copies created
          // so far.
          ++made;
          GameObject* go = GameObject::Create("Label", parent);
          go->AddComponent<pooltest::Label>();
          return go;
        }) {
    // Objects left by an earlier test must go before this test's container becomes the pooling
    // parent.
    ObjectPoolSystem::ClearObjectPooling();
    container = GameObject::Create("PoolContainer");
    ObjectPoolSystem::SetPoolingParent(container->transform());
    target = GameObject::Create("Target");
    // Away from the origin, so that local and world positions differ and a mix-up is visible.
    target->transform()->SetLocalPosition({10, 0, 0});
  }
  ~ObjectPoolTest() override {
    // Runs before the members are destroyed, so host still exists. The parent is reset because the
    // container belongs to this test alone.
    ObjectPoolSystem::ClearObjectPooling();
    ObjectPoolSystem::SetPoolingParent(nullptr);
  }

  GameObject* Take(Vector3 at = {}, bool enable = true) {
    return ObjectPoolSystem::RetrieveFromPooling(&prefab, target->transform(), at, enable);
  }

  Engine::TestHost host;
  int made = 0;
  Prefab prefab;
  GameObject* container = nullptr;
  GameObject* target = nullptr;
};

}  // namespace

TEST_F(ObjectPoolTest, ParkedObjectsComeBackInOrderThenNewCopiesAreMade) {
  GameObject* a = Take();
  GameObject* b = Take();
  ASSERT_EQ(made, 2);
  ObjectPoolSystem::AddToPooling(&prefab, a);
  ObjectPoolSystem::AddToPooling(&prefab, b);
  EXPECT_EQ(ObjectPoolSystem::ParkedCount(&prefab), 2);

  // First in, first out: a was parked before b. Only the third call finds the queue empty and
  // instantiates.
  EXPECT_EQ(Take(), a);
  EXPECT_EQ(Take(), b);
  EXPECT_EQ(made, 2);
  GameObject* c = Take();
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_EQ(made, 3);
}

TEST_F(ObjectPoolTest, AnInstanceReturnedTwiceIsParkedOnceAndGoesToOneOwner) {
  GameObject* a = Take();
  ObjectPoolSystem::AddToPooling(&prefab, a);
  // If this second return were queued as well, the next two callers would both receive a and share
  // it.
  ObjectPoolSystem::AddToPooling(&prefab, a);
  EXPECT_EQ(ObjectPoolSystem::ParkedCount(&prefab), 1);
  EXPECT_EQ(Take(), a);
  EXPECT_NE(Take(), a) << "the second owner gets a new copy";

  auto buffer = std::make_shared<pooltest::HitBuffer>();
  ObjectPoolSystem::AddToPooling(buffer);
  // Plain objects follow the same rule, judged by the pointer, not the content.
  ObjectPoolSystem::AddToPooling(buffer);
  EXPECT_EQ(ObjectPoolSystem::QueuedCount(typeid(pooltest::HitBuffer)), 1);
}

TEST_F(ObjectPoolTest, ParkingDeactivatesAndMovesUnderThePoolingParentKeepingLocalValues) {
  GameObject* a = Take({1, 2, 3});
  a->transform()->SetLocalScale({2, 2, 2});
  ObjectPoolSystem::AddToPooling(&prefab, a);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->transform()->parent(), container->transform());
  // Reparenting keeps the local values, not the world ones, so the scale set during use is still
  // there when the object is parked.
  EXPECT_EQ(a->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(a->transform()->localScale(), Vector3(2, 2, 2));
}

TEST_F(ObjectPoolTest, ActivationFollowsAutoEnableForParkedAndNewObjects) {
  struct Case {
    const char* name;
    bool parked;
    bool autoEnable;
  };
  const Case cases[] = {
      {"parked, enabled", true, true},
      {"parked, left inactive", true, false},
      {"new, enabled", false, true},
      {"new, left inactive", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The object parked here is a new copy, as each case takes out what it puts in and leaves the
    // queue empty. Its creation must come before the count is read, or the parked cases would seem
    // to instantiate.
    if (c.parked) ObjectPoolSystem::AddToPooling(&prefab, Take());
    const int before = made;
    GameObject* go = Take({}, c.autoEnable);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(made, before + (c.parked ? 0 : 1));
    EXPECT_EQ(go->activeSelf(), c.autoEnable);
  }
}

TEST_F(ObjectPoolTest, RetrievedObjectsEndAtTheLocalPositionUnderTheParent) {
  GameObject* parked = Take();
  // A leftover position that differs from the one requested next, so a retrieval that did not set
  // it would fail.
  parked->transform()->SetLocalPosition({7, 7, 7});
  ObjectPoolSystem::AddToPooling(&prefab, parked);

  GameObject* fromPool = Take({1, 2, 3});
  GameObject* fresh = Take({-4, 5, 6});
  ASSERT_EQ(fromPool, parked);
  ASSERT_NE(fresh, parked);
  for (GameObject* go : {fromPool, fresh}) {
    EXPECT_EQ(go->transform()->parent(), target->transform());
  }
  EXPECT_EQ(fromPool->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(fresh->transform()->localPosition(), Vector3(-4, 5, 6));
  // The target is at x = 10 and the local x is -4, giving 6 in world space.
  EXPECT_NEAR(fresh->transform()->position().x, 6.f, 1e-5f);
}

TEST_F(ObjectPoolTest, TypedRetrievalGivesTheComponent) {
  pooltest::Label* label = ObjectPoolSystem::RetrieveFromPooling<pooltest::Label>(&prefab, target->transform(), {}, true);
  ASSERT_NE(label, nullptr);
  label->text = "used";
  // The test calls ResetValue itself before parking, so the empty text below does not show that
  // the pool resets anything.
  label->ResetValue();
  ObjectPoolSystem::AddToPooling(&prefab, label->gameObject());
  EXPECT_EQ(ObjectPoolSystem::RetrieveFromPooling<pooltest::Label>(&prefab, target->transform(), {}, true), label);
  EXPECT_TRUE(label->text.empty());
}

TEST_F(ObjectPoolTest, NullArgumentsAreIgnored) {
  GameObject* a = Take();
  ObjectPoolSystem::AddToPooling(nullptr, a);
  ObjectPoolSystem::AddToPooling(&prefab, nullptr);
  // Neither call above may touch a: it is still active, under its target and not parked.
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(a->transform()->parent(), target->transform());
  EXPECT_EQ(ObjectPoolSystem::ParkedCount(&prefab), 0);
  EXPECT_EQ(ObjectPoolSystem::RetrieveFromPooling(nullptr, target->transform(), {}, true), nullptr);
  EXPECT_EQ(ObjectPoolSystem::RetrieveFromPooling<pooltest::Label>(nullptr, target->transform(), {}, true), nullptr);
  ObjectPoolSystem::AddToPooling(std::shared_ptr<pooltest::HitBuffer>());
  EXPECT_EQ(ObjectPoolSystem::QueuedCount(typeid(pooltest::HitBuffer)), 0);
}

TEST_F(ObjectPoolTest, AParkedObjectDestroyedMeanwhileIsSkipped) {
  GameObject* a = Take();
  GameObject* b = Take();
  ObjectPoolSystem::AddToPooling(&prefab, a);
  ObjectPoolSystem::AddToPooling(&prefab, b);
  // The host has not stepped since Destroy, yet the next retrieval must already pass over a and
  // give b.
  Engine::Object::Destroy(a);
  EXPECT_EQ(Take(), b);

  // The container goes with everything parked under it.
  ObjectPoolSystem::AddToPooling(&prefab, Take());
  Engine::Object::Destroy(container);
  host.Step();
  EXPECT_EQ(ObjectPoolSystem::poolingParent(), nullptr);
  const int before = made;
  GameObject* fresh = Take();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(made, before + 1);
}

TEST_F(ObjectPoolTest, InitiateQueueForgetsParkedObjectsWithoutDestroyingThem) {
  GameObject* a = Take();
  ObjectPoolSystem::AddToPooling(&prefab, a);
  // The queue is found by the prefab's id. Forgetting it leaves a alive but unreachable through
  // the pool, so the next retrieval makes a new copy.
  ObjectPoolSystem::InitiateGameObjectPoolingQueue(prefab.id());
  EXPECT_EQ(ObjectPoolSystem::ParkedCount(&prefab), 0);
  EXPECT_FALSE(a->IsDestroyed());
  EXPECT_NE(Take(), a);
}

TEST_F(ObjectPoolTest, ClearDestroysParkedObjectsAndDropsPlainOnes) {
  GameObject* parked = Take();
  GameObject* inUse = Take();
  Engine::Ref<GameObject> parkedRef(parked);
  ObjectPoolSystem::AddToPooling(&prefab, parked);
  ObjectPoolSystem::AddToPooling(std::make_shared<pooltest::HitBuffer>());

  ObjectPoolSystem::ClearObjectPooling();
  // The raw pointer is read only before the host steps; after the step the test asks the Ref
  // instead. The object in use is not in the pool and so survives.
  EXPECT_TRUE(parked->IsDestroyed());
  EXPECT_FALSE(inUse->IsDestroyed());
  EXPECT_EQ(ObjectPoolSystem::RetrieveFromPooling<pooltest::HitBuffer>(), nullptr);
  host.Step();
  EXPECT_FALSE(parkedRef.IsAlive());
  const int before = made;
  EXPECT_NE(Take(), nullptr);
  EXPECT_EQ(made, before + 1);
}

// ---- Plain objects ----

TEST_F(ObjectPoolTest, PlainObjectsQueuePerTypeFirstInFirstOut) {
  using Keys = std::unordered_set<std::string>;
  auto first = std::make_shared<pooltest::HitBuffer>(pooltest::HitBuffer{1});
  auto second = std::make_shared<pooltest::HitBuffer>(pooltest::HitBuffer{2});
  auto keys = std::make_shared<Keys>(Keys{"k"});
  ObjectPoolSystem::AddToPooling(first);
  // Queued between the two buffers to show that another type does not disturb their order.
  ObjectPoolSystem::AddToPooling(keys);
  // The overload with an explicit type shares its queue with the templated one, so second waits
  // behind first.
  ObjectPoolSystem::AddToPooling(std::type_index(typeid(pooltest::HitBuffer)), second);

  EXPECT_EQ(ObjectPoolSystem::RetrieveFromPooling<pooltest::HitBuffer>(), first);
  EXPECT_EQ(ObjectPoolSystem::RetrieveFromPooling(typeid(pooltest::HitBuffer)), second);
  EXPECT_EQ(ObjectPoolSystem::RetrieveFromPooling<pooltest::HitBuffer>(), nullptr);
  EXPECT_EQ(ObjectPoolSystem::RetrieveFromPooling<Keys>(), keys);
  EXPECT_EQ(ObjectPoolSystem::RetrieveFromPooling<Keys>(), nullptr);
  EXPECT_EQ(ObjectPoolSystem::RetrieveFromPooling<int>(), nullptr);
}

TEST_F(ObjectPoolTest, MoreThanSixtyFourQueuedPlainObjectsWarnOnEachCallAndStillQueue) {
  const std::string warning =
      "ObjectPoolSystem.AddToPooling() recycled objects are more than 64! check source. type=pooltest::HitBuffer";
  auto warnings = [&](const LogCapture& log) {
    return std::count_if(log.lines.begin(), log.lines.end(),
                         [&](const auto& l) { return l.first == Engine::LogType::Warning && l.second == warning; });
  };
  {
    LogCapture log;
    // The 65th call finds 64 waiting, which is not more than 64, so it stays silent. The 66th
    // finds 65 and is the first to warn.
    for (int i = 0; i < 65; ++i) ObjectPoolSystem::AddToPooling(std::make_shared<pooltest::HitBuffer>(pooltest::HitBuffer{i}));
    EXPECT_EQ(warnings(log), 0);
    EXPECT_TRUE(log.lines.empty());
  }
  for (int call = 66; call <= 67; ++call) {
    SCOPED_TRACE(call);
    // A new capture for each call, so that exactly one warning is counted per call and not a
    // running total.
    LogCapture log;
    ObjectPoolSystem::AddToPooling(std::make_shared<pooltest::HitBuffer>(pooltest::HitBuffer{call}));
    EXPECT_EQ(warnings(log), 1);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(ObjectPoolSystem::QueuedCount(typeid(pooltest::HitBuffer)), call);
  }
  // The oldest entry is still in front, so going over the limit neither drops nor reorders
  // anything.
  EXPECT_EQ(ObjectPoolSystem::RetrieveFromPooling<pooltest::HitBuffer>()->id, 0);
}
