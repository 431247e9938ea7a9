/*
 * Answers where the project's files lie: a folder given to Set wins until Reset, otherwise
 * CacheManager is asked on each call.
 */
#include "content/ProjectDataRoot.hpp"

#include "foundation/net/CacheManager.hpp"

#include <optional>
#include <utility>

namespace Orvanta {

namespace {
std::optional<std::string>& Folder() {
  static std::optional<std::string> folder;
  return folder;
}
}  // namespace

// An empty string given to Set still counts as a fixed folder.
std::string ProjectDataRoot::Get() { return Folder() ? *Folder() : ZemkoLib::CacheManager::GetDataRootPath(); }

void ProjectDataRoot::Set(std::string folder) { Folder() = std::move(folder); }

void ProjectDataRoot::Reset() { Folder().reset(); }

}  // namespace Orvanta
