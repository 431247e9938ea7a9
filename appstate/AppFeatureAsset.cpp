/*
 * Loads a list of keys and template names once and builds objects from it. CreateObject turns a
 * key into an index, the index into a template name and that into a new object.
 */
#include "appstate/AppFeatureAsset.hpp"

#include <algorithm>

#include "foundation/net/ResourceLoader.hpp"

namespace Orvanta {

void AppFeatureAsset::Load() {
  // After a failed load the pointer is still null, so a later call tries again.
  if (instance_) return;
  instance_ = ZemkoLib::ResourceLoader<AppFeatureAsset>::Create(RESOURCE_NAME, nullptr)->loadedData();
}

Engine::GameObject* AppFeatureAsset::CreateObject(const std::string& requestKey, Engine::Transform* parent,
                                                  const Engine::Vector3& position, const std::string& objectName) {
  if (!instance_) return nullptr;
  const auto& keys = instance_->keys;
  const auto it = std::find(keys.begin(), keys.end(), requestKey);
  const auto index = static_cast<std::size_t>(it - keys.begin());
  // The lists may differ in length: with 3 keys and 2 elements, the third key gives null. For a
  // repeated key the first entry counts.
  if (it == keys.end() || index >= instance_->elements.size()) return nullptr;
  const Engine::Prefab* prefab = Engine::Templates::Get(instance_->elements[index]);
  if (!prefab) return nullptr;
  Engine::GameObject* obj = prefab->Instantiate(parent);
  obj->transform()->SetPosition(position);
  obj->transform()->SetRotation(Engine::Math::Identity());
  // An empty name leaves the one the new object already has.
  if (!objectName.empty()) obj->name = objectName;
  return obj;
}

}  // namespace Orvanta

