/*
 * Fetches files into a target folder, over HTTP or HTTPS or by copying a side-loaded file, and on
 * request records the finished file in the cache index. CreateFileDownloader joins a running
 * download of the same key or makes a new downloader. Begin checks the address and claims a
 * temporary file, a task then calls StatusUpdate once per frame until it returns false, and
 * LoadFinished renames the temporary file to the target. Registry, claims and side-load map share
 * one state object. RetrieveLocalURLDict has to run before a request can be served from a
 * side-loaded file.
 */
#include "foundation/net/FileDownloader.hpp"

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <charconv>
#include <filesystem>
#include <optional>
#include <unordered_set>

#include <fmt/format.h>
#include <tsl/ordered_map.h>

#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/json/Json.hpp"
#include "engine/net/Url.hpp"
#include "foundation/io/FileManager.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/net/UrlSizeManager.hpp"
#include "foundation/util/PlatformSpec.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"

namespace fs = std::filesystem;

namespace ZemkoLib {

namespace {

// Process-wide download state; main thread only.
struct DownloadState {
  // Finished downloaders stay here too, until their key is requested again or cancelled, or all
  // downloads are stopped. The entry keeps its downloader alive.
  std::unordered_map<CacheKey, std::shared_ptr<FileDownloader>, CacheKeyHash> downloaders;

  // The side-load map: URL to file name in the import folder.
  std::unordered_map<std::string, std::string> urlLocalDict;
  // Folder that the names in urlLocalDict are relative to; while it is empty, GetLocalURLFilePath
  // finds nothing.
  std::string importFolder;
  bool importDeleteSource = true;
  // With importDeleteSource: the map file and the entries whose files were not taken over yet. The
  // file is rewritten as entries are taken over and deleted with the last one, so a side-loaded file
  // is never left without the map that names it.
  std::string importMapPath;
  // Differs from urlLocalDict in timing: an entry leaves urlLocalDict when its download is
  // created, but leaves this map only after the copy has succeeded. A copy cut short by the end of
  // the process is therefore still listed in the map file at the next start.
  tsl::ordered_map<std::string, std::string> pendingImports;

  // Files that running downloads write: their temporary files, and their targets with the key.
  std::unordered_set<std::string> claimedTempFiles;
  // A multimap, because downloads with different keys may write the same target path at the same
  // time.
  std::unordered_multimap<std::string, CacheKey> runningTargets;
};

// Built on first use, so it does not depend on the initialization order of other globals.
DownloadState& State() {
  static DownloadState state;
  return state;
}

// A text key may be a URL, so it goes through the same log formatting as URLs do; other keys print
// their own form.
std::string KeyText(const CacheKey& key) {
  if (const std::string* text = key.AsText()) return Engine::UrlForLog(*text);
  return key.ToString();
}

// Writes just the entries still pending, so URLs already taken over vanish from the file with this
// save.
void SaveImportMap() {
  auto& st = State();
  Engine::Json::Value map = Engine::Json::Value::object();
  for (const auto& [url, name] : st.pendingImports) map[url] = name;
  FileManager::Save(map.dump(2), st.importMapPath);
}

// The side-loaded file of `url` has been taken over into the cache.
void ImportTakenOver(const std::string& url) {
  // An empty importMapPath means there is no map file to maintain, either because sources are kept
  // or because the last entry is done. With three entries, the first two take-overs rewrite the
  // file with two and then one entry, and the third deletes it.
  auto& st = State();
  if (st.importMapPath.empty() || st.pendingImports.erase(url) == 0) return;
  if (!st.pendingImports.empty()) {
    SaveImportMap();
    return;
  }
  FileManager::DeleteFile(st.importMapPath);
  st.importMapPath.clear();
}

// Accepts plain decimal digits that fill the whole text: "1200" gives 1200, while "", "12a", "
// 12", "-5" and a number too large for 64 bits give no value.
std::optional<std::int64_t> ParseLength(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 0) return std::nullopt;
  return value;
}

// Compares just the first nine characters and ignores case, so "Text/HTML; charset=utf-8" counts
// as a web page too.
bool IsWebPageType(std::string_view contentType) {
  constexpr std::string_view html = "text/html";
  if (contentType.size() < html.size()) return false;
  for (size_t i = 0; i < html.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(contentType[i])) != html[i]) return false;
  }
  return true;
}

}  // namespace

