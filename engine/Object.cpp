/*
 * Keeps the scene graph running: it registers objects in a slot table, links their transforms,
 * calls component hooks and tears hierarchies down. Creating a GameObject hands it to the World,
 * which owns it; attaching, enabling or activating a component runs its hooks and puts it on the
 * World's per-frame lists. RunStarts has to come before the frame passes for a new component to be
 * visited, because those passes skip components that have not started. Destroy only sets marks,
 * which FlushDestroyed later turns into teardown, while DestroyNow tears down inside the call.
 * User hooks can change the scene at nearly every step, so loops here go by index, copy their
 * lists or hold handles, and flags are read again after each hook.
 */
#include "engine/Object.hpp"

#include <algorithm>
#include <map>

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/World.hpp"

namespace Engine {

// ---------------------------------------------------------------------------------------------
// Object table: slot + generation, ids never reused.
namespace {
// One entry of the table. Generations start at 1 because Ref and ObjectHandle use generation 0 to
// mean no object.
struct Slot {
  Object* obj = nullptr;
  std::uint32_t gen = 1;
};
// The table belongs to the process, not to a World, so ids and generations run on when a World is
// reset or replaced.
struct ObjectTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used
  std::vector<std::uint32_t> freeSlots;
  InstanceId nextId = 0;
};
ObjectTable& Table() {
  static ObjectTable t;
  return t;
}
// Increments before returning, so the first id is 1. Prefabs draw from the same counter without
// taking a slot, so a template and an object never share an id.
InstanceId NextInstanceId() { return ++Table().nextId; }
}  // namespace

// A handle matches only while the slot still has the generation it was made with. For example, an
// object in slot 5 with generation 1 dies, the slot moves to generation 2 and a new object takes
// it; the old handle (5, 1) now yields null instead of the newcomer.
Object* detail::LookupSlot(std::uint32_t slot, std::uint32_t gen) {
  auto& t = Table();
  if (slot >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[slot];
  return s.gen == gen ? s.obj : nullptr;
}

// Takes the most recently freed slot if there is one and grows the table otherwise. The generation
// is read from the slot, not reset, since it was already raised when the previous occupant died.
Object::Object() : id_(NextInstanceId()) {
  auto& t = Table();
  if (!t.freeSlots.empty()) {
    slot_ = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    slot_ = static_cast<std::uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  t.slots[slot_].obj = this;
  gen_ = t.slots[slot_].gen;
}

Object::~Object() {
  auto& t = Table();
  Slot& s = t.slots[slot_];
  s.obj = nullptr;
  // Raising the generation cuts off every outstanding handle. After 4294967295 the counter wraps
  // to 0, which would read as a null handle, so it moves on to 1.
  if (++s.gen == 0) s.gen = 1;
  t.freeSlots.push_back(slot_);
}

void Object::Destroy(Object* obj) {
  if (obj) World::Get().MarkDestroy(obj);
}

void Object::DestroyImmediate(Object* obj) {
  if (obj) World::Get().DestroyNow(obj);
}

// ---------------------------------------------------------------------------------------------
// Component

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

// On an inactive object only the flag changes; UpdateActiveInHierarchy reads it once the object
// becomes active and calls the hooks then.
void Component::SetEnabled(bool e) {
  if (enabled_ == e || destroyed_) return;
  enabled_ = e;
  if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
  if (e) {
    Guarded("OnEnable", [&] { OnEnable(); });
    // OnEnable may have disabled or destroyed the component again, in which case it must not enter
    // the frame lists.
    if (enabled_ && !destroyed_) World::Get().ComponentBecameLive(this);
  } else {
    // Leaves the frame lists before OnDisable runs, the reverse of enabling, so the component is
    // on them only between the two hooks.
    World::Get().ComponentLeftLive(this);
    Guarded("OnDisable", [&] { OnDisable(); });
  }
}

// ---------------------------------------------------------------------------------------------
// Transform

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // IsChildOf also returns true for the transform itself. Without this test a cycle could form,
  // and every walk up to the root would then loop forever.
  if (newParent && (newParent == this || newParent->IsChildOf(this))) {
    Debug::LogError("Transform.SetParent(): cannot parent an object under itself or its children");
    return;
  }
  if (!World::Get().MayReparent(gameObject_, newParent ? newParent->gameObject_ : nullptr)) return;
  // World placement, scene and persistence all depend on the current ancestors, so they have to be
  // read before the links change.
  const Vector3 wp = position();
  const Quaternion wr = rotation();
  const Vector3 ws = lossyScale();
  const int scene = gameObject_->sceneId();
  const bool persistent = gameObject_->persistent();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  // The cached world values came from the old parent. Under the new one they are wrong even if no
  // local value changes.
  MarkWorldDirty();
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1);
    // Divides the old world scale by the new parent's: a world scale of 6 under a parent scaled by
    // 2 gives a local scale of 3. An axis on which the parent's scale is 0 takes the old world
    // scale as it is, which avoids a division by zero.
    SetLocalScale({ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z});
  }
  // Scene and persistence are stored on roots only. A child that becomes a root therefore takes
  // over the values of the root it just left, as its own fields may be out of date.
  if (!parent_) {
    gameObject_->sceneId_ = scene;
    gameObject_->persistent_ = persistent;
  }
  // Has to precede the activity update, which skips components that are still marked destroyed.
  World::Get().LeftDestroyedHierarchy(gameObject_);
  gameObject_->UpdateActiveInHierarchy(parent_ ? parent_->gameObject_->activeInHierarchy() : true);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// The index counts positions after this transform has been taken out. With children A, B, C,
