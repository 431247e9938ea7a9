// The project catalogue on disk: scene downloads from the content server into the project cache,
// the storage check, cancelling, failed files and the start-up repair after an interrupted run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "content/LogicSaveData.hpp"
#include "content/SceneListData.hpp"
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
namespace {

namespace fs = std::filesystem;
using Orvanta::AppManager;
using Orvanta::LumoraCacheProcessor;
using Orvanta::SceneDataManager;
using Orvanta::Tools::ContentServer;
using Orvanta::Tools::Fault;
using ZemkoLib::CacheManager;
using ZemkoLib::FileDownloader;

// Binary mode keeps the bytes exact for comparisons with Bytes(). A file that cannot be opened
// gives an empty string, so a missing media file fails its comparison and a missing JSON file
// makes the parse throw.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The pattern repeats every 251 bytes, so a block written to the wrong place shows up: 4096 bytes
// further on the pattern is 80 steps ahead, since 4096 = 16 x 251 + 80. Different seeds tell the
// files of different media apart.
std::string Bytes(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i % 251);
  return bytes;
}

// What a download told its caller.
struct Outcome {
  int successes = 0;
  std::vector<int> errors;
  std::vector<std::string> techMessages;
  // Both callbacks hold a pointer to this Outcome, so it has to stay in place and live until the
  // download has ended or was cancelled.
  SceneDataManager::SuccessCallback OnSuccess() {
    return [this] { ++successes; };
  }
  // Keeps the error code and the technical text, which the tests check, and drops the other two
  // strings.
  Orvanta::ErrorCallbackDel OnFail() {
    return [this](int code, const std::string&, const std::string& tech, const std::string&) {
      errors.push_back(code);
      techMessages.push_back(tech);
    };
  }
  // A cancelled or cleared download reports neither success nor error, so waiting for this would
  // then run into the frame limit.
  bool ended() const { return successes > 0 || !errors.empty(); }
};

class CatalogueOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    world.host.SetRealSleepPerFrameMs(1);  // transfers run on the HTTP client's threads
    // Serve() writes through an ofstream, which creates no folders, so the media folder has to
    // exist beforehand.
    fs::create_directories(world.Path("server/media"));
    // Port 0 lets the system choose a free port, which is why the documents take their URL base
    // from server->Url().
    server = std::make_unique<ContentServer>(Orvanta::Tools::ContentServerOptions{.projectFolder = world.Path("server"),
                                                                                  .stateFolder = {},
                                                                                  .port = 0,
                                                                                  .threads = 8,
                                                                                  .log = [](const std::string&) {}});
    ASSERT_TRUE(server->Start());
    // The sleep keys of running downloads are looked up in the AppManager instance, so it has to
    // exist before a project is used.
    Engine::GameObject::Create("AppManager")->AddComponent<AppManager>(AppManager::EditorData{});
    OpenProject();
  }
  void TearDown() override {
    // The catalogue is released first, then the transfers end and the default cache takes over
    // from the project's. Flush completes the file writes still queued, and the server stops last,
    // when no transfer needs it any more.
    catalogue.reset();
    FileDownloader::StopAllDownload();
    CacheManager::SetDefaultCacheProcessor();
    ZemkoLib::FileManager::Flush();
    server->Stop();
  }

  // What the prepare screen does: the project's cache processor first, then the catalogue.
  void OpenProject() {
    // Stored files take their path from the installed processor, so a catalogue created before
    // this line would look for its lists in another folder.
    CacheManager::SetCacheProcessor(std::make_shared<LumoraCacheProcessor>("demo"));
    catalogue = SceneDataManager::CreateInstance("demo");
  }
  // A media file on the server; the document's records carry its real size.
  void Serve(int mediaId, std::size_t size) {
    // The content starts at 'a' + mediaId, so media 1 begins with 'b'. Call this before Merge(),
    // which copies the recorded sizes into the document.
    std::ofstream(world.Path("server/media/m" + std::to_string(mediaId)), std::ios::binary)
        << Bytes(size, static_cast<char>('a' + mediaId));
    sizes[mediaId] = static_cast<std::int64_t>(size);
  }
  // Works on its own copy of the shape, because the URL base and the sizes are filled in here.
  void Merge(DocShape doc) {
    doc.urlBase = server->Url("/media");
    // try_emplace leaves a size alone that the test has put into the document itself and adds just
    // the missing ones.
    for (const auto& [id, size] : sizes) doc.sizes.try_emplace(id, size);
    catalogue->SetNewSceneCollectionData(MakeDoc(doc));
  }
  // Takes the pending version if the scene has one and the current version otherwise. The figures
  // are on the model when the call returns, so tests read them without running a frame.
  void Size(int sceneId) {
    catalogue->RetrieveFullFileSize(nullptr, catalogue->GetSceneData(sceneId, catalogue->HasSceneUpdate(sceneId)),
                                    nullptr, nullptr);
  }
  void Download(int sceneId, Outcome& outcome) {
    catalogue->DownloadScene(sceneId, outcome.OnSuccess(), outcome.OnFail());
  }
  bool StepUntilEnded(const Outcome& outcome) {
    // Each frame sleeps for a real millisecond, so the limit of 20000 frames gives a transfer
    // about 20 seconds before the result is false.
    return world.host.StepUntil([&] { return outcome.ended(); }, 20000);
  }
  // Runs frames until every download of the catalogue ended.
  bool StepUntilIdle() {
    // Waits for the sessions and not for a callback, so that the other files of a failed scene
    // have settled too.
    return world.host.StepUntil([&] { return catalogue->sceneDownloadSessionDict().empty(); }, 20000);
  }

  fs::path ProjectPath(const std::string& name) const { return world.Path("Projects/demo/" + name); }
  // Media 2 gives Contents/2_raw_m2_jpg in the project folder, although the file on the server is
  // called just m2.
  fs::path ContentFile(int mediaId) const {
    return ProjectPath("Contents/" + std::to_string(mediaId) + "_raw_m" + std::to_string(mediaId) + "_jpg");
  }
  // The directory iterator throws if the Contents folder does not exist, so this needs an opened
  // project.
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ProjectPath("Contents"))) {
      if (entry.path().string().ends_with(FileDownloader::TEMPFILE_SUFFIX)) names.push_back(entry.path().filename());
    }
    return names;
  }
  // The key is made per scene, so the end of one download leaves the keys of the others in place.
  bool HoldsSleepKey(int sceneId) const {
    return AppManager::instance()->preventSleepKeys().contains(SceneDataManager::SleepKey(sceneId));
  }
  // Counted at the server, so a file taken from the cache does not add to the number.
  std::size_t MediaRequests(int mediaId) const { return server->RequestCount("/media/m" + std::to_string(mediaId)); }

  // Declared first and therefore destroyed last, after the server and the catalogue that work in
  // its folders.
  AppWorld world;
  std::unique_ptr<ContentServer> server;
  std::shared_ptr<SceneDataManager> catalogue;
  // Size in bytes that the documents claim for each media id. A test may overwrite an entry to
  // make the claim differ from the served file.
  std::map<int, std::int64_t> sizes;
};

