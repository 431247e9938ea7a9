#pragma once
// Pools of reusable objects: scene objects keyed by the template they were made from, and plain
// objects keyed by their type. Main thread only.
//
// A parked scene object is inactive and waits under the pooling parent; the pool refers to it
// through a weak handle, so a parked object destroyed meanwhile (with its parent, by a scene load)
// is skipped, never touched. Queues are first in, first out.
#include <deque>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "foundation/pool/IRecyclableGameObject.hpp"

namespace ZemkoLib {

class ObjectPoolSystem {
 public:
  // The container under which parked scene objects wait (set once by the application).
  static void SetPoolingParent(Engine::Transform* newParent);
  static Engine::Transform* poolingParent();

  // Parks a scene object made from the template: deactivated and moved under the pooling parent
  // with its local placement kept. Nothing happens when either is null, or when the object is
  // parked under the template already (logged): one instance never goes to two owners.
  static void AddToPooling(const Engine::Prefab* prefab, Engine::GameObject* obj);

  // Queues a plain object under a type (obj must point to an object of that type); a null object is
  // ignored, and so is an object that is queued already (logged). More than 64 queued objects of
  // one type log a warning; the object is queued anyway.
  static void AddToPooling(std::type_index t, std::shared_ptr<void> obj);
  template <class T>
  static void AddToPooling(std::shared_ptr<T> obj) {
    AddToPooling(std::type_index(typeid(T)), std::static_pointer_cast<void>(std::move(obj)));
  }

  // The oldest parked copy of the template, moved under targetParent (local values kept) and
  // activated when autoEnableObject is set; otherwise a new copy under targetParent, left inactive
  // unless autoEnableObject is set. Either way placed at localPosition. Null for a null template.
  static Engine::GameObject* RetrieveFromPooling(const Engine::Prefab* prefab, Engine::Transform* targetParent,
                                                 Engine::Vector3 localPosition, bool autoEnableObject);
  // The same, giving the object's component of type T.
  template <class T>
  static T* RetrieveFromPooling(const Engine::Prefab* prefab, Engine::Transform* targetParent,
                                Engine::Vector3 localPosition, bool autoEnableObject) {
    Engine::GameObject* go = RetrieveFromPooling(prefab, targetParent, localPosition, autoEnableObject);
    return go ? go->GetComponent<T>() : nullptr;
  }

  // The oldest queued plain object of the type, or null when none is queued.
  static std::shared_ptr<void> RetrieveFromPooling(std::type_index typ);
  template <class T>
  static std::shared_ptr<T> RetrieveFromPooling() {
    return std::static_pointer_cast<T>(RetrieveFromPooling(std::type_index(typeid(T))));
  }

  // Puts a new empty queue under the template key, replacing any queue there.
  static void InitiateGameObjectPoolingQueue(Engine::InstanceId key);

  // Destroys every parked scene object, then empties both pools (queued plain objects are dropped).
  static void ClearObjectPooling();

  // Number of parked scene objects of a template that are still alive, and queued plain objects of a type.
  static int ParkedCount(const Engine::Prefab* prefab);
  static int QueuedCount(std::type_index typ);
};

}  // namespace ZemkoLib
