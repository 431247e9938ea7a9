#pragma once
// Cooperative tasks: C++20 coroutines on the engine's scheduler.
//
//   Engine::Task Blink(Engine::Ref<Light> light) {
//     while (true) {
//       co_await Engine::WaitSeconds(0.5f);
//       if (auto* l = light.Get()) l->Toggle(); else co_return;
//     }
//   }
//   component->StartTask(Blink(light));
//
// The first step runs inside the start call. A task started on a component stops when the
// component's object is deactivated or destroyed; a stopped task never resumes. Waits:
// NextFrame, WaitFrames(n), WaitSeconds (scaled), WaitRealSeconds, EndOfFrame, WaitUntil,
// WaitWhile, another task (co_await handle) or a nested task (co_await SubTask()).
#include <coroutine>
#include <cstdint>
#include <queue>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Object.hpp"

namespace Engine {

// Tasks that await each other as nested tasks (co_await SubTask()) form one chain: a stop travels
// down it, a failure stops the tasks above, and no frame of the chain is freed while any task of it
// runs (a nested task may read its parent's locals).
struct TaskChain {
  int running = 0;
  std::vector<std::pair<int, std::coroutine_handle<>>> reclaim;  // (depth, frame) freed once idle
};

class TaskState {
 public:
  enum class Wait { None, Frames, ScaledTime, RealTime, EndOfFrame, Until, While, Task };
  std::coroutine_handle<> handle;
  Wait wait = Wait::None;
  std::int64_t frame = 0;       // Frames: resume at this frame; all waits: not before frame > sinceFrame
  std::int64_t sinceFrame = 0;
  double until = 0;             // ScaledTime / RealTime
  std::function<bool()> cond;   // Until / While
  std::shared_ptr<TaskState> awaited;
  Ref<Component> owner;
  bool owned = false;
  bool started = false;
  bool running = false;
  bool stopped = false;
  bool finished = false;
  std::uint32_t epoch = 0;      // bumped at each resume: older queue entries are stale
  std::uint64_t seq = 0;        // order of filing, for a deterministic resumption order
  std::vector<std::weak_ptr<TaskState>> waiters;
  std::shared_ptr<TaskChain> chain;
  std::weak_ptr<TaskState> parent;     // the task awaiting this one as a nested task
  std::shared_ptr<TaskState> child;    // the nested task this one awaits
  int depth = 0;                       // place in the chain, 0 at its top
  bool failed = false;                 // ended by an exception
  ~TaskState();
};

class Task {
 public:
  struct promise_type {
    std::shared_ptr<TaskState> state = std::make_shared<TaskState>();
    Task get_return_object() {
      state->handle = std::coroutine_handle<promise_type>::from_promise(*this);
      return Task(state);
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Task() = default;
  Task(Task&& o) noexcept : state_(std::move(o.state_)) {}
  Task& operator=(Task&& o) noexcept;
  Task(const Task&) = delete;
  ~Task();

  // Nested task: starts it on the current task's owner and resumes when it ends.
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<promise_type> parent);
  void await_resume() const noexcept {}

  std::shared_ptr<TaskState> Release() { return std::move(state_); }

 private:
  explicit Task(std::shared_ptr<TaskState> s) : state_(std::move(s)) {}
  std::shared_ptr<TaskState> state_;
};

class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::weak_ptr<TaskState> s) : state_(std::move(s)) {}
  bool IsRunning() const;
  void Stop();
  explicit operator bool() const { return IsRunning(); }

  bool await_ready() const noexcept { return !IsRunning(); }
  void await_suspend(std::coroutine_handle<Task::promise_type> h) const;
  void await_resume() const noexcept {}

 private:
  std::weak_ptr<TaskState> state_;
};

