/*
 * Runs coroutines as tasks: Resume enters a coroutine until its next co_await, which records the
 * wait in the TaskState, and then File queues that state or Finish ends it. ResumeWaiting and
 * ResumeEndOfFrame later pick the due entries and call Resume again. Queue entries aren't removed
 * when they go out of date; a changed epoch or the finished flag marks them stale. Once started, a
 * frame belongs to the scheduler and is freed through its TaskChain, at a moment when no task of
 * that chain runs.
 */
#include "engine/Task.hpp"

#include <algorithm>

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"

namespace Engine {

namespace detail {
std::int64_t CurrentFrame() { return Time::frameCount(); }
double CurrentScaledTime() { return Time::timeAsDouble(); }
double CurrentRealTime() { return Time::realtimeSinceStartup(); }
}  // namespace detail

TaskState::~TaskState() = default;

void Task::promise_type::unhandled_exception() {
  Debug::LogException(std::current_exception(), "task");
  state->failed = true;
}

Task& Task::operator=(Task&& o) noexcept {
  if (this != &o) {
    if (state_ && !state_->started && state_->handle) state_->handle.destroy();
    state_ = std::move(o.state_);
  }
  return *this;
}

Task::~Task() {
  // A task that was never started still owns its frame.
  if (state_ && !state_->started && state_->handle) {
    auto h = state_->handle;
    state_->handle = {};
    h.destroy();
  }
}

bool Task::await_suspend(std::coroutine_handle<promise_type> parent) {
  auto& ps = parent.promise().state;
  // Release empties this Task, so its destructor won't free the frame the scheduler now runs. An
  // empty or already started task gives null, and the parent simply goes on.
  auto child = Scheduler::Get().Adopt(Release(), ps->owner, ps->owned);
  if (!child) return false;
  // Replaces the fresh chain from Adopt, and has to happen before the first step: the parent
  // counts as running in this chain, so a child that ends at once has its frame queued, not freed
  // under the parent.
  child->chain = ps->chain;
  child->parent = ps;
  child->depth = ps->depth + 1;
  ps->child = child;
  Scheduler::Get().Resume(child);
  if (ps->stopped) return true;  // the child failed or stopped this task: it ends when it suspends
  if (child->finished) {
    ps->child.reset();
    return false;  // ended in its first step: go on at once
  }
  ps->wait = TaskState::Wait::Task;
  ps->sinceFrame = Time::frameCount();
  ps->awaited = child;
  child->waiters.push_back(ps);
  return true;
}

bool TaskHandle::IsRunning() const {
  auto s = state_.lock();
  return s && !s->finished && !s->stopped;
}

void TaskHandle::Stop() {
  if (auto s = state_.lock()) Scheduler::Get().Stop(s);
}

// Awaiting a handle makes no chain link: this task goes on when the other ends, even by a stop or
// an exception, and stopping this one leaves the other running.
void TaskHandle::await_suspend(std::coroutine_handle<Task::promise_type> h) const {
  auto& ps = h.promise().state;
  auto other = state_.lock();
  ps->wait = TaskState::Wait::Task;
  ps->sinceFrame = Time::frameCount();
  ps->awaited = other;
  if (other) other->waiters.push_back(ps);
}

// ---------------------------------------------------------------------------------------------

Scheduler& Scheduler::Get() { return Runtime::Current().scheduler(); }

std::shared_ptr<TaskState> Scheduler::Adopt(std::shared_ptr<TaskState> st, Ref<Component> owner, bool owned) {
  if (!st || !st->handle || st->started) return nullptr;
  st->started = true;
  if (!st->chain) st->chain = std::make_shared<TaskChain>();
  st->owner = owner;
  st->owned = owned;
  if (owned) {
    if (Component* c = owner.Get()) {
      auto& list = c->tasks_;
      if (list.size() >= 16) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](auto& w) {
                                    auto s = w.lock();
                                    return !s || s->finished;
                                  }),
                   list.end());
      }
      list.push_back(st);
    }
  }
  all_.push_back(st);
  return st;
}

TaskHandle Scheduler::Start(Task task) {
  auto st = Adopt(task.Release(), nullptr, false);
  if (!st) return {};
  Resume(st);
  return TaskHandle(st);
}

TaskHandle Scheduler::StartOwned(Task task, Component* owner) {
  if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy() || owner->IsDestroyed()) {
    Debug::LogWarning(Format("Task could not be started because the object {0} is inactive",
                             owner && owner->gameObject() ? owner->gameObject()->name : std::string("(none)")));
    return {};  // the Task's destructor frees the frame
  }
  auto st = Adopt(task.Release(), Ref<Component>(owner), true);
  if (!st) return {};
  Resume(st);
  return TaskHandle(st);
}

