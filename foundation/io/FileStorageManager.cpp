/*
 * Saves files through a queue and one background thread, while loads, copies, moves and deletes
 * run on the calling thread. Save creates the folder, stores the bytes in saveQueue and wakes
 * SaveTask, which writes and syncs a temporary file and renames it over the target, so a reader
 * finds the old content or the new, not a mixture. saveLock guards the queue, the flags and the
 * log lines shared by both sides. The writer only collects its log lines, and DispatchPendingLogs
 * prints them on a caller's thread. Loads look at the disk alone, so Flush must come first to see
 * a save just queued.
 */
#include "foundation/io/FileStorageManager.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace ZemkoLib {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

[[noreturn]] void ThrowErrno(const char* what, int err, const std::string& p1, const std::string& p2 = {}) {
  std::error_code ec(err, std::generic_category());
  if (p2.empty()) throw fs::filesystem_error(what, fs::path(p1), ec);
  throw fs::filesystem_error(what, fs::path(p1), fs::path(p2), ec);
}

// A fixed set of characters keeps the result independent of the locale.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool IsBlankText(std::string_view s) {
  for (char c : s)
    if (!IsBlank(c)) return false;
  return true;
}

// An existing path that is not a folder (what counts as a file for the existence tests).
bool IsExistingFile(const std::string& path) {
  std::error_code ec;
  // status follows symbolic links, so a link whose target is gone counts as missing, and so does a
  // path that cannot be examined.
  fs::file_status st = fs::status(path, ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

// ---- Text decoding ----

void AppendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values above 0x10FFFF have no valid UTF-8 form, so the replacement character
  // stands in for them.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // For example, U+20AC becomes E2 82 AC: the top 4 bits give 2, the middle 6 give 02 and the
    // low 6 give 2C.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  auto unit = [&](size_t i) -> char16_t {
    // Going through unsigned char stops bytes of 0x80 and above from being sign-extended into the
    // other half of the unit.
    auto b0 = static_cast<unsigned char>(bytes[i]);
    auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
  };
  std::string out;
  out.reserve(bytes.size());
  const size_t units = bytes.size() / 2;
  for (size_t i = 0; i < units; ++i) {
    char16_t u = unit(2 * i);
    // A high surrogate in the last unit has no partner to read, so it falls through to the
    // replacement below.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      char16_t low = unit(2 * (i + 1));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD
  }
  // An odd byte left at the end shows up as one replacement character instead of vanishing.
  if (bytes.size() % 2 != 0) AppendUtf8(out, 0xFFFD);
  return out;
}

std::string Utf32ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  const size_t units = bytes.size() / 4;
  for (size_t i = 0; i < units; ++i) {
    char32_t cp = 0;
    for (int k = 0; k < 4; ++k) {
      // Takes the most significant byte first in either order: little-endian 41 00 00 00 is read
      // from index 3 down to 0 and gives 0x41.
      auto b = static_cast<unsigned char>(bytes[4 * i + static_cast<size_t>(bigEndian ? k : 3 - k)]);
      cp = (cp << 8) | b;
    }
    AppendUtf8(out, cp);
  }
  if (bytes.size() % 4 != 0) AppendUtf8(out, 0xFFFD);
  return out;
}