class Scheduler {
 public:
  static Scheduler& Get();
  // Starts an unowned task (it lives until it ends or is stopped through its handle).
  TaskHandle Start(Task task);
  TaskHandle StartOwned(Task task, Component* owner);
  void ResumeWaiting();   // frame phase "resumption of waiting tasks"
  void ResumeEndOfFrame();// after drawing
  void StopAll();
  size_t runningCount() const;
  // Stops the task and the nested tasks it awaits; frames go once no task of the chain runs.
  void Stop(const std::shared_ptr<TaskState>& st);

  // internal
  void Resume(const std::shared_ptr<TaskState>& st);
  void Finish(const std::shared_ptr<TaskState>& st);
  std::shared_ptr<TaskState> Adopt(std::shared_ptr<TaskState> st, Ref<Component> owner, bool owned);

 private:
  friend class Runtime;
  Scheduler() = default;
  // Waiting tasks are filed by what they wait for: timed waits in heaps (a long wait costs nothing
  // per frame), conditions polled each frame, end-of-frame waits in a list.
  struct Entry {
    double key;
    std::uint64_t seq;
    std::uint32_t epoch;
    std::shared_ptr<TaskState> st;
    bool operator>(const Entry& o) const { return key != o.key ? key > o.key : seq > o.seq; }
  };
  using Heap = std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>>;
  void File(const std::shared_ptr<TaskState>& st);
  void DrainDue(Heap& heap, double now, std::int64_t frame, std::vector<Entry>& batch);
  static bool Current(const Entry& e) { return e.epoch == e.st->epoch && !e.st->finished; }
  bool ConditionHolds(TaskState& st) const;
  static void Reclaim(TaskChain& chain);

  Heap frames_, scaled_, real_;
  std::vector<Entry> polled_, endOfFrame_, batch_;
  std::vector<std::weak_ptr<TaskState>> all_;
  std::uint64_t nextSeq_ = 0;
  int framesSinceCompact_ = 0;
};

namespace Tasks {
inline TaskHandle Start(Task t) { return Scheduler::Get().Start(std::move(t)); }
}

namespace detail {
template <class F>
struct SimpleWait {
  F setup;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Task::promise_type> h) { setup(*h.promise().state); }
  void await_resume() const noexcept {}
};
template <class F>
SimpleWait<F> MakeWait(F f) { return SimpleWait<F>{std::move(f)}; }
std::int64_t CurrentFrame();
double CurrentScaledTime();
double CurrentRealTime();
}  // namespace detail

inline auto WaitFrames(int frames) {
  return detail::MakeWait([frames](TaskState& st) {
    st.wait = TaskState::Wait::Frames;
    st.sinceFrame = detail::CurrentFrame();
    st.frame = st.sinceFrame + (frames < 1 ? 1 : frames);
  });
}
inline auto NextFrame() { return WaitFrames(1); }
inline auto WaitSeconds(float seconds) {
  return detail::MakeWait([seconds](TaskState& st) {
    st.wait = TaskState::Wait::ScaledTime;
    st.sinceFrame = detail::CurrentFrame();
    st.until = detail::CurrentScaledTime() + seconds;
  });
}
inline auto WaitRealSeconds(float seconds) {
  return detail::MakeWait([seconds](TaskState& st) {
    st.wait = TaskState::Wait::RealTime;
    st.sinceFrame = detail::CurrentFrame();
    st.until = detail::CurrentRealTime() + seconds;
  });
}
inline auto EndOfFrame() {
  return detail::MakeWait([](TaskState& st) {
    st.wait = TaskState::Wait::EndOfFrame;
    st.sinceFrame = detail::CurrentFrame();
  });
}
inline auto WaitUntil(std::function<bool()> cond) {
  return detail::MakeWait([c = std::move(cond)](TaskState& st) mutable {
    st.wait = TaskState::Wait::Until;
    st.sinceFrame = detail::CurrentFrame();
    st.cond = std::move(c);
  });
}
inline auto WaitWhile(std::function<bool()> cond) {
  return detail::MakeWait([c = std::move(cond)](TaskState& st) mutable {
    st.wait = TaskState::Wait::While;
    st.sinceFrame = detail::CurrentFrame();
    st.cond = std::move(c);
  });
}

}  // namespace Engine
