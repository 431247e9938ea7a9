/*
 * Looks up element templates by key over two parallel lists and builds one default table per
 * engine runtime. The providers sit in one list shared by the whole process, while each runtime's
 * state counts how many of them it has applied, so Default() runs each provider once per runtime,
 * including those registered after the table was built.
 */
#include "scenes/elements/MIDefineObject.hpp"

#include <algorithm>
#include <optional>

#include "engine/Runtime.hpp"
#include "scenes/elements/ElementTemplates.hpp"

namespace Orvanta {

namespace {

std::vector<MIDefineObject::Provider>& Providers() {
  static std::vector<MIDefineObject::Provider> providers;
  return providers;
}

struct DefaultTable {
  std::optional<MIDefineObject> table;
  size_t providersApplied = 0;
};

DefaultTable& State() { return Engine::Runtime::Current().Service<DefaultTable>(); }

}  // namespace

const Engine::Prefab* MIDefineObject::GetElementTemplate(const std::string& key) const {
  auto it = std::find(keys.begin(), keys.end(), key);
  if (it == keys.end()) return nullptr;
  const auto index = static_cast<size_t>(it - keys.begin());
  return index < elements.size() ? elements[index] : nullptr;
}

void MIDefineObject::SetElementTemplate(const std::string& key, const Engine::Prefab* elementTemplate) {
  auto it = std::find(keys.begin(), keys.end(), key);
  // Taken before push_back, which invalidates the iterator. With 3 keys and 1 element, a new key
  // gets index 3; elements then grows to 4 and entries 1 and 2 become null.
  const auto index = static_cast<size_t>(it - keys.begin());
  if (it == keys.end()) keys.push_back(key);
  if (elements.size() <= index) elements.resize(index + 1, nullptr);
  elements[index] = elementTemplate;
}

MIDefineObject& MIDefineObject::Default() {
  DefaultTable& state = State();
  if (!state.table) {
    state.table.emplace();
    ElementTemplates::AddTo(*state.table);
  }
  // Providers added since the last look join the table in the order they came.
  auto& providers = Providers();
  while (state.providersApplied < providers.size()) providers[state.providersApplied++](*state.table);
  return *state.table;
}

void MIDefineObject::AddTemplateProvider(Provider provider) {
  if (!provider) return;
  Providers().push_back(std::move(provider));
}

}  // namespace Orvanta