// The file's bytes as UTF-8 text, converted when a byte order mark names another Unicode encoding.
std::string DecodeText(std::string bytes) {
  std::string_view b(bytes);
  if (b.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
  // The UTF-32 little-endian mark begins with the UTF-16 one, FF FE, so it has to be tested first.
  // The explicit length of 4 is needed because the literals contain zero bytes.
  if (b.starts_with(std::string_view("\xFF\xFE\x00\x00", 4))) return Utf32ToUtf8(b.substr(4), false);
  if (b.starts_with(std::string_view("\x00\x00\xFE\xFF", 4))) return Utf32ToUtf8(b.substr(4), true);
  if (b.starts_with("\xFF\xFE")) return Utf16ToUtf8(b.substr(2), false);
  if (b.starts_with("\xFE\xFF")) return Utf16ToUtf8(b.substr(2), true);
  // Without a mark the bytes are returned unchanged, and whether they are valid UTF-8 is not
  // checked.
  return bytes;
}

// ---- Writing ----

constexpr std::string_view kTemporaryMark = ".tmp-";

// A fresh name in the target's folder, so that the rename over the target stays on one file system:
// "<target>.tmp-<pid>-<n>", or ".orvanta.tmp-<pid>-<n>" when that name would be too long.
std::string TemporaryPathFor(const std::string& target) {
  static std::atomic<std::uint64_t> counter{0};
  // The process id separates running processes and the counter separates writes within one, also
  // when they have the same target.
  std::string suffix = std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  fs::path p(target);
  // With a limit of 255, a name of 250 bytes plus ".tmp-1234-1" (11 bytes) makes 261, so the short
  // name is used.
  if (p.filename().native().size() + suffix.size() > NAME_MAX) {
    return (p.parent_path() / (".orvanta" + suffix)).string();
  }
  return target + suffix;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The writing process of a name of the temporary pattern, or 0 for any other name.
pid_t TemporaryWriterOf(std::string_view name) {
  // The last mark counts, since the target's own name may contain one. "a.json.tmp-1234-7" leaves
  // "1234-7" and yields 1234.
  const size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  const std::string_view rest = name.substr(mark + kTemporaryMark.size());
  const size_t dash = rest.find('-');
  if (dash == std::string_view::npos || !AllDigits(rest.substr(0, dash)) || !AllDigits(rest.substr(dash + 1))) return 0;
  // Nine digits at most always fit into the number types used below.
  if (dash > 9) return 0;
  return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
}

// Signal 0 delivers nothing and only tests for the process; EPERM means that it exists but may not
// be signalled by us.
bool ProcessIsAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

bool WriteAll(int fd, const std::uint8_t* data, size_t size, std::string& error) {
  while (size > 0) {
    // write may accept fewer bytes than asked for, so the loop goes on from where it stopped, and
    // a call interrupted by a signal is repeated.
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = ErrnoText(errno);
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Writes the bytes to a new file and syncs it; on failure the file is removed and error says why.
bool WriteTemporary(const std::string& tmp, const std::vector<std::uint8_t>& bytes, bool injectFailure,
                    std::string& error) {
  // O_EXCL makes the open fail if the name already exists. That failure returns without unlinking,
  // because the file is not ours.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = ErrnoText(errno);
    return false;
  }
  // An injected failure still writes half of the bytes, so the cleanup has a partial file to
  // remove.
  bool ok = WriteAll(fd, bytes.data(), injectFailure ? bytes.size() / 2 : bytes.size(), error);
  if (ok && injectFailure) {
    ok = false;
    error = "injected write failure";
  }
  // The data must be on disk before the rename; otherwise a crash could leave the target's name on
  // a file with missing content.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    error = ErrnoText(errno);
  }
  // The descriptor is closed in every case, but an error here counts only if nothing failed
  // earlier, which keeps the first cause.
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = ErrnoText(errno);
  }
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

// Makes a rename in the folder durable; best effort.
void SyncFolderOf(const std::string& path) {
  std::string folder = fs::path(path).parent_path().string();
  // A bare file name has no parent path, so the current folder is synced instead.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The queue's key of a path: spellings of one path ("a//b", "a/./b") share one entry.
std::string QueueKey(const std::string& path) { return fs::path(path).lexically_normal().string(); }

void CreateFolderOf(const std::string& fullFilePath) {
  fs::path folder = fs::path(fullFilePath).parent_path();
  if (!folder.empty()) fs::create_directories(folder);
}

void CopyFolder(const fs::path& source, const fs::path& dest, bool copySubDirs) {
  if (!fs::is_directory(source)) {
    throw DirectoryNotFoundException("Source directory does not exist or could not be found: " + source.string());
  }
  // Listed before anything is made, so a destination inside the source is not copied into itself.
  std::vector<fs::path> subFolders;
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
    if (entry.is_directory()) {
      subFolders.push_back(entry.path());
    } else {
      files.push_back(entry.path());
    }
  }
  fs::create_directories(dest);
  // An existing destination file makes this throw; files copied before it stay in place.
  for (const fs::path& file : files) fs::copy_file(file, dest / file.filename(), fs::copy_options::none);
  if (!copySubDirs) return;
  for (const fs::path& sub : subFolders) CopyFolder(sub, dest / sub.filename(), true);
}

}  // namespace

FileStorageManager::FileStorageManager() = default;

FileStorageManager::~FileStorageManager() {
  {
    // A paused writer would never drain its queue, so the pause is lifted together with the stop
    // request. The writer leaves only once the queue is empty, so the join waits for all queued
    // saves.
    std::lock_guard lock(saveLock);
    paused = false;
    stopping = true;
  }
  wakeWriter.notify_all();
  if (writer.joinable()) writer.join();
  DispatchPendingLogs();
}

void FileStorageManager::Save(std::string_view content, const std::string& fullFilePath) {
  DispatchPendingLogs();
  // Creating the folder on the calling thread lets a failure throw to the caller of Save instead
  // of ending as a log line from the writer.
  CreateFolderOf(fullFilePath);
  // The text is UTF-8 already: its bytes are written as they are, without a BOM.
  SaveAsync(std::vector<std::uint8_t>(content.begin(), content.end()), fullFilePath);
}

void FileStorageManager::Save(std::vector<std::uint8_t> content, const std::string& fullFilePath) {
  DispatchPendingLogs();
  CreateFolderOf(fullFilePath);
  SaveAsync(std::move(content), fullFilePath);
}

void FileStorageManager::SaveAsync(std::vector<std::uint8_t> bytes, const std::string& fullFilePath) {
  // Keys are compared as text only, so a relative and an absolute spelling of one file are two
  // entries. The key also serves as the path the writer opens.
  std::string key = QueueKey(fullFilePath);
  bool wake = false;
  {
    std::lock_guard lock(saveLock);
    // A newer save replaces queued bytes for the same path, so only the latest content is written.
    // If the path is already being written, this is a new entry and is written afterwards.
    saveQueue.insert_or_assign(std::move(key), std::move(bytes));
    if (!saveTaskRunning) {
      // The flag means that work is outstanding, not that the thread is busy at this moment.
      // Setting it under the same lock as the insert makes a Flush right after Save wait for it.
      saveTaskRunning = true;
      wake = true;
      if (!writer.joinable()) {
        try {
          writer = std::thread([this] { SaveTask(); });
        } catch (...) {
          // The bytes stay in the queue and go out with the save that manages to start the thread.
          saveTaskRunning = false;  // a later save tries again
          throw;
        }
      }
    }
  }
  if (wake) wakeWriter.notify_all();
}

void FileStorageManager::SaveTask() {
  std::unique_lock lock(saveLock);
  for (;;) {
    // The thread wakes for work while not paused, or to end once stopping is set and no work is
    // outstanding.
    wakeWriter.wait(lock, [this] { return (saveTaskRunning && !paused) || (stopping && !saveTaskRunning); });
    if (!saveTaskRunning) return;  // stopping, nothing left
    if (saveQueue.empty()) {
      // Cleared only when the queue is found empty under the lock, so no save can slip in
      // unnoticed before Flush is released.
      saveTaskRunning = false;
      writerIdle.notify_all();
      continue;
    }
    auto entry = saveQueue.extract(saveQueue.begin());
    const std::string path = std::move(entry.key());
    const std::vector<std::uint8_t> bytes = std::move(entry.mapped());
    // Tells DeleteFile which path is in progress, now that it is no longer in the queue.
    writingPath = path;
    writingCancelled = false;
    const bool injectFailure = failingWrites > 0;
    if (injectFailure) --failingWrites;
    // Copied under the lock, so that SetBeforeCommitHook can replace the original while this write
    // uses its copy.
    const auto hook = beforeCommit;
    // The slow disk work runs unlocked, so Save and DeleteFile need not wait for it.
    lock.unlock();

    const std::string tmp = TemporaryPathFor(path);
    std::string error;
    const bool written = WriteTemporary(tmp, bytes, injectFailure, error);
    // Runs without the lock, so the hook may call Save or DeleteFile. It must not call Flush,
    // which would wait for this very thread.
    if (written && hook) hook(path);

    lock.lock();
    // The commit happens under the lock, so that a DeleteFile of the path is either before it (and
    // cancels it) or after it (and removes the new file).
    bool committed = false;
    if (written && !writingCancelled) {
      if (::rename(tmp.c_str(), path.c_str()) == 0) {
        committed = true;
      } else {
        error = ErrnoText(errno);
      }
    }
    const bool cancelled = writingCancelled;
    writingPath.clear();
    writingCancelled = false;
    if (committed) {
      ++writtenFiles;
      AddLog(Engine::LogType::Log, Engine::Format("FileStorageManager.SaveTask() file saved successfully, path={0}", path));
    } else if (written && cancelled) {
      // Dropped: the file was deleted while it was being written.
    } else {
      // Covers failed writes and failed renames alike. The bytes are dropped and not queued again.
      AddLog(Engine::LogType::Error,
             Engine::Format("FileStorageManager.SaveTask() file save failed, path={0}, error={1}", path, error));
    }
    lock.unlock();

    if (committed) {
      // Also done unlocked, but saveTaskRunning is still set, so Flush returns only after the
      // folder sync.
      SyncFolderOf(path);
    } else if (written) {
      ::unlink(tmp.c_str());
    }
    lock.lock();
  }
}

// The caller must hold saveLock, as SaveTask does.
void FileStorageManager::AddLog(Engine::LogType type, std::string message) {
  pendingLogs.emplace_back(type, std::move(message));
}

void FileStorageManager::DispatchPendingLogs() {
  std::vector<std::pair<Engine::LogType, std::string>> lines;
  {
    std::lock_guard lock(saveLock);
    // The lines are swapped out under the lock and printed after it is released, so a slow log
    // does not hold up the writer.
    lines.swap(pendingLogs);
  }
  for (auto& [type, message] : lines) Engine::Debug::Write(type, message);
}

int FileStorageManager::RemoveLeftoverTemporaries(const std::string& folder) {
  int removed = 0;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return 0;
  for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const pid_t writer = TemporaryWriterOf(it->path().filename().native());
    // Skips names that do not fit the pattern, this process's own files, which may be in use, and
    // files of processes still alive. A process id that has been reused therefore keeps its file
    // until a later call.
    if (writer <= 0 || writer == ::getpid() || ProcessIsAlive(writer)) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) {
      ++removed;
      Engine::Debug::LogWarningFormat("FileStorageManager: the temporary file of an unfinished write is deleted. path={0}",
                                      it->path().string());
    }
  }
  return removed;
}