// Reduces a name to its last component so that it cannot lead out of the folder it is joined to:
// "a/../b.mp4" becomes "b.mp4". Both slash kinds count as separators on every platform. A name
// with nothing usable left, such as "dir/" or "..", becomes "_".
std::string SafePathComponent(std::string_view name) {
  const size_t cut = name.find_last_of("/\\");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  if (name.empty() || name == "." || name == "..") return "_";
  return std::string(name);
}

// The hash wraps modulo 2^32 and is printed as exactly eight hex digits, a fixed width that
// SafeFileName counts on when it splits up the length. It tells names apart and is no
// cryptographic digest.
std::string NameDigest(std::string_view text) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return fmt::format("{:08x}", hash);
}

// Names within the limit pass unchanged. A longer one is cut and gets a digest of its full text,
// so two long names that differ only in the part cut off still end up, barring a hash collision,
// as different files.
std::string SafeFileName(std::string_view name) {
  std::string safe = SafePathComponent(name);
  if (safe.size() <= MAX_FILE_NAME_BYTES) return safe;
  constexpr std::size_t maxExtension = 16;
  const std::string digest = "_" + NameDigest(safe);
  // The extension is kept only when it is short, dot included, and the dot is not the first
  // character. Otherwise a name like ".aaaa..." or one with a late sentence dot would leave too
  // little room for the stem.
  const size_t dot = safe.find_last_of('.');
  const bool keepExtension = dot != std::string::npos && dot > 0 && safe.size() - dot <= maxExtension;
  const std::string extension = keepExtension ? safe.substr(dot) : std::string();
  // Digest part and extension are subtracted first so that the result never exceeds the limit. The
  // digest part takes 9 bytes, so with ".mp4" the stem gets MAX_FILE_NAME_BYTES - 13.
  size_t stem = MAX_FILE_NAME_BYTES - digest.size() - extension.size();
  // Never cut inside a UTF-8 sequence: back up to the start of the character.
  while (stem > 0 && (static_cast<unsigned char>(safe[stem]) & 0xC0) == 0x80) --stem;
  return safe.substr(0, stem) + digest + extension;
}

// ---- creation and state ------------------------------------------------------------------------

FileDownloader::FileDownloader(std::string className, CacheKey keyObj, std::string url, std::string localPath,
                               std::string fileName, Engine::Component* context, bool addToFileList)
    : ContextLoaderBase(std::move(className), std::move(url), context),
      downloadKey_(std::move(keyObj)),
      localPath_(std::move(localPath)),
      fileName_(std::move(fileName)),
      addToFileList_(addToFileList) {}

std::string FileDownloader::fullFilePath() const { return (fs::path(localPath_) / fileName_).string(); }

// Entry point after construction. An address that is not valid ends here with an error, before a
// folder is created or a temporary file claimed.
void FileDownloader::Begin() {
  if (!ZemkoLibUtility::IsUrlValid(url_)) {
    SetError("FileDownloaderBase: url not valid.");
    return;
  }
  StartLoad();
}

// Prepares the folder, claims a temporary file and starts the task. started_ is set only at the
// end, so a second call after success does nothing. Subclasses call this first and then start
// their own transfer.
void FileDownloader::StartLoad() {
  if (started_) return;
  // Runs before a name is picked, so that remains of an earlier run do not push this download to a
  // longer temporary name.
  DeleteLeftoverTempFiles();
  std::error_code ec;
  fs::create_directories(localPath_, ec);
  if (ec) {
    Engine::Debug::LogErrorFormat("FileDownloaderBase: cannot create the target folder. path={0}\r\nerror={1}",
                                  localPath_, ec.message());
    SetError("FileDownloaderBase: cannot create the target folder.");
    return;
  }
  auto& st = State();
  // The temporary file sits beside the target, so the final rename stays within one folder. The
  // suffix is appended again while the name exists or is claimed: a second download of the same
  // target gets the target name with the suffix twice.
  tempFilePath_ = fullFilePath() + TEMPFILE_SUFFIX;
  while (fs::exists(tempFilePath_, ec) || st.claimedTempFiles.contains(tempFilePath_)) tempFilePath_ += TEMPFILE_SUFFIX;
  // The claim is needed because the file itself may not exist until the transfer starts; until
  // then only this set shows that the name is in use.
  st.claimedTempFiles.insert(tempFilePath_);
  st.runningTargets.emplace(fullFilePath(), downloadKey_);
  claimed_ = true;
  started_ = true;
  StartProgressRoutine();
}

