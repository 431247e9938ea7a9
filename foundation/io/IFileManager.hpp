#pragma once
// The file operations the system goes through: queued saves, and immediate loads, deletes, copies,
// moves, existence and size tests. All paths are full paths.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ZemkoLib {

// Raised by CopyDirectory for a source folder that does not exist.
class DirectoryNotFoundException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IFileManager {
 public:
  virtual ~IFileManager() = default;

  // Creates the file's folder (and its parents) at once, then queues the content for the path; the
  // newest content queued for a path replaces an older one not yet written. Text is written as UTF-8
  // without a BOM. A folder that cannot be created throws std::filesystem::filesystem_error.
  virtual void Save(std::string_view content, const std::string& fullFilePath) = 0;
  virtual void Save(std::vector<std::uint8_t> content, const std::string& fullFilePath) = 0;

  // The whole file as UTF-8 text (UTF-8, UTF-16 and UTF-32 byte order marks are honoured); a missing
  // file logs an error and gives "".
  virtual std::string LoadFileText(const std::string& fullFilePath) = 0;

  // Deletes the file if it exists, and drops any write of the path still pending.
  virtual void DeleteFile(const std::string& fullFilePath) = 0;

  // Copy or move an existing file without overwriting; a missing source does nothing. An existing
  // destination and other refusals throw std::filesystem::filesystem_error.
  virtual void CopyFile(const std::string& oldFilePath, const std::string& newFilePath) = 0;
  virtual void MoveFile(const std::string& sourceFileName, const std::string& destFileName) = 0;

  // Copies the folder's files (with copySubDirs its subfolders too) without overwriting. A missing
  // source throws DirectoryNotFoundException.
  virtual void CopyDirectory(const std::string& sourceDirName, const std::string& destDirName, bool copySubDirs) = 0;

  // False for a blank path or a missing file; with checkSize also false for an empty file.
  virtual bool ExistFile(const std::string& fullFilePath, bool checkSize) = 0;

  // Size in whole megabytes: 0 for an empty file, else at least 1. The file must exist.
  virtual int GetFileSize(const std::string& filePath) = 0;

  // Blocks until every queued save is written and the writer is idle.
  virtual void Flush() = 0;
};

}  // namespace ZemkoLib