// moving A to 1 leaves B, C and then gives B, A, C. A negative or too large index means last;
// roots have no sibling order and are left alone.
void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  if (index < 0 || index > static_cast<int>(sib.size())) index = static_cast<int>(sib.size());
  sib.insert(sib.begin() + index, this);
}

Transform* Transform::Find(const std::string& childName) const {
  for (Transform* c : children_)
    if (c->gameObject_->name == childName) return c;
  return nullptr;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// Walks up from this transform and starts with itself, so a transform counts as its own child.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

void Transform::MarkWorldDirty() {
  // Stopping here is valid only because a dirty transform has no clean descendants. UpdateWorld
  // keeps that rule by bringing the ancestors up to date before it clears a flag.
  if (worldDirty_) return;
  worldDirty_ = true;
  for (Transform* c : children_) c->MarkWorldDirty();
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  MarkWorldDirty();
}

void Transform::SetLocalRotation(const Quaternion& r) {
  localRotation_ = r;
  MarkWorldDirty();
}

void Transform::SetLocalScale(const Vector3& sc) {
  localScale_ = sc;
  MarkWorldDirty();
}

void Transform::UpdateWorld() const {
  Matrix4x4 m = glm::translate(Matrix4x4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                glm::scale(Matrix4x4(1.f), localScale_);
  if (parent_) {
    // This call must stay first: it refreshes a dirty parent, including the cached rotation and
    // scale that the next two lines read directly.
    worldMatrix_ = parent_->localToWorldMatrix() * m;
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    // Scales are multiplied per axis without regard to rotation, so under a rotated parent with
    // uneven scale this only approximates what the matrix does.
    worldScale_ = parent_->worldScale_ * localScale_;
  } else {
    worldMatrix_ = m;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  worldDirty_ = false;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  if (worldDirty_) UpdateWorld();
  return worldMatrix_;
}

void Transform::SetPosition(const Vector3& p) {
  // The fourth component of 1 makes the inverse matrix apply its translation as well, as a point
  // needs; 0 would transform a direction.
  SetLocalPosition(parent_ ? Vector3(parent_->worldToLocalMatrix() * Vector4(p, 1.f)) : p);
}

const Quaternion& Transform::rotation() const {
  if (worldDirty_) UpdateWorld();
  return worldRotation_;
}

void Transform::SetRotation(const Quaternion& r) {
  // Solves parent * local = r for local. About one shared axis, a wanted 90 degrees under a parent
  // turned by 30 gives a local 60. Normalising stops rounding errors from building up over
  // repeated calls.
  SetLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * r) : r);
}

const Vector3& Transform::lossyScale() const {
  if (worldDirty_) UpdateWorld();
  return worldScale_;
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1.f)); }

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(worldToLocalMatrix() * Vector4(p, 1.f));
}

// The side of the multiplication picks the axes: q on the left turns about the world's axes, q on
// the right about the object's own, already rotated ones.
void Transform::Rotate(const Vector3& e, bool worldSpace) {
  Quaternion q = Math::Euler(e);
  if (worldSpace)
    SetRotation(q * rotation());
  else
    SetLocalRotation(glm::normalize(localRotation_ * q));
}

