#pragma once
// Engine::Event<Args...>: subscribe with a callable, unsubscribe with the returned token.
// Raising iterates a snapshot: a handler added during a raise joins from the next raise, a handler
// removed during a raise (itself or another) is not called after its removal. Exceptions thrown by a
// handler are logged and the raise goes on.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

using EventToken = std::uint64_t;

namespace detail {
void ReportHandlerException(std::exception_ptr e, const char* where);
}

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() { Clear(); }

  EventToken Subscribe(Handler h) { return Add(std::move(h), nullptr); }
  EventToken operator+=(Handler h) { return Subscribe(std::move(h)); }

  // A handler bound to a weak handle (anything with Get() returning a pointer, such as Ref<T>):
  // it is called with the target while the target exists and dropped at the first raise after the
  // target is gone.
  template <class WeakHandle, class F>
  EventToken SubscribeFor(WeakHandle target, F f) {
    return Add(
        [target, f = std::move(f)](Args... args) {
          if (auto* t = target.Get()) f(t, args...);
        },
        [target] { return target.Get() != nullptr; });
  }

  // Removes the handler of the token; an unknown or zero token is ignored.
  bool Unsubscribe(EventToken token) { return state_->Remove(token); }
  void operator-=(EventToken token) { Unsubscribe(token); }

  void Clear() {
    for (auto& e : state_->entries) e->alive = false;
    state_->entries.clear();
  }

  size_t Count() const { return state_->entries.size(); }
  bool Empty() const { return state_->entries.empty(); }

  void Raise(Args... args) const {
    if (state_->entries.empty()) return;
    // Snapshot: shared ownership keeps a handler alive while it runs even if it unsubscribes, and
    // the state alive even if a handler destroys the event.
    const std::shared_ptr<State> st = state_;
    auto snapshot = st->entries;
    bool gone = false;
    for (auto& e : snapshot) {
      if (!e->alive) continue;
      if (e->bound && !e->bound()) {
        e->alive = false;
        gone = true;
        continue;
      }
      try {
        e->fn(args...);
      } catch (...) {
        detail::ReportHandlerException(std::current_exception(), "Event handler");
      }
    }
    if (gone) std::erase_if(st->entries, [](auto& e) { return !e->alive; });
  }
  void operator()(Args... args) const { Raise(args...); }

  // Removes the token's handler if the event still exists: what a connection that may outlive the
  // event holds.
  std::function<void()> Unsubscriber(EventToken token) const {
    return [weak = std::weak_ptr<State>(state_), token] {
      if (auto st = weak.lock()) st->Remove(token);
    };
  }

 private:
  struct Entry {
    EventToken token = 0;
    bool alive = true;
    Handler fn;
    std::function<bool()> bound;  // false once the handler's target is gone
  };
  // Shared with connections, which hold it weakly: a subscriber may outlive the event.
  struct State {
    std::vector<std::shared_ptr<Entry>> entries;
    bool Remove(EventToken token) {
      for (auto it = entries.begin(); it != entries.end(); ++it) {
        if ((*it)->token == token) {
          (*it)->alive = false;
          entries.erase(it);
          return true;
        }
      }
      return false;
    }
  };
  EventToken Add(Handler h, std::function<bool()> bound) {
    if (!h) return 0;
    auto e = std::make_shared<Entry>();
    e->token = ++nextToken_;
    e->fn = std::move(h);
    e->bound = std::move(bound);
    state_->entries.push_back(std::move(e));
    return state_->entries.back()->token;
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
  inline static EventToken nextToken_ = 0;
};

// Owns subscriptions and removes them when it is destroyed (for members of objects that subscribe).
// It may outlive the events it subscribed to.
class Subscriptions {
 public:
  Subscriptions() = default;
  Subscriptions(const Subscriptions&) = delete;
  Subscriptions& operator=(const Subscriptions&) = delete;
  ~Subscriptions() { Reset(); }

  template <class Ev, class F>
  EventToken Add(Ev& ev, F&& f) {
    EventToken t = ev.Subscribe(std::forward<F>(f));
    undo_.push_back(ev.Unsubscriber(t));
    return t;
  }
  // A handler called with the target while it exists (see Event::SubscribeFor).
  template <class Ev, class WeakHandle, class F>
  EventToken AddFor(Ev& ev, WeakHandle target, F&& f) {
    EventToken t = ev.SubscribeFor(std::move(target), std::forward<F>(f));
    undo_.push_back(ev.Unsubscriber(t));
    return t;
  }
  void Reset() {
    auto u = std::move(undo_);
    undo_.clear();
    for (auto& f : u) f();
  }

 private:
  std::vector<std::function<void()>> undo_;
};

}  // namespace Engine
