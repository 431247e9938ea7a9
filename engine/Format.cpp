/*
 * Expands numbered placeholders in one left-to-right pass; inserted text is not scanned again, so
 * an argument that contains "{0}" comes out literally.
 */
#include "engine/Format.hpp"

namespace Engine {

std::string FormatIndexed(std::string_view pattern, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    if (c == '{') {
      size_t j = i + 1;
      size_t idx = 0;
      bool digits = false;
      while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') {
        idx = idx * 10 + static_cast<size_t>(pattern[j] - '0');
        digits = true;
        ++j;
      }
      if (digits && j < pattern.size() && pattern[j] == '}' && idx < args.size()) {
        out += args[idx];
        i = j + 1;
        continue;
      }
    }
    // Reached for ordinary characters and for rejected placeholders: with two arguments, "{7}" is
    // copied through character by character.
    out += c;
    ++i;
  }
  return out;
}

}  // namespace Engine