void Transform::RotateAround(const Vector3& axis, float degrees, bool worldSpace) {
  Quaternion q = Math::AngleAxis(degrees, axis);
  if (worldSpace)
    SetRotation(q * rotation());
  else
    SetLocalRotation(glm::normalize(localRotation_ * q));
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  SetRotation(Math::LookRotation(target - position(), worldUp));
}

// ---------------------------------------------------------------------------------------------
// GameObject

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return CreateWithTransform(std::move(name), parent,
                             [](GameObject* go) { return std::make_unique<Transform>(go); });
}

GameObject* GameObject::CreateWithTransform(std::string name, Transform* parent,
                                            const std::function<std::unique_ptr<Transform>(GameObject*)>& make) {
  std::unique_ptr<GameObject> go(new GameObject());
  go->name = std::move(name);
  // The transform must exist before the World adopts the object, since Roots() and other walks
  // over all objects read it without a null check.
  go->transform_ = make(go.get());
  go->sceneId_ = World::Get().activeSceneId();
  GameObject* raw = go.get();
  World::Get().Adopt(std::move(go));
  if (parent && parent->gameObject()->IsDestroyed()) {
    // Nothing may be added to a dying hierarchy: the caller gets an object that is gone already.
    Debug::LogError(Format("GameObject.Create(): the parent {0} of {1} is destroyed; the object is destroyed too",
                           parent->gameObject()->name, raw->name));
    World::Get().MarkDestroy(raw);
  } else if (parent) {
    // Keeps the local values, so the new object sits at the parent's origin. It also takes over
    // the parent's inactive state before any component is attached.
    raw->transform_->SetParent(parent, false);
  }
  return raw;
}

GameObject::~GameObject() {
  // Components go before the transform they point at.
  components_.clear();
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  // On an inactive object the component is only stored. created_ stays false, which tells
  // UpdateActiveInHierarchy to call OnCreate at the first activation.
  if (!activeInHierarchy_ || destroyed_) return;
  raw->created_ = true;
  Guarded("OnCreate", [&] { raw->OnCreate(); });
  if (raw->enabled_ && !raw->destroyed_ && activeInHierarchy_) {
    Guarded("OnEnable", [&] { raw->OnEnable(); });
    // Each hook can disable or destroy the component or deactivate the object, so the conditions
    // are tested again before every further step.
    if (raw->enabled_ && !raw->destroyed_ && activeInHierarchy_) World::Get().ComponentBecameLive(raw);
  }
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  activeSelf_ = active;
  Transform* p = transform_->parent();
  UpdateActiveInHierarchy(p ? p->gameObject()->activeInHierarchy() : true);
}

// Effective activity is the parent's state combined with the object's own flag. Hooks run only
// when that result changes, so an object switched off itself stays silent while its parent is
// toggled.
void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    // Index loop: hooks may add components.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->destroyed_) continue;
      if (now) {
        if (!c->created_) {
          c->created_ = true;
          Guarded("OnCreate", [&] { c->OnCreate(); });
        }
        if (c->enabled_ && activeInHierarchy_ && !c->destroyed_) {
          Guarded("OnEnable", [&] { c->OnEnable(); });
          if (c->enabled_ && activeInHierarchy_ && !c->destroyed_) World::Get().ComponentBecameLive(c);
        }
      } else if (c->live_) {
        World::Get().ComponentLeftLive(c);
        c->StopAllTasks();
        Guarded("OnDisable", [&] { c->OnDisable(); });
      } else {
        // SetEnabled does not stop tasks itself, so a component disabled earlier may still have
        // some running; deactivating the object ends them.
        c->StopAllTasks();
      }
    }
  }
  // Children follow even when this object's state did not change (a reparent may change theirs).
  std::vector<Transform*> kids = transform_->children();
  // Goes through a copy, because hooks called below may reparent objects and so alter the child
  // list during the walk.
  for (Transform* ch : kids) ch->gameObject()->UpdateActiveInHierarchy(activeInHierarchy_);
}

int GameObject::sceneId() const {
  const Transform* t = transform_.get();
  while (t->parent()) t = t->parent();
  return t->gameObject()->sceneId_;
}

bool GameObject::persistent() const {
  const Transform* t = transform_.get();
  while (t->parent()) t = t->parent();
  return t->gameObject()->persistent_;
}

