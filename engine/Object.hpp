#pragma once
// Scene objects, transforms, components, weak handles and object templates.
//
// Every engine object has a never-reused instance id and a slot in the object table; a `Ref<T>`
// (slot plus generation) is the only way to refer to an object across frames: it tests as gone as
// soon as the object is destroyed, even before the memory is released at the end of the frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/Math.hpp"

namespace Engine {

class GameObject;
class Transform;
class Component;
class World;
class TaskState;
class Task;
class TaskHandle;

using InstanceId = std::int64_t;

class Object {
 public:
  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  InstanceId GetInstanceID() const { return id_; }
  // True once Destroy() was called on the object or an object above it (the memory goes at the
  // end of the frame).
  bool IsDestroyed() const { return destroyed_; }
  // True while the object is being torn down: its hierarchy can no longer change.
  bool IsBeingDestroyed() const { return blocked_; }

  std::string name;

  std::uint32_t slot() const { return slot_; }
  std::uint32_t generation() const { return gen_; }

  // Destroys a game object (with its children) or a component at the end of the frame.
  static void Destroy(Object* obj);
  // Destroys at once; for tests and the engine's own teardown.
  static void DestroyImmediate(Object* obj);

 protected:
  friend class World;
  bool destroyed_ = false;
  bool destroyRequested_ = false;  // Destroy() was called on this very object
  bool blocked_ = false;           // teardown runs: no re-parenting, no new children

 private:
  InstanceId id_;
  std::uint32_t slot_;
  std::uint32_t gen_;
};

namespace detail {
Object* LookupSlot(std::uint32_t slot, std::uint32_t gen);

// Slot and generation of an object, resolved whether or not it is marked destroyed: the engine's
// own teardown holds these instead of raw pointers while hooks run.
struct ObjectHandle {
  std::uint32_t slot = 0;
  std::uint32_t gen = 0;
  ObjectHandle() = default;
  explicit ObjectHandle(const Object* o) : slot(o->slot()), gen(o->generation()) {}
  Object* Lookup() const { return gen ? LookupSlot(slot, gen) : nullptr; }
};
}  // namespace detail

// Weak handle to an engine object: id plus generation. Get() is null once the object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* obj) {
    if (obj && !obj->IsDestroyed()) {
      slot_ = obj->slot();
      gen_ = obj->generation();
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : slot_(o.slot_), gen_(o.gen_) {}

  T* Get() const {
    if (gen_ == 0) return nullptr;
    Object* o = detail::LookupSlot(slot_, gen_);
    if (!o || o->IsDestroyed()) return nullptr;
    return static_cast<T*>(o);
  }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsAlive() const { return Get() != nullptr; }
  void Reset() { slot_ = gen_ = 0; }
  bool operator==(const Ref& o) const { return slot_ == o.slot_ && gen_ == o.gen_; }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  template <class U>
  friend class Ref;
  std::uint32_t slot_ = 0;
  std::uint32_t gen_ = 0;
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // Starts a cooperative task owned by this component: its first step runs inside this call; it
  // stops when the component's object is deactivated or destroyed, or through the handle.
  TaskHandle StartTask(Task task);
  void StopAllTasks();

  // Lifecycle hooks.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnFrame() {}
  virtual void OnFixedStep() {}
  virtual void OnLateFrame() {}
  virtual void OnPause(bool paused) {}
  virtual void OnFocus(bool focused) {}
  virtual void OnQuit() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class World;
  friend class Scheduler;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;   // OnCreate ran
  bool started_ = false;   // OnStart ran
  bool live_ = false;      // enabled and in an active hierarchy: receives frame hooks
  std::uint8_t hooks_ = 0x7;  // which per-frame hooks the type overrides (frame, late, fixed)
  std::int32_t listIndex_[3] = {-1, -1, -1};
  std::vector<std::weak_ptr<TaskState>> tasks_;
};

void DontDestroyOnLoad(GameObject* obj);

class Transform {
 public:
  explicit Transform(GameObject* owner) : gameObject_(owner) {}
  virtual ~Transform() = default;
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return gameObject_; }
  Transform* parent() const { return parent_; }
  // Reparents; with worldPositionStays the world placement is kept, else the local values.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(-1); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  Transform* Find(const std::string& childName) const;  // direct children only
  Transform* root();
  bool IsChildOf(const Transform* other) const;

