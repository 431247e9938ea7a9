// Nested tasks (co_await SubTask()) form one chain: a stop travels down it, a failure stops the
// tasks above, and no frame of the chain goes while a task of it still runs.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/TestHost.hpp"

using namespace Engine;

namespace {
struct Owner : Component {};

// Lives in a task's frame; records when the frame is freed.
struct FrameProbe {
  bool* alive;
  explicit FrameProbe(bool* a) : alive(a) { *alive = true; }
  ~FrameProbe() { *alive = false; }
};

struct ChainLog {
  std::vector<std::string> events;
  bool parentFrameAlive = false;
  int ticks = 0;
};

enum class Inner { Tick, Fail, DeactivateOwner, DestroyOwner };

Task InnerTask(ChainLog* log, Inner what, GameObject* owner) {
  log->events.push_back("inner");
  co_await NextFrame();
  switch (what) {
    case Inner::Fail: throw std::runtime_error("inner task failure");
    case Inner::DeactivateOwner: owner->SetActive(false); break;
    case Inner::DestroyOwner: Object::DestroyImmediate(owner); break;
    case Inner::Tick:
      while (true) {
        ++log->ticks;
        co_await NextFrame();
      }
  }
  // Still running after the chain was stopped: the parent's frame must be intact.
  log->events.push_back(log->parentFrameAlive ? "parent frame alive" : "parent frame freed");
  co_await NextFrame();
  log->events.push_back("inner resumed after stop");
}

Task MiddleTask(ChainLog* log, Inner what, GameObject* owner) {
  FrameProbe probe(&log->parentFrameAlive);
  co_await InnerTask(log, what, owner);
  log->events.push_back("middle resumed");
}

Task OuterTask(ChainLog* log, Inner what, GameObject* owner) {
  co_await MiddleTask(log, what, owner);
  log->events.push_back("outer resumed");
}
}  // namespace

TEST(TaskChains, StopsAndFailuresTakeTheWholeChainAndFramesOutliveRunningTasks) {
  struct Case {
    const char* name;
    Inner inner;
    bool stopTopByHandle;  // stop through the outer task's handle after two frames
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"inner deactivates the owner", Inner::DeactivateOwner, false, {"inner", "parent frame alive"}},
      {"inner destroys the owner at once", Inner::DestroyOwner, false, {"inner", "parent frame alive"}},
      {"inner fails", Inner::Fail, false, {"inner"}},
      {"outer stopped through its handle", Inner::Tick, true, {"inner"}},
  };
  for (const Case& tc : cases) {
    TestHost host;
    ChainLog log;
    auto* go = GameObject::Create("owner");
    auto* owner = go->AddComponent<Owner>();
    TaskHandle top = owner->StartTask(OuterTask(&log, tc.inner, go));
    host.Step(2);
    if (tc.stopTopByHandle) {
      const int ticks = log.ticks;
      top.Stop();
      host.Step(3);
      EXPECT_EQ(log.ticks, ticks) << tc.name << ": the nested task stops with its parent";
    }
    host.Step(3);
    EXPECT_EQ(log.events, tc.expected) << tc.name;
    EXPECT_FALSE(top.IsRunning()) << tc.name;
    EXPECT_FALSE(log.parentFrameAlive) << tc.name << ": the frames go once the chain is idle";
  }
}

TEST(TaskChains, FailureInTheFirstStepOfANestedTaskStopsItsParent) {
  TestHost host;
  std::vector<std::string> log;
  auto failAtOnce = [](std::vector<std::string>* l) -> Task {
    l->push_back("child");
    throw std::runtime_error("first step failure");
    co_return;
  };
  auto parent = [failAtOnce](std::vector<std::string>* l) -> Task {
    co_await failAtOnce(l);
    l->push_back("parent resumed");
  };
  TaskHandle h = Tasks::Start(parent(&log));
  host.Step(2);
  EXPECT_EQ(log, (std::vector<std::string>{"child"}));
  EXPECT_FALSE(h.IsRunning());
}