// Walks the names with one suffix, two suffixes and so on, up to the first that does not exist.
// Files claimed by running downloads are passed over but do not end the walk.
void FileDownloader::DeleteLeftoverTempFiles() const {
  const auto& claimed = State().claimedTempFiles;
  std::error_code ec;
  for (std::string candidate = fullFilePath() + TEMPFILE_SUFFIX; fs::exists(candidate, ec);
       candidate += TEMPFILE_SUFFIX) {
    if (!claimed.contains(candidate)) fs::remove(candidate, ec);
  }
}

// Safe to repeat, since claimed_ lets only the first call after a start do the work. It relies on
// tempFilePath_ and the target path being unchanged since StartLoad.
void FileDownloader::ReleaseClaims() {
  if (!claimed_) return;
  claimed_ = false;
  auto& st = State();
  st.claimedTempFiles.erase(tempFilePath_);
  auto [first, last] = st.runningTargets.equal_range(fullFilePath());
  for (auto it = first; it != last; ++it) {
    // Other downloads may be registered for the same path, so only one entry with this key goes.
    // The loop must stop there because erasing invalidates the iterator.
    if (it->second == downloadKey_) {
      st.runningTargets.erase(it);
      break;
    }
  }
}

void FileDownloader::DeleteTempFile() const {
  // The path is empty until StartLoad has chosen one. A file that is already gone is not an error.
  if (tempFilePath_.empty()) return;
  std::error_code ec;
  fs::remove(tempFilePath_, ec);
}

// Common end of a cancelled download: the temporary file is deleted while its name is still
// claimed, then the claims are released. With finished_ set, LoadFinished returns at once if the
// task still reaches it.
void FileDownloader::EndCancelled(bool stopRoutine) {
  auto keep = shared_from_this();  // stopping the task drops the task's hold on this downloader
  if (stopRoutine) routine_.Stop();
  DeleteTempFile();
  ReleaseClaims();
  finished_ = true;
}

// ---- the progress task -------------------------------------------------------------------------

void FileDownloader::StartProgressRoutine() {
  // The old task is stopped first so that two tasks never drive the same download, for example
  // after a change of context.
  routine_.Stop();
  Engine::Component* target = context();
  if (!target) {
    Engine::Debug::LogWarningFormat("FileDownloaderBase: no context, the download waits for one. url={0}",
                                    Engine::UrlForLog(url_));
    return;
  }
  // The task holds a shared pointer to this downloader, which therefore lives at least as long as
  // the task does.
  routine_ = target->StartTask(ProgressRoutine(shared_from_this()));
}

// The new task starts from the beginning: a side-loaded copy is reset by StatusUpdateBegin and
// copied again from its first byte.
void FileDownloader::ContextReplaced() { StartProgressRoutine(); }

// Takes the shared pointer by value so that the coroutine frame owns it across the waits. One
// StatusUpdate runs per frame, and one more frame passes between the last one and LoadFinished.
Engine::Task FileDownloader::ProgressRoutine(std::shared_ptr<FileDownloader> self) {
  co_await Engine::NextFrame();
  self->StatusUpdateBegin();
  while (self->StatusUpdate()) co_await Engine::NextFrame();
  co_await Engine::NextFrame();
  self->LoadFinished();
}

// Decides the outcome. Success needs all three: the temporary file exists, progress has reached
// 100 and no transfer error was recorded. In each case the claims are released and the download
// ends; a message set earlier by StatusUpdate is kept.
void FileDownloader::LoadFinished() {
  if (finished_) return;
  const std::string logUrl = Engine::UrlForLog(url_);
  std::error_code ec;
  const bool tempExists = fs::exists(tempFilePath_, ec);
  if (tempExists && progress_ >= 100 && !transferFailed_) {
    const std::string target = fullFilePath();
    fs::rename(tempFilePath_, target, ec);  // replaces the previous target in one step
    if (ec) {
      Engine::Debug::LogErrorFormat(
          "FileDownloaderBase: download async failed, file cannot be moved into place. \r\nurl={0}\r\nerror={1}",
          logUrl, ec.message());
      errorMessage_ = "FileDownloaderBase: file cannot be moved into place.";
      DeleteTempFile();
    } else {
      success_ = true;
      Engine::Debug::LogFormat("FileDownloaderBase: download async finished successfully. \r\nurl={0}", logUrl);
      // Must come before TakenOver, which has the index written to disk before it deletes the
      // side-loaded source.
      if (addToFileList_) CacheManager::AddItem(downloadKey_, target);
      TakenOver();
    }
  } else if (tempExists) {
    DeleteTempFile();
    Engine::Debug::LogWarningFormat(
        "FileDownloaderBase: download async failed. file has not finished downloading. \r\nurl={0}", logUrl);
  } else {
    Engine::Debug::LogWarningFormat(
        "FileDownloaderBase: download async failed, downloaded file not exist. \r\nurl={0}", logUrl);
  }
  ReleaseClaims();
  finished_ = true;
}

