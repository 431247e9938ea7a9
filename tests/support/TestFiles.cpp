/*
 * Creates uniquely named temporary folders, removes them again, and writes whole files for tests,
 * throwing when creation or writing fails.
 */
#include "tests/support/TestFiles.hpp"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace OrvantaTest {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orv-test-XXXXXX").string();
  // mkdtemp replaces the six X in place, so the string holds the real path only after this call.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

// Replaces the old content. The path needs a folder part, since an empty parent cannot be created.
void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace OrvantaTest
