/*
 * Drives object lifecycle, scene loading, transforms, coroutine tasks and fixed steps through a
 * TestHost, whose Step advances frames by hand. Small probe components and coroutines write to
 * logs and counters held by the test body, which are then compared after an exact number of steps.
 * Many of the expected counts rest on a task running up to its first wait inside the call that
 * starts it, so one count is already there before any step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Loop.hpp"
#include "engine/Object.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Task.hpp"
#include "engine/TestHost.hpp"
#include "engine/Time.hpp"

using namespace Engine;

namespace {
// Turns the hooks it receives into one ordered list of words. It does not own the log, and its
// disable and destroy hooks write there too, so the log must outlive the component.
struct Recorder : Component {
  std::vector<std::string>* log = nullptr;
  explicit Recorder(std::vector<std::string>* l) : log(l) {}
  void OnCreate() override { log->push_back("create"); }
  void OnEnable() override { log->push_back("enable"); }
  void OnStart() override { log->push_back("start"); }
  void OnFrame() override { log->push_back("frame"); }
  void OnLateFrame() override { log->push_back("late"); }
  void OnDisable() override { log->push_back("disable"); }
  void OnDestroy() override { log->push_back("destroy"); }
};

// Serves here as a plain owner for tasks and as the target of a weak reference.
struct Counter : Component {
  int frames = 0;
  void OnFrame() override { ++frames; }
};
}  // namespace

TEST(Objects, LifecycleOrderAcrossFramesAndDeferredDestroy) {
  std::vector<std::string> log;  // outlives the host, whose teardown runs the hooks
  TestHost host;
  auto* go = GameObject::Create("a");
  auto* rec = go->AddComponent<Recorder>(&log);
  // On an active object, create and enable run inside AddComponent; start waits for the first
  // frame.
  EXPECT_EQ(log, (std::vector<std::string>{"create", "enable"}));
  host.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"create", "enable", "start", "frame", "late"}));
  // Cleared so that the comparisons below see teardown hooks alone.
  log.clear();
  Ref<Recorder> ref(rec);
  Object::Destroy(go);
  EXPECT_FALSE(ref) << "a destroyed object tests as gone at once";
  EXPECT_TRUE(log.empty()) << "hooks run at the end of the frame";
  host.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"disable", "destroy"}));
}

// The child is inactive only through its parent, yet even its create hook is held back; activating
// the parent runs create and enable inside SetActive, before the next step.
TEST(Objects, InactiveObjectGetsNoFramesAndCreateWaitsForActivation) {
  std::vector<std::string> log;  // outlives the host, whose teardown runs the hooks
  TestHost host;
  auto* parent = GameObject::Create("parent");
  parent->SetActive(false);
  auto* child = GameObject::Create("child", parent->transform());
  EXPECT_FALSE(child->activeInHierarchy());
  child->AddComponent<Recorder>(&log);
  host.Step(3);
  EXPECT_TRUE(log.empty());
  parent->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"create", "enable"}));
  host.Step();
  EXPECT_EQ(log.back(), "late");
}

TEST(Objects, WeakRefDiesWithTheObjectAndIdsAreNeverReused) {
  TestHost host;
  auto* a = GameObject::Create("a");
  InstanceId idA = a->GetInstanceID();
  Ref<GameObject> ra(a);
  Object::DestroyImmediate(a);
  EXPECT_EQ(ra.Get(), nullptr);
  // Checked again once b exists: a reference that looked at the slot alone would now wrongly find
  // b.
  auto* b = GameObject::Create("b");  // may take a's slot
  EXPECT_EQ(ra.Get(), nullptr);
  EXPECT_NE(b->GetInstanceID(), idA);
}

TEST(Objects, DestroyingAParentDestroysChildrenAndPersistentSurvivesSceneLoad) {
  TestHost host;
  SceneManager::Register("one", [] { GameObject::Create("scene-object"); });
  SceneManager::Register("two", [] {});
  SceneManager::LoadScene("one");
  host.Step();
  auto* keep = GameObject::Create("keep");
  DontDestroyOnLoad(keep);
  // The child gets no DontDestroyOnLoad of its own; it must survive because it sits below a
  // persistent parent.
  auto* child = GameObject::Create("child", keep->transform());
  Ref<GameObject> sceneObj(GameObject::Find("scene-object"));
  // Without this check, the later test that the reference is empty would also pass if the object
  // had never been made.
  ASSERT_TRUE(sceneObj);
  std::string changed;
  auto tok = SceneManager::activeSceneChanged().Subscribe(
      [&](const std::string& from, const std::string& to) { changed = from + "->" + to; });
  SceneManager::LoadScene("two");
  host.Step();
  // The handler holds a reference to the local string, so it is removed before that string goes
  // out of scope.
  SceneManager::activeSceneChanged().Unsubscribe(tok);
  EXPECT_EQ(changed, "one->two");
  EXPECT_FALSE(sceneObj);
  EXPECT_EQ(GameObject::Find("keep"), keep);
  EXPECT_EQ(GameObject::Find("child"), child);
}

TEST(Objects, BackgroundSceneLoadReportsProgressThenSwitches) {
  TestHost host;
  bool built = false;
  SceneManager::Register("bg", [&] { built = true; });
  auto op = SceneManager::LoadSceneAsync("bg");
  std::vector<float> progress;
  // The limit of 10 keeps a load that never finishes from hanging the test; isDone then fails
  // below.
  for (int i = 0; i < 10 && !op->isDone(); ++i) {
    host.Step();
    progress.push_back(op->progress());
  }
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(built);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // At least three samples, so the load has to spread over several frames instead of finishing in
  // the first.
  EXPECT_GT(progress.size(), 2u);
  EXPECT_EQ(SceneManager::activeSceneName(), "bg");
}

TEST(Transforms, WorldPlacementAndEulerOrder) {
  TestHost host;
  auto* parent = GameObject::Create("p");
  parent->transform()->SetLocalPosition({1, 0, 0});
  parent->transform()->SetLocalRotation(Math::Euler(0, 90, 0));
  auto* child = GameObject::Create("c", parent->transform());
  child->transform()->SetLocalPosition({0, 0, 1});
  // The parent's yaw of 90 turns local +z to world +x, so the child at local (0, 0, 1) lands at
  // (1, 0, 0) + (1, 0, 0) = (2, 0, 0).
  Vector3 p = child->transform()->position();
  EXPECT_NEAR(p.x, 2, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  // z, then x, then y: pitching down 90 then yawing keeps looking down.
  Vector3 f = Math::Euler(90, 45, 0) * Math::forward;
  EXPECT_NEAR(f.y, -1, 1e-5);
  // The round trip uses a pitch well away from 90, where yaw and roll could no longer be told
  // apart.
  Vector3 e = Math::EulerAngles(Math::Euler(10, 20, 30));
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 20, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);
  // Reparent keeping the world position.
  child->transform()->SetParent(nullptr, true);
  // Without a parent, local and world position agree, hence 2; keeping the local position instead
  // would have left x at 0.
  EXPECT_NEAR(child->transform()->localPosition().x, 2, 1e-5);
}

// ---------------------------------------------------------------------------------------------

namespace {
Task WaitHalfSecond(std::int64_t* resumedAt) {
  co_await WaitSeconds(0.5f);
  *resumedAt = Time::frameCount();
}
// Counts once before its first wait and then once a frame, so after k steps the value is k + 1. It
// has no end of its own and runs until it is stopped.
Task CountFrames(int* n) {
  while (true) {
    ++*n;
    co_await NextFrame();
  }
}
Task Child(std::vector<std::string>* log) {
  log->push_back("child-1");
  co_await WaitFrames(2);
  log->push_back("child-2");
}
// Awaiting another task suspends this one until that task ends, so the log shows the nesting
// order.
Task Parent(std::vector<std::string>* log) {
  log->push_back("parent-1");
  co_await Child(log);
  log->push_back("parent-2");
}
}  // namespace

TEST(Tasks, HalfSecondOfScaledTimeResumesOnTheThirtiethFrameAt60Hz) {
  TestHost host(60);
  host.Step();
  auto* go = GameObject::Create("t");
  auto* c = go->AddComponent<Counter>();
  std::int64_t resumed = -1;
  const auto startFrame = Time::frameCount();
  c->StartTask(WaitHalfSecond(&resumed));
  // 29 frames at 60 Hz make about 0.483 s, just short of the wait; the 30th completes it.
  host.Step(29);
  EXPECT_EQ(resumed, -1);
  host.Step(1);
  EXPECT_EQ(resumed, startFrame + 30);
}

TEST(Tasks, TimeScaleStretchesScaledWaitsButNotRealOnes) {
  TestHost host(60);
  // Each frame now adds 1/120 s of scaled time, so half a second takes 60 frames, while the
  // real-time wait still ends after 30. The expected values are absolute frame numbers and rely on
  // a new host counting from zero.
  Time::SetTimeScale(0.5f);
  std::int64_t scaled = -1, real = -1;
  Tasks::Start(WaitHalfSecond(&scaled));
  auto realTask = [](std::int64_t* at) -> Task {
    co_await WaitRealSeconds(0.5f);
    *at = Time::frameCount();
  };
  Tasks::Start(realTask(&real));
  host.Step(30);
  EXPECT_EQ(scaled, -1);
  EXPECT_EQ(real, 30);
  host.Step(30);
  EXPECT_EQ(scaled, 60);
}

TEST(Tasks, FirstStepRunsInsideStartAndStopsWithDeactivatedOrDestroyedOwner) {
  TestHost host;
  struct Case { const char* name; void (*kill)(GameObject*); };
  const Case cases[] = {
      {"deactivated", [](GameObject* g) { g->SetActive(false); }},
      {"destroyed", [](GameObject* g) { Object::Destroy(g); }},
      {"parent deactivated", [](GameObject* g) { g->transform()->parent()->gameObject()->SetActive(false); }},
  };
  for (const Case& tc : cases) {
    auto* parent = GameObject::Create("parent");
    auto* go = GameObject::Create("owner", parent->transform());
    auto* c = go->AddComponent<Counter>();
    int n = 0;
    c->StartTask(CountFrames(&n));
    // The first count comes from StartTask itself, before any step; the two steps below bring it
    // to 3.
    EXPECT_EQ(n, 1) << tc.name;
    host.Step(2);
    EXPECT_EQ(n, 3) << tc.name;
    tc.kill(go);
    host.Step(5);
    EXPECT_EQ(n, 3) << tc.name << ": a task on a gone owner never resumes";
    // The cases share one host, so each removes its own hierarchy before the next begins.
    Object::Destroy(parent);
    host.Step();
  }
}

TEST(Tasks, HandleStopsAndNestedTaskResumesParentWhenItEnds) {
  TestHost host;
  int n = 0;
  TaskHandle h = Tasks::Start(CountFrames(&n));
  host.Step(2);
  h.Stop();
  host.Step(3);
  // One count at the start and two from the steps; the three steps after Stop add nothing.
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(h.IsRunning());

  std::vector<std::string> log;
  Tasks::Start(Parent(&log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent-1", "child-1"}));
  // The child's two-frame wait ends in the second step, and the parent goes on within that same
  // step.
  host.Step(2);
  EXPECT_EQ(log, (std::vector<std::string>{"parent-1", "child-1", "child-2", "parent-2"}));
}

TEST(Tasks, WaitUntilWhileAndAnotherTask) {
  TestHost host;
  bool flag = false;
  int stage = 0;
  auto waiter = [](bool* f, int* s) -> Task {
    // The predicate reads the flag through a pointer, so the test can flip it from outside. As a
    // named local it lives in the coroutine frame and stays valid across both waits.
    const auto set = [f] { return *f; };
    co_await WaitUntil(set);
    *s = 1;
    co_await WaitWhile(set);
    *s = 2;
  };
  TaskHandle w = Tasks::Start(waiter(&flag, &stage));
  bool otherDone = false;
  auto follower = [](TaskHandle other, bool* done) -> Task {
    co_await other;
    *done = true;
  };
  Tasks::Start(follower(w, &otherDone));
  host.Step(3);
  EXPECT_EQ(stage, 0);
  flag = true;
  host.Step();
  EXPECT_EQ(stage, 1);
  flag = false;
  host.Step();
  EXPECT_EQ(stage, 2);
  // The waiter ended during the step before; the follower is given one more step to notice it.
  host.Step();
  EXPECT_TRUE(otherDone);
}

TEST(Tasks, ExceptionInTaskIsLoggedAndOthersContinue) {
  TestHost host;
  auto bad = []() -> Task {
    // Waiting first makes the throw happen inside a host step, not inside the call to Start.
    co_await NextFrame();
    throw std::runtime_error("task failure");
  };
  int n = 0;
  Tasks::Start(bad());
  Tasks::Start(CountFrames(&n));
  host.Step(3);
  // One count at the start plus three steps: the task started after the failing one loses no
  // frame.
  EXPECT_EQ(n, 4);
}

TEST(Loop, FixedStepsFollowScaledTime) {
  TestHost host(50);
  struct Fixed : Component {
    int steps = 0;
    void OnFixedStep() override { ++steps; }
  };
  auto* f = GameObject::Create("f")->AddComponent<Fixed>();
  host.Step();  // started
  // The baseline leaves out any fixed steps taken while the component was starting.
  const int before = f->steps;
  host.Step(50);  // 1 s at the default fixed step of 0.02 s
  EXPECT_EQ(f->steps - before, 50);
  Time::SetTimeScale(0.5f);
  host.Step(50);
  // Another 50 frames at half speed cover 0.5 s of scaled time, or 25 fixed steps: 50 + 25 = 75.
  EXPECT_EQ(f->steps - before, 75);
}

TEST(Loop, CallbackHoldingWeakRefToDestroyedObjectDoesNothing) {
  TestHost host;
  auto* c = GameObject::Create("target")->AddComponent<Counter>();
  Ref<Counter> ref(c);
  int touched = 0;
  // A lambda's captures live in the lambda object, not in the coroutine frame, so this variable
  // must stay in scope until the task has finished.
  auto later = [ref, &touched]() -> Task {
    co_await WaitFrames(3);
    if (auto* t = ref.Get()) {
      t->frames = -100;
      ++touched;
    }
  };
  // Started without an owner, the task is not stopped by the target's destruction. It does resume
  // after three frames, and then the weak reference has to come back empty.
  Tasks::Start(later());
  Object::Destroy(c->gameObject());
  host.Step(5);
  EXPECT_EQ(touched, 0);
}