// ---- online downloads --------------------------------------------------------------------------

OnlineFileDownloader::OnlineFileDownloader(CacheKey keyObj, std::string url, std::string localPath,
                                           std::string fileName, Engine::Component* context, bool addToFileList)
    : FileDownloader("OnlineFileDownloader", std::move(keyObj), std::move(url), std::move(localPath),
                     std::move(fileName), context, addToFileList) {}

void OnlineFileDownloader::StartLoad() {
  if (started_) return;
  // Addresses from the server are fetched from the network only, never from local files.
  if (const std::string scheme = Engine::UrlScheme(url_); scheme != "http" && scheme != "https") {
    Engine::Debug::LogErrorFormat("OnlineFileDownloader failed. url={0}\r\nerror= only http and https addresses are downloaded.",
                                  Engine::UrlForLog(url_));
    SetError("EngineWebRequest issue: only http and https addresses are downloaded.");
    return;
  }
  // Picks the temporary path that the request below writes to, so it has to come first. If the
  // folder could not be created the download is already finished and nothing is sent.
  FileDownloader::StartLoad();
  if (finished_) return;
  client_ = Engine::WebRequest::GetFile(url_, tempFilePath());
  // Sets 100 without looking at the result; StatusUpdate asks TransferError before it lets the
  // download pass.
  client_->completed += [this](Engine::WebRequest&) { progress_ = 100; };
  client_->SendWebRequest();
}

// Polls the request once per frame and returns true while it should go on. Two clocks guard a
// running request: one adds up frame time while the whole percentage stays the same, the other
// measures real time since the byte count last changed.
bool OnlineFileDownloader::StatusUpdate() {
  if (!client_) {
    // A missing request means either that sending has not happened yet or, once finished_ is set,
    // that CancelLoad removed it; the second case ends the task.
    if (!finished_) return true;  // not sent yet
    Engine::Debug::LogErrorFormat("OnlineFileDownloader failed. url={0}\r\nerror= client is deleted.",
                                  Engine::UrlForLog(url_));
    errorMessage_ = "EngineWebRequest issue: client is deleted, download is aborted.";
    return false;
  }
  bool timedOut = false;
  bool stalled = false;
  if (client_ && !client_->isDone()) {
    // Truncated to whole percent, so 0.427 gives 42. On a 2000 MB file one step is 20 MB, which is
    // why a slow but living transfer is better judged by the byte count below.
    progress_ = static_cast<int>(client_->downloadProgress() * 100.f);
    if (progress_ == lastProgress_) {
      timeOutCounting_ += Engine::Time::deltaTime();
      timedOut = ENABLE_TIME_OUT && timeOutCounting_ > TIME_OUT_SECOND;
    } else {
      lastProgress_ = progress_;
      timeOutCounting_ = 0;
    }
    const double now = Engine::Time::realtimeSinceStartup();
    // A negative lastByteTime_ means the clock has not started, so the first pass only records a
    // starting point and cannot report a stall.
    if (lastByteTime_ < 0 || client_->downloadedBytes() != lastBytes_) {
      lastBytes_ = client_->downloadedBytes();
      lastByteTime_ = now;
    } else {
      stalled = now - lastByteTime_ > STALL_TIME_OUT_SECONDS;
    }
    if (!timedOut && !stalled) return true;
  }

  const std::string logUrl = Engine::UrlForLog(url_);
  if (timedOut) {
    Engine::Debug::LogErrorFormat("OnlineFileDownloader failed. url={0}\r\nerror= wait time out.", logUrl);
    errorMessage_ = "EngineWebRequest issue: download onhold timeout.";
    transferFailed_ = true;
  } else if (stalled) {
    Engine::Debug::LogErrorFormat(
        "OnlineFileDownloader failed. url={0}\r\nerror= nothing received for {1} seconds after {2} bytes.", logUrl,
        STALL_TIME_OUT_SECONDS, lastBytes_);
    errorMessage_ = Engine::Format("EngineWebRequest issue: nothing received for {0} seconds, download is aborted.",
                                   STALL_TIME_OUT_SECONDS);
    transferFailed_ = true;
  } else if (std::string error = TransferError(); !error.empty()) {
    Engine::Debug::LogErrorFormat("OnlineFileDownloader failed. url={0}\r\nerror={1}", logUrl, error);
    errorMessage_ = "EngineWebRequest issue: " + error;
    transferFailed_ = true;
  } else if (progress_ < 100) {
    Engine::Debug::LogWarning("OnlineFileDownloader successful unknown. Client_DownloadFinished not called?");
    // LoadFinished requires 100, so a request that is done without error but whose callback did
    // not set the progress is completed here.
    progress_ = 100;
  }
  client_.reset();  // a request that still runs is aborted, and its file removed
  return false;
}

