/*
 * Keeps two sets of first-in, first-out queues in one PoolState held by the engine runtime, so the
 * static methods share their state through State(). Scene objects go in through AddToPooling with
 * their template and come out through RetrieveFromPooling, which makes a new copy when nothing
 * living is parked. Plain objects take the same route by type, but an empty queue gives null and
 * the caller has to make the object. Scene queues hold weak handles while plain queues share
 * ownership, so clearing and counting treat them differently.
 */
#include "foundation/pool/ObjectPoolSystem.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <string>

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

namespace ZemkoLib {

namespace {

using SceneQueue = std::deque<Engine::Ref<Engine::GameObject>>;
using PlainQueue = std::deque<std::shared_ptr<void>>;

struct PoolState {
  Engine::Ref<Engine::GameObject> poolingParent;
  std::unordered_map<Engine::InstanceId, SceneQueue> poolingGameObjectDict;
  std::unordered_map<std::type_index, PlainQueue> poolingObjectDict;
};

// Owned by the engine runtime, which tears pools down after everything that may still use them.
PoolState& State() { return Engine::Runtime::Current().Service<PoolState>(Engine::ServiceStage::Pool); }

constexpr size_t kPlainWarningThreshold = 64;

std::string TypeName(std::type_index t) {
  int status = 0;
  // __cxa_demangle returns a buffer from malloc, so the deleter must be free, not delete.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(t.name());
}

// Takes the oldest object of the queue that still exists.
Engine::GameObject* TakeOldestAlive(SceneQueue& queue) {
  while (!queue.empty()) {
    Engine::GameObject* go = queue.front().Get();
    // Popped before the check, so handles of destroyed objects leave the queue too: with dead,
    // dead, A, B queued this returns A and leaves B.
    queue.pop_front();
    if (go) return go;
  }
  return nullptr;
}

}  // namespace

void ObjectPoolSystem::SetPoolingParent(Engine::Transform* newParent) {
  State().poolingParent = newParent ? newParent->gameObject() : nullptr;
}

Engine::Transform* ObjectPoolSystem::poolingParent() {
  Engine::GameObject* go = State().poolingParent.Get();
  return go ? go->transform() : nullptr;
}

// Only the queue of this template is scanned for duplicates, and a later retrieval hands obj out
// as a copy of prefab, so the caller must pass the template obj was made from.
void ObjectPoolSystem::AddToPooling(const Engine::Prefab* prefab, Engine::GameObject* obj) {
  if (!prefab || !obj || obj->IsDestroyed()) return;
  SceneQueue& queue = State().poolingGameObjectDict[prefab->id()];
  // The same instance queued twice would be handed to two owners.
  for (const auto& parked : queue) {
    if (parked.Get() == obj) {
      Engine::Debug::LogWarningFormat("ObjectPoolSystem.AddToPooling() object is pooled already, ignored. name={0}",
                                      obj->name);
      return;
    }
  }
  obj->SetActive(false);
  obj->transform()->SetParent(poolingParent(), false);
  queue.emplace_back(obj);
}

void ObjectPoolSystem::AddToPooling(std::type_index t, std::shared_ptr<void> obj) {
  if (!obj) return;
  PlainQueue& queue = State().poolingObjectDict[t];
  for (const auto& queued : queue) {
    if (queued == obj) {
      Engine::Debug::LogWarningFormat("ObjectPoolSystem.AddToPooling() object is pooled already, ignored. type={0}",
                                      TypeName(t));
      return;
    }
  }
  if (queue.size() > kPlainWarningThreshold) {
    Engine::Debug::LogWarningFormat("ObjectPoolSystem.AddToPooling() recycled objects are more than 64! check source. type={0}",
                                    TypeName(t));
  }
  queue.push_back(std::move(obj));
}

Engine::GameObject* ObjectPoolSystem::RetrieveFromPooling(const Engine::Prefab* prefab, Engine::Transform* targetParent,
                                                          Engine::Vector3 localPosition, bool autoEnableObject) {
  if (!prefab) return nullptr;
  auto& dict = State().poolingGameObjectDict;
  Engine::GameObject* go = nullptr;
  if (auto it = dict.find(prefab->id()); it != dict.end()) go = TakeOldestAlive(it->second);
  if (go) {
    go->transform()->SetParent(targetParent, false);
    if (autoEnableObject) go->SetActive(true);
  } else {
    // Reached only when the template has no queue or the search has just emptied it, so the
    // replacement drops no living object. The new copy is not queued; it enters the pool when it
    // is first given back.
    InitiateGameObjectPoolingQueue(prefab->id());
    go = prefab->Instantiate(targetParent);
    if (!go) return nullptr;
    if (!autoEnableObject) go->SetActive(false);
  }
  // Both paths meet here, so a reused object loses the placement it was parked with.
  go->transform()->SetLocalPosition(localPosition);
  return go;
}

std::shared_ptr<void> ObjectPoolSystem::RetrieveFromPooling(std::type_index typ) {
  auto& dict = State().poolingObjectDict;
  auto it = dict.find(typ);
  if (it == dict.end() || it->second.empty()) return nullptr;
  std::shared_ptr<void> obj = std::move(it->second.front());
  it->second.pop_front();
  return obj;
}

// A queue already under the key is forgotten, not destroyed: its objects stay parked in the scene
// but can no longer be retrieved.
void ObjectPoolSystem::InitiateGameObjectPoolingQueue(Engine::InstanceId key) {
  State().poolingGameObjectDict.insert_or_assign(key, SceneQueue());
}

void ObjectPoolSystem::ClearObjectPooling() {
  PoolState& state = State();
  for (auto& [key, queue] : state.poolingGameObjectDict) {
    // Dropping a weak handle would leave its object in the scene, so the objects are destroyed
    // before the queues go.
    for (auto& ref : queue) Engine::Object::Destroy(ref.Get());
  }
  state.poolingGameObjectDict.clear();
  state.poolingObjectDict.clear();
}

int ObjectPoolSystem::ParkedCount(const Engine::Prefab* prefab) {
  if (!prefab) return 0;
  auto& dict = State().poolingGameObjectDict;
  auto it = dict.find(prefab->id());
  if (it == dict.end()) return 0;
  int alive = 0;
  // Handles of destroyed objects stay queued until a retrieval skips them, so the queue size could
  // be too high: three handles with one object destroyed count as 2.
  for (auto& ref : it->second) alive += ref.IsAlive() ? 1 : 0;
  return alive;
}

int ObjectPoolSystem::QueuedCount(std::type_index typ) {
  auto& dict = State().poolingObjectDict;
  auto it = dict.find(typ);
  return it == dict.end() ? 0 : static_cast<int>(it->second.size());
}

}  // namespace ZemkoLib