void FileStorageManager::Flush() {
  {
    std::unique_lock lock(saveLock);
    // Returns at once when nothing is outstanding. Saves queued by other threads prolong the wait,
    // and with a paused writer and a filled queue it lasts until the pause ends.
    writerIdle.wait(lock, [this] { return !saveTaskRunning; });
  }
  DispatchPendingLogs();
}

std::string FileStorageManager::LoadFileText(const std::string& fullFilePath) {
  // A missing file gives an empty string and a logged error, while a failed read throws. An empty
  // file also gives an empty string, but without the error.
  if (!IsExistingFile(fullFilePath)) {
    Engine::Debug::LogError("FileManager.LoadFileText() file not exist");
    return {};
  }
  std::ifstream in(fullFilePath, std::ios::binary);
  // The stream need not set errno, so EIO stands in when it is 0.
  if (!in) ThrowErrno("FileManager.LoadFileText", errno ? errno : EIO, fullFilePath);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) ThrowErrno("FileManager.LoadFileText", EIO, fullFilePath);
  return DecodeText(std::move(bytes));
}

void FileStorageManager::DeleteFile(const std::string& fullFilePath) {
  {
    std::lock_guard lock(saveLock);
    std::string key = QueueKey(fullFilePath);
    // Both the queued save and the one in progress are called off under the lock, so neither can
    // bring the file back after the removal below.
    saveQueue.erase(key);
    if (writingPath == key) writingCancelled = true;
  }
  DispatchPendingLogs();
  if (!IsExistingFile(fullFilePath)) return;
  std::error_code ec;
  // remove also returns false when the file has vanished in the meantime; ec is then clear and
  // nothing is logged.
  if (!fs::remove(fullFilePath, ec) && ec) {
    Engine::Debug::LogErrorFormat("FileStorageManager.DeleteFile() cannot delete, path={0}, error={1}", fullFilePath,
                                  ec.message());
  }
}

