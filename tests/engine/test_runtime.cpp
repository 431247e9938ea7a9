// The engine runtime: a fresh one per test host, and one defined teardown order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Loop.hpp"
#include "engine/Object.hpp"
#include "engine/Runtime.hpp"
#include "engine/TestHost.hpp"
#include "engine/World.hpp"

using namespace Engine;

namespace {
std::vector<std::string> g_teardown;  // outlives every runtime of the test

// A pool that the global state and the objects still return things to while they go.
struct SetPool {
  std::vector<std::vector<int>> free;
  ~SetPool() { g_teardown.push_back("pool"); }
};
void Recycle(std::vector<int> v) { Runtime::Current().Service<SetPool>(ServiceStage::Pool).free.push_back(std::move(v)); }

// Global state made before the pool was first used; its destructor gives a set back.
struct GlobalState {
  std::vector<int> held{1, 2, 3};
  ~GlobalState() {
    g_teardown.push_back("state");
    Recycle(std::move(held));
  }
};

struct UsesBoth : Component {
  void OnDestroy() override {
    g_teardown.push_back("object");
    Runtime::Current().Service<GlobalState>().held.push_back(4);
    Recycle({5});
  }
};
}  // namespace

TEST(Runtime, TeardownRunsObjectsThenStateThenPoolsWhateverTheOrderOfCreation) {
  g_teardown.clear();
  {
    TestHost host;
    Runtime::Current().Service<GlobalState>();  // the state first, as at start-up
    GameObject::Create("user")->AddComponent<UsesBoth>();
    Recycle({0});  // the pool is made after the state
    host.Step();
  }
  EXPECT_EQ(g_teardown, (std::vector<std::string>{"object", "state", "pool"}));
}

TEST(Runtime, EachTestHostStartsFromAFreshRuntime) {
  int pumpRuns = 0;
  {
    TestHost first;
    Loop::AddPump(LoopPhase::Completions, [&pumpRuns] { ++pumpRuns; });
    Templates::Register("left behind", [](Transform* parent) { return GameObject::Create("t", parent); });
    GameObject::Create("object");
    Time::SetTimeScale(0.5f);
    first.Step(3);
  }
  ASSERT_EQ(pumpRuns, 3);
  TestHost second;
  second.Step(2);
  EXPECT_EQ(pumpRuns, 3) << "the pump went with its runtime";
  EXPECT_EQ(Templates::Get("left behind"), nullptr);
  EXPECT_EQ(World::Get().objectCount(), 0u);
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_EQ(Time::frameCount(), 2);
}
