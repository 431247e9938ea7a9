#pragma once
// Files for tests: a temporary folder that goes away with the test, and writing a whole file.
#include <filesystem>
#include <string>
#include <string_view>

namespace OrvantaTest {

// A fresh folder below the system's temporary folder, removed with its content on destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Writes bytes to a file, creating its folder; throws when the file cannot be written.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace OrvantaTest
