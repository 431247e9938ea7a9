#pragma once
// Brings one remote or side-loaded file into a local folder.
//
//   auto downloader = FileDownloader::CreateFileDownloader(key, url, folder, "clip.mp4", component,
//                                                          /*forceRedownload=*/false, /*addToFileList=*/true);
//   ... poll downloader->finished(), then success() / errorMessage() ...
//
// A download writes "<fileName>.tarqtemp" beside its target and moves it into place only when the
// content is complete (for HTTP: as many bytes as the response announced). A process-wide registry
// keyed by the caller's key makes a second request for a running key join that download. URLs named
// in the side-load map ("LocalProxyDict.json" in the import folder) are copied from there instead,
// 1 MiB per frame. Each download advances by one step per frame in a task on its context component;
// when that component's object is disabled or destroyed the download waits until a later request
// for its key hands it a new context. Everything runs on the main thread.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Task.hpp"
#include "engine/net/WebRequest.hpp"
#include "foundation/net/CacheKey.hpp"
#include "foundation/net/LoaderBase.hpp"

namespace ZemkoLib {

// The name reduced to one component that stays inside the folder it is joined to: what follows the
// last "/" or "\", and "_" for a name that would be empty, "." or "..".
std::string SafePathComponent(std::string_view name);
// A short digest of a text that is the same in every run (8 hex digits).
std::string NameDigest(std::string_view text);
// SafePathComponent for a file or folder this player creates: at most MAX_FILE_NAME_BYTES bytes. A
// longer name keeps its extension (when short) and the start of its stem, cut on a character
// boundary, followed by "_" and the digest of the whole name, so different long names stay apart.
inline constexpr std::size_t MAX_FILE_NAME_BYTES = 200;
std::string SafeFileName(std::string_view name);

class FileDownloader : public ContextLoaderBase, public std::enable_shared_from_this<FileDownloader> {
 public:
  static constexpr int TIME_OUT_SECOND = 120;
  static constexpr const char* TEMPFILE_SUFFIX = ".tarqtemp";
  // Seconds without progress end an online download when this is on; downloads never time out by
  // default.
  static inline bool ENABLE_TIME_OUT = false;
  // Real seconds in which an online download receives no byte before it fails; a slow download that
  // still receives goes on. Always in force (a stalled server would otherwise hold a download for ever).
  static inline double STALL_TIME_OUT_SECONDS = 60;

  // Joins the running download of the key (which moves to the new context), returns a finished stub
  // for a key whose file is cached, or starts a new download: a copy of the side-loaded file when the
  // import map names the URL, else an HTTP GET. `fileName` is made a SafeFileName.
  static std::shared_ptr<FileDownloader> CreateFileDownloader(const CacheKey& keyObj, const std::string& url,
                                                              const std::string& localPath,
                                                              const std::string& fileName,
                                                              Engine::Component* context, bool forceRedownload,
                                                              bool addToFileList);
  // Cancels the key's unfinished download and forgets the key.
  static void CancelDownload(const CacheKey& keyObj);
  // Cancels every unfinished download and empties the registry.
  static void StopAllDownload();
  // True when every key (null keys skipped) has a cached file that is not empty. Keys whose cached
  // file is empty are removed from the cache.
  static bool AreFilesDownloaded(const std::vector<CacheKey>& keys);
  template <class Range>
    requires(!std::is_same_v<std::decay_t<Range>, std::vector<CacheKey>>)
  static bool AreFilesDownloaded(const Range& keys) {
    return AreFilesDownloaded(std::vector<CacheKey>(std::begin(keys), std::end(keys)));
  }

  // Loads the side-load map `dictFileName` of `importFolder` (URL to file name in that folder).
  // With deleteSource each side-loaded file is deleted once it has been taken over, and the map file
  // once none of its files is left to take over.
  static void RetrieveLocalURLDict(const std::string& importFolder, const std::string& dictFileName,
                                   bool deleteSource);
  // The side-loaded file of a URL (with the local file prefix when asked), or "".
  static std::string GetLocalURLFilePath(const std::string& url, bool withPrefix);
  // Deletes every temporary download file in the folders, except those of running downloads.
  static void ClearDownloadCache(const std::vector<std::string>& folderPaths);
  // The key of the running download that writes the file at this path, or null.
  static const CacheKey* RunningDownloadOf(const std::string& fullFilePath);