// Searches depth first from the oldest root on, skipping an inactive or destroyed object with
// everything below it. The stack takes the last child first, so if two siblings share a name, the
// later one is found.
GameObject* GameObject::Find(const std::string& name) {
  for (GameObject* root : World::Get().Roots()) {
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      if (g->IsDestroyed() || !g->activeInHierarchy()) continue;
      if (g->name == name) return g;
      for (Transform* ch : g->transform()->children()) stack.push_back(ch->gameObject());
    }
  }
  return nullptr;
}

void DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  GameObject* root = obj->transform()->root()->gameObject();
  if (root != obj) Debug::LogWarning("DontDestroyOnLoad only works for root objects; applied to its root");
  // Both fields are read from the root only, so setting them here covers the whole hierarchy,
  // including children added later.
  root->persistent_ = true;
  root->sceneId_ = -1;
}

// ---------------------------------------------------------------------------------------------
// Templates

Prefab::Prefab(std::string key, Factory f) : key_(std::move(key)), factory_(std::move(f)), id_(NextInstanceId()) {}

GameObject* Prefab::Instantiate(Transform* parent) const {
  // Stays null when there is no factory or the factory does not deliver an object; both cases end
  // in the error below.
  GameObject* go = nullptr;
  Guarded("Prefab.Instantiate", [&] { go = factory_ ? factory_(parent) : nullptr; });
  if (!go) {
    Debug::LogError(Format("Prefab.Instantiate(): template {0} made no object", key_));
    return nullptr;
  }
  // Covers factories that ignore the parent they are given. The local values are kept; if
  // SetParent refuses, the object is returned where it is.
  if (go->transform()->parent() != parent) go->transform()->SetParent(parent, false);
  return go;
}

namespace {
struct TemplateTableService {
  std::map<std::string, std::unique_ptr<Prefab>> table;
};
std::map<std::string, std::unique_ptr<Prefab>>& TemplateTable() {
  return Runtime::Current().Service<TemplateTableService>(ServiceStage::Engine).table;
}
}  // namespace

// The table holds Prefabs through unique_ptr, so a returned pointer stays valid as more keys are
// added, and registering a key again changes what that same Prefab builds.
Prefab* Templates::Register(const std::string& key, Prefab::Factory factory) {
  auto& slot = TemplateTable()[key];
  if (slot) {
    // Keep the identity (pools are keyed by it); swap the factory.
    slot->SetFactory(std::move(factory));
  } else {
    slot = std::make_unique<Prefab>(key, std::move(factory));
  }
  return slot.get();
}

Prefab* Templates::Get(const std::string& key) {
  auto& t = TemplateTable();
  auto it = t.find(key);
  return it == t.end() ? nullptr : it->second.get();
}

GameObject* Templates::Instantiate(const std::string& key, Transform* parent) {
  Prefab* p = Get(key);
  if (!p) {
    Debug::LogError(Format("Templates.Instantiate(): no template named {0}", key));
    return nullptr;
  }
  return p->Instantiate(parent);
}

// ---------------------------------------------------------------------------------------------
// World

World& World::Get() { return Runtime::Current().world(); }

World::~World() { Reset(); }

void World::Adopt(std::unique_ptr<GameObject> go) {
  GameObject* raw = go.get();
  objects_.emplace(raw, std::move(go));
}

