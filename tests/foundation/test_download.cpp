/*
 * Drives the file downloader, the remote size lookup and the side-load import against a loopback
 * server and temporary device folders. A request names a cache key, an address and a host
 * component; its data gathers in a temp file, and success puts the file in the cache folder and
 * its path in the index. Requests with the same key share a running download, which needs an
 * active host to advance. Files listed in an import map are copied from the import folder instead
 * of being fetched. Nothing moves until the engine host is stepped, so the tests alternate between
 * starting, stepping and checking the files on disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>

#include "engine/Task.hpp"
#include "foundation/net/NetworkConstant.hpp"
#include "foundation/net/UrlSizeManager.hpp"
#include "test_download_support.hpp"
#include "tests/support/ChildProcess.hpp"

namespace fs = std::filesystem;
using Engine::LogType;
using Orvanta::Tools::Fault;
using OrvantaTest::FilesIn;
using OrvantaTest::Pattern;
using OrvantaTest::ReadFile;
using OrvantaTest::WriteFile;
using testing::StartsWith;
using ZemkoLib::CacheKey;
using ZemkoLib::CacheManager;
using ZemkoLib::FileDownloader;
using ZemkoLib::UrlSizeManager;

namespace {

class Download : public OrvantaTest::DownloadFixture {
 protected:
  using DownloadHost = OrvantaTest::DownloadHost;
  // The address doubles as the cache key, so two calls with the same url concern the same
  // download. The result may therefore be a downloader that an earlier call created. Without a
  // host the fixture's context carries the task.
  std::shared_ptr<FileDownloader> Start(const std::string& url, const std::string& fileName = "clip.bin",
                                        Engine::Component* host = nullptr, bool force = false) {
    return FileDownloader::CreateFileDownloader(url, url, CacheFolder().string(), fileName, host ? host : context,
                                                force, true);
  }
  // Each host gets its own game object, so one can be deactivated or destroyed without touching
  // the others.
  DownloadHost* NewHost(const char* name) { return Engine::GameObject::Create(name)->AddComponent<DownloadHost>(); }
};

TEST_F(Download, BringsTheFileIntoPlaceAndLaterRequestsFindItCached) {
  const std::string body = Pattern(300000);
  ServeFile("media/clip.bin", body);
  const std::string url = Url("/media/clip.bin");

  auto downloader = Start(url);
  EXPECT_TRUE(downloader->started());
  // No frame has run since the start, so the download cannot have completed yet.
  EXPECT_FALSE(downloader->finished());
  ASSERT_TRUE(Finish(downloader));
  EXPECT_TRUE(downloader->success());
  EXPECT_EQ(downloader->progress(), 100);
  EXPECT_EQ(ReadFile(CacheFolder() / "clip.bin"), body);
  // Comparing the whole set also proves that the temp file is gone.
  EXPECT_EQ(FilesIn(CacheFolder()), std::set<std::string>{"clip.bin"});
  EXPECT_EQ(CacheManager::GetCachedFilePath(url, false), (CacheFolder() / "clip.bin").string());

  // The cached case yields a new downloader that is already finished on return, without a step and
  // without a second request.
  auto again = Start(url);
  EXPECT_NE(again, downloader);
  EXPECT_TRUE(again->finished());
  EXPECT_TRUE(again->success());
  EXPECT_EQ(again->progress(), 100);
  EXPECT_EQ(server->RequestCount("/media/clip.bin"), 1u);

  // Force passes over the cached copy, which the second request on the server proves.
  auto forced = Start(url, "clip.bin", nullptr, /*force=*/true);
  ASSERT_TRUE(Finish(forced));
  EXPECT_TRUE(forced->success());
  EXPECT_EQ(server->RequestCount("/media/clip.bin"), 2u);
}

// The name becomes the suffix of the generated test name, so it must be unique and consist of
// letters, digits or underscores.
struct FailureCase {
  const char* name;
  Fault fault;
};

class DownloadFailure : public Download, public testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailure, LeavesTheTargetAsItWasAndNothingInTheIndex) {
  ServeFile("media/clip.bin", Pattern(200000));
  // The old file lies at the target but is not in the index, so the request still goes to the
  // server. Its content shows afterwards whether a failed download touched the target.
  WriteFile(CacheFolder() / "clip.bin", "previous");
  server->InjectFault("/media/clip.bin", GetParam().fault);
  const std::string url = Url("/media/clip.bin");
  OrvantaTest::LogCapture log;

