#pragma once
// The table that maps an element type key to the template of its element. The interaction
// manager and the HUD groups create their elements through it.
//
// Default() is the table of the running app: the interaction engine's own templates (watermarks,
// command controls, stall indicator), then whatever the modules above add through
// AddTemplateProvider (hotspot kinds). It is built once per engine runtime, on first use.
#include <functional>
#include <string>
#include <vector>

#include "engine/Object.hpp"

namespace Orvanta {

class MIDefineObject {
 public:
  std::vector<std::string> keys;
  std::vector<const Engine::Prefab*> elements;  // entry i is the template for keys[i]

  // The template of the key's first entry; null for a key not in the table or without a template.
  const Engine::Prefab* GetElementTemplate(const std::string& key) const;
  // Adds the key, or replaces the template of its first entry.
  void SetElementTemplate(const std::string& key, const Engine::Prefab* elementTemplate);

  static MIDefineObject& Default();
  using Provider = std::function<void(MIDefineObject&)>;
  // Adds templates to the default table of every runtime, from its next use of Default() on; safe
  // to call before any runtime exists (the hotspot kinds add theirs at start-up).
  static void AddTemplateProvider(Provider provider);
};

}  // namespace Orvanta
