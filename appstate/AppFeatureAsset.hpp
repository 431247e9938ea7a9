#pragma once
// The built-in collection of object templates by key ("FeatureAssetCollection"): parallel lists of
// keys and of the names of registered engine templates.
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/json/Json.hpp"

namespace Orvanta {

class AppFeatureAsset {
 public:
  static constexpr const char* RESOURCE_NAME = "FeatureAssetCollection";

  std::vector<std::string> keys;
  std::vector<std::string> elements;  // the template registered for the key at the same index

  // The loaded asset, or null.
  static const std::shared_ptr<AppFeatureAsset>& instance() { return instance_; }
  // Loads the built-in asset once; a missing asset leaves instance() null.
  static void Load();

  // A new object from the key's template under parent at position, with no rotation, named
  // objectName when that is not empty; its component T. Null when no asset is loaded, the key or its
  // template is unknown, or the template has no T (then nothing is left behind).
  template <class T>
  static T* CreateObjectInstance(const std::string& requestKey, Engine::Transform* parent,
                                 const Engine::Vector3& position, const std::string& objectName) {
    Engine::GameObject* obj = CreateObject(requestKey, parent, position, objectName);
    if (!obj) return nullptr;
    if (T* component = obj->GetComponent<T>()) return component;
    Engine::Object::DestroyImmediate(obj);
    return nullptr;
  }

  static void ResetForTests() { instance_.reset(); }

 private:
  static Engine::GameObject* CreateObject(const std::string& requestKey, Engine::Transform* parent,
                                          const Engine::Vector3& position, const std::string& objectName);
  inline static std::shared_ptr<AppFeatureAsset> instance_;
};
ORV_JSON_OBJECT(AppFeatureAsset, keys, elements)

}  // namespace Orvanta
