#pragma once
// The process-wide file manager. Every operation forwards to `manager`, a FileStorageManager made on
// first use that lives for the whole process.
//
// Queued saves are written before the process ends: the application calls Flush() when it quits,
// and a normal exit (return from main or std::exit) flushes as well.
#include <utility>

#include "foundation/io/IFileManager.hpp"

namespace ZemkoLib {

class FileManager {
 public:
  static IFileManager& manager();

  static void Save(std::string_view content, const std::string& fullFilePath) {
    manager().Save(content, fullFilePath);
  }
  static void Save(std::vector<std::uint8_t> content, const std::string& fullFilePath) {
    manager().Save(std::move(content), fullFilePath);
  }
  static std::string LoadFileText(const std::string& fullFilePath) { return manager().LoadFileText(fullFilePath); }
  static void DeleteFile(const std::string& fullFilePath) { manager().DeleteFile(fullFilePath); }
  static void CopyFile(const std::string& oldFilePath, const std::string& newFilePath) {
    manager().CopyFile(oldFilePath, newFilePath);
  }
  static void MoveFile(const std::string& sourceFileName, const std::string& destFileName) {
    manager().MoveFile(sourceFileName, destFileName);
  }
  static void CopyDirectory(const std::string& sourceDirName, const std::string& destDirName, bool copySubDirs) {
    manager().CopyDirectory(sourceDirName, destDirName, copySubDirs);
  }
  static bool ExistFile(const std::string& fullFilePath, bool checkSize) {
    return manager().ExistFile(fullFilePath, checkSize);
  }
  static int GetFileSize(const std::string& filePath) { return manager().GetFileSize(filePath); }

  // Blocks until every queued save is on disk and the writer is idle.
  static void Flush() { manager().Flush(); }
  // Writes the background writer's log lines on the calling thread; the frame loop calls it once a frame.
  static void DispatchWriterLogs();
};

}  // namespace ZemkoLib
