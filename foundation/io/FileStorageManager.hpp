#pragma once
// The file manager over the host file system, with one background writer for the save queue.
//
// Saves are queued by path (one entry per path, the newest content wins) and written by a single
// writer thread, one entry at a time. Each write goes to a temporary file in the target's folder,
// is synced and then renamed over the target, so the target always holds a complete content. The
// commit (the rename) happens under the queue's lock, which orders it with DeleteFile: a delete
// drops a pending entry of the path and cancels a write of the path in progress, so a deleted file
// never comes back from an older save.
//
// The engine's log belongs to the main thread: the writer's log lines wait in the manager and are
// written by the thread that calls it next (any operation, Flush or DispatchPendingLogs).
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Log.hpp"
#include "foundation/io/IFileManager.hpp"

namespace ZemkoLib {

class FileStorageManager final : public IFileManager {
 public:
  FileStorageManager();
  // Writes what is still queued, then stops the writer.
  ~FileStorageManager() override;
  FileStorageManager(const FileStorageManager&) = delete;
  FileStorageManager& operator=(const FileStorageManager&) = delete;

  void Save(std::string_view content, const std::string& fullFilePath) override;
  void Save(std::vector<std::uint8_t> content, const std::string& fullFilePath) override;
  std::string LoadFileText(const std::string& fullFilePath) override;
  void DeleteFile(const std::string& fullFilePath) override;
  void CopyFile(const std::string& oldFilePath, const std::string& newFilePath) override;
  void MoveFile(const std::string& sourceFileName, const std::string& destFileName) override;
  void CopyDirectory(const std::string& sourceDirName, const std::string& destDirName, bool copySubDirs) override;
  bool ExistFile(const std::string& fullFilePath, bool checkSize) override;
  int GetFileSize(const std::string& filePath) override;
  void Flush() override;

  // Writes the writer's pending log lines on the calling thread (the frame loop calls this).
  void DispatchPendingLogs();

  // Deletes, in the folder and below it, the temporary files of writes that never finished because
  // their process was killed: files of this writer's temporary pattern whose process is gone.
  // Returns how many were deleted. Meant for the start of the app.
  static int RemoveLeftoverTemporaries(const std::string& folder);

  // --- Test seams ---
  // Targets replaced by the writer since the manager was made.
  std::uint64_t WrittenFileCount() const;
  // A paused writer takes no entry until resumed. Resume before Flush.
  void SetWriterPaused(bool paused);
  // The next `count` writes fail after half of their bytes reached the temporary file.
  void FailNextWrites(int count);
  // Runs on the writer thread once an entry's temporary file is complete, before it replaces the target.
  void SetBeforeCommitHook(std::function<void(const std::string& path)> hook);

 private:
  void SaveAsync(std::vector<std::uint8_t> bytes, const std::string& fullFilePath);
  void SaveTask();
  void AddLog(Engine::LogType type, std::string message);  // saveLock held

  // saveLock guards everything below it.
  bool saveTaskRunning = false;
  mutable std::mutex saveLock;
  std::map<std::string, std::vector<std::uint8_t>> saveQueue;

  // The entry the writer has taken; a delete of that path sets writingCancelled.
  std::string writingPath;
  bool writingCancelled = false;

  std::condition_variable wakeWriter;
  std::condition_variable writerIdle;
  std::thread writer;
  bool stopping = false;
  bool paused = false;
  int failingWrites = 0;
  std::function<void(const std::string&)> beforeCommit;
  std::uint64_t writtenFiles = 0;
  std::vector<std::pair<Engine::LogType, std::string>> pendingLogs;
};

}  // namespace ZemkoLib