TEST_F(CatalogueOnDisk, WholeSceneDownloadsIntoTheProjectCacheWithProgressUpToHundred) {
  Serve(1, 300000);
  Serve(2, 200000);
  Serve(3, 100000);
  Merge({.scenes = {{1, {1, 2}, {2}}, {2, {3}}}});
  Size(1);
  const auto scene = catalogue->GetSceneData(1, false);
  // Scene 1 brings 300000 + 200000 bytes and its linked scene 2 another 100000, together 600000
  // bytes or about 0.572 MB. Nothing is cached yet, so the missing size equals the full size.
  EXPECT_NEAR(scene->fullSize, 600000 / 1048576.f, 1e-4);
  EXPECT_FLOAT_EQ(scene->notDownloadedSize, scene->fullSize);

  Outcome outcome;
  Download(1, outcome);
  EXPECT_TRUE(HoldsSleepKey(1));
  // The first reading is taken before any frame has run, so it has to be 0.
  std::vector<int> progress{catalogue->DownloadScene_GetProgress(1)};
  while (!outcome.ended() && progress.size() < 20000) {
    world.host.Step();
    // Readings are taken only while the session exists, so the last one belongs to the running
    // download: 100 must be reached before the session closes. Any drop between two readings fails
    // the sort check below.
    if (catalogue->IsSceneDownloading(1, false)) progress.push_back(catalogue->DownloadScene_GetProgress(1));
  }
  ASSERT_EQ(outcome.successes, 1);
  EXPECT_TRUE(outcome.errors.empty());
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

  for (const int media : {1, 2, 3}) EXPECT_EQ(ReadText(ContentFile(media)), Bytes(sizes[media], 'a' + media)) << media;
  EXPECT_TRUE(TempFiles().empty());
  EXPECT_TRUE(scene->userDownloaded);
  EXPECT_TRUE(catalogue->IsScenePlayable(*scene, false));
  // The sleep key may outlast the success callback by a moment, so two more frames run before it
  // is checked.
  world.host.Step(2);
  EXPECT_FALSE(HoldsSleepKey(1));

  // File writes are queued, so they have to be flushed before the JSON files are read from disk.
  ZemkoLib::FileManager::Flush();
  const auto index = nlohmann::json::parse(ReadText(ProjectPath("CachedList.json")));
  // The index leads from the media id over the quality to the full path of the cached file.
  EXPECT_EQ(index.at("2").at("raw").get<std::string>(), ContentFile(2).string());
  // The file name carries the scene id and whether the version is the current one, hence True
  // here.
  EXPECT_TRUE(nlohmann::json::parse(ReadText(ProjectPath("SceneData/Scene_1_True.json"))).at("userDownloaded"));
  EXPECT_EQ(catalogue->GetMediaSourceMainFilePath(1, Orvanta::MediaQualityType::raw, false), ContentFile(1).string());
}

TEST_F(CatalogueOnDisk, TheAllScenesSceneIsNeverStored) {
  Serve(1, 20000);
  Serve(2, 20000);
  Merge({.scenes = {{1, {1}}, {2, {2}}}});
  Size(SceneDataManager::AllScenesId);
  Outcome outcome;
  // The pseudo scene has no files of its own to check: its download brings those of the scenes it
  // links, here 1 and 2.
  Download(SceneDataManager::AllScenesId, outcome);
  ASSERT_TRUE(StepUntilEnded(outcome));
  ASSERT_EQ(outcome.successes, 1);
  ASSERT_TRUE(StepUntilIdle());
  world.host.Step(2);
  ZemkoLib::FileManager::Flush();
  EXPECT_TRUE(fs::exists(ContentFile(2)));
  for (const auto& entry : fs::directory_iterator(ProjectPath("SceneData"))) {
    // The pseudo scene has a negative id, so a stored copy of it would have "Scene_-" in its file
    // name.
    EXPECT_EQ(entry.path().filename().string().find("Scene_-"), std::string::npos) << entry.path();
  }
}

TEST_F(CatalogueOnDisk, ProjectFilesFollowTheInstalledCache) {
  // The path depends on the cache processor installed at the moment, so the checks build a new
  // object after each switch.
  EXPECT_EQ(Orvanta::LogicSaveData().filePath(), ProjectPath("LogicSaveData.json").string());
  // The project library installs the default cache again: the files go to the data folder.
  CacheManager::SetDefaultCacheProcessor();
  EXPECT_EQ(Orvanta::LogicSaveData().filePath(), world.Path("LogicSaveData.json").string());
  EXPECT_EQ(Orvanta::SceneListData().filePath(), world.Path("SceneList.json").string());
  CacheManager::SetCacheProcessor(std::make_shared<LumoraCacheProcessor>("other"));
  EXPECT_EQ(Orvanta::LogicSaveData().filePath(), world.Path("Projects/other/LogicSaveData.json").string());
  // A model built by hand is not marked as current, so its file name ends in False.
  EXPECT_EQ(Orvanta::SceneDataModel(3, "x").filePath(), world.Path("Projects/other/SceneData/Scene_3_False.json").string());
}