// Returns an empty string when the body is acceptable, otherwise the reason. Needs a live client_,
// so StatusUpdate calls it before dropping the request, and only once the request is done.
std::string OnlineFileDownloader::TransferError() const {
  if (client_->result() != Engine::WebRequestResult::Success) return client_->error();
  // A web page where media was asked for (a captive portal, an error page sent with 200) is no media.
  if (const auto type = client_->GetResponseHeader("Content-Type"); type && IsWebPageType(*type)) {
    return "the answer is a web page (" + *type + "), not the file";
  }
  // Zero or less means the size is not known beforehand, and this check is skipped.
  if (expectedBytes_ > 0) {
    std::error_code ec;
    const auto received = fs::file_size(tempFilePath(), ec);
    if (ec || static_cast<std::int64_t>(received) != expectedBytes_) {
      return Engine::Format("the body has {0} bytes, the file has {1}", ec ? 0 : received, expectedBytes_);
    }
  }
  // A body that ended early is no complete file, whatever the transport said.
  const auto announced = client_->GetResponseHeader("Content-Length");
  // Without the header there is nothing to compare, and the body is accepted. With it, a value
  // that cannot be parsed counts as a failure, and so does a different size: 600 bytes on disk
  // against "1000" gives "the body ended after 600 of 1000 bytes".
  if (!announced) return {};
  const auto expected = ParseLength(*announced);
  std::error_code ec;
  const auto received = fs::file_size(tempFilePath(), ec);
  if (!expected || ec || static_cast<std::int64_t>(received) != *expected) {
    return Engine::Format("the body ended after {0} of {1} bytes", ec ? 0 : received, *announced);
  }
  return {};
}

// Does nothing without a request, as for a download that failed before sending. Dropping the
// request first ends its writing before the temporary file is deleted.
void OnlineFileDownloader::CancelLoad() {
  if (!client_) return;
  client_.reset();  // aborts a request that still runs, and removes its file
  if (finished_) return;
  // The progress task, when it still runs, notices the missing request in its next step.
  DeleteTempFile();
  EndCancelled(/*stopRoutine=*/false);
}

// ---- side-loaded copies ------------------------------------------------------------------------

LocalFileDownloader::LocalFileDownloader(CacheKey keyObj, Engine::Component* context, std::string localSourceFilePath,
                                         std::string localTargetFolderPath, std::string webURL, std::string fileName,
                                         bool deleteSourceFile, bool addToFileList)
    : FileDownloader("LocalFileDownloader", std::move(keyObj), std::move(localSourceFilePath),
                     std::move(localTargetFolderPath), std::move(fileName), context, addToFileList),
      fileCopyCache_(CHUNK_BYTES),
      deleteSource_(deleteSourceFile),
      webURL_(std::move(webURL)) {}

void LocalFileDownloader::StartLoad() {
  if (started_) return;
  FileDownloader::StartLoad();
  if (finished_) return;
  std::error_code ec;
  // For this class url_ holds the path of the source file; the web address is kept in webURL_. A
  // size that cannot be read becomes 0, and progress then stays put until the end of the copy sets
  // it to 100.
  const auto length = fs::file_size(url_, ec);
  totalLength_ = ec ? 0 : static_cast<std::int64_t>(length);
  completeLength_ = 0;
}

