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

  EventToken Subscribe(Handler h) {
    if (!h) return 0;
    auto e = std::make_shared<Entry>();
    e->token = ++nextToken_;
    e->fn = std::move(h);
    entries_.push_back(std::move(e));
    return entries_.back()->token;
  }
  EventToken operator+=(Handler h) { return Subscribe(std::move(h)); }

  // Removes the handler of the token; an unknown or zero token is ignored.
  bool Unsubscribe(EventToken token) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->token == token) {
        (*it)->alive = false;
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }
  void operator-=(EventToken token) { Unsubscribe(token); }

  void Clear() {
    for (auto& e : entries_) e->alive = false;
    entries_.clear();
  }

  size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

  void Raise(Args... args) const {
    if (entries_.empty()) return;
    // Snapshot: shared ownership keeps a handler alive while it runs even if it unsubscribes.
    auto snapshot = entries_;
    for (auto& e : snapshot) {
      if (!e->alive) continue;
      try {
        e->fn(args...);
      } catch (...) {
        detail::ReportHandlerException(std::current_exception(), "Event handler");
      }
    }
  }
  void operator()(Args... args) const { Raise(args...); }

 private:
  struct Entry {
    EventToken token = 0;
    bool alive = true;
    Handler fn;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  inline static EventToken nextToken_ = 0;
};

// Owns subscriptions and removes them when it is destroyed (for members of objects that subscribe).
class Subscriptions {
 public:
  Subscriptions() = default;
  Subscriptions(const Subscriptions&) = delete;
  Subscriptions& operator=(const Subscriptions&) = delete;
  ~Subscriptions() { Reset(); }

  template <class Ev, class F>
  EventToken Add(Ev& ev, F&& f) {
    EventToken t = ev.Subscribe(std::forward<F>(f));
    Ev* p = &ev;
    undo_.push_back([p, t] { p->Unsubscribe(t); });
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