TEST_F(CatalogueOnDisk, SizesCountWhatIsMissing) {
  Serve(1, 1048576);
  Merge({.scenes = {{1, {1}}, {2, {}}}});
  Size(1);
  // Both sizes are in MB, and 1048576 bytes are exactly one.
  EXPECT_FLOAT_EQ(catalogue->GetSceneData(1, false)->notDownloadedSize, 1.f);
  Outcome outcome;
  Download(1, outcome);
  ASSERT_TRUE(StepUntilEnded(outcome));
  Size(1);
  // With every file present the missing size is a token 0.001 and not 0, the value left on a scene
  // that cannot be sized, as checked below.
  EXPECT_FLOAT_EQ(catalogue->GetSceneData(1, false)->notDownloadedSize, 0.001f);

  // A scene without files cannot be sized.
  std::vector<int> errors;
  const auto empty = catalogue->GetSceneData(2, false);
  // The 5 is put in beforehand so that the 0 expected below proves that the failed call resets the
  // model.
  empty->notDownloadedSize = 5;
  catalogue->RetrieveFullFileSize(
      nullptr, empty, nullptr,
      [&](int code, const std::string&, const std::string&, const std::string&) { errors.push_back(code); });
  // The error arrives within the call, as no frame runs in between.
  EXPECT_EQ(errors, std::vector<int>{202});
  EXPECT_EQ(empty->notDownloadedSize, 0.f);
}

struct StorageCase {
  std::int64_t freeMB;
  bool refused;
};

class StorageCheck : public CatalogueOnDisk, public ::testing::WithParamInterface<StorageCase> {};

TEST_P(StorageCheck, RefusedDownloadStartsNothing) {
  // The record claims 454 MB, which need (454 + 1) x 1.1 = 500.5 MB free.
  Serve(1, 4096);
  // Comes after Serve(), which records the real 4096 bytes, and before Merge(), which copies the
  // claim into the document.
  sizes[1] = 454LL * 1048576;
  Merge({.scenes = {{1, {1}}}});
  Size(1);
  // The free space is set just before the request, since it is the download and not the sizing
  // that has to be refused.
  Engine::Application::profile().freeStorageMB = GetParam().freeMB;

  Outcome outcome;
  Download(1, outcome);
  ASSERT_TRUE(StepUntilEnded(outcome));
  ASSERT_TRUE(StepUntilIdle());
  world.host.Step(2);
  EXPECT_FALSE(HoldsSleepKey(1));
  if (GetParam().refused) {
    EXPECT_EQ(outcome.errors, std::vector<int>{1});
    EXPECT_EQ(outcome.successes, 0);
    // No request at all shows that the refusal comes before the first transfer and not after a
    // part of it.
    EXPECT_EQ(MediaRequests(1), 0u);
    EXPECT_FALSE(fs::exists(ContentFile(1)));
    EXPECT_TRUE(TempFiles().empty());
  } else {
    // The download goes out; the served file is smaller than the record claims, so it then fails
    // the size check (203) rather than the storage check.
    EXPECT_EQ(outcome.errors, std::vector<int>{203});
    EXPECT_EQ(MediaRequests(1), 1u);
  }
}

// The two values lie on either side of the 500.5 MB needed: 500 is too little and 501 is enough.
INSTANTIATE_TEST_SUITE_P(FreeStorage, StorageCheck, ::testing::Values(StorageCase{500, true}, StorageCase{501, false}));

TEST_F(CatalogueOnDisk, UnknownSceneFailsBeforeAnythingStarts) {
  Outcome outcome;
  Download(7, outcome);
  // No frame has run, so the error callback is called before DownloadScene returns, and a caller
  // must be ready for that.
  EXPECT_EQ(outcome.errors, std::vector<int>{112});
  EXPECT_TRUE(catalogue->sceneDownloadSessionDict().empty());
  EXPECT_FALSE(HoldsSleepKey(7));
}

