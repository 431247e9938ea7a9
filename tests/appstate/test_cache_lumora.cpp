/*
 * Runs the project cache against a real content server and a scratch folder, from the download of
 * a media file to the index kept in CachedList.json. Each test installs a LumoraCacheProcessor for
 * a project and then works through the static CacheManager, which is shared by the whole process.
 * Installing the same project again stands for a restart, because the new processor starts from
 * the index on disk. Saves are delayed, so the index must be written and flushed before it is read
 * back. The later tests cover which keys are indexed, how removal works and what happens to index
 * entries that cannot be used.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>

#include "content/MediaSourceUrlStruct.hpp"
#include "appstate/LumoraCacheProcessor.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Loop.hpp"
#include "engine/Object.hpp"
#include "engine/TestHost.hpp"
#include "engine/net/WebRequest.hpp"
#include "foundation/io/FileManager.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/util/PlatformSpec.hpp"
#include "tools/content-server/ContentServer.hpp"

namespace fs = std::filesystem;
using Orvanta::LumoraCacheProcessor;
using Orvanta::MediaQualityType;
using Orvanta::MediaSourceUrlStruct;
using Orvanta::Tools::Fault;
using ZemkoLib::CacheKey;
using ZemkoLib::CacheManager;

namespace {

// Has no behaviour of its own; it is the component handed to CacheContent as the context of a
// download.
class DownloadHost : public Engine::Component {};

// The folders are made first, since a file stream does not create them. The temporary stream
// closes at the end of its statement, so the bytes are in the file on return.
void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, on which the JSON parser in StoredIndex
// then throws.
std::string Read(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class ProjectCache : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and counter together give every test its own folder, also when several test
    // processes run at the same time.
    static std::atomic<int> counter{0};
    root = fs::temp_directory_path() / ("orv-core-cache-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A process id can come round again, so leftovers of an earlier run are cleared first.
    fs::remove_all(root);
    fs::create_directories(root / "data");
    // Saved before the path is changed, because the folders belong to the whole process and
    // TearDown has to restore them.
    savedFolders_ = Engine::Application::folders();
    Engine::Application::folders().persistentDataPath = (root / "data").string();
    ZemkoLib::PlatformSpec::ResetForTests();
    // Port 0 lets the system choose a free port, so the tests must build their addresses with
    // server->Url once the server has started.
    server = std::make_unique<Orvanta::Tools::ContentServer>(Orvanta::Tools::ContentServerOptions{
        .projectFolder = root / "server", .stateFolder = {}, .port = 0, .threads = 4, .log = [](const std::string&) {}});
    ASSERT_TRUE(server->Start());
    // Lets the frames of the host collect finished web requests; stepping the host is what moves a
    // download forward in these tests.
    pump_ = Engine::Loop::AddPump(Engine::LoopPhase::Completions, [] { Engine::WebRequest::PollAll(); });
    host.SetRealSleepPerFrameMs(1);  // transfers run on the network thread
    context = Engine::GameObject::Create("download host")->AddComponent<DownloadHost>();
    // Comes last, as the processor's folder lies below the data path set above.
    Install("demo");
  }

  void TearDown() override {
    // Downloads are stopped and pending saves written out while server and folders still exist.
    // Otherwise a late write could land in the folder while it is being removed or after the path
    // has been restored.
    ZemkoLib::FileDownloader::StopAllDownload();
    CacheManager::cacheProcessor()->WritePendingSave();
    ZemkoLib::FileManager::Flush();
    server->Stop();
    Engine::Loop::RemovePump(Engine::LoopPhase::Completions, pump_);
    Engine::Application::folders() = savedFolders_;
    std::error_code ec;
    // The form with an error code does not throw, so a failed clean-up does not fail the test.
    fs::remove_all(root, ec);
  }

  void Install(const std::string& project) { CacheManager::SetCacheProcessor(std::make_shared<LumoraCacheProcessor>(project)); }
  fs::path ProjectFolder() const { return root / "data" / "Projects" / "demo"; }
  fs::path Contents() const { return ProjectFolder() / "Contents"; }
  nlohmann::json StoredIndex() {
    // Two stages have to be emptied: the processor hands over its delayed save, then the file
    // manager finishes writing it. Reading earlier could find an old index or none.
    CacheManager::cacheProcessor()->WritePendingSave();
    ZemkoLib::FileManager::Flush();
    return nlohmann::json::parse(Read(ProjectFolder() / "CachedList.json"));
  }
  // Puts the file on the server as well, with its name in the content, so a test can tell which
  // file has arrived.
  MediaSourceUrlStruct Record(int id, MediaQualityType quality, const std::string& name) {
    Write(root / "server" / "media" / name, "bytes of " + name);
    return MediaSourceUrlStruct{id, quality, server->Url("/media/" + name), name, 0};
  }
  bool Finish(const std::shared_ptr<ZemkoLib::FileDownloader>& downloader) {
    // Bounded, so a download that hangs makes this return false instead of blocking the test run.
    return host.StepUntil([&] { return downloader->finished(); }, 20000);
  }

  fs::path root;
  std::unique_ptr<Orvanta::Tools::ContentServer> server;
  Engine::TestHost host{60.0};
  DownloadHost* context = nullptr;

 private:
  Engine::DeviceFolders savedFolders_;
  Engine::EventToken pump_ = 0;
};

TEST_F(ProjectCache, DownloadsIntoTheProjectFolderAndIndexesByIdAndQuality) {
  EXPECT_EQ(CacheManager::GetDataRootPath(), ProjectFolder().string());
  const MediaSourceUrlStruct lobby = Record(7, MediaQualityType::res4k, "lobby_4k.mp4");

  auto downloader = CacheManager::CacheContent(lobby, lobby.fileName, context);
  ASSERT_TRUE(Finish(downloader));
  ASSERT_TRUE(downloader->success()) << downloader->errorMessage();
  const std::string file = (Contents() / "lobby_4k.mp4").string();
  EXPECT_EQ(Read(file), "bytes of lobby_4k.mp4");
  // The index maps id to quality to path, here {"7": {"res4k": path}}. The nested braces become
  // objects because each inner list is a pair that starts with a string.
  EXPECT_EQ(StoredIndex(), nlohmann::json({{"7", {{"res4k", file}}}}));

  MediaSourceUrlStruct moved = lobby;
  // Only the address changes. The cached file must still be found, so a medium that moves on the
  // server is not fetched again.
  moved.url = server->Url("/elsewhere/lobby_4k.mp4");
  EXPECT_EQ(CacheManager::GetCachedFilePath(moved, false), file);  // found by id and quality
  MediaSourceUrlStruct otherQuality = lobby;
  otherQuality.quality = MediaQualityType::resHD;
  EXPECT_EQ(CacheManager::GetCachedFilePath(otherQuality, false), "");
  EXPECT_EQ(CacheManager::KeyToUrl(lobby), lobby.url);
}

TEST_F(ProjectCache, TheIndexSurvivesARestartAndDropsEntriesWhoseFilesAreGone) {
  const MediaSourceUrlStruct kept = Record(3, MediaQualityType::resFullHD, "kept.mp4");
  const MediaSourceUrlStruct lost = Record(3, MediaQualityType::resHD, "lost.mp4");
  for (const auto& record : {kept, lost}) {
    // The files are written directly, as this test needs entries and files but no transfer.
    Write(Contents() / record.fileName, "cached");
    CacheManager::AddItem(record, (Contents() / record.fileName).string());
  }

  Install("demo");  // the next start
  // With true as second argument the path comes back as a file URL, with false as a plain path.
  EXPECT_EQ(CacheManager::GetCachedFilePath(kept, true), "file://" + (Contents() / "kept.mp4").string());
  // Deleted behind the cache's back while its entry is loaded, so the lookup itself has to notice
  // that the file is gone.
  fs::remove(Contents() / "lost.mp4");
  EXPECT_EQ(CacheManager::GetCachedFilePath(lost, false), "");
  Install("demo");
  // Both entries shared id 3; only the quality whose file is gone disappears and the other one
  // stays under the id.
  EXPECT_EQ(StoredIndex(), nlohmann::json({{"3", {{"resFullHD", (Contents() / "kept.mp4").string()}}}}));
}

TEST_F(ProjectCache, OnlyMediaRecordsAreIndexed) {
  Write(Contents() / "file.bin", "x");
  const std::string file = (Contents() / "file.bin").string();
  // Address, name and file are all usable, so it is the id of 0 that keeps this record out of the
  // index.
  const MediaSourceUrlStruct empty{0, MediaQualityType::raw, server->Url("/media/file.bin"), "file.bin", 0};
  CacheManager::AddItem(empty, file);
  CacheManager::AddItem(std::string("https://host/file.bin"), file);
  EXPECT_EQ(CacheManager::GetCachedFilePath(empty, false), "");
  // The cast to a reference throws if another kind of processor is installed, so it also checks
  // the type.
  EXPECT_TRUE(dynamic_cast<LumoraCacheProcessor&>(*CacheManager::cacheProcessor()).contentList().empty());

  int errors = 0;
  auto token = Engine::Debug::logMessageReceived().Subscribe([&](const std::string& m, const std::string&, Engine::LogType) {
    if (m == "LumoraCacheProcessor.KeyToUrl: KeyObj is not the expect type!!") ++errors;
  });
  // A plain string comes back unchanged, but with exactly one error in the log.
  EXPECT_EQ(CacheManager::KeyToUrl(std::string("https://host/file.bin")), "https://host/file.bin");
  // The handler refers to the local counter, so it must be gone before the test ends.
  Engine::Debug::logMessageReceived().Unsubscribe(token);
  EXPECT_EQ(errors, 1);
}

TEST_F(ProjectCache, RemovingItemsCancelsTheirDownloadsAndDeletesTheirFiles) {
  const MediaSourceUrlStruct cached = Record(5, MediaQualityType::raw, "cached.jpg");
  const MediaSourceUrlStruct running = Record(6, MediaQualityType::raw, "running.mp4");
  Write(Contents() / "cached.jpg", "cached");
  CacheManager::AddItem(cached, (Contents() / "cached.jpg").string());
  // The stalled answer keeps this download unfinished, so that the removal meets one cached and
  // one running item.
  server->InjectFault("/media/running.mp4", Fault::Stall());
  auto downloader = CacheManager::CacheContent(running, running.fileName, context);
  host.Step(3);

  CacheManager::RemoveItems(std::vector<MediaSourceUrlStruct>{cached, running});
  // Checked before any further frame: the cancelled download counts as finished, without success,
  // as soon as RemoveItems returns.
  EXPECT_TRUE(downloader->finished());
  EXPECT_FALSE(downloader->success());
  host.Step(5);
  EXPECT_FALSE(fs::exists(Contents() / "cached.jpg"));
  // An empty folder also means that the cancelled download has left no partial file.
  EXPECT_TRUE(fs::is_empty(Contents()));
  EXPECT_EQ(StoredIndex().dump(), "{}");
}

TEST_F(ProjectCache, AProjectNameFromTheServerNamesOneFolderBelowProjects) {
  Install("../../evil");
  // Taken literally, the name would lead from data/Projects up two levels to root/evil. The parent
  // must be Projects itself, so the whole name has become a single folder.
  EXPECT_EQ(fs::path(CacheManager::GetDataRootPath()).parent_path(), root / "data" / "Projects");
  EXPECT_FALSE(fs::exists(root / "evil"));
}

TEST_F(ProjectCache, IndexEntriesOutsideTheContentsFolderAreDroppedAndNeverDeleted) {
  Write(root / "data" / "precious.txt", "keep me");
  Write(Contents() / "inside.jpg", "inside");
  nlohmann::json index;
  index["1"]["raw"] = (root / "data" / "precious.txt").string();
  // Begins inside the contents folder, but the three steps up lead through demo and Projects to
  // data, so comparing the start of the path would not be enough.
  index["2"]["raw"] = (Contents() / ".." / ".." / ".." / "precious.txt").string();
  index["3"]["raw"] = "inside.jpg";  // relative: counts from the contents folder
  Write(ProjectFolder() / "CachedList.json", index.dump());
  Install("demo");

  const auto record = [&](int id) { return MediaSourceUrlStruct{id, MediaQualityType::raw, server->Url("/m"), "m", 0}; };
  EXPECT_EQ(CacheManager::GetCachedFilePath(record(1), false), "");
  EXPECT_EQ(CacheManager::GetCachedFilePath(record(2), false), "");
  EXPECT_EQ(CacheManager::GetCachedFilePath(record(3), false), (Contents() / "inside.jpg").string());
  // The entries for 1 and 2 were dropped on loading, so there is no path left to delete and the
  // file outside must survive.
  CacheManager::RemoveItems(std::vector<MediaSourceUrlStruct>{record(1), record(2)});
  EXPECT_EQ(Read(root / "data" / "precious.txt"), "keep me");
  // The relative entry is kept and written back as a full path.
  EXPECT_EQ(StoredIndex(), (nlohmann::json{{"3", {{"raw", (Contents() / "inside.jpg").string()}}}}));
}

TEST_F(ProjectCache, AnUnreadableIndexStartsEmpty) {
  // The text is valid JSON with an unknown quality name. That must leave an empty list and must
  // not stop the processor from being installed.
  Write(ProjectFolder() / "CachedList.json", "{\"7\": {\"noSuchQuality\": \"/x\"}}");
  Install("demo");
  EXPECT_TRUE(dynamic_cast<LumoraCacheProcessor&>(*CacheManager::cacheProcessor()).contentList().empty());
}

}  // namespace
