#pragma once
// UTF-8 decoding for text layout.
#include <string_view>
#include <vector>

namespace Engine::Utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Appends the code points of text to out. Every byte that does not begin a well-formed sequence
// (stray continuation bytes, truncated, overlong or surrogate encodings, values above U+10FFFF)
// becomes one U+FFFD, and decoding goes on with the next byte.
void Decode(std::string_view text, std::vector<char32_t>& out);

}  // namespace Engine::Utf8