TEST_F(CatalogueOnDisk, CancellingOneOfTwoScenesKeepsTheFileTheyShare) {
  Serve(1, 50000);
  Serve(2, 50000);
  Serve(3, 50000);
  Merge({.scenes = {{1, {1, 2}}, {2, {2, 3}}}});
  Size(1);
  Size(2);
  // Answers come late enough that both downloads are still waiting for them when scene 1 is cancelled.
  server->InjectFault("/media/m1", Fault::Delay(std::chrono::milliseconds(400)));
  server->InjectFault("/media/m2", Fault::Delay(std::chrono::milliseconds(400)));

  Outcome first;
  Outcome second;
  Download(1, first);
  Download(2, second);
  world.host.Step(3);  // both tasks have started their file downloads
  const auto& sessions = catalogue->sceneDownloadSessionDict();
  // Scene 1 waits for media 1 and 2 and scene 2 for media 2 and 3, in the order of the document.
  // The shared file is therefore last in the first list and first in the second.
  ASSERT_EQ(sessions.at(1)->downloaderList.size(), 2u);
  // These two are held separately because they are inspected after the cancel, when the session of
  // scene 1 can no longer be relied on.
  const auto shared = sessions.at(2)->downloaderList.front();
  const auto onlyFirst = sessions.at(1)->downloaderList.front();
  ASSERT_EQ(shared, sessions.at(1)->downloaderList.back());  // one download of the shared file
  // Guards the setup: had the shared file arrived already, the checks after the cancel would prove
  // nothing.
  ASSERT_FALSE(shared->finished());

  catalogue->CancelDownloadScene(1);
  EXPECT_FALSE(HoldsSleepKey(1));
  // A cancelled file download counts as finished without success. The shared one goes on, because
  // scene 2 still waits for it.
  EXPECT_TRUE(onlyFirst->finished());
  EXPECT_FALSE(onlyFirst->success());
  EXPECT_FALSE(shared->finished());

  ASSERT_TRUE(StepUntilEnded(second));
  EXPECT_EQ(second.successes, 1);
  EXPECT_TRUE(fs::exists(ContentFile(2)));
  EXPECT_TRUE(fs::exists(ContentFile(3)));
  EXPECT_FALSE(fs::exists(ContentFile(1)));
  // Thirty more frames give a late callback of scene 1 the chance to show itself.
  world.host.Step(30);
  EXPECT_FALSE(first.ended());  // a cancelled download calls neither callback
  EXPECT_FALSE(catalogue->GetSceneData(1, false)->userDownloaded);
}

TEST_F(CatalogueOnDisk, ClearingTheCatalogueEndsItsDownloadsSilently) {
  Serve(1, 40000);
  Merge({.scenes = {{1, {1}}}});
  Size(1);
  // The delay keeps the transfer open beyond the three frames below, so ClearData() meets a
  // running download.
  server->InjectFault("/media/m1", Fault::Delay(std::chrono::milliseconds(200)));
  Outcome outcome;
  Download(1, outcome);
  world.host.Step(3);
  ASSERT_TRUE(HoldsSleepKey(1));

  catalogue->ClearData();
  // The session and its sleep key are gone when ClearData() returns, without another frame.
  EXPECT_TRUE(catalogue->sceneDownloadSessionDict().empty());
  EXPECT_FALSE(HoldsSleepKey(1));
  // The file download itself goes on and lands in the cache; the caller hears nothing.
  ASSERT_TRUE(world.host.StepUntil([&] { return fs::exists(ContentFile(1)); }, 20000));
  world.host.Step(30);
  EXPECT_FALSE(outcome.ended());
}

TEST_F(CatalogueOnDisk, FailedFileIsReportedOnceAndTheRestArrives) {
  Serve(1, 40000);
  Serve(2, 40000);
  Merge({.scenes = {{1, {1, 2}}}});
  Size(1);
  server->InjectFault("/media/m1", Fault::Status(500));

  Outcome outcome;
  Download(1, outcome);
  // Waits for idle and not for the first callback, because file 2 is checked as well and may still
  // be on its way when file 1 fails.
  ASSERT_TRUE(StepUntilIdle());
  world.host.Step(2);
  ASSERT_EQ(outcome.errors, std::vector<int>{203});
  // The technical text has to name the URL that failed, since the code 203 alone does not tell
  // which file of the scene it was.
  EXPECT_NE(outcome.techMessages.front().find("url=" + server->Url("/media/m1")), std::string::npos);
  EXPECT_EQ(outcome.successes, 0);
  EXPECT_FALSE(catalogue->GetSceneData(1, false)->userDownloaded);
  EXPECT_TRUE(fs::exists(ContentFile(2)));
  EXPECT_FALSE(HoldsSleepKey(1));

  // A new request downloads what is missing.
  server->ClearFaults();
  Outcome retry;
  Download(1, retry);
  ASSERT_TRUE(StepUntilEnded(retry));
  EXPECT_EQ(retry.successes, 1);
  // One request for media 2 over both attempts shows that the retry found it in the cache and
  // fetched just media 1.
  EXPECT_EQ(MediaRequests(2), 1u);
}