std::vector<GameObject*> World::Roots() const {
  std::vector<GameObject*> roots;
  for (auto& [ptr, owned] : objects_)
    if (!ptr->transform()->parent()) roots.push_back(ptr);
  // The objects are keyed by pointer, which says nothing about age. Ids only grow, so sorting by
  // them gives creation order and repeatable passes.
  std::sort(roots.begin(), roots.end(),
            [](GameObject* a, GameObject* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  return roots;
}

size_t World::liveComponentCount() const {
  size_t n = 0;
  for (auto& [ptr, owned] : objects_)
    for (auto& c : ptr->components_)
      if (c->live_) ++n;
  return n;
}

// Bit h of hooks_ decides whether the component joins list h: a type overriding OnFrame and
// OnFixedStep has 1 + 4 = 5 and joins lists 0 and 2. The stored index lets ComponentLeftLive find
// the entry without a search, and the live_ test prevents double entries.
void World::ComponentBecameLive(Component* c) {
  if (c->live_) return;
  c->live_ = true;
  for (int h = 0; h < 3; ++h) {
    if (!(c->hooks_ & (1 << h))) continue;
    c->listIndex_[h] = static_cast<std::int32_t>(lists_[h].items.size());
    lists_[h].items.push_back(c);
  }
  // A component switched off and on again before its start is queued twice; RunStarts skips the
  // second entry because started_ is set by then.
  if (!c->started_) pendingStart_.push_back(c);
}

void World::ComponentLeftLive(Component* c) {
  if (!c->live_) return;
  c->live_ = false;
  for (int h = 0; h < 3; ++h) {
    auto& list = lists_[h];
    std::int32_t i = c->listIndex_[h];
    if (i >= 0 && static_cast<size_t>(i) < list.items.size() && list.items[i] == c) {
      // The entry is emptied, not erased, because a pass may be running over this list and erasing
      // would shift the components it has yet to visit.
      list.items[i] = nullptr;
      list.holes = true;
    }
    c->listIndex_[h] = -1;
  }
}

template <class F>
void World::ForEachIn(Hook hook, F&& f) {
  HookList& list = lists_[hook];
  ++list.iterating;
  // Index loop: hooks may add components (appended; they have not started yet).
  for (size_t i = 0; i < list.items.size(); ++i) {
    Component* c = list.items[i];
    if (!c || !c->started_ || c->destroyed_) continue;
    try {
      f(c);
    } catch (...) {
      Debug::LogException(std::current_exception(), c->name.empty() ? "component hook" : c->name);
    }
  }
  // Closes the gaps only when the outermost pass over this list ends, as a nested one would move
  // entries under the outer loop. For example, A, null, C becomes A, C, and C's stored index drops
  // from 2 to 1.
  if (--list.iterating == 0 && list.holes) {
    size_t w = 0;
    for (size_t r = 0; r < list.items.size(); ++r) {
      if (Component* c = list.items[r]) {
        c->listIndex_[hook] = static_cast<std::int32_t>(w);
        list.items[w++] = c;
      }
    }
    list.items.resize(w);
    list.holes = false;
  }
}

// Rare broadcasts (pause, focus, quit) visit every live component in hierarchy order.
template <class F>
void World::ForEachLive(F&& f) {
  // All targets are gathered before the first call, so hooks may change the hierarchy freely. A
  // component destroyed by an earlier hook is skipped, since its Ref then gives null.
  std::vector<Ref<Component>> targets;
  for (GameObject* root : Roots()) {
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      for (auto& c : g->components_)
        if (c->live_ && c->started_ && !c->destroyed_) targets.emplace_back(c.get());
      auto& kids = g->transform()->children();
      // Pushed in reverse so that the first child is popped first: for children A, B the stack
      // takes B, then A, and A's whole subtree is visited before B.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back((*it)->gameObject());
    }
  }
  for (auto& r : targets)
    if (Component* c = r.Get()) Guarded("component hook", [&] { f(c); });
}

void World::RunStarts() {
  // Starts may create components that start in the same pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (!c || c->started_ || !c->live_ || c->destroyed_) continue;
    // Set before the hook, so OnStart is never run a second time, even if it fails.
    c->started_ = true;
    Guarded("OnStart", [&] { c->OnStart(); });
  }
  // Components that left the live list before starting stay pending.
  std::vector<Component*> keep;
  for (Component* c : pendingStart_)
    if (c && !c->started_ && !c->destroyed_) keep.push_back(c);
  pendingStart_.swap(keep);
}

void World::RunFrame() { ForEachIn(kFrame, [](Component* c) { c->OnFrame(); }); }
void World::RunFixedStep() { ForEachIn(kFixed, [](Component* c) { c->OnFixedStep(); }); }
void World::RunLateFrame() { ForEachIn(kLate, [](Component* c) { c->OnLateFrame(); }); }

void World::BroadcastPause(bool paused) { ForEachLive([paused](Component* c) { c->OnPause(paused); }); }
void World::BroadcastFocus(bool focused) { ForEachLive([focused](Component* c) { c->OnFocus(focused); }); }
void World::BroadcastQuit() { ForEachLive([](Component* c) { c->OnQuit(); }); }