// Puts the copy back to its start, also when a new task takes over halfway; the next opening
// truncates the temporary file.
void LocalFileDownloader::StatusUpdateBegin() {
  CloseFiles();
  step_ = 0;
  completeLength_ = 0;
}

// The first call makes step_ 1 and waits, the second makes it 2, opens both files and copies the
// first chunk, and later calls copy one chunk each.
bool LocalFileDownloader::StatusUpdate() {
  if (step_++ == 0) return true;  // the first step only waits
  if (step_ > 2) return CopyChunk();

  DeleteTempFile();
  std::error_code ec;
  fs::create_directories(fs::path(tempFilePath()).parent_path(), ec);
  sourceStream_.reset(std::fopen(url_.c_str(), "rb"));
  if (!sourceStream_) return Fail("the side-loaded file cannot be read");
  destStream_.reset(std::fopen(tempFilePath().c_str(), "wb"));
  if (!destStream_) return Fail("the temporary file cannot be created");
  return CopyChunk();
}

// Copies at most one buffer per call, so a large file is spread over many frames. The end shows
// only as a read of zero bytes: a source of 2.5 buffers takes three copying calls and a fourth
// that finishes.
bool LocalFileDownloader::CopyChunk() {
  const size_t read = std::fread(fileCopyCache_.data(), 1, fileCopyCache_.size(), sourceStream_.get());
  if (read > 0) {
    if (std::fwrite(fileCopyCache_.data(), 1, read, destStream_.get()) != read) {
      return Fail("the temporary file cannot be written");
    }
    completeLength_ += static_cast<std::int64_t>(read);
    if (totalLength_ > 0) {
      // With 150 of 200 bytes copied this gives 75.
      progress_ = static_cast<int>(static_cast<double>(completeLength_) / static_cast<double>(totalLength_) * 100.0);
    }
    return true;
  }
  if (std::ferror(sourceStream_.get())) return Fail("the side-loaded file cannot be read");
  progress_ = 100;
  sourceStream_.reset();
  const bool written = std::fflush(destStream_.get()) == 0;
  // Buffered data may fail to reach the disk as late as the close, so both results count. fclose
  // stands first in the condition so that it runs even after a failed flush, and release() keeps
  // the smart pointer from closing the file twice.
  if (std::fclose(destStream_.release()) != 0 || !written) return Fail("the temporary file cannot be written");
  return false;
}

// Always returns false so that callers can end the task with "return Fail(...)". The files are
// closed before the deletion because some platforms refuse to remove an open file.
bool LocalFileDownloader::Fail(const std::string& error) {
  Engine::Debug::LogErrorFormat("LocalFileDownloader failed. url={0}\r\nerror={1}", url_, error);
  errorMessage_ = "LocalFileDownloader issue: " + error;
  transferFailed_ = true;
  CloseFiles();
  DeleteTempFile();
  return false;
}

void LocalFileDownloader::CloseFiles() {
  destStream_.reset();
  sourceStream_.reset();
}

// The files are closed first, so that nothing is open when EndCancelled deletes the temporary
// file.
void LocalFileDownloader::CancelLoad() {
  if (finished_) return;
  CloseFiles();
  EndCancelled();
}

// Runs after the copy has been moved into place. When sources are kept, neither the source nor the
// map file is touched.
void LocalFileDownloader::TakenOver() {
  if (!deleteSource_) return;
  if (addToFileList()) {
    // The source goes only once the index that names its copy is on disk: a process killed in
    // between keeps one of the two.
    CacheManager::cacheProcessor()->WritePendingSave();
    FileManager::Flush();
  }
  std::error_code ec;
  // The map entry goes after the source. If the process ends between the two, the next start finds
  // an entry without a file, and RetrieveLocalURLDict skips it.
  fs::remove(url_, ec);
  ImportTakenOver(webURL_);
  // Crash tests end the process here, as a kill right after the take-over would.
  static const bool killAfterTakeOver = std::getenv("ORV_TEST_KILL_AFTER_SIDELOAD") != nullptr;
  if (killAfterTakeOver) std::raise(SIGKILL);
}

// ---- cached files ------------------------------------------------------------------------------