void Scheduler::Resume(const std::shared_ptr<TaskState>& st) {
  // A coroutine that is running can't be resumed again, so a call from inside its own step does
  // nothing.
  if (st->finished || st->running) return;
  if (st->stopped) {
    Finish(st);
    return;
  }
  if (st->owned) {
    Component* c = st->owner.Get();
    if (!c || !c->gameObject() || !c->gameObject()->activeInHierarchy()) {
      Stop(st);
      return;
    }
  }
  // Makes entries filed for the last wait stale, so a task woken through waiters isn't resumed
  // again by its leftover entry in polled_.
  ++st->epoch;
  st->wait = TaskState::Wait::None;
  st->cond = nullptr;
  st->awaited.reset();
  st->child.reset();
  const std::shared_ptr<TaskChain> chain = st->chain;
  const std::coroutine_handle<> h = st->handle;
  st->running = true;
  ++chain->running;
  h.resume();
  --chain->running;
  st->running = false;
  // Only marks the parents; ending them follows from Finish. With depths 0, 1 and 2, a failure at
  // 2 marks 1 and 0, Finish wakes 1, Resume finds it stopped and finishes it, and the same then
  // happens to 0.
  if (st->failed) {
    // A failed nested task takes the tasks awaiting it down with it.
    for (auto p = st->parent.lock(); p; p = p->parent.lock()) p->stopped = true;
  }
  if (st->finished) {
  } else if (h.done() || st->stopped || st->failed) {
    Finish(st);
  } else if (st->wait != TaskState::Wait::Task || !st->awaited || !st->awaited->finished) {
    File(st);
  } else {
    Resume(st);  // the awaited task ended while this one was still running
  }
  if (chain->running == 0 && !chain->reclaim.empty()) Reclaim(*chain);
}

