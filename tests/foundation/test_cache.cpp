/*
 * Exercises the cache that answers a request for a URL from memory, from a file in the cache
 * folder or by a download, and the JSON index that maps URLs to those files. The tests talk to a
 * local server whose faults and request counts show which way an answer came. Callbacks are
 * awaited by stepping the host, so a result that is there before a step was delivered within the
 * call. CacheManager is static; installing the default processor again serves as a restart,
 * because it reads the stored index anew.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/Texture.hpp"
#include "test_download_support.hpp"

namespace fs = std::filesystem;
using Engine::LogType;
using Orvanta::Tools::Fault;
using OrvantaTest::FilesIn;
using OrvantaTest::ReadFile;
using OrvantaTest::WriteFile;
using ZemkoLib::CacheKey;
using ZemkoLib::CacheManager;
using ZemkoLib::DataLoader;
using ZemkoLib::FileDownloader;
using ZemkoLib::Loaded;
using OrvantaTest::LoadAnswer;

namespace {


class Cache : public OrvantaTest::DownloadFixture {
 protected:
  // The callbacks write into the answer, so it has to outlive the request.
  void Retrieve(const std::string& key, LoadAnswer<std::string>& answer) {
    CacheManager::RetrieveEngineObjAsync<std::string>(key, context, answer.OnFinish(), answer.OnError());
  }
  // The URL -> file map of the stored default index.
  nlohmann::json StoredEntries() {
    const std::string text = StoredIndex();
    // No stored index counts as an empty map, so tests can compare both alike. An index that is
    // broken or lacks the key throws and fails the test.
    return text.empty() ? nlohmann::json::object() : nlohmann::json::parse(text).at("urlToFileDict");
  }
  // Makes a source that needs no server: the file is written first, so the URL can be loaded at
  // once.
  std::string LocalUrl(const std::string& name, const std::string& content) {
    WriteFile(temp.path() / "local" / name, content);
    return "file://" + (temp.path() / "local" / name).string();
  }
};

TEST_F(Cache, ServesADownloadThenTheMemoryCacheThenTheCachedFile) {
  ServeFile("covers/cover.txt", "cover text");
  const std::string url = Url("/covers/cover.txt");

  LoadAnswer<std::string> downloaded;
  Retrieve(url, downloaded);
  ASSERT_TRUE(StepUntil([&] { return downloaded.calls() > 0; }));
  ASSERT_EQ(downloaded.finishCalls, 1) << downloaded.error;
  EXPECT_EQ(*downloaded.data, "cover text");
  EXPECT_EQ(ReadFile(CacheFolder() / "cover.txt"), "cover text");
  // By the time the caller hears of the download, the index on disk already names the file.
  EXPECT_EQ(StoredEntries(), nlohmann::json({{url, (CacheFolder() / "cover.txt").string()}}));

  LoadAnswer<std::string> fromMemory;
  Retrieve(url, fromMemory);
  EXPECT_EQ(fromMemory.finishCalls, 1);  // at once

  // Passing true also clears pinned entries, so the next request cannot be served from memory and
  // has to read the file.
  CacheManager::ClearAllMemoryCache(true);
  LoadAnswer<std::string> fromFile;
  Retrieve(url, fromFile);
  ASSERT_TRUE(StepUntil([&] { return fromFile.calls() > 0; }));
  EXPECT_EQ(*fromFile.data, "cover text");
  // The proof for both later requests: had either gone to the network, the count would be higher.
  EXPECT_EQ(server->RequestCount("/covers/cover.txt"), 1u);
}

TEST_F(Cache, TwoRequestsInOneFrameShareTheDownloadAndEachHearsOnce) {
  ServeFile("covers/cover.txt", "cover text");
  const std::string url = Url("/covers/cover.txt");
  LoadAnswer<std::string> first, second;
  Retrieve(url, first);
  // No step lies between the two requests, so the first is still under way when the second
  // arrives.
  Retrieve(url, second);
  ASSERT_TRUE(StepUntil([&] { return first.calls() > 0 && second.calls() > 0; }));
  // Extra steps, in which a callback delivered twice would be counted.
  host.Step(10);
  EXPECT_EQ(first.finishCalls, 1);
  EXPECT_EQ(second.finishCalls, 1);
  EXPECT_EQ(*second.data, "cover text");
  EXPECT_EQ(server->RequestCount("/covers/cover.txt"), 1u);
}

TEST_F(Cache, AnInvalidUrlFailsAtOnceAndDownloadsNothing) {
  LoadAnswer<std::string> answer;
  Retrieve("0", answer);
  // Checked before any step: the refusal comes from within the call itself.
  EXPECT_EQ(answer.errorCalls, 1);
  EXPECT_EQ(answer.error, "url is not valid");
  host.Step(5);
  EXPECT_TRUE(FilesIn(CacheFolder()).empty());
}

TEST_F(Cache, AFailedDownloadReportsAndIndexesNothingUntilARetrySucceeds) {
  ServeFile("covers/cover.txt", "cover text");
  // The fault is used up by the first request, so the retry reaches the real file.
  server->InjectFault("/covers/cover.txt", Fault::Status(404).Times(1));
  const std::string url = Url("/covers/cover.txt");

  LoadAnswer<std::string> failed;
  Retrieve(url, failed);
  ASSERT_TRUE(StepUntil([&] { return failed.calls() > 0; }));
  EXPECT_EQ(failed.error, "RetrieveEngineObjAsync_Internet() failed.");
  // An empty path stands for "not cached".
  EXPECT_EQ(CacheManager::GetCachedFilePath(url, false), "");
  // Not even a partial file is left after the failure.
  EXPECT_TRUE(FilesIn(CacheFolder()).empty());

  LoadAnswer<std::string> retried;
  // The same URL again: a failure must not be kept as the answer to later requests.
  Retrieve(url, retried);
  ASSERT_TRUE(StepUntil([&] { return retried.calls() > 0; }));
  EXPECT_EQ(*retried.data, "cover text");
}

TEST_F(Cache, InstallingAProcessorStopsRunningDownloads) {
  ServeFile("media/clip.bin", OrvantaTest::Pattern(100000));
  // The response hangs, which keeps the download running until the test stops it.
  server->InjectFault("/media/clip.bin", Fault::Stall());
  const std::string url = Url("/media/clip.bin");

  auto downloader = CacheManager::CacheContent(url, "clip.bin", context);
  LoadAnswer<std::string> waiting;
  Retrieve(url, waiting);  // joins the download
  // Waits for the temporary file, so that there is something on disk to clean up when the download
  // is stopped.
  ASSERT_TRUE(StepUntil([&] { return fs::exists(downloader->tempFilePath()); }));

  CacheManager::SetDefaultCacheProcessor();
  // Holds directly after the call, without a step: the old downloads are ended as part of
  // installing the new processor.
  EXPECT_TRUE(downloader->finished());
  EXPECT_FALSE(downloader->success());
  // With the fault gone a download that was wrongly restarted would succeed and leave a file and
  // an index entry, which the checks below would find.
  server->ClearFaults();
  ASSERT_TRUE(StepUntil([&] { return waiting.calls() > 0; }));
  // The request that had joined the download must hear of the failure too, or its caller would
  // wait without end.
  EXPECT_EQ(waiting.error, "RetrieveEngineObjAsync_Internet() failed.");
  host.Step(10);
  EXPECT_TRUE(FilesIn(CacheFolder()).empty());
  EXPECT_EQ(CacheManager::GetCachedFilePath(url, false), "");
  EXPECT_EQ(StoredEntries(), nlohmann::json::object());
}

TEST_F(Cache, TheIndexSurvivesARestartAndDropsEntriesWhoseFilesAreGone) {
  ServeFile("a.txt", "a");
  ServeFile("b.txt", "b");
  auto a = CacheManager::CacheContent(Url("/a.txt"), "a.txt", context);
  auto b = CacheManager::CacheContent(Url("/b.txt"), "b.txt", context);
  ASSERT_TRUE(Finish(a) && Finish(b));

  CacheManager::SetDefaultCacheProcessor();  // the next start
  EXPECT_EQ(CacheManager::GetCachedFilePath(Url("/a.txt"), false), (CacheFolder() / "a.txt").string());
  // With true the path comes back as a file URL, with false as a plain path.
  EXPECT_EQ(CacheManager::GetCachedFilePath(Url("/b.txt"), true), "file://" + (CacheFolder() / "b.txt").string());

  fs::remove(CacheFolder() / "b.txt");
  // The file is looked for at the time of the question, so a deleted one is noticed without a
  // restart.
  EXPECT_EQ(CacheManager::GetCachedFilePath(Url("/b.txt"), false), "");
  CacheManager::SetDefaultCacheProcessor();
  // The restart also removes the dead entry from the stored index, while the entry for a.txt
  // stays.
  EXPECT_EQ(StoredEntries(), nlohmann::json({{Url("/a.txt"), (CacheFolder() / "a.txt").string()}}));
  EXPECT_EQ(CacheManager::GetCachedFilePath(Url("/a.txt"), false), (CacheFolder() / "a.txt").string());
}

TEST_F(Cache, IndexEntriesOutsideTheCacheFolderAreDroppedAndNeverDeleted) {
  WriteFile(dataFolder / "precious.txt", "keep me");
  WriteFile(CacheFolder() / "inside.txt", "inside");
  // Three kinds of path: an absolute one outside the folder, one that climbs out through "..", and
  // a relative one that belongs inside.
  const nlohmann::json entries{{"http://x/abs", (dataFolder / "precious.txt").string()},
                               {"http://x/up", (CacheFolder() / ".." / "precious.txt").string()},
                               {"http://x/rel", "inside.txt"}};
  WriteFile(IndexFile(), nlohmann::json{{"urlToFileDict", entries}}.dump());
  OrvantaTest::LogCapture log;
  CacheManager::SetDefaultCacheProcessor();
  EXPECT_EQ(log.CountContaining(LogType::Warning, "a cache entry outside the cache folder is dropped"), 2);

  EXPECT_EQ(CacheManager::GetCachedFilePath(std::string("http://x/abs"), false), "");
  EXPECT_EQ(CacheManager::GetCachedFilePath(std::string("http://x/up"), false), "");
  // A relative path is resolved against the cache folder.
  EXPECT_EQ(CacheManager::GetCachedFilePath(std::string("http://x/rel"), false), (CacheFolder() / "inside.txt").string());
  // Removing an item normally concerns its file as well. These URLs no longer have an entry, so
  // the file outside must stay untouched.
  CacheManager::RemoveItems({std::string("http://x/abs"), std::string("http://x/up")});
  EXPECT_EQ(OrvantaTest::ReadFile(dataFolder / "precious.txt"), "keep me");
  // The stored index is rewritten without the two foreign entries and with the relative path made
  // absolute.
  EXPECT_EQ(StoredEntries(), nlohmann::json({{"http://x/rel", (CacheFolder() / "inside.txt").string()}}));
}

TEST_F(Cache, TheIndexKeepsTheOrderInWhichFilesArrived) {
  // Neither in rising nor in falling order, so a sorted index cannot pass by accident.
  const std::vector<std::string> names{"z.txt", "a.txt", "m.txt"};
  for (const std::string& name : names) {
    ServeFile(name, name);
    // Each download finishes before the next begins, which fixes the order of arrival.
    ASSERT_TRUE(Finish(CacheManager::CacheContent(Url("/" + name), name, context)));
  }
  // The ordered type is needed here, since plain nlohmann::json sorts its keys and would hide the
  // stored order.
  const auto stored = nlohmann::ordered_json::parse(StoredIndex()).at("urlToFileDict");
  std::vector<std::string> urls;
  for (const auto& [url, path] : stored.items()) urls.push_back(url);
  EXPECT_EQ(urls, (std::vector<std::string>{Url("/z.txt"), Url("/a.txt"), Url("/m.txt")}));
}

TEST_F(Cache, AnUnreadableIndexStartsEmptyAndIsWrittenAnew) {
  // Valid JSON that breaks off in the middle of an entry.
  WriteFile(IndexFile(), "{\"urlToFileDict\": {\"http://x/a\": ");
  OrvantaTest::LogCapture log;
  CacheManager::SetDefaultCacheProcessor();
  EXPECT_EQ(log.CountContaining(LogType::Error, "the cache index cannot be read"), 1);

  ServeFile("a.txt", "a");
  auto a = CacheManager::CacheContent(Url("/a.txt"), "a.txt", context);
  ASSERT_TRUE(Finish(a));
  // Parsing succeeds again, so the broken text was replaced and not added to.
  EXPECT_EQ(StoredEntries(), nlohmann::json({{Url("/a.txt"), (CacheFolder() / "a.txt").string()}}));
}

TEST_F(Cache, UrlsWithTheSameFileNameKeepTheirOwnFiles) {
  for (const char* folder : {"a", "b", "c"}) ServeFile(std::string(folder) + "/cover.jpg", folder);
  // Two at the same time, a third after both arrived.
  auto a = CacheManager::CacheContent(Url("/a/cover.jpg"), "", context);
  // With an empty name the file name is taken from the URL, so both downloads want cover.jpg while
  // neither file is finished. Looking for an existing file would not be enough to keep them apart.
  auto b = CacheManager::CacheContent(Url("/b/cover.jpg"), "", context);
  ASSERT_TRUE(Finish(a) && Finish(b));
  auto c = CacheManager::CacheContent(Url("/c/cover.jpg"), "", context);
  ASSERT_TRUE(Finish(c));

  std::set<std::string> paths;
  for (const char* folder : {"a", "b", "c"}) {
    const std::string path = CacheManager::GetCachedFilePath(Url(std::string("/") + folder + "/cover.jpg"), false);
    // Each file holds the name of its folder, so swapped or overwritten files would be noticed.
    EXPECT_EQ(ReadFile(path), folder);
    EXPECT_EQ(fs::path(path).parent_path(), CacheFolder());
    paths.insert(path);
  }
  EXPECT_EQ(paths.size(), 3u);
  // The first to ask keeps the plain name; the others have to give way.
  EXPECT_EQ(a->fileName(), "cover.jpg");
}

TEST_F(Cache, FileNamesFromTheServerStayInTheCacheFolder) {
  ServeFile("x.txt", "x");
  int n = 0;
  // Climbing out directly, climbing out by way of a subfolder, an absolute path, and a name that
  // is nothing but the parent folder.
  for (const char* name : {"../escape.txt", "sub/../../escape.txt", "/tmp/escape.txt", ".."}) {
    SCOPED_TRACE(name);
    // The query makes each URL a separate cache entry, while the server delivers the same file for
    // all four.
    const std::string url = Url("/x.txt?copy=" + std::to_string(n++));
    auto downloader = CacheManager::CacheContent(url, name, context);
    ASSERT_TRUE(Finish(downloader));
    EXPECT_EQ(fs::path(CacheManager::GetCachedFilePath(url, false)).parent_path(), CacheFolder());
  }
  EXPECT_FALSE(fs::exists(dataFolder / "escape.txt"));
  EXPECT_FALSE(fs::exists(temp.path() / "escape.txt"));
}

struct LongNameCase {
  // Becomes part of the test's name, so only letters, digits and underscores will do.
  const char* name;
  std::string fileName;
  const char* extension;  // kept at the end of the stored name
};

class LongFileName : public Cache, public ::testing::WithParamInterface<LongNameCase> {};

TEST_P(LongFileName, IsCutToTwoHundredBytesAndStaysApartFromItsNeighbours) {
  const std::string& name = GetParam().fileName;
  ServeFile("x.bin", "content");
  std::vector<std::string> stored;
  // The second name differs from the first in a single byte, the fifth from the end. That byte
  // lies in the part that is cut away, so cutting alone would give both the same name.
  for (const std::string& variant : {name, name.substr(0, name.size() - 5) + "Z" + name.substr(name.size() - 4)}) {
    const std::string url = Url("/x.bin?v=" + std::to_string(stored.size()));
    ASSERT_TRUE(Finish(CacheManager::CacheContent(url, variant, context)));
    const fs::path file = CacheManager::GetCachedFilePath(url, false);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(OrvantaTest::ReadFile(file), "content");
    EXPECT_EQ(file.parent_path(), CacheFolder());
    const std::string fileName = file.filename().string();
    EXPECT_LE(fileName.size(), ZemkoLib::MAX_FILE_NAME_BYTES);
    // An empty extension matches anything, so the cases without one are held to the other checks
    // only.
    EXPECT_TRUE(fileName.ends_with(GetParam().extension)) << fileName;
    EXPECT_EQ(fileName.substr(0, 20), name.substr(0, 20));
    stored.push_back(fileName);
  }
  EXPECT_NE(stored[0], stored[1]);
}

// The function at the end turns the name of each case into the suffix of its test.
INSTANTIATE_TEST_SUITE_P(
    Names, LongFileName,
    ::testing::Values(LongNameCase{"Ascii", std::string(5000, 'a') + ".mp4", ".mp4"},
                      // "é" is two bytes: the cut never splits it.
                      LongNameCase{"TwoByteCharacters", [] {
                                     // 300 characters of two bytes make 600 bytes, three times the
                                     // limit.
                                     std::string n;
                                     for (int i = 0; i < 300; ++i) n += "\xc3\xa9";
                                     return n + ".jpg";
                                   }(), ".jpg"},
                      LongNameCase{"NoExtension", std::string(300, 'b'), ""},
                      LongNameCase{"LongExtension", "clip." + std::string(400, 'e'), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SafeFileName, ShortNamesStayAsTheyAreAndCutsEndOnACharacter) {
  EXPECT_EQ(ZemkoLib::SafeFileName("../cover.jpg"), "cover.jpg");
  // Exactly 200 bytes still fit: the limit is inclusive.
  EXPECT_EQ(ZemkoLib::SafeFileName(std::string(200, 'a')), std::string(200, 'a'));
  std::string accented;
  for (int i = 0; i < 150; ++i) accented += "\xc3\xa9";
  const std::string cut = ZemkoLib::SafeFileName(accented);
  EXPECT_LE(cut.size(), 200u);
  // The underscore separates the kept beginning from what is added to keep cut names distinct.
  const std::string stem = cut.substr(0, cut.find('_'));
  // The characters have two bytes each, so an odd length would mean that one was split.
  EXPECT_EQ(stem.size() % 2, 0u);
  EXPECT_EQ(stem, accented.substr(0, stem.size()));
}

TEST_F(Cache, PinnedLoadersSurvivePartialClearing) {
  const std::string pinned = LocalUrl("pinned.txt", "p");
  const std::string released = LocalUrl("released.txt", "r");
  const std::string other = LocalUrl("other.txt", "o");
  LoadAnswer<std::string> answers[3];
  Retrieve(pinned, answers[0]);
  Retrieve(released, answers[1]);
  Retrieve(other, answers[2]);
  ASSERT_TRUE(StepUntil([&] { return answers[0].calls() && answers[1].calls() && answers[2].calls(); }));
  auto processor = CacheManager::cacheProcessor();
  EXPECT_EQ(processor->memoryCacheCount(), 3u);

  // One loader is pinned out of three. The removal names it too but takes only the other one,
  // leaving 2; clearing with false then takes the unpinned rest, leaving 1.
  CacheManager::SetKeepMemoryCache(std::vector<CacheKey>{pinned});
  CacheManager::RemoveMemoryCache(std::vector<CacheKey>{pinned, released});
  EXPECT_EQ(processor->memoryCacheCount(), 2u);
  CacheManager::ClearAllMemoryCache(false);
  EXPECT_EQ(processor->memoryCacheCount(), 1u);
  EXPECT_TRUE(processor->IsKeptInMemory(pinned));
  CacheManager::ClearAllMemoryCache(true);
  EXPECT_EQ(processor->memoryCacheCount(), 0u);
  // Clearing with true removes the pin as well as the loader.
  EXPECT_FALSE(processor->IsKeptInMemory(pinned));
}

TEST_F(Cache, ARequestAfterAFailedLoadMakesANewLoader) {
  // Points to a file that does not exist yet, so the first load has to fail.
  const std::string url = "file://" + (temp.path() / "local" / "late.txt").string();
  LoadAnswer<std::string> failed;
  Retrieve(url, failed);
  ASSERT_TRUE(StepUntil([&] { return failed.calls() > 0; }));
  EXPECT_EQ(failed.errorCalls, 1);

  WriteFile(temp.path() / "local" / "late.txt", "late");
  LoadAnswer<std::string> loaded;
  // If the failed loader had stayed in memory, it would answer here with its old error although
  // the file is now there.
  Retrieve(url, loaded);
  ASSERT_TRUE(StepUntil([&] { return loaded.calls() > 0; }));
  ASSERT_EQ(loaded.finishCalls, 1) << loaded.error;
  EXPECT_EQ(*loaded.data, "late");
}

TEST_F(Cache, TextureOptionsApplyWhetherTheImageWasCachedOrDownloaded) {
  ServeFile("pano.png", OrvantaTest::MakePng(16, 8, {10, 20, 30, 255}));
  const std::string url = Url("/pano.png");
  const DataLoader::ParameterDict options{{DataLoader::Parameter_Texture_AnisoLevel, 4},
                                          {DataLoader::Parameter_Texture_EnableMipmap, false}};
  for (const char* route : {"downloaded", "cached"}) {
    SCOPED_TRACE(route);
    // Empties the memory before each round, so the second one has to build the texture from the
    // cached file and apply the options again.
    CacheManager::ClearAllMemoryCache(true);
    LoadAnswer<Engine::Texture2D> answer;
    CacheManager::RetrieveEngineObjAsync<Engine::Texture2D>(url, "pano.png", context, answer.OnFinish(),
                                                            answer.OnError(), &options);
    ASSERT_TRUE(StepUntil([&] { return answer.calls() > 0; }));
    ASSERT_TRUE(answer.data) << answer.error;
    EXPECT_EQ(answer.data->anisoLevel, 4);
    EXPECT_FALSE(answer.data->mipChain);
  }
  // One request for two rounds shows that the second image really came from the cache.
  EXPECT_EQ(server->RequestCount("/pano.png"), 1u);
}

}  // namespace
