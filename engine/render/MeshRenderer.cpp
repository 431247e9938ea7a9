/*
 * Keeps one process-wide table of sorting layer names and turns a name into a signed position
 * relative to "Default", which the renderer sorts by. Each lookup relies on "Default" being in the
 * table, so it starts there and SetLayers puts it back.
 */
#include "engine/render/MeshRenderer.hpp"

#include <algorithm>

namespace Engine {

namespace {
std::vector<std::string>& Table() {
  static std::vector<std::string> names{"Default"};
  return names;
}
}  // namespace

void SortingLayer::SetLayers(const std::vector<std::string>& namesInOrder) {
  // A repeated name keeps its first position.
  std::vector<std::string> names;
  for (const std::string& n : namesInOrder)
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
  Table() = std::move(names);
}

int SortingLayer::Add(const std::string& name) {
  auto& t = Table();
  if (std::find(t.begin(), t.end(), name) == t.end()) t.push_back(name);
  return NameToValue(name);
}

const std::vector<std::string>& SortingLayer::layers() { return Table(); }

// With the names Back, Default, Front the values are -1, 0 and 1.
int SortingLayer::NameToValue(const std::string& name) {
  const auto& t = Table();
  const auto def = std::find(t.begin(), t.end(), "Default");
  const auto it = std::find(t.begin(), t.end(), name);
  if (it == t.end()) return 0;
  return static_cast<int>(it - t.begin()) - static_cast<int>(def - t.begin());
}

}  // namespace Engine
