#include "engine/Task.hpp"

#include <algorithm>

#include "engine/Log.hpp"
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
  auto child = Scheduler::Get().Adopt(Release(), ps->owner, ps->owned);
  if (!child) return false;
  Scheduler::Get().Resume(child);
  if (child->finished) return false;  // ended in its first step: go on at once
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
  auto s = state_.lock();
  if (!s || s->finished) return;
  s->stopped = true;
  if (!s->running) Scheduler::Get().Finish(s);
}

void TaskHandle::await_suspend(std::coroutine_handle<Task::promise_type> h) const {
  auto& ps = h.promise().state;
  auto other = state_.lock();
  ps->wait = TaskState::Wait::Task;
  ps->sinceFrame = Time::frameCount();
  ps->awaited = other;
  if (other) other->waiters.push_back(ps);
}

// ---------------------------------------------------------------------------------------------

Scheduler& Scheduler::Get() {
  static Scheduler* s = new Scheduler();
  return *s;
}

std::shared_ptr<TaskState> Scheduler::Adopt(std::shared_ptr<TaskState> st, Ref<Component> owner, bool owned) {
  if (!st || !st->handle || st->started) return nullptr;
  st->started = true;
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
  tasks_.push_back(st);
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
  if (st->finished || st->running) return;
  if (st->stopped) {
    Finish(st);
    return;
  }
  if (st->owned) {
    Component* c = st->owner.Get();
    if (!c || !c->gameObject() || !c->gameObject()->activeInHierarchy()) {
      st->stopped = true;
      Finish(st);
      return;
    }
  }
  st->wait = TaskState::Wait::None;
  st->cond = nullptr;
  st->awaited.reset();
  st->running = true;
  st->handle.resume();
  st->running = false;
  if (st->handle.done() || st->stopped) Finish(st);
}

void Scheduler::Finish(const std::shared_ptr<TaskState>& st) {
  if (st->finished) return;
  st->finished = true;
  st->cond = nullptr;
  st->awaited.reset();
  if (st->handle) {
    auto h = st->handle;
    st->handle = {};
    h.destroy();
  }
  // Tasks waiting for this one go on at once (a nested task's parent continues in the same frame).
  auto waiters = std::move(st->waiters);
  for (auto& w : waiters)
    if (auto ws = w.lock())
      if (ws->wait == TaskState::Wait::Task && !ws->finished && !ws->running) Resume(ws);
}

bool Scheduler::Due(TaskState& st) const {
  const auto frame = Time::frameCount();
  if (frame <= st.sinceFrame) return false;
  constexpr double eps = 1e-6;
  switch (st.wait) {
    case TaskState::Wait::None: return true;
    case TaskState::Wait::Frames: return frame >= st.frame;
    case TaskState::Wait::ScaledTime: return Time::timeAsDouble() + eps >= st.until;
    case TaskState::Wait::RealTime: return Time::realtimeSinceStartup() + eps >= st.until;
    case TaskState::Wait::EndOfFrame: return false;
    case TaskState::Wait::Until: {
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
  }
  return false;
}

void Scheduler::ResumeWaiting() {
  ++iterating_;
  // Index loop: tasks started during the pass are appended and have already made their first step.
  for (size_t i = 0; i < tasks_.size(); ++i) {
    auto st = tasks_[i];
    if (st->finished || st->running) continue;
    if (st->stopped) {
      Finish(st);
      continue;
    }
    if (Due(*st)) Resume(st);
  }
  --iterating_;
  if (iterating_ == 0) {
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](auto& s) { return s->finished; }), tasks_.end());
  }
}

void Scheduler::ResumeEndOfFrame() {
  for (size_t i = 0; i < tasks_.size(); ++i) {
    auto st = tasks_[i];
    if (st->wait == TaskState::Wait::EndOfFrame && !st->finished && !st->running) {
      if (st->stopped)
        Finish(st);
      else
        Resume(st);
    }
  }
}

void Scheduler::StopAll() {
  auto all = tasks_;
  for (auto& st : all) {
    st->stopped = true;
    if (!st->running) Finish(st);
  }
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](auto& s) { return s->finished; }), tasks_.end());
}

size_t Scheduler::runningCount() const {
  return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](auto& s) { return !s->finished; }));
}

// ---------------------------------------------------------------------------------------------
// Component task helpers

TaskHandle Component::StartTask(Task task) { return Scheduler::Get().StartOwned(std::move(task), this); }

void Component::StopAllTasks() {
  auto list = std::move(tasks_);
  tasks_.clear();
  for (auto& w : list)
    if (auto st = w.lock()) TaskHandle(st).Stop();
}

}  // namespace Engine
