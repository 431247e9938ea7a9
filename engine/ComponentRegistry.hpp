#pragma once
// Per-type lists of live components, so that systems (the renderer, ray casts, audio) walk the
// components they handle instead of every object.
//
// A component type opts in by deriving from Registered<T>: the component is listed while it is
// enabled in an active hierarchy (from its OnEnable to its OnDisable, which the world calls on
// deactivation and destruction alike) and never after its destructor. Types that override
// OnEnable/OnDisable call Registered<T>'s versions first.
//
//   class MeshRenderer : public Registered<MeshRenderer> { ... };
//   for (MeshRenderer* r : ComponentRegistry<MeshRenderer>::items()) ...
//
// The list's order is not stable (removal moves the last entry into the hole); systems that need
// an order sort what they take. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Object.hpp"

namespace Engine {

template <class T>
class ComponentRegistry {
 public:
  static const std::vector<T*>& items() { return list(); }
  static std::size_t size() { return list().size(); }

 private:
  template <class U>
  friend class Registered;
  // Leaked on purpose: components destroyed during process teardown may still remove themselves.
  static std::vector<T*>& list() {
    static auto* v = new std::vector<T*>();
    return *v;
  }
};

template <class T>
class Registered : public Component {
 public:
  ~Registered() override { Unlist(); }
  void OnEnable() override { List(); }
  void OnDisable() override { Unlist(); }
  bool listed() const { return index_ >= 0; }

 private:
  void List() {
    if (index_ >= 0) return;
    auto& v = ComponentRegistry<T>::list();
    index_ = static_cast<std::int32_t>(v.size());
    v.push_back(static_cast<T*>(this));
  }
  void Unlist() {
    if (index_ < 0) return;
    auto& v = ComponentRegistry<T>::list();
    const auto i = static_cast<std::size_t>(index_);
    T* last = v.back();
    v[i] = last;
    static_cast<Registered*>(last)->index_ = index_;
    v.pop_back();
    index_ = -1;
  }
  std::int32_t index_ = -1;
};

}  // namespace Engine