void World::MarkDestroy(Object* obj) {
  // Recorded even when the object is already marked through an ancestor, because
  // LeftDestroyedHierarchy must be able to tell an object destroyed itself from one that was only
  // swept along.
  obj->destroyRequested_ = true;
  if (obj->destroyed_) return;
  if (auto* c = dynamic_cast<Component*>(obj)) {
    c->destroyed_ = true;
    // Tasks end right away, while OnDisable and OnDestroy wait for the teardown.
    c->StopAllTasks();
  } else if (auto* go = dynamic_cast<GameObject*>(obj)) {
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      g->destroyed_ = true;
      for (auto& c : g->components_) {
        c->destroyed_ = true;
        c->StopAllTasks();
      }
      for (Transform* ch : g->transform()->children()) stack.push_back(ch->gameObject());
    }
  } else {
    obj->destroyed_ = true;
  }
  destroyPending_ = true;
}

// Checked before SetParent changes anything, so a refusal leaves the hierarchy as it was. An
// object marked only through an ancestor may still move out and survive; one destroyed itself may
// not.
bool World::MayReparent(const GameObject* go, const GameObject* newParent) const {
  const Transform* oldParent = go->transform()->parent();
  if (go->blocked_ || (oldParent && oldParent->gameObject()->blocked_)) {
    Debug::LogError(Format("Transform.SetParent(): {0} is being destroyed; its parent stays", go->name));
    return false;
  }
  if (go->destroyRequested_) {
    Debug::LogError(Format("Transform.SetParent(): {0} is destroyed; its parent stays", go->name));
    return false;
  }
  if (newParent && newParent->destroyed_) {
    Debug::LogError(Format("Transform.SetParent(): the new parent {0} of {1} is destroyed; the parent stays",
                           newParent->name, go->name));
    return false;
  }
  return true;
}

// If P is destroyed and its child C is moved elsewhere, C and its subtree come back to life here.
// A component or descendant that was destroyed in its own right keeps its mark.
void World::LeftDestroyedHierarchy(GameObject* go) {
  if (!go->destroyed_ || go->destroyRequested_) return;
  // Marked only through an ancestor: clear the marks, except below objects destroyed themselves.
  std::vector<GameObject*> stack{go};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (g->destroyRequested_) continue;
    g->destroyed_ = false;
    for (auto& c : g->components_)
      if (!c->destroyRequested_) c->destroyed_ = false;
    for (Transform* ch : g->transform()->children()) stack.push_back(ch->gameObject());
  }
}

void World::FlushDestroyed() {
  // Hooks may destroy other marked objects at once, so the flush keeps handles, not pointers.
  if (!destroyPending_) return;
  // Cleared before any hook runs, so that a Destroy() made by a hook raises it again and is
  // handled by the next flush.
  destroyPending_ = false;
  // Components first, then hierarchies, each in the order they were made.
  using Entry = std::pair<InstanceId, detail::ObjectHandle>;
  std::vector<Entry> roots, comps;
  for (auto& [ptr, owned] : objects_) {
    if (ptr->destroyed_) {
      Transform* p = ptr->transform()->parent();
      // Only the topmost destroyed object of each branch is listed, since TearDown takes
      // everything below it. Its components go the same way, so comps holds only those whose
      // object survives.
      if (!p || !p->gameObject()->destroyed_) roots.emplace_back(ptr->GetInstanceID(), detail::ObjectHandle(ptr));
    } else {
      for (auto& c : ptr->components_)
        if (c->destroyed_) comps.emplace_back(c->GetInstanceID(), detail::ObjectHandle(c.get()));
    }
  }
  const auto byId = [](const Entry& a, const Entry& b) { return a.first < b.first; };
  std::sort(comps.begin(), comps.end(), byId);
  std::sort(roots.begin(), roots.end(), byId);
  for (const auto& [id, h] : comps)
    if (auto* c = static_cast<Component*>(h.Lookup()); c && c->destroyed_) TearDownComponent(c);
  for (const auto& [id, h] : roots)
    if (auto* g = static_cast<GameObject*>(h.Lookup()); g && g->destroyed_) TearDown(g);
}

void World::DestroyNow(Object* obj) {
  if (auto* c = dynamic_cast<Component*>(obj)) {
    c->destroyRequested_ = true;
    TearDownComponent(c);
  } else if (auto* go = dynamic_cast<GameObject*>(obj)) {
    go->destroyRequested_ = true;
    TearDown(go);
  }
}

