#pragma once
// One registered keyword with its cleaned form and the words of that form.
#include <optional>
#include <string>
#include <vector>

namespace QuendalVoiceRecognise {

struct KeywordPair {
  std::string originalKeyword;  // as registered
  std::string modifiedKeyword;  // cleaned; words the dictionary lacks are rewritten to the filler word
  std::vector<std::string> wordArray;

  KeywordPair() = default;
  // Without a word array, a non-empty cleaned keyword is split at spaces.
  KeywordPair(std::string original, std::string modified,
              std::optional<std::vector<std::string>> words = std::nullopt);
};

// Splits at every single space, keeping empty pieces (so "" gives one empty piece).
std::vector<std::string> SplitAtSpaces(const std::string& text);

}  // namespace QuendalVoiceRecognise
