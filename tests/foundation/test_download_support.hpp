#pragma once
// Shared by the download and cache tests: the content server on loopback, the device's data folder
// and external storage in a temporary folder, the default cache installed fresh, and a component that
// hosts the download tasks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "engine/Application.hpp"
#include "engine/Object.hpp"
#include "foundation/io/FileManager.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/net/CacheProcessorBaseDefault.hpp"
#include "foundation/net/FileDownloader.hpp"
#include "foundation/util/PlatformSpec.hpp"
#include "test_loader_support.hpp"

namespace OrvantaTest {

class DownloadHost : public Engine::Component {};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The names of the files in a folder (none when it does not exist).
inline std::set<std::string> FilesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.insert(entry.path().filename().string());
  return names;
}

// Bytes that differ from one position to the next, so that a shifted or cut copy shows.
inline std::string Pattern(size_t size, char seed = 'a') {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + (i * 7 + i / 251) % 23);
  return bytes;
}

class DownloadFixture : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    savedFolders_ = Engine::Application::folders();
    dataFolder = temp.path() / "data";
    externalFolder = temp.path() / "external";
    std::filesystem::create_directories(dataFolder);
    std::filesystem::create_directories(externalFolder);
    Engine::Application::folders().persistentDataPath = dataFolder.string();
    Engine::Application::folders().externalStoragePath = externalFolder.string();
    ZemkoLib::PlatformSpec::ResetForTests();
    ZemkoLib::CacheManager::SetDefaultCacheProcessor();
    context = Engine::GameObject::Create("download host")->AddComponent<DownloadHost>();
  }

  void TearDown() override {
    ZemkoLib::FileDownloader::StopAllDownload();
    // An empty map replaces whatever side-load map a test loaded.
    WriteFile(temp.path() / "no-import" / "LocalProxyDict.json", "{}");
    ZemkoLib::FileDownloader::RetrieveLocalURLDict((temp.path() / "no-import").string(), "LocalProxyDict.json", false);
    ZemkoLib::CacheManager::cacheProcessor()->WritePendingSave();
    ZemkoLib::FileManager::Flush();
    Engine::Application::folders() = savedFolders_;
    NetFixture::TearDown();
  }

  bool Finish(const std::shared_ptr<ZemkoLib::FileDownloader>& downloader) {
    return StepUntil([&] { return downloader->finished(); });
  }

  std::filesystem::path CacheFolder() const { return dataFolder / ZemkoLib::CacheProcessorBaseDefault::NAME_FOLDER_CACHE; }
  std::filesystem::path IndexFile() const { return dataFolder / ZemkoLib::CacheProcessorBaseDefault::NAME_FILE_CACHELIST; }
  // The default index as stored, once pending saves are written.
  std::string StoredIndex() {
    ZemkoLib::CacheManager::cacheProcessor()->WritePendingSave();
    ZemkoLib::FileManager::Flush();
    return ReadFile(IndexFile());
  }

  std::filesystem::path dataFolder;
  std::filesystem::path externalFolder;
  DownloadHost* context = nullptr;

 private:
  Engine::DeviceFolders savedFolders_;
};

}  // namespace OrvantaTest
