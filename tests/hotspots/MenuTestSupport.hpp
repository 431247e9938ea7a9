/*
 * Lets menu tests download scenes over real HTTP. SetUp starts the server, creates the AppManager,
 * sets the cache processor and installs the catalogue. A test then calls Serve for its media
 * files, Merge to publish a document and, where scenes must be on disk, DownloadDirectly. Serve
 * notes each size in a map that Merge copies into the document, so files have to be served before
 * the merge. Waiting means stepping the host until a condition holds or the step limit is reached.
 */
#pragma once
// A project catalogue on a temporary data folder, fed with media files from the content server on
// loopback, installed as the active catalogue: what the menu tests bind their items to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "appstate/AppManager.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/LumoraCacheProcessor.hpp"
#include "appstate/SceneDataManager.hpp"
#include "foundation/io/FileManager.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/net/FileDownloader.hpp"
#include "tests/appstate/AppTestSupport.hpp"
#include "tests/appstate/test_scene_catalog_support.hpp"
#include "tools/content-server/ContentServer.hpp"

namespace OrvantaTest {

class MenuCatalogueFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    world.host.SetRealSleepPerFrameMs(1);  // transfers run on the HTTP client's threads
    std::filesystem::create_directories(world.Path("server/media"));
    // Port 0 lets the system pick a free port, so addresses must be taken from server->Url after
    // the start.
    server = std::make_unique<Orvanta::Tools::ContentServer>(Orvanta::Tools::ContentServerOptions{
        .projectFolder = world.Path("server"), .stateFolder = {}, .port = 0, .threads = 8, .log = [](const std::string&) {}});
    ASSERT_TRUE(server->Start());
    Engine::GameObject::Create("AppManager")->AddComponent<Orvanta::AppManager>(Orvanta::AppManager::EditorData{});
    ZemkoLib::CacheManager::SetCacheProcessor(std::make_shared<Orvanta::LumoraCacheProcessor>("demo"));
    catalogue = Orvanta::SceneDataManager::CreateInstance("demo");
    data().InitSceneDataManager(catalogue);
  }
  void TearDown() override {
    // Downloads are stopped while the server still runs and the cache processor is still in place;
    // the server goes last.
    ZemkoLib::FileDownloader::StopAllDownload();
    ZemkoLib::CacheManager::SetDefaultCacheProcessor();
    ZemkoLib::FileManager::Flush();
    server->Stop();
  }

  static Orvanta::DataContainer& data() { return Orvanta::DataContainer::instance(); }

  // A media file on the server; the document's records carry its real size.
  void Serve(int mediaId, std::size_t size) {
    // The fill letter follows the id, so 0 gives 'a' and 27 gives 'b'. The temporary stream closes
    // the file at the end of the statement.
    std::ofstream(world.Path("server/media/m" + std::to_string(mediaId)), std::ios::binary)
        << std::string(size, static_cast<char>('a' + mediaId % 26));
    sizes[mediaId] = static_cast<std::int64_t>(size);
  }
  void Merge(DocShape doc) {
    doc.urlBase = server->Url("/media");
    // try_emplace keeps a size the test has already put into the document.
    for (const auto& [id, size] : sizes) doc.sizes.try_emplace(id, size);
    catalogue->SetNewSceneCollectionData(MakeDoc(doc));
  }
  // Id 3 gives "3_raw_m3_jpg".
  std::filesystem::path ContentFile(int mediaId) const {
    return world.Path("Projects/demo/Contents/" + std::to_string(mediaId) + "_raw_m" + std::to_string(mediaId) +
                      "_jpg");
  }
  // Downloads a scene through the catalogue alone.
  void DownloadDirectly(int sceneId) {
    bool done = false;
    catalogue->RetrieveFullFileSize(nullptr, catalogue->GetSceneData(sceneId, catalogue->HasSceneUpdate(sceneId)),
                                    nullptr, nullptr);
    catalogue->DownloadScene(sceneId, [&] { done = true; }, nullptr);
    ASSERT_TRUE(world.host.StepUntil([&] { return done; }, 20000));
    // The done callback alone does not show that the download session has been removed, so this
    // waits for that too.
    ASSERT_TRUE(StepUntilIdle());
  }
  bool StepUntilIdle() {
    return world.host.StepUntil([&] { return catalogue->sceneDownloadSessionDict().empty(); }, 20000);
  }

  // Declared first and so destroyed last, after the catalogue and the server that use its folders.
  AppWorld world;
  std::unique_ptr<Orvanta::Tools::ContentServer> server;
  std::shared_ptr<Orvanta::SceneDataManager> catalogue;
  std::map<int, std::int64_t> sizes;
};

}  // namespace OrvantaTest
