#include "content/ProjectDataRoot.hpp"

#include "engine/Application.hpp"

#include <optional>
#include <utility>

namespace Orvanta {

namespace {
std::optional<std::string>& Folder() {
  static std::optional<std::string> folder;
  return folder;
}
}  // namespace

const std::string& ProjectDataRoot::Get() {
  return Folder() ? *Folder() : Engine::Application::persistentDataPath();
}

void ProjectDataRoot::Set(std::string folder) { Folder() = std::move(folder); }

void ProjectDataRoot::Reset() { Folder().reset(); }

}  // namespace Orvanta