  const CacheKey& downloadKey() const { return downloadKey_; }
  const std::string& localPath() const { return localPath_; }
  const std::string& fileName() const { return fileName_; }
  std::string fullFilePath() const;
  const std::string& tempFilePath() const { return tempFilePath_; }
  // 0..100; 100 once the content is complete.
  int progress() const { return progress_; }
  // The size the file is known to have (from the project's document); an online download whose body
  // has another size fails. 0: unknown, any size is taken.
  void ExpectSize(std::int64_t bytes) { expectedBytes_ = bytes > 0 ? bytes : 0; }
  std::int64_t expectedSize() const { return expectedBytes_; }
  bool addToFileList() const { return addToFileList_; }

  bool isAsync() const override { return true; }
  void SetIsAsync(bool) override {}
  void StartLoad() override;
  void LoadFinished() override;

 protected:
  FileDownloader(std::string className, CacheKey keyObj, std::string url, std::string localPath,
                 std::string fileName, Engine::Component* context, bool addToFileList);

  // The last step of creation: a valid URL starts the download, any other fails it at once.
  void Begin();
  void ContextReplaced() override;
  // The kind's per-frame status work: one step per call, false once it has ended.
  virtual bool StatusUpdate() = 0;
  // Runs each time the progress task (re)starts, before the first status step.
  virtual void StatusUpdateBegin() {}
  // Runs after the target file is in place.
  virtual void TakenOver() {}
  // Ends the download without success and removes the temporary file; stops its task unless the
  // task is to notice the end itself.
  void EndCancelled(bool stopRoutine = true);
  void DeleteTempFile() const;

  int progress_ = 0;
  std::int64_t expectedBytes_ = 0;
  bool transferFailed_ = false;  // the transfer ended with an error: the temporary file is not used

 private:
  static Engine::Task ProgressRoutine(std::shared_ptr<FileDownloader> self);
  void StartProgressRoutine();
  void DeleteLeftoverTempFiles() const;
  void ReleaseClaims();

  CacheKey downloadKey_;
  std::string localPath_;
  std::string fileName_;
  std::string tempFilePath_;
  bool addToFileList_ = false;
  bool claimed_ = false;  // tempFilePath_ and the target are registered as in use
  Engine::TaskHandle routine_;
};

// An HTTP GET whose body goes straight into the temporary file.
class OnlineFileDownloader final : public FileDownloader {
 public:
  void CancelLoad() override;
  void StartLoad() override;

 private:
  friend class FileDownloader;
  OnlineFileDownloader(CacheKey keyObj, std::string url, std::string localPath, std::string fileName,
                       Engine::Component* context, bool addToFileList);
  bool StatusUpdate() override;
  // The error text of the finished request, or "" when its body is complete.
  std::string TransferError() const;

  Engine::WebRequestPtr client_;
  int lastProgress_ = 0;
  float timeOutCounting_ = 0;
  std::uint64_t lastBytes_ = 0;
  double lastByteTime_ = -1;  // real time at which the byte count last changed
};

// A copy of a side-loaded file, one chunk of 1 MiB per frame.
class LocalFileDownloader final : public FileDownloader {
 public:
  static constexpr std::size_t CHUNK_BYTES = 1024 * 1024;

  void CancelLoad() override;
  void StartLoad() override;
  const std::string& webURL() const { return webURL_; }

 private:
  friend class FileDownloader;
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  using File = std::unique_ptr<std::FILE, FileCloser>;

  LocalFileDownloader(CacheKey keyObj, Engine::Component* context, std::string localSourceFilePath,
                      std::string localTargetFolderPath, std::string webURL, std::string fileName,
                      bool deleteSourceFile, bool addToFileList);
  bool StatusUpdate() override;
  void StatusUpdateBegin() override;
  void TakenOver() override;
  // Copies one chunk; false once the source is exhausted or the copy failed.
  bool CopyChunk();
  bool Fail(const std::string& error);
  void CloseFiles();

  std::vector<char> fileCopyCache_;
  bool deleteSource_ = false;
  std::int64_t totalLength_ = 0;
  std::int64_t completeLength_ = 0;
  File destStream_;
  File sourceStream_;
  std::string webURL_;
  int step_ = 0;
};

// Stands for a file that is already cached: finished and successful from the start.
class FileDownloaderFinishStub final : public FileDownloader {
 public:
  void CancelLoad() override {}
  void StartLoad() override {}
  void LoadFinished() override {}

 private:
  friend class FileDownloader;
  FileDownloaderFinishStub(CacheKey keyObj, std::string url, std::string localPath, std::string fileName,
                           Engine::Component* context);
  bool StatusUpdate() override { return false; }
};

}  // namespace ZemkoLib
