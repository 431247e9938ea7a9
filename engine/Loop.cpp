/*
 * Drives the frame: Run() measures real time and calls Step(), which takes input, posted work,
 * fixed steps, ticks and drawing through a fixed order. Pumps and tickables belong to the current
 * Runtime and are touched without a lock, while work from other threads enters through one
 * mutex-guarded queue. Pumps, ticks and posted work run inside Guarded(), so one that throws is
 * logged and the rest of its pass still runs.
 */
#include "engine/Loop.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Task.hpp"
#include "engine/Time.hpp"
#include "engine/input/Input.hpp"
#include "engine/World.hpp"
#include "engine/net/WebRequest.hpp"

namespace Engine {
namespace {
struct Pump {
  EventToken token;
  std::function<void()> fn;
};
// Pumps of one phase; removals during the pass leave empty slots, compacted after it.
struct PumpList {
  std::vector<Pump> items;
  // A depth, not a flag: if a pump causes the same phase to run again, only the outermost pass
  // compacts the list.
  int iterating = 0;
  bool holes = false;
};
struct LoopState {
  PumpList pumps[3];
  // Shared by the three phases and incremented before use, so 0 is not handed out and can mark an
  // empty slot.
  EventToken nextToken = 0;
  std::vector<Tickable*> tickables;
  bool tickHoles = false;
  double fixedAccumulator = 0;
};

// Work posted from other threads: process-wide, so that a thread never reaches into a runtime (which
// the main thread may be replacing). Never destroyed: threads may post while the process exits.
struct PostQueue {
  std::mutex mutex;
  std::vector<std::function<void()>> work;
};
PostQueue& Posted() {
  static PostQueue* q = new PostQueue();
  return *q;
}
// Looked up on each call instead of cached, so it follows the current runtime.
LoopState& L() { return Runtime::Current().Service<LoopState>(ServiceStage::Engine); }

void RunPumps(LoopPhase phase) {
  PumpList& list = L().pumps[static_cast<int>(phase)];
  ++list.iterating;
  // Index loop: pumps added during the pass run in it; removed ones are skipped.
  for (size_t i = 0; i < list.items.size(); ++i) {
    if (list.items[i].token == 0) continue;
    // The copy also keeps the callable valid when the pump adds another one and the vector
    // reallocates.
    auto fn = list.items[i].fn;  // a pump may remove itself
    Guarded("frame pump", fn);
  }
  if (--list.iterating == 0 && list.holes) {
    std::erase_if(list.items, [](const Pump& p) { return p.token == 0; });
    list.holes = false;
  }
}

}  // namespace

struct detail::TickableRegistry {
  static void Add(Tickable* t) {
    auto& st = L();
    t->index_ = st.tickables.size();
    st.tickables.push_back(t);
  }
  static void Remove(Tickable* t) {
    auto& st = L();
    // Clears the slot only if it holds this very object, so an index from another runtime's list
    // cannot wipe out a different entry.
    if (t->index_ < st.tickables.size() && st.tickables[t->index_] == t) {
      st.tickables[t->index_] = nullptr;
      st.tickHoles = true;
    }
  }
  template <class F>
  static void ForEach(F&& f);
};

template <class F>
void detail::TickableRegistry::ForEach(F&& f) {
  auto& st = L();
  // Goes by index because a tick may create tickables; they are appended and ticked in this same
  // pass.
  for (size_t i = 0; i < st.tickables.size(); ++i)
    if (Tickable* t = st.tickables[i]) Guarded("tick", [&] { f(t); });
  // Closes the gaps in order: [A, null, C] becomes [A, C] and C's index_ changes from 2 to 1.
  // Without that update Remove() would miss C's slot.
  if (st.tickHoles) {
    size_t w = 0;
    for (size_t r = 0; r < st.tickables.size(); ++r)
      if (Tickable* t = st.tickables[r]) {
        t->index_ = w;
        st.tickables[w++] = t;
      }
    st.tickables.resize(w);
    st.tickHoles = false;
  }
}

namespace {
void RunPosted() {
  std::vector<std::function<void()>> work;
  {
    PostQueue& q = Posted();
    std::lock_guard<std::mutex> lock(q.mutex);
    // Taking the whole batch lets the work run without the lock, so it may post again; what it
    // posts waits for the next frame.
    work.swap(q.work);
  }
  for (auto& fn : work) Guarded("main-thread work", fn);
}
}  // namespace

Tickable::Tickable() { detail::TickableRegistry::Add(this); }
Tickable::~Tickable() { detail::TickableRegistry::Remove(this); }

EventToken Loop::AddPump(LoopPhase phase, std::function<void()> fn) {
  auto& st = L();
  EventToken t = ++st.nextToken;
  st.pumps[static_cast<int>(phase)].items.push_back({t, std::move(fn)});
  return t;
}

void Loop::RemovePump(LoopPhase phase, EventToken token) {
  if (token == 0) return;
  PumpList& list = L().pumps[static_cast<int>(phase)];
  for (size_t i = 0; i < list.items.size(); ++i) {
    if (list.items[i].token != token) continue;
    // Erasing during a pass would shift later pumps down under the running index, and one would be
    // skipped.
    if (list.iterating > 0) {
      list.items[i].token = 0;
      list.items[i].fn = nullptr;
      list.holes = true;
    } else {
      list.items.erase(list.items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return;
  }
}

void Loop::PostToMainThread(std::function<void()> fn) {
  PostQueue& q = Posted();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.work.push_back(std::move(fn));
}

Event<>& Loop::beforeFrame() {
  static Event<> ev;
  return ev;
}

void Loop::Step(double unscaledDelta) {
  auto& st = L();
  World& world = World::Get();
  Scheduler& sched = Scheduler::Get();

  beforeFrame().Raise();
  Time::BeginFrame(unscaledDelta);

  Input::ProcessFrame();
  RunPumps(LoopPhase::Input);
  RunPosted();
  WebRequest::PollAll();
  RunPumps(LoopPhase::Completions);

  st.fixedAccumulator += Time::deltaTime();
  const double fixed = Time::fixedDeltaTime();
  // Runs at most 8 steps a frame; the 1e-9 absorbs rounding when the sum falls just short of a
  // step. With a step of 0.02, an accumulated 0.05 gives two steps and carries 0.01 over. An
  // accumulated 0.5 uses 0.16 in eight steps, and the remaining 0.34 is dropped below.
  for (int i = 0; i < 8 && st.fixedAccumulator + 1e-9 >= fixed; ++i) {
    st.fixedAccumulator -= fixed;
    Time::AdvanceFixed();
    world.RunFixedStep();
    detail::TickableRegistry::ForEach([](Tickable* t) { t->PhysicsTick(); });
  }
  if (st.fixedAccumulator > fixed) st.fixedAccumulator = 0;  // do not spiral after a long frame

  world.RunStarts();
  world.RunFrame();
  detail::TickableRegistry::ForEach([](Tickable* t) { t->FrameTick(); });
  sched.ResumeWaiting();
  world.RunLateFrame();
  RunPumps(LoopPhase::Draw);
  sched.ResumeEndOfFrame();
  world.FlushDestroyed();
  SceneManager::ProcessPending();
}

void Loop::Run(const RunOptions& options) {
  using clock = std::chrono::steady_clock;
  const double start = Time::realtimeSinceStartup();
  double last = start;
  std::int64_t frames = 0;
  while (!Application::isQuitting()) {
    if (options.maxFrames >= 0 && frames >= options.maxFrames) break;
    if (options.maxSeconds >= 0 && Time::realtimeSinceStartup() - start >= options.maxSeconds) break;
    auto frameStart = clock::now();
    double now = Time::realtimeSinceStartup();
    // The first frame has no predecessor, so it gets one nominal frame time, such as 1/60 s at a
    // target of 60. The max() avoids dividing by a rate of 0.
    double dt = frames == 0 ? 1.0 / std::max(1, Time::targetFrameRate()) : now - last;
    last = now;
    Step(dt);
    ++frames;
    int fps = Time::targetFrameRate();
    // Sleeps off the rest of the budget: at 50 fps a frame that took 5 ms waits about 15 ms. A
    // rate of 0 or less runs without a cap.
    if (fps > 0) {
      auto budget = std::chrono::duration<double>(1.0 / fps);
      auto spent = clock::now() - frameStart;
      if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
  }
  // Reached after a frame or time limit as well as after a quit request.
  World::Get().BroadcastQuit();
  Application::quitting().Raise();
}

}  // namespace Engine