  auto downloader = Start(url);
  ASSERT_TRUE(Finish(downloader));
  EXPECT_TRUE(downloader->HasError());
  EXPECT_THAT(downloader->errorMessage(), StartsWith("EngineWebRequest issue: "));
  EXPECT_EQ(log.CountContaining(LogType::Error, "OnlineFileDownloader failed. url="), 1);
  EXPECT_EQ(FilesIn(CacheFolder()), std::set<std::string>{"clip.bin"});
  EXPECT_EQ(ReadFile(CacheFolder() / "clip.bin"), "previous");
  EXPECT_EQ(CacheManager::GetCachedFilePath(url, false), "");
}

// CutShort ends the body after 70000 of 200000 bytes, so this failure comes in the middle of a
// transfer, while the two status cases fail by their response code.
INSTANTIATE_TEST_SUITE_P(Responses, DownloadFailure,
                         testing::Values(FailureCase{"NotFound", Fault::Status(404)},
                                         FailureCase{"ServerError", Fault::Status(500)},
                                         FailureCase{"CutShort", Fault::TruncateAfter(70000)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Download, CancelledMidWayLeavesNothingBehind) {
  ServeFile("media/clip.bin", Pattern(100000));
  server->InjectFault("/media/clip.bin", Fault::Stall());
  const std::string url = Url("/media/clip.bin");

  auto downloader = Start(url);
  // Waiting for the temp file makes sure that the cancel has something to remove.
  ASSERT_TRUE(StepUntil([&] { return fs::exists(downloader->tempFilePath()); }));
  FileDownloader::CancelDownload(url);
  // The cancel takes effect within the call, before another frame runs. The ten steps that follow
  // let any remaining work of the task show itself.
  EXPECT_TRUE(downloader->finished());
  EXPECT_FALSE(downloader->success());
  host.Step(10);
  EXPECT_TRUE(FilesIn(CacheFolder()).empty());
  EXPECT_EQ(CacheManager::GetCachedFilePath(url, false), "");

  // The fault stays in force until it is cleared, and the retry would stall as well. A cancelled
  // download is not joined, so the retry is a new object.
  server->ClearFaults();
  auto retry = Start(url);
  EXPECT_NE(retry, downloader);
  ASSERT_TRUE(Finish(retry));
  EXPECT_TRUE(retry->success());
}

TEST_F(Download, OnlyARunningTaskReportsTheCancelAsAnError) {
  ServeFile("media/clip.bin", Pattern(100000));
  server->InjectFault("/media/clip.bin", Fault::Stall());
  const std::string url = Url("/media/clip.bin");
  // Both rounds use the same address; this works because the cancel in the first round frees the
  // key for the second.
  for (const bool waiting : {false, true}) {
    SCOPED_TRACE(waiting ? "waiting without a context" : "running");
    OrvantaTest::LogCapture log;
    // This local hides the fixture's engine host, hence this->host for stepping below.
    DownloadHost* host = NewHost("cancel host");
    auto downloader = Start(url, "clip.bin", host);
    ASSERT_TRUE(StepUntil([&] { return fs::exists(downloader->tempFilePath()); }));
    // An inactive host no longer drives the task, so the download is left waiting with its temp
    // file still on disk. The cancel then has to delete that file without the task's help, and no
    // error is reported.
    if (waiting) host->gameObject()->SetActive(false);
    this->host.Step(2);
    FileDownloader::CancelDownload(url);
    EXPECT_TRUE(downloader->finished());
    EXPECT_FALSE(downloader->success());
    EXPECT_FALSE(fs::exists(downloader->tempFilePath()));
    this->host.Step(5);
    const int reported = log.CountContaining(LogType::Error, "error= client is deleted.");
    if (waiting) {
      EXPECT_EQ(reported, 0);
      EXPECT_EQ(downloader->errorMessage(), "");
    } else {
      EXPECT_EQ(reported, 1);
      EXPECT_EQ(downloader->errorMessage(), "EngineWebRequest issue: client is deleted, download is aborted.");
    }
    EXPECT_TRUE(FilesIn(CacheFolder()).empty());
  }
}

TEST_F(Download, TwoRequestsForOneKeyShareOneDownload) {
  ServeFile("media/clip.bin", Pattern(150000));
  const std::string url = Url("/media/clip.bin");
  DownloadHost* second = NewHost("second host");

  auto first = Start(url, "clip.bin", context);
  // The second request finds the key already running, gets the same downloader back and supplies
  // its own host.
  auto joined = Start(url, "clip.bin", second);
  EXPECT_EQ(joined, first);
  // The second context drives the download now; the first may go.
  Engine::Object::Destroy(context->gameObject());
  ASSERT_TRUE(Finish(joined));
  EXPECT_TRUE(joined->success());
  EXPECT_EQ(server->RequestCount("/media/clip.bin"), 1u);
}

TEST_F(Download, WaitsWithoutItsContextUntilANewRequestHandsItOne) {
  ServeFile("media/clip.bin", Pattern(150000));
  const std::string url = Url("/media/clip.bin");

  auto downloader = Start(url);
  // Without an active host the download stands still: 60 frames pass and it is neither finished
  // nor failed.
  context->gameObject()->SetActive(false);
  host.Step(60);
  EXPECT_FALSE(downloader->finished());

  // A request for the same key revives the waiting downloader instead of replacing it. The single
  // request on the server shows that the transfer was not started over.
  auto resumed = Start(url, "clip.bin", NewHost("new host"));
  EXPECT_EQ(resumed, downloader);
  ASSERT_TRUE(Finish(resumed));
  EXPECT_TRUE(resumed->success());
  EXPECT_EQ(server->RequestCount("/media/clip.bin"), 1u);
}

// Two keys aim at the same target name, so their temp files must not collide. A temp name is the
// target name with the suffix repeated until the name is free: the first download gets one suffix,
// the second gets two.
TEST_F(Download, DeletesLeftoverTempFilesButNeverThoseOfRunningDownloads) {
  ServeFile("a/clip.bin", "stalled");
  ServeFile("b/clip.bin", "from b");
  server->InjectFault("/a/clip.bin", Fault::Stall());
  const fs::path folder = CacheFolder();
  // No running download owns these two, so creating the first downloader removes both and can use
  // the shorter name itself.
  WriteFile(folder / "clip.bin.tarqtemp", "left over");
  WriteFile(folder / "clip.bin.tarqtemp.tarqtemp", "left over");

  auto running = FileDownloader::CreateFileDownloader(CacheKey("a"), Url("/a/clip.bin"), folder.string(), "clip.bin",
                                                      context, false, true);
  EXPECT_EQ(running->tempFilePath(), (folder / "clip.bin.tarqtemp").string());
  EXPECT_FALSE(fs::exists(folder / "clip.bin.tarqtemp.tarqtemp"));
  ASSERT_TRUE(StepUntil([&] { return fs::exists(running->tempFilePath()); }));

  auto other = FileDownloader::CreateFileDownloader(CacheKey("b"), Url("/b/clip.bin"), folder.string(), "clip.bin",
                                                    context, false, true);
  // The shorter name belongs to the stalled download, so it is neither deleted nor reused.
  EXPECT_EQ(other->tempFilePath(), (folder / "clip.bin.tarqtemp.tarqtemp").string());
  EXPECT_TRUE(fs::exists(running->tempFilePath()));
  ASSERT_TRUE(Finish(other));
  EXPECT_TRUE(other->success());
  // The second download fills the shared target while the first keeps its own temp file and goes
  // on waiting.
  EXPECT_EQ(ReadFile(folder / "clip.bin"), "from b");
  EXPECT_FALSE(running->finished());
  EXPECT_TRUE(fs::exists(running->tempFilePath()));
}

TEST_F(Download, InvalidAndLocalUrlsFailAtOnce) {
  // These are turned down inside the call, without a frame or a request. Blanks around the 0 make
  // no difference, and a host consisting only of a dot does not count as one.
  for (const char* url : {"", "0", " 0 ", "http://", "http://./clip.bin"}) {
    SCOPED_TRACE(url);
    auto downloader = Start(url);
    EXPECT_TRUE(downloader->started());
    EXPECT_TRUE(downloader->finished());
    EXPECT_FALSE(downloader->success());
    EXPECT_EQ(downloader->errorMessage(), "FileDownloaderBase: url not valid.");
  }
  // The file exists, so the failure comes from the kind of address and not from a missing file.
  // Its content must not turn up in the cache folder.
  WriteFile(temp.path() / "private.txt", "private");
  auto local = Start("file://" + (temp.path() / "private.txt").string(), "private.txt");
  EXPECT_TRUE(local->HasError());
  EXPECT_THAT(local->errorMessage(), StartsWith("EngineWebRequest issue: "));
  host.Step(5);
  EXPECT_TRUE(FilesIn(CacheFolder()).empty());
}

TEST_F(Download, AnEmptyCachedFileCountsAsMissingAndIsDownloadedAgain) {
  ServeFile("media/clip.bin", "content");
  const std::string url = Url("/media/clip.bin");
  const fs::path cached = CacheFolder() / "clip.bin";
  WriteFile(cached, "");
  // The index points at a file of zero bytes, so the entry alone would suggest a finished
  // download.
  CacheManager::AddItem(url, cached.string());

  EXPECT_TRUE(FileDownloader::AreFilesDownloaded(std::vector<CacheKey>{}));
  // An empty list and an empty key ask for nothing, so both count as downloaded.
  EXPECT_TRUE(FileDownloader::AreFilesDownloaded(std::vector<CacheKey>{CacheKey()}));
  // This query has a side effect: it deletes the empty file it comes across, and the index no
  // longer gives a path for the key.
  EXPECT_FALSE(FileDownloader::AreFilesDownloaded(std::vector<CacheKey>{url}));
  EXPECT_FALSE(fs::exists(cached));
  EXPECT_EQ(CacheManager::GetCachedFilePath(url, false), "");

  auto downloader = Start(url);
  ASSERT_TRUE(Finish(downloader));
  EXPECT_EQ(ReadFile(cached), "content");
}

TEST_F(Download, StallTimeOutEndsAWaitingDownloadWhenSwitchedOn) {
  ServeFile("media/clip.bin", Pattern(1000));
  server->InjectFault("/media/clip.bin", Fault::Stall());
  FileDownloader::ENABLE_TIME_OUT = true;
  // These settings are static and shared by all downloads, so the old value is kept and put back
  // below.
  const double stall = std::exchange(FileDownloader::STALL_TIME_OUT_SECONDS, 1e9);  // only the 120 s apply
  // At two frames a second each step counts for half a second, so 120 s pass in about 240 steps
  // instead of two real minutes.
  host.SetFrameRate(2);  // frame time counts towards the 120 s

  auto downloader = Start(Url("/media/clip.bin"));
  // The result is only stored here. An ASSERT at this point would leave the test on failure before
  // the static settings are restored.
  const bool finished = Finish(downloader);
  FileDownloader::ENABLE_TIME_OUT = false;
  FileDownloader::STALL_TIME_OUT_SECONDS = stall;
  ASSERT_TRUE(finished);
  EXPECT_EQ(downloader->errorMessage(), "EngineWebRequest issue: download onhold timeout.");
  EXPECT_TRUE(FilesIn(CacheFolder()).empty());
}

TEST(UrlSize, MegabytesFromBytes) {
  // Zero bytes come out as 0.001 rather than 0, so a size is not shown as nothing. A megabyte is
  // 1024 * 1024 bytes, so 524288 bytes give 0.5.
  EXPECT_FLOAT_EQ(UrlSizeManager::FileSizeLongToFloatMB(0), 0.001f);
  EXPECT_FLOAT_EQ(UrlSizeManager::FileSizeLongToFloatMB(1048576), 1.f);
  EXPECT_FLOAT_EQ(UrlSizeManager::FileSizeLongToFloatMB(524288), 0.5f);
}

TEST_F(Download, RemoteSizesComeFromHeadRequests) {
  // 3 * 1048576 / 2 = 1572864 bytes, which is 1.5 MB.
  ServeFile("media/a.bin", Pattern(3 * 1048576 / 2));
  const std::string sized = Url("/media/a.bin");
  const std::string missing = Url("/media/missing.bin");

  // One address has a size, one is not served, and "0" is no address at all, so it does not even
  // get a status.
  auto routine = Engine::Tasks::Start(UrlSizeManager::RequestUrlSizeRoutine({sized, missing, "0"}));
  ASSERT_TRUE(StepUntil([&] { return !routine.IsRunning(); }));
  ASSERT_TRUE(UrlSizeManager::GetStatus(sized));
  EXPECT_TRUE(UrlSizeManager::GetStatus(sized)->isSuccess());
  EXPECT_FLOAT_EQ(UrlSizeManager::GetStatus(sized)->contentSizeResultMB(), 1.5f);
  ASSERT_TRUE(UrlSizeManager::GetStatus(missing));
  EXPECT_TRUE(UrlSizeManager::GetStatus(missing)->isDone());
  EXPECT_FALSE(UrlSizeManager::GetStatus(missing)->isSuccess());
  EXPECT_FALSE(UrlSizeManager::GetStatus("0"));
  // Only known sizes add to the sum: the failed address and the one not asked for count as 0,
  // leaving 1.5.
  EXPECT_FLOAT_EQ(UrlSizeManager::GetSize({sized, missing, Url("/never-asked")}), 1.5f);

  // A known size is not asked again; a failed one is.
  UrlSizeManager::CreateSizeWebRequest(sized);
  UrlSizeManager::CreateSizeWebRequest(missing);
  host.Step(30);
  // The known size still stands at its one request, while the failed address has been asked twice.
  EXPECT_EQ(server->RequestCount("/media/a.bin"), 1u);
  EXPECT_EQ(server->RequestCount("/media/missing.bin"), 2u);
}

TEST_F(Download, TheImportFolderLiesAtTheRootOfTheExternalStorageOnTheDevice) {
  EXPECT_EQ(ZemkoLib::NetworkConstant::GetImportPath("VandrelImportData"), (externalFolder / "VandrelImportData").string());
  // The platform decides whether there is an import path, and a Linux player has none.
  // PlatformSpec has to be reset after each change of the profile to take up the new platform. The
  // checks are EXPECTs, so a failing one does not skip the restore.
  const Engine::DeviceProfile saved = Engine::Application::profile();
  Engine::Application::profile().platform = Engine::RuntimePlatform::LinuxPlayer;
  ZemkoLib::PlatformSpec::ResetForTests();
  EXPECT_EQ(ZemkoLib::NetworkConstant::GetImportPath("VandrelImportData"), "");
  Engine::Application::profile() = saved;
  ZemkoLib::PlatformSpec::ResetForTests();
}

// ---- side-loaded files ----

class SideLoad : public Download {
 protected:
  fs::path ImportFolder() const { return externalFolder / "VandrelImportData"; }
  fs::path MapFile() const { return ImportFolder() / ZemkoLib::NetworkConstant::NAME_FILE_LOCAL_URL_DICT_JSON; }
  // Writes the map before loading it, so a test calls this once with its complete map. Loading
  // replaces the map of an earlier call.
  void LoadMap(const nlohmann::json& map) {
    WriteFile(MapFile(), map.dump());
    FileDownloader::RetrieveLocalURLDict(ImportFolder().string(), ZemkoLib::NetworkConstant::NAME_FILE_LOCAL_URL_DICT_JSON,
                                         true);
  }
  // The map is rewritten through the file manager, so pending writes are flushed before reading.
  // The map file must still exist, since parsing empty text throws.
  nlohmann::json StoredMap() {
    ZemkoLib::FileManager::Flush();
    return nlohmann::json::parse(ReadFile(MapFile()));
  }
};

TEST_F(SideLoad, CopiesTheFileAndDeletesTheMapOnlyAfterItsFilesAreTakenOver) {
  // 2 * 1048576 + 1000 = 2098152 bytes: two full chunks of 1 MiB and a last one of 1000 bytes.
  const std::string video = Pattern(2 * 1024 * 1024 + 1000, 'v');  // three chunks
  const std::string videoUrl = Url("/media/video.mp4");
  const std::string coverUrl = Url("/media/cover.jpg");
  WriteFile(ImportFolder() / "video.mp4", video);
  WriteFile(ImportFolder() / "cover.jpg", "cover");
  LoadMap({{videoUrl, "video.mp4"}, {coverUrl, "cover.jpg"}});

  EXPECT_EQ(FileDownloader::GetLocalURLFilePath(videoUrl, false), (ImportFolder() / "video.mp4").string());
  EXPECT_EQ(FileDownloader::GetLocalURLFilePath(videoUrl, true), "file://" + (ImportFolder() / "video.mp4").string());
  // The size of a side-loaded file is known from the file itself, with no size request made here.
  EXPECT_FLOAT_EQ(UrlSizeManager::GetSize({videoUrl}), UrlSizeManager::FileSizeLongToFloatMB(video.size()));
  EXPECT_TRUE(fs::exists(MapFile()));

  auto copy = Start(videoUrl, "video.mp4");
  // Once the copy has started the import path is no longer handed out, because the file is about
  // to be deleted.
  EXPECT_EQ(FileDownloader::GetLocalURLFilePath(videoUrl, false), "");
  ASSERT_TRUE(StepUntil([&] { return copy->progress() > 0; }));
  EXPECT_LT(copy->progress(), 100);  // one chunk per frame
  EXPECT_FALSE(copy->finished());
  ASSERT_TRUE(Finish(copy));
  EXPECT_TRUE(copy->success());
  EXPECT_EQ(ReadFile(CacheFolder() / "video.mp4"), video);
  EXPECT_EQ(CacheManager::GetCachedFilePath(videoUrl, false), (CacheFolder() / "video.mp4").string());
  EXPECT_FALSE(fs::exists(ImportFolder() / "video.mp4"));
  // The server holds no video.mp4, and the count proves that it was not even asked.
  EXPECT_EQ(server->RequestCount("/media/video.mp4"), 0u);
  // After each take-over the stored map keeps just the entries still to be done, so a later start
  // does not look for the video again.
  EXPECT_EQ(StoredMap(), nlohmann::json({{coverUrl, "cover.jpg"}}));

  auto cover = Start(coverUrl, "cover.jpg");
  ASSERT_TRUE(Finish(cover));
  EXPECT_EQ(ReadFile(CacheFolder() / "cover.jpg"), "cover");
  ZemkoLib::FileManager::Flush();
  // The cover was the last entry, so the map file goes together with it.
  EXPECT_FALSE(fs::exists(MapFile()));
  EXPECT_FALSE(fs::exists(ImportFolder() / "cover.jpg"));
}

TEST_F(SideLoad, ACancelledCopyKeepsTheSideLoadedFileAndItsMap) {
  const std::string videoUrl = Url("/media/video.mp4");
  // 3 MiB make three chunks. With one chunk per frame, the copy is still under way when its
  // progress first rises above zero.
  WriteFile(ImportFolder() / "video.mp4", Pattern(3 * 1024 * 1024));
  LoadMap({{videoUrl, "video.mp4"}});

  auto copy = Start(videoUrl, "video.mp4");
  ASSERT_TRUE(StepUntil([&] { return copy->progress() > 0; }));
  FileDownloader::CancelDownload(videoUrl);
  host.Step(10);
  EXPECT_TRUE(copy->finished());
  EXPECT_FALSE(copy->success());
  EXPECT_TRUE(FilesIn(CacheFolder()).empty());
  EXPECT_TRUE(fs::exists(ImportFolder() / "video.mp4"));
  // The source file and its entry are given up only after a complete copy, so a later attempt can
  // start from the same state.
  EXPECT_EQ(StoredMap(), nlohmann::json({{videoUrl, "video.mp4"}}));
}

TEST_F(SideLoad, MapNamesNeverReachOutsideTheImportFolder) {
  // A file with the same name lies just outside the import folder, so a name that escaped would
  // bring its content, "outside", into the cache.
  WriteFile(externalFolder / "x", "outside");
  const std::string url = Url("/media/x");
  // Parent steps, a nested path, an absolute path and a backslash path are all cut down to the
  // last part, so each ends at x inside the import folder.
  for (const std::string& name : std::vector<std::string>{"../x", "sub/../../x", (externalFolder / "x").string(), "..\\x"}) {
    SCOPED_TRACE(name);
    // The take-over at the end of each round deletes the import file, so it is written again for
    // the next name.
    WriteFile(ImportFolder() / "x", "inside");
    LoadMap({{url, name}});
    EXPECT_EQ(FileDownloader::GetLocalURLFilePath(url, false), (ImportFolder() / "x").string());

    // The previous round left this address in the cache; without force the new map entry would not
    // be used.
    auto copy = Start(url, "x", nullptr, /*force=*/true);
    ASSERT_TRUE(Finish(copy));
    EXPECT_EQ(ReadFile(CacheFolder() / "x"), "inside");
    EXPECT_EQ(ReadFile(externalFolder / "x"), "outside");
  }
}

// A side-loaded file of the crash test, and the folders a child process works in.
constexpr const char* kCrashUrl = "http://cdn.test/media/video.mp4";
// Gives the same bytes on each call, so the test can write the file, let the child copy it, and
// compare the result later without keeping it.
std::string CrashVideo() { return Pattern(1500000, 'k'); }

class SideLoadCrash : public SideLoad {
 protected:
  // Moves this process's device folders to those below root and installs a fresh default cache.
  void UseFolders(const fs::path& root) {
    // The fixture's own paths move along with the device folders, because CacheFolder and
    // ImportFolder are derived from them.
    dataFolder = root / "data";
    externalFolder = root / "external";
    fs::create_directories(dataFolder);
    Engine::Application::folders().persistentDataPath = dataFolder.string();
    Engine::Application::folders().externalStoragePath = externalFolder.string();
    ZemkoLib::PlatformSpec::ResetForTests();
    CacheManager::SetDefaultCacheProcessor();
  }
};

// Runs only as a child of the test below: takes over one side-loaded file in the given folders.
TEST_F(SideLoadCrash, DISABLED_Child) {
  const char* root = std::getenv("ORV_SIDELOAD_CHILD_ROOT");
  // Without the variable there are no folders to work in, so running the disabled tests by hand
  // ends here without doing anything.
  if (!root) return;
  UseFolders(root);
  LoadMap({{kCrashUrl, "video.mp4"}});
  auto copy = Start(kCrashUrl, "video.mp4");
  // The result is not checked: the process is expected to be killed during this wait, and the
  // parent detects a child that gets past it.
  Finish(copy);
}

TEST_F(SideLoadCrash, AKillRightAfterTheTakeOverKeepsTheFileIndexed) {
  const fs::path root = temp.path() / "device";
  // The file lies in the child's import folder before the child starts; the child writes the map
  // itself.
  WriteFile(root / "external" / "VandrelImportData" / "video.mp4", CrashVideo());
  const pid_t child = OrvantaTest::StartTestChild(
      "SideLoadCrash.DISABLED_Child", {"ORV_SIDELOAD_CHILD_ROOT=" + root.string(), "ORV_TEST_KILL_AFTER_SIDELOAD=1"});
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Only death by SIGKILL counts. A child that exits normally, even with its tests passing, was
  // not stopped at the take-over and would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child did not reach the take-over";

  // The next start finds the copy in its index, so nothing is downloaded again.
  UseFolders(root);
  // The import file is gone, so the cached copy is the only one left. An index entry still waiting
  // to be saved at the kill would have been lost with the process, and the checks below would find
  // no path.
  EXPECT_FALSE(fs::exists(ImportFolder() / "video.mp4"));
  EXPECT_EQ(CacheManager::GetCachedFilePath(kCrashUrl, false), (CacheFolder() / "video.mp4").string());
  EXPECT_EQ(ReadFile(CacheFolder() / "video.mp4"), CrashVideo());
  EXPECT_TRUE(FileDownloader::AreFilesDownloaded(std::vector<CacheKey>{kCrashUrl}));
}

TEST_F(SideLoad, UnusableMapsAndEntriesAreSkipped) {
  OrvantaTest::LogCapture log;
  // The text lacks its closing bracket and would be a list at best, so it is reported once as an
  // error and the file stays where it is.
  WriteFile(MapFile(), "[\"not\", \"a map\"");
  FileDownloader::RetrieveLocalURLDict(ImportFolder().string(), ZemkoLib::NetworkConstant::NAME_FILE_LOCAL_URL_DICT_JSON, true);
  EXPECT_EQ(log.CountContaining(LogType::Error, "FileDownloadManager: local import url mapping is not a JSON object"), 1);
  EXPECT_TRUE(fs::exists(MapFile()));

  WriteFile(ImportFolder() / "a.bin", "a");
  // One usable entry, one whose file does not exist and one whose value is a number. The last two
  // yield an empty path and do not spoil the first.
  LoadMap({{Url("/a.bin"), "a.bin"}, {Url("/gone.bin"), "gone.bin"}, {Url("/number"), 5}});
  EXPECT_EQ(FileDownloader::GetLocalURLFilePath(Url("/a.bin"), false), (ImportFolder() / "a.bin").string());
  EXPECT_EQ(FileDownloader::GetLocalURLFilePath(Url("/gone.bin"), false), "");
  EXPECT_EQ(FileDownloader::GetLocalURLFilePath(Url("/number"), false), "");
  EXPECT_EQ(StoredMap().size(), 3u);  // nothing taken over yet
}

}  // namespace
