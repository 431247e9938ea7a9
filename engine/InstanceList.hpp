#pragma once
// Every live instance of a type, kept by the instances themselves: a member InstanceList<T> adds its
// owner on construction and removes it on destruction, both in constant time (removal moves the
// last instance into the gap, so the order is not the creation order).
//
//   class TextMesh : public Component {
//     InstanceList<TextMesh> instances_{this};
//   };
//   InstanceList<TextMesh>::ForEach([](TextMesh* t) { ... });
#include <cstddef>
#include <vector>

namespace Engine {

template <class T>
class InstanceList {
 public:
  explicit InstanceList(T* owner) : owner_(owner), index_(List().size()) { List().push_back(this); }
  ~InstanceList() {
    auto& list = List();
    InstanceList* last = list.back();
    list[index_] = last;
    last->index_ = index_;
    list.pop_back();
  }
  InstanceList(const InstanceList&) = delete;
  InstanceList& operator=(const InstanceList&) = delete;

  // Calls f with each instance; f must not create or destroy instances of T.
  template <class F>
  static void ForEach(F&& f) {
    for (InstanceList* entry : List()) f(entry->owner_);
  }
  static std::size_t count() { return List().size(); }

 private:
  static std::vector<InstanceList*>& List() {
    static auto* list = new std::vector<InstanceList*>();  // never destroyed: instances may outlive statics
    return *list;
  }
  T* owner_;
  std::size_t index_;
};

}  // namespace Engine