void Scheduler::Reclaim(TaskChain& chain) {
  // Nested tasks first: a frame's locals may refer to its parent's.
  auto frames = std::move(chain.reclaim);
  // The list was moved out first because destroying a frame runs its locals' destructors, which
  // may stop tasks and queue more frames.
  chain.reclaim.clear();
  std::stable_sort(frames.begin(), frames.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (auto& [depth, h] : frames) h.destroy();
}

void Scheduler::Stop(const std::shared_ptr<TaskState>& st) {
  if (!st || st->finished) return;
  std::vector<std::shared_ptr<TaskState>> down;
  // The whole way down is marked before anything is finished. Finishing a child wakes its parent,
  // and the mark makes Resume end that parent instead of letting it run on. Tasks above st aren't
  // marked, so a parent awaiting st continues.
  for (auto t = st; t && !t->finished; t = t->child) {
    t->stopped = true;
    down.push_back(t);
  }
  // Innermost first; a running task ends when it next suspends.
  for (auto it = down.rbegin(); it != down.rend(); ++it)
    if (!(*it)->running) Finish(*it);
}

void Scheduler::File(const std::shared_ptr<TaskState>& st) {
  Entry e{0, st->seq = ++nextSeq_, st->epoch, st};
  switch (st->wait) {
    case TaskState::Wait::Frames: e.key = static_cast<double>(st->frame); frames_.push(std::move(e)); break;
    case TaskState::Wait::ScaledTime: e.key = st->until; scaled_.push(std::move(e)); break;
    case TaskState::Wait::RealTime: e.key = st->until; real_.push(std::move(e)); break;
    case TaskState::Wait::EndOfFrame: endOfFrame_.push_back(std::move(e)); break;
    default: polled_.push_back(std::move(e)); break;
  }
}

void Scheduler::Finish(const std::shared_ptr<TaskState>& st) {
  if (st->finished) return;
  st->finished = true;
  st->cond = nullptr;
  st->awaited.reset();
  st->child.reset();
  if (st->handle) {
    auto h = st->handle;
    st->handle = {};
    if (st->chain) {
      st->chain->reclaim.emplace_back(st->depth, h);
      if (st->chain->running == 0) Reclaim(*st->chain);
    } else {
      h.destroy();
    }
  }
  // Tasks waiting for this one go on at once (a nested task's parent continues in the same frame).
  auto waiters = std::move(st->waiters);
  // A waiter still in its own step is skipped; Resume checks awaited->finished once that step
  // suspends. One marked stopped gets finished there instead of running.
  for (auto& w : waiters)
    if (auto ws = w.lock())
      if (ws->wait == TaskState::Wait::Task && !ws->finished && !ws->running) Resume(ws);
}

bool Scheduler::ConditionHolds(TaskState& st) const {
  switch (st.wait) {
    case TaskState::Wait::Until: {
      // r starts as still waiting, here and in While, so a condition that gives no result doesn't
      // release the task. An empty function does release it in both cases.
      bool r = false;
      Guarded("task condition", [&] { r = !st.cond || st.cond(); });
      return r;
    }
    case TaskState::Wait::While: {
      bool r = true;
      Guarded("task condition", [&] { r = st.cond && st.cond(); });
      return !r;
    }
    case TaskState::Wait::Task: return !st.awaited || st.awaited->finished;
    default: return true;
  }
}

void Scheduler::DrainDue(Heap& heap, double now, std::int64_t frame, std::vector<Entry>& batch) {
  constexpr double eps = 1e-6;  // 30 frames of 1/60 s add up to a hair below 0.5
  std::vector<Entry> notYet;    // due, but filed during this frame: every wait lasts a frame at least
  while (!heap.empty() && heap.top().key <= now + eps) {
    Entry e = heap.top();
    heap.pop();
    if (!Current(e)) continue;
    // A zero-second wait filed in frame 10 is due at once, but a drain in that frame sets it aside
    // and it runs in frame 11.
    if (e.st->sinceFrame >= frame)
      notYet.push_back(std::move(e));
    else
      batch.push_back(std::move(e));
  }
  // Put back only after the loop, which would otherwise pop the same entries forever.
  for (auto& e : notYet) heap.push(std::move(e));
}

void Scheduler::ResumeWaiting() {
  const std::int64_t frame = Time::frameCount();
  std::vector<Entry> batch = std::move(batch_);
  batch.clear();
  DrainDue(frames_, static_cast<double>(frame), frame, batch);
  DrainDue(scaled_, Time::timeAsDouble(), frame, batch);
  DrainDue(real_, Time::realtimeSinceStartup(), frame, batch);
  size_t keep = 0;
  for (size_t i = 0; i < polled_.size(); ++i) {
    Entry& e = polled_[i];
    if (!Current(e)) continue;
    if (e.st->sinceFrame < frame && (e.st->stopped || ConditionHolds(*e.st)))
      batch.push_back(std::move(e));
    else
      polled_[keep++] = std::move(e);
  }
  polled_.resize(keep);
  // Brings the three heaps and the polled list into filing order: a timed wait with seq 5 goes
  // before a frame wait with seq 7. Resuming starts only now, so waits filed by these steps aren't
  // in this batch.
  std::sort(batch.begin(), batch.end(), [](const Entry& a, const Entry& b) { return a.seq < b.seq; });
  // An earlier step may have stopped or resumed a later entry's task, so each is checked again.
  for (auto& e : batch)
    if (Current(e) && !e.st->running) Resume(e.st);
  batch.clear();
  batch_ = std::move(batch);

  if (++framesSinceCompact_ >= 300) {
    framesSinceCompact_ = 0;
    all_.erase(std::remove_if(all_.begin(), all_.end(),
                              [](auto& w) {
                                auto s = w.lock();
                                return !s || s->finished;
                              }),
               all_.end());
  }
}

void Scheduler::ResumeEndOfFrame() {
  if (endOfFrame_.empty()) return;
  // A task that waits for EndOfFrame again files into the emptied member and so runs at the next
  // call, not in this loop.
  auto list = std::move(endOfFrame_);
  endOfFrame_.clear();
  for (auto& e : list)
    if (Current(e) && !e.st->running) Resume(e.st);
}

void Scheduler::StopAll() {
  auto all = std::move(all_);
  all_.clear();
  for (auto& w : all)
    if (auto st = w.lock()) Stop(st);
  frames_ = Heap{};
  scaled_ = Heap{};
  real_ = Heap{};
  polled_.clear();
  endOfFrame_.clear();
}

// Counts nested tasks on their own, and a stopped task until it is finished.
size_t Scheduler::runningCount() const {
  return static_cast<size_t>(std::count_if(all_.begin(), all_.end(), [](auto& w) {
    auto s = w.lock();
    return s && !s->finished;
  }));
}

// ---------------------------------------------------------------------------------------------
// Component task helpers

TaskHandle Component::StartTask(Task task) { return Scheduler::Get().StartOwned(std::move(task), this); }

void Component::StopAllTasks() {
  // Moved out first, since a stop can run destructors or waiting tasks that start tasks here and
  // change tasks_.
  auto list = std::move(tasks_);
  tasks_.clear();
  for (auto& w : list)
    if (auto st = w.lock()) Scheduler::Get().Stop(st);
}

}  // namespace Engine
