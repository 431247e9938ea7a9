/*
 * Reads a file to its end in 64 KiB blocks, using the size found by seeking only to reserve room.
 */
#include "engine/media/ReadFile.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Engine {

bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + " " + path.string() + ": " + std::strerror(errno);
    return false;
  };
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return fail("Cannot open");
  out.clear();
  if (std::fseek(f.get(), 0, SEEK_END) == 0) {
    long size = std::ftell(f.get());
    if (size > 0) out.reserve(static_cast<size_t>(size));
    std::rewind(f.get());
  }
  char buffer[64 * 1024];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) out.append(buffer, n);
  // fread returns 0 both at the end and on error; ferror tells them apart. On an error, out keeps
  // the bytes read so far.
  if (std::ferror(f.get())) return fail("Cannot read");
  return true;
}

}  // namespace Engine