// Answers that must not end up in the cache as the file: each fails the download with 203.
struct MediaFaultCase {
  const char* name;
  Fault fault;
};

class MediaFault : public CatalogueOnDisk, public ::testing::WithParamInterface<MediaFaultCase> {
 protected:
  // The stall limit is a static shared by the whole process, so its old value is saved here and
  // put back in TearDown for the tests that follow.
  void SetUp() override {
    CatalogueOnDisk::SetUp();
    savedStall = FileDownloader::STALL_TIME_OUT_SECONDS;
    FileDownloader::STALL_TIME_OUT_SECONDS = 2;  // two seconds of the host's clock: 120 frames
  }
  void TearDown() override {
    FileDownloader::STALL_TIME_OUT_SECONDS = savedStall;
    CatalogueOnDisk::TearDown();
  }
  double savedStall = 0;
};

TEST_P(MediaFault, EndsInTheErrorPathAndCachesNothing) {
  Serve(1, 40000);
  Serve(2, 40000);
  Merge({.scenes = {{1, {1, 2}}}});
  Size(1);
  server->InjectFault("/media/m1", GetParam().fault);

  Outcome outcome;
  Download(1, outcome);
  ASSERT_TRUE(StepUntilIdle());
  world.host.Step(2);
  ASSERT_EQ(outcome.errors, std::vector<int>{203});
  EXPECT_EQ(outcome.successes, 0);
  EXPECT_FALSE(fs::exists(ContentFile(1)));
  EXPECT_TRUE(TempFiles().empty());
  EXPECT_TRUE(fs::exists(ContentFile(2)));  // the sound file of the scene still arrives
  ZemkoLib::FileManager::Flush();
  // The index must agree with the folder: no entry for the failed media 1, but one for media 2.
  const auto index = nlohmann::json::parse(ReadText(ProjectPath("CachedList.json")));
  EXPECT_FALSE(index.contains("1"));
  EXPECT_TRUE(index.contains("2"));
  EXPECT_FALSE(catalogue->GetSceneData(1, false)->userDownloaded);

  // Once the server answers properly the file arrives.
  server->ClearFaults();
  Outcome retry;
  Download(1, retry);
  ASSERT_TRUE(StepUntilEnded(retry));
  EXPECT_EQ(retry.successes, 1);
  // All 40000 bytes are compared, so anything left over from the faulty answer would be found.
  EXPECT_EQ(ReadText(ContentFile(1)), Bytes(40000, 'a' + 1));
}