FileDownloaderFinishStub::FileDownloaderFinishStub(CacheKey keyObj, std::string url, std::string localPath,
                                                   std::string fileName, Engine::Component* context)
    : FileDownloader("FileDownloaderFinishStub", std::move(keyObj), std::move(url), std::move(localPath),
                     std::move(fileName), context, false) {
  // The stub is born in the state of a successful download: callers can treat it like the others,
  // and a later StartLoad returns at once without claiming anything.
  started_ = true;
  finished_ = true;
  success_ = true;
  progress_ = 100;
}

// ---- the registry ------------------------------------------------------------------------------

std::shared_ptr<FileDownloader> FileDownloader::CreateFileDownloader(const CacheKey& keyObj, const std::string& url,
                                                                     const std::string& localPath,
                                                                     const std::string& fileName,
                                                                     Engine::Component* context, bool forceRedownload,
                                                                     bool addToFileList) {
  // Order of choice: a running download of this key, a cached file, a side-loaded file, the
  // network. forceRedownload skips the first two but still uses a side-loaded file if there is
  // one.
  auto& st = State();
  if (auto it = st.downloaders.find(keyObj); it != st.downloaders.end()) {
    std::shared_ptr<FileDownloader> previous = it->second;
    if (!forceRedownload && !previous->finished()) {
      // The running download keeps its original address, folder and file name; only the context is
      // taken from this call.
      previous->ReplaceContext(context);
      return previous;
    }
    st.downloaders.erase(it);
    // Cancelled before the new downloader begins, so that the old claims and temporary file are
    // gone when the new one picks its name. The local shared pointer keeps the old object alive
    // after its entry was erased.
    previous->CancelLoad();
  }

  const std::string safeName = SafeFileName(fileName);
  const bool cached = AreFilesDownloaded(std::vector<CacheKey>{keyObj});
  std::shared_ptr<FileDownloader> downloader;
  if (cached && !forceRedownload) {
    downloader.reset(new FileDownloaderFinishStub(keyObj, url, localPath, safeName, context));
  } else if (auto local = st.urlLocalDict.find(url); local != st.urlLocalDict.end()) {
    // Has to be read before the erase below, since the path is looked up in the same map. Once
    // erased, the entry serves no second download: the same URL under another key then goes to the
    // network.
    std::string source = GetLocalURLFilePath(url, false);
    if (st.importDeleteSource) st.urlLocalDict.erase(local);
    downloader.reset(new LocalFileDownloader(keyObj, context, std::move(source), localPath, url, safeName,
                                             st.importDeleteSource, addToFileList));
    downloader->Begin();
  } else {
    downloader.reset(new OnlineFileDownloader(keyObj, url, localPath, safeName, context, addToFileList));
    downloader->Begin();
  }
  // Downloads that already failed in Begin are registered as well; a later request for the key
  // replaces them.
  st.downloaders.insert_or_assign(keyObj, downloader);
  return downloader;
}

void FileDownloader::CancelDownload(const CacheKey& keyObj) {
  auto& st = State();
  if (keyObj.IsNull()) return;
  auto it = st.downloaders.find(keyObj);
  if (it == st.downloaders.end()) return;
  // Moved out of the registry before the erase, so that the object outlives its entry while it is
  // being cancelled.
  std::shared_ptr<FileDownloader> downloader = std::move(it->second);
  st.downloaders.erase(it);
  if (downloader->finished()) return;
  Engine::Debug::LogFormat("FileDownloader.CancelDownload() cancel, url={0}", KeyText(keyObj));
  downloader->CancelLoad();
}

void FileDownloader::StopAllDownload() {
  Engine::Debug::Log("FileDownloader.StopAllDownload() all download should be stopped.");
  // The registry is emptied before anything is cancelled, so the loop runs over a private map. A
  // moved-from map has no guaranteed content, hence the explicit clear.
  auto downloaders = std::move(State().downloaders);
  State().downloaders.clear();
  for (auto& [key, downloader] : downloaders) {
    if (!downloader->finished()) downloader->CancelLoad();
  }
}

// Null keys are skipped, and an empty list counts as downloaded. It also tidies the index: if A is
// fine, B is not indexed and C is indexed but its file fails the check, the result is false and
// only C is removed.
bool FileDownloader::AreFilesDownloaded(const std::vector<CacheKey>& keys) {
  bool allDownloaded = true;
  std::vector<CacheKey> emptyFiles;
  for (const CacheKey& key : keys) {
    if (key.IsNull()) continue;
    const std::string path = CacheManager::GetCachedFilePath(key, false);
    if (!path.empty() && FileManager::ExistFile(path, true)) continue;
    allDownloaded = false;
    if (!path.empty()) emptyFiles.push_back(key);
  }
  if (!emptyFiles.empty()) CacheManager::RemoveItems(emptyFiles);
  return allDownloaded;
}