// Runs once per component, guarded by blocked_. OnDisable is called only if the component was live
// and OnDestroy only if OnCreate ran, so a component that was never active gets neither.
void World::RunTeardownHooks(Component* c) {
  if (c->blocked_) return;
  c->blocked_ = true;
  c->destroyed_ = true;
  c->StopAllTasks();
  if (c->live_) {
    ComponentLeftLive(c);
    Guarded("OnDisable", [&] { c->OnDisable(); });
  }
  if (c->created_) Guarded("OnDestroy", [&] { c->OnDestroy(); });
  // Entries are nulled, not erased, because a start hook may have caused this teardown while
  // RunStarts is still stepping through the list.
  for (auto& p : pendingStart_)
    if (p == c) p = nullptr;
}

void World::TearDownComponent(Component* c) {
  if (c->blocked_) return;
  GameObject* go = c->gameObject_;
  if (go && go->blocked_) {
    // Its object's teardown is running and takes the component with it.
    c->destroyed_ = true;
    return;
  }
  RunTeardownHooks(c);
  if (!go) return;
  auto& list = go->components_;
  // Looked up only after the hooks, since they may have added or removed components and moved the
  // entries.
  auto it = std::find_if(list.begin(), list.end(), [c](auto& u) { return u.get() == c; });
  if (it != list.end()) {
    // Taken out of the list before it is freed, so its destructor never runs while the object
    // still lists it.
    std::unique_ptr<Component> doomed = std::move(*it);
    list.erase(it);
  }
}

void World::TearDown(GameObject* go) {
  if (go->blocked_ || objects_.find(go) == objects_.end()) return;
  // Holds parents before their children, which is the order in which the hooks run.
  std::vector<GameObject*> order;
  std::vector<GameObject*> stack{go};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (g->blocked_) {
      // A hook of a teardown below destroys this hierarchy at once: finish that one first and
      // take this one at the end of the frame.
      MarkDestroy(go);
      return;
    }
    order.push_back(g);
    for (Transform* ch : g->transform()->children()) stack.push_back(ch->gameObject());
  }
  // The whole hierarchy is marked before the first hook, so no hook sees part of it as alive and
  // every Ref into it already gives null.
  for (GameObject* g : order) {
    g->destroyed_ = true;
    g->blocked_ = true;
  }
  // While blocked the tree keeps its shape (no re-parenting, no new children, no nested teardown),
  // so the pointers in `order` stay valid through the hooks. Index loop: hooks may add components.
  for (GameObject* g : order)
    for (size_t i = 0; i < g->components_.size(); ++i) RunTeardownHooks(g->components_[i].get());
  if (Transform* p = go->transform()->parent()) {
    auto& sib = p->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), go->transform()), sib.end());
    go->transform()->parent_ = nullptr;
  }
  // Backwards through the order, so children are freed before their parents. Each object leaves
  // objects_ before its destructor runs.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GameObject* g = *it;
    g->transform()->children_.clear();
    auto found = objects_.find(g);
    if (found != objects_.end()) {
      std::unique_ptr<GameObject> doomed = std::move(found->second);
      objects_.erase(found);
    }
  }
}

namespace {
// Handles let the callers notice roots that a hook of an earlier root has already destroyed; raw
// pointers would dangle there.
std::vector<detail::ObjectHandle> Handles(const std::vector<GameObject*>& objects) {
  std::vector<detail::ObjectHandle> out;
  out.reserve(objects.size());
  for (GameObject* g : objects) out.emplace_back(g);
  return out;
}
}  // namespace

// The parent is tested again because a hook of an earlier root may have moved this one under
// another object, where it no longer counts as a root.
void World::DestroyNonPersistent() {
  for (const auto& h : Handles(Roots()))
    if (auto* g = static_cast<GameObject*>(h.Lookup()); g && !g->persistent_ && !g->transform()->parent())
      DestroyNow(g);
}

// Persistent objects go too. The number of passes is capped at 8, so hooks that create new objects
// each time cannot keep the loop running forever.
void World::Reset() {
  // Hooks of one root may create objects: repeat until the world is empty.
  for (int pass = 0; pass < 8 && !objects_.empty(); ++pass)
    for (const auto& h : Handles(Roots()))
      if (auto* g = static_cast<GameObject*>(h.Lookup()); g && !g->transform()->parent()) DestroyNow(g);
  destroyPending_ = false;
  pendingStart_.clear();
  for (auto& l : lists_) l = HookList{};
}

}  // namespace Engine