// Stall runs into the shortened time limit, WebPage comes as text/html, and WrongSize has an image
// type but 1000 bytes where the record says 40000.
INSTANTIATE_TEST_SUITE_P(
    Answers, MediaFault,
    ::testing::Values(MediaFaultCase{"Stall", Fault::Stall()},
                      MediaFaultCase{"WebPage", Fault::Garbage("<html><body>Sign in to the network</body></html>")
                                                    .WithContentType("text/html; charset=utf-8")},
                      MediaFaultCase{"WrongSize", Fault::Garbage(Bytes(1000, 'z')).WithContentType("image/jpeg")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueOnDisk, RestartAfterAnInterruptedRunRepairsTheCatalogue) {
  Serve(1, 30000);
  Serve(2, 30000);
  Serve(3, 30000);
  Merge({.start = 1, .scenes = {{1, {1}}, {2, {2}}, {3, {3}}}});
  for (const int sceneId : {1, 2}) {
    Size(sceneId);
    // The callbacks point to this Outcome, which lives for one round of the loop, so the download
    // has to end before the next round.
    Outcome outcome;
    Download(sceneId, outcome);
    ASSERT_TRUE(StepUntilEnded(outcome));
    ASSERT_EQ(outcome.successes, 1);
  }
  ASSERT_TRUE(StepUntilIdle());
  world.host.Step(2);
  // Shuts the first run down but keeps the server, so the second run can use nothing but the files
  // on disk.
  catalogue.reset();
  FileDownloader::StopAllDownload();
  CacheManager::SetDefaultCacheProcessor();
  world.host.Step(2);  // the index write that was still due
  ZemkoLib::FileManager::Flush();

  // What a crash leaves: the index lost the files of scenes 1 and 2 (its last write never landed),
  // scene 3's download left a partial temporary file, and the list names a scene whose file was
  // never written.
  std::ofstream(ProjectPath("CachedList.json")) << "{}";
  // Just 1000 of the 30000 bytes of media 3, stored beside the place where the finished file would
  // go.
  std::ofstream(ContentFile(3).string() + FileDownloader::TEMPFILE_SUFFIX, std::ios::binary) << Bytes(1000, 'x');
  auto list = nlohmann::json::parse(ReadText(ProjectPath("SceneList.json")));
  list["sceneList"].push_back(9);
  std::ofstream(ProjectPath("SceneList.json")) << list.dump();

  // Without streaming a downloaded scene must have its files.
  Orvanta::DataContainer::instance().userSettingData->SetEnableStreaming(false);
  // No merge follows, so what the catalogue holds from here on comes from the files on disk and
  // their repair.
  OpenProject();
  EXPECT_EQ(Ids(catalogue->sceneDataDict()), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(catalogue->GetSceneData(1, false)->userDownloaded);   // the start scene keeps its flag
  EXPECT_FALSE(catalogue->GetSceneData(2, false)->userDownloaded);  // its files are gone
  ZemkoLib::FileManager::Flush();
  // The repairs must be stored too: scene 9 leaves the list and scene 2 loses its flag in its own
  // file, so the next start reads the mended state.
  EXPECT_EQ(nlohmann::json::parse(ReadText(ProjectPath("SceneList.json"))).at("sceneList"),
            nlohmann::json::array({1, 2, 3}));
  EXPECT_FALSE(nlohmann::json::parse(ReadText(ProjectPath("SceneData/Scene_2_True.json"))).at("userDownloaded"));
  EXPECT_EQ(catalogue->mediaSourceDict().size(), 3u);

  // Downloads work again and leave no temporary file behind.
  for (const int sceneId : {2, 3}) {
    Size(sceneId);
    Outcome outcome;
    Download(sceneId, outcome);
    ASSERT_TRUE(StepUntilEnded(outcome));
    EXPECT_EQ(outcome.successes, 1) << sceneId;
  }
  // The full 30000 bytes show that the partial file was not taken for the finished one.
  EXPECT_EQ(ReadText(ContentFile(3)), Bytes(30000, 'a' + 3));
  EXPECT_TRUE(TempFiles().empty());
}

// Quitting while a scene download runs: the global state still holds the catalogue, whose running
// download holds pooled sets of cache keys. Nothing at process exit may return them to a pool that
// is already gone.
TEST_F(CatalogueOnDisk, QuittingWhileASceneDownloadRunsExitsCleanly) {
  // This style starts the test binary again for the child instead of going on from a bare fork,
  // which matters because the server and the HTTP client have threads running. The child therefore
  // goes through SetUp itself.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in the child alone, so the parent keeps its catalogue. std::exit destroys
  // static objects but not the fixture, so TearDown is skipped there, and the answer delayed by
  // 2000 ms keeps the download open until the end. A crash during that destruction ends the child
  // by a signal or with another code and fails the expectation.
  EXPECT_EXIT(
      {
        Serve(1, 40000);
        Merge({.scenes = {{1, {1}}}});
        Size(1);
        server->InjectFault("/media/m1", Fault::Delay(std::chrono::milliseconds(2000)));
        Outcome outcome;
        Download(1, outcome);
        world.host.Step(3);
        Orvanta::DataContainer::instance().InitSceneDataManager(std::move(catalogue));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace OrvantaTest