// The pointer refers into the shared state and is valid only until that download releases its
// claims. If several downloads write the path, any one of their keys may be returned.
const CacheKey* FileDownloader::RunningDownloadOf(const std::string& fullFilePath) {
  auto& targets = State().runningTargets;
  auto it = targets.find(fullFilePath);
  return it == targets.end() ? nullptr : &it->second;
}

// Looks only at the direct entries of each folder, not at subfolders. Claims are compared as text,
// so a folder must be spelled as it was for the downloads, or their running files are not
// recognized.
void FileDownloader::ClearDownloadCache(const std::vector<std::string>& folderPaths) {
  const auto& claimed = State().claimedTempFiles;
  for (const std::string& folder : folderPaths) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) continue;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const std::string path = entry.path().string();
      if (path.ends_with(TEMPFILE_SUFFIX) && !claimed.contains(path)) fs::remove(path, ec);
    }
  }
}

// ---- the side-load map -------------------------------------------------------------------------

void FileDownloader::RetrieveLocalURLDict(const std::string& importFolder, const std::string& dictFileName,
                                          bool deleteSource) {
  auto& st = State();
  st.importFolder = importFolder;
  st.importDeleteSource = deleteSource;
  const std::string path = (fs::path(importFolder) / dictFileName).string();
  if (!FileManager::ExistFile(path, true)) {
    Engine::Debug::LogFormat("FileDownloadManager: local import path not found. path={0}", path);
    return;
  }
  Engine::Debug::Log("FileDownloadManager: local import url mapping found, will be imported.");
  Engine::Json::Value map = Engine::Json::Value::parse(FileManager::LoadFileText(path), nullptr, false);
  if (!map.is_object()) {
    Engine::Debug::LogErrorFormat("FileDownloadManager: local import url mapping is not a JSON object, ignored. path={0}",
                                  path);
    return;
  }

  // Cleared only after the new map has been read as an object, so a missing or malformed file
  // leaves the earlier entries in place.
  st.urlLocalDict.clear();
  st.pendingImports.clear();
  st.importMapPath = deleteSource ? path : std::string();
  tsl::ordered_map<std::string, float> sizes;
  for (const auto& [url, value] : map.items()) {
    // Names are cut to their last component, so "../x.mp4" is looked up as "x.mp4" inside the
    // import folder. A value that is not a string gives an empty name, and the entry is skipped.
    const std::string name = value.is_string() ? SafePathComponent(value.get<std::string>()) : std::string();
    std::error_code ec;
    const auto length = name.empty() ? 0 : fs::file_size(fs::path(importFolder) / name, ec);
    if (name.empty() || ec) {
      Engine::Debug::LogWarningFormat("FileDownloadManager: local import file not found, skipped. url={0} file={1}",
                                      Engine::UrlForLog(url), value.dump());
      continue;
    }
    st.urlLocalDict.insert_or_assign(url, name);
    if (deleteSource) st.pendingImports.insert_or_assign(url, name);
    sizes.insert_or_assign(url, UrlSizeManager::FileSizeLongToFloatMB(static_cast<std::int64_t>(length)));
  }
  // No entry has a usable file, so no take-over will ever come to delete the map file; it is
  // deleted here instead.
  if (deleteSource && st.pendingImports.empty()) {
    FileManager::DeleteFile(path);
    st.importMapPath.clear();
  }
  UrlSizeManager::LoadLocalUrlSize(sizes);
}

// Returns an empty string for a URL that is not in the map, which includes entries already handed
// to a download when sources are deleted. The file itself is not checked again.
std::string FileDownloader::GetLocalURLFilePath(const std::string& url, bool withPrefix) {
  const auto& st = State();
  if (url.empty() || st.importFolder.empty()) return {};
  auto it = st.urlLocalDict.find(url);
  if (it == st.urlLocalDict.end()) return {};
  std::string path = (fs::path(st.importFolder) / it->second).string();
  return withPrefix ? PlatformSpec::fileProtocol() + path : path;
}

}  // namespace ZemkoLib