void FileStorageManager::CopyFile(const std::string& oldFilePath, const std::string& newFilePath) {
  // A missing source is ignored, but an existing destination makes copy_file throw.
  if (!IsExistingFile(oldFilePath)) return;
  fs::copy_file(oldFilePath, newFilePath, fs::copy_options::none);
}

void FileStorageManager::MoveFile(const std::string& sourceFileName, const std::string& destFileName) {
  if (!IsExistingFile(sourceFileName)) return;
  // The kernel tests for an existing destination and renames in one step; if there is one, the
  // call fails and the last line throws.
  if (::renameat2(AT_FDCWD, sourceFileName.c_str(), AT_FDCWD, destFileName.c_str(), RENAME_NOREPLACE) == 0) return;
  const int err = errno;
  if (err == EXDEV) {
    // Another file system: copy, then remove the source.
    fs::copy_file(sourceFileName, destFileName, fs::copy_options::none);
    // Reached only after a complete copy, since copy_file throws on failure, so the source is not
    // lost.
    fs::remove(sourceFileName);
    return;
  }
  if (err == EINVAL || err == ENOSYS) {
    // A file system without no-replace renames.
    if (fs::exists(fs::symlink_status(destFileName))) ThrowErrno("FileManager.MoveFile", EEXIST, sourceFileName, destFileName);
    // A plain rename would replace the destination, hence the test before it, where symlink_status
    // makes even a dangling link count as existing.
    if (::rename(sourceFileName.c_str(), destFileName.c_str()) == 0) return;
    ThrowErrno("FileManager.MoveFile", errno, sourceFileName, destFileName);
  }
  ThrowErrno("FileManager.MoveFile", err, sourceFileName, destFileName);
}