  // Local placement. Setting a value marks this transform and its children for a new world matrix;
  // world values are computed once per change and cached.
  const Vector3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p);
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& r);
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s);

  Vector3 localEulerAngles() const { return Math::EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Math::Euler(e)); }

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  Vector3 position() const { return Vector3(localToWorldMatrix()[3]); }
  void SetPosition(const Vector3& worldPos);
  const Quaternion& rotation() const;
  void SetRotation(const Quaternion& worldRot);
  Vector3 eulerAngles() const { return Math::EulerAngles(rotation()); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Math::Euler(e)); }
  const Vector3& lossyScale() const;

  Vector3 forward() const { return rotation() * Math::forward; }
  Vector3 right() const { return rotation() * Math::right; }
  Vector3 up() const { return rotation() * Math::up; }

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
  // Rotates by Euler angles (degrees) in local space (self) or world space.
  void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
  void RotateAround(const Vector3& axis, float degrees, bool worldSpace = false);
  void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Math::up);

 protected:
  // Called after this transform's own local values changed (derived transforms may react).
  void MarkWorldDirty();

 private:
  friend class GameObject;
  friend class World;
  void UpdateWorld() const;

  GameObject* gameObject_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  // Cached world values; valid while worldDirty_ is false. A dirty transform has only dirty
  // descendants, so marking stops at the first one already marked.
  mutable bool worldDirty_ = true;
  mutable Matrix4x4 worldMatrix_{1.f};
  mutable Quaternion worldRotation_{1, 0, 0, 0};
  mutable Vector3 worldScale_{1, 1, 1};
};

class GameObject : public Object {
 public:
  // Creates an object in the active scene (or under parent). The engine owns it.
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
  // Same, with a transform of a derived type (the UI's rect transforms).
  template <class TTransform>
  static GameObject* CreateWith(std::string name, Transform* parent = nullptr) {
    return CreateWithTransform(std::move(name), parent,
                               [](GameObject* go) { return std::unique_ptr<Transform>(new TTransform(go)); });
  }
  static GameObject* CreateWithTransform(std::string name, Transform* parent,
                                         const std::function<std::unique_ptr<Transform>(GameObject*)>& make);
  ~GameObject() override;

  Transform* transform() const { return transform_.get(); }
  template <class TTransform>
  TTransform* transformAs() const { return dynamic_cast<TTransform*>(transform_.get()); }

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    // Only types that override a per-frame hook are visited for it each frame.
    using Hook = void (Component::*)();
    std::uint8_t hooks = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), Hook>) hooks |= 1;
    if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), Hook>) hooks |= 2;
    if constexpr (!std::is_same_v<decltype(&T::OnFixedStep), Hook>) hooks |= 4;
    static_cast<Component*>(raw)->hooks_ = hooks;
    AttachComponent(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->IsDestroyed())
        if (auto p = dynamic_cast<T*>(c.get())) return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->IsDestroyed())
        if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (includeInactive || activeInHierarchy())
      if (auto p = GetComponent<T>()) return p;
    for (Transform* ch : transform_->children())
      if (auto p = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = transform_.get(); t; t = t->parent())
      if (auto p = t->gameObject()->GetComponent<T>()) return p;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  void SetActive(bool active);
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }

  // The scene the object belongs to (its root's); persistent objects survive scene loads.
  int sceneId() const;
  bool persistent() const;

  std::string tag;
  int layer = 0;

  static GameObject* Find(const std::string& name);  // active objects only

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend void DontDestroyOnLoad(GameObject* obj);
  GameObject() = default;
  void AttachComponent(std::unique_ptr<Component> c);
  void UpdateActiveInHierarchy(bool parentActive);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (!c->IsDestroyed())
        if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
    for (Transform* ch : transform_->children()) ch->gameObject()->CollectInChildren<T>(out, includeInactive);
  }

  std::unique_ptr<Transform> transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  int sceneId_ = 0;         // roots only
  bool persistent_ = false; // roots only
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

// Marks a root object (or the root of the given object) as surviving engine scene loads.
void DontDestroyOnLoad(GameObject* obj);

// Weak handle to a transform (of type T, the transform's own type or a base of it) through its
// object's handle: null once the object is destroyed.
template <class T = Transform>
class TransformRef {
 public:
  TransformRef() = default;
  TransformRef(std::nullptr_t) {}
  TransformRef(const T* t) : go_(t ? t->gameObject() : nullptr) {}
  T* Get() const {
    GameObject* go = go_.Get();
    return go ? static_cast<T*>(go->transform()) : nullptr;
  }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsAlive() const { return Get() != nullptr; }
  void Reset() { go_.Reset(); }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  Ref<GameObject> go_;
};

// An object template ("prefab"): a key and a factory that builds a copy under a parent.
class Prefab {
 public:
  using Factory = std::function<GameObject*(Transform* parent)>;
  Prefab(std::string key, Factory f);
  const std::string& key() const { return key_; }
  InstanceId id() const { return id_; }
  // A new copy under parent, at the parent's local origin.
  GameObject* Instantiate(Transform* parent = nullptr) const;
  void SetFactory(Factory f) { factory_ = std::move(f); }

 private:
  std::string key_;
  Factory factory_;
  InstanceId id_;
};

// Templates registered by key by the module that owns them.
class Templates {
 public:
  static Prefab* Register(const std::string& key, Prefab::Factory factory);
  static Prefab* Get(const std::string& key);
  static GameObject* Instantiate(const std::string& key, Transform* parent = nullptr);
};

}  // namespace Engine
