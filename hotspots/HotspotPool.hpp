#pragma once
// Taking the hotspots' pooled parts from the object pool and giving them back.
#include "content/HotspotHelper.hpp"
#include "engine/Object.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"

namespace Orvanta {

// A pooled part of the template under parent (active), reset and at the local origin.
template <class T>
T* TakeFromPool(const Engine::Prefab* prefab, Engine::Transform* parent) {
  T* part = ZemkoLib::ObjectPoolSystem::RetrieveFromPooling<T>(prefab, parent, {0, 0, 0}, true);
  if (!part) return nullptr;
  part->ResetValue();
  part->transform()->SetLocalPosition({0, 0, 0});
  return part;
}

// Back to the pool under its template (reset first), and the reference cleared.
template <class T>
void GiveBackToPool(Engine::Ref<T>& ref, const Engine::Prefab* prefab) {
  if (T* part = ref.Get()) HotspotHelper::Unload_Universal(part, prefab, part->gameObject());
  ref.Reset();
}

}  // namespace Orvanta