void FileStorageManager::CopyDirectory(const std::string& sourceDirName, const std::string& destDirName,
                                       bool copySubDirs) {
  CopyFolder(sourceDirName, destDirName, copySubDirs);
}

bool FileStorageManager::ExistFile(const std::string& fullFilePath, bool checkSize) {
  if (IsBlankText(fullFilePath)) return false;
  if (!IsExistingFile(fullFilePath)) return false;
  if (!checkSize) return true;
  std::error_code ec;
  // With checkSize an empty file counts as missing, and so does one whose size cannot be read.
  auto size = fs::file_size(fullFilePath, ec);
  return !ec && size > 0;
}

int FileStorageManager::GetFileSize(const std::string& filePath) {
  const std::uintmax_t bytes = fs::file_size(filePath);
  if (bytes == 0) return 0;
  // The result is in whole megabytes of 1024 x 1024 bytes, rounded down but at least 1 for a file
  // with content: 500 bytes give 1, 2621440 bytes (2.5) give 2. A missing file throws above.
  const float megabytes = static_cast<float>(bytes) * (1.f / 1024.f) * (1.f / 1024.f);
  const int whole = static_cast<int>(megabytes);
  return whole == 0 ? 1 : whole;
}

std::uint64_t FileStorageManager::WrittenFileCount() const {
  std::lock_guard lock(saveLock);
  return writtenFiles;
}

// A write already in progress is finished; the pause takes hold before the next entry. The wake-up
// makes the writer look at the flag again.
void FileStorageManager::SetWriterPaused(bool value) {
  {
    std::lock_guard lock(saveLock);
    paused = value;
  }
  wakeWriter.notify_all();
}

void FileStorageManager::FailNextWrites(int count) {
  std::lock_guard lock(saveLock);
  // Sets the number instead of adding to it; SaveTask uses up one for each file it takes from the
  // queue.
  failingWrites = count;
}

void FileStorageManager::SetBeforeCommitHook(std::function<void(const std::string& path)> hook) {
  std::lock_guard lock(saveLock);
  beforeCommit = std::move(hook);
}

}  // namespace ZemkoLib
