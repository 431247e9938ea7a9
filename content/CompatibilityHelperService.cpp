/*
 * Deletes folders and files of earlier storage layouts from the persistent data path; nothing is
 * moved or converted. Two markers, an old index file and an old folder, decide which folders go,
 * and a last group of files is removed on every call.
 */
#include "content/CompatibilityHelperService.hpp"

#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "foundation/io/FileManager.hpp"

namespace Orvanta {

namespace fs = std::filesystem;

namespace {

void RemoveFolders(const fs::path& root, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    // Each folder gets its own error, so one failure is logged and the rest are still tried. A
    // missing folder is no error.
    std::error_code error;
    fs::remove_all(root / name, error);
    if (error) {
      Engine::Debug::LogErrorFormat("CompatibilityHelperService.TransferDeprecatedData(): can't delete {0}. Error={1}",
                                    (root / name).string(), error.message());
    }
  }
}

void RemoveFiles(const fs::path& root, std::initializer_list<const char*> names) {
  for (const char* name : names) ZemkoLib::FileManager::DeleteFile((root / name).string());
}

}  // namespace

void CompatibilityHelperService::TransferDeprecatedData() {
  const fs::path root = Engine::Application::persistentDataPath();
  std::error_code error;
  // The old cache index marks the first start after the old layout; it is deleted below.
  if (fs::exists(root / "CachedList.dat", error)) RemoveFolders(root, {"Videos", "TOLV_CACHE"});
  // A failed check counts as absent, so this group is then left alone.
  if (fs::is_directory(root / "SceneData", error)) {
    RemoveFolders(root, {"TOLV_CACHE", "SceneData"});
    RemoveFiles(root, {"CachedList.json", "MediaSourceList.json"});
  }
  RemoveFiles(root, {"Setting.json", "CachedList.dat", "root.json", "SceneEntryStatus.json", "MenuDownloadStatus.json"});
}

}  // namespace Orvanta
