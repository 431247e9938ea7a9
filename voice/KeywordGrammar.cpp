// The text side of the keyword processor: cleaning keywords, listing their words, rewriting words
// the dictionary lacks and building the JSGF grammar the recogniser listens with.
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cwctype>
#include <locale.h>
#include <unordered_set>

#include "voice/VoiceProcessorAndroid.hpp"

namespace QuendalVoiceRecognise {

const char* LanguageName(Language language) {
  switch (language) {
    case Language::English: return "English";
    case Language::German: return "German";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer. With no
  // default case above, a compiler can warn when a new enumerator is not handled.
  return "English";
}

KeywordPair::KeywordPair(std::string original, std::string modified, std::optional<std::vector<std::string>> words)
    : originalKeyword(std::move(original)), modifiedKeyword(std::move(modified)) {
  // A given word array is taken as it is, even when empty. The split has to read the member,
  // because the parameter was moved from in the initialiser list. Later rewriting of
  // modifiedKeyword does not update wordArray.
  if (words) wordArray = std::move(*words);
  else if (!modifiedKeyword.empty()) wordArray = SplitAtSpaces(modifiedKeyword);
}

// The text after the last space is pushed as well, so n spaces give n + 1 pieces: "a  b" with two
// spaces gives "a", "" and "b". Callers that need real words must skip the empty ones.
std::vector<std::string> SplitAtSpaces(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t sp = text.find(' ', start);
    if (sp == std::string::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, sp - start));
    start = sp + 1;
  }
}

namespace {

// ---- UTF-8 code points ----

// Decodes UTF-8; an invalid byte becomes U+FFFD (a symbol, so cleaning drops it).
std::u32string Decode(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (c < 0x80) cp = c;
    else if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
    else len = 0;
    // A stray continuation byte or a sequence cut off by the end of the text costs one byte only,
    // so decoding can pick up again at the next valid lead byte. The length test also keeps the
    // loop below inside the buffer.
    if (len == 0 || i + len > n) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = true;
    for (std::size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // A longer form than the value needs is refused, so each character has one accepted spelling.
    // The bytes C0 AF would give 0x2F, which is below 0x80 and therefore overlong; each of the two
    // bytes then becomes its own U+FFFD.
    const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (!ok || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

// The inverse of Decode for valid code points: the lead byte takes the top bits and each further
// byte six more. U+00E9 gives 0xC0 | 3 = C3 and 0x80 | 0x29 = A9. Values are not checked here, so
// callers pass text that came from Decode.
std::string Encode(const std::u32string& s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t cp : s) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// ---- character classes ----

// The C library's classes in a UTF-8 locale, independent of the process locale.
locale_t Utf8Locale() {
  // Made once on first use and kept, so the character tests can call this for each character
  // cheaply. Where the system has no "C.UTF-8" locale, the plain "C" locale takes its place.
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!l) l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    return l;
  }();
  return loc;
}

// First code points of the blocks of ten decimal digits outside ASCII.
constexpr char32_t kDigitBlocks[] = {
    0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66,
    0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90,
    0x1B50, 0x1BB0, 0x1C40, 0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10,
    0x104A0, 0x11066, 0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0, 0x11730,
    0x118E0, 0x16A60, 0x16B50, 0x1D7CE, 0x1D7D8, 0x1D7E2, 0x1D7EC, 0x1D7F6, 0x1E950, 0x1FBF0};

// Each table entry covers itself and the nine code points after it, so 0x0660 stands for 0x0660 to
// 0x0669. A new entry must be the block's zero digit.
bool IsDecimalDigit(char32_t c) {
  if (c >= U'0' && c <= U'9') return true;
  for (char32_t b : kDigitBlocks)
    if (c >= b && c < b + 10) return true;
  return false;
}

bool IsWhiteSpace(char32_t c) {
  if (c == U' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
      (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000)
    return true;
  return false;
}

// Punctuation or a symbol: every printable ASCII character that is neither a letter, a digit nor a
// space, and the C library's punctuation class beyond ASCII (which holds both).
bool IsPunctuationOrSymbol(char32_t c) {
  if (c < 0x80) return c > 0x20 && c < 0x7F && !std::isalnum(static_cast<int>(c));
  // Answered before the locale is asked, so that undecodable bytes are dropped whatever its tables
  // say about U+FFFD.
  if (c == 0xFFFD) return true;
  if (IsWhiteSpace(c) || IsDecimalDigit(c)) return false;
  return iswpunct_l(static_cast<wint_t>(c), Utf8Locale()) != 0;
}

// Maps one code point to one code point, so the length of the text stays the same. ASCII skips the
// locale: 'A' is 65 and becomes 97.
char32_t ToLower(char32_t c) {
  if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 32 : c;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), Utf8Locale()));
}

// The second loop stops at a, so text of nothing but white space gives an empty string.
std::u32string TrimWhite(const std::u32string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && IsWhiteSpace(s[a])) ++a;
  while (b > a && IsWhiteSpace(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// Drops punctuation, symbols and digits in one pass, and turns each run of white space into one
// space. "Well-known, 2nd!" becomes "Well known nd". One space can remain at either end, which
// callers trim themselves.
std::u32string StripPunctuation32(const std::u32string& s, const std::u32string& except) {
  std::u32string out;
  out.reserve(s.size());
  bool inSpace = false;
  for (char32_t c : s) {
    // Done before the exception test, so a hyphen separates words even if the caller lists it as
    // an exception.
    if (c == U'-') c = U' ';
    const bool excepted = except.find(c) != std::u32string::npos;
    // Skipping a character leaves inSpace as it was, so in "a & b" the spaces on both sides of the
    // dropped sign count as one run and the result is "a b".
    if (!excepted && (IsPunctuationOrSymbol(c) || IsDecimalDigit(c))) continue;
    if (IsWhiteSpace(c)) {
      if (!inSpace) out.push_back(U' ');
      inSpace = true;
      continue;
    }
    inSpace = false;
    out.push_back(c);
  }
  return out;
}

std::string Trim(const std::string& s) { return Encode(TrimWhite(Decode(s))); }

}  // namespace

std::string VoiceProcessorAndroid::StripPunctuation(const std::string& s, const std::vector<char32_t>& except) {
  if (s.empty()) return s;
  return Encode(StripPunctuation32(Decode(s), std::u32string(except.begin(), except.end())));
}

// Fills the pairs and returns the cleaned forms in the same order, so index i means the same
// keyword in both. A keyword with nothing left, such as "42", appears in neither. "Don't Stop!"
// becomes "don't stop", since the apostrophe is excepted. Repeated keywords are kept.
std::vector<std::string> VoiceProcessorAndroid::GetCleanedKeywords(const std::vector<std::string>& keywords,
                                                                  std::vector<KeywordPair>& keywordPairs) {
  // Earlier pairs go, and with them any words that RemoveWordFromKeywords had rewritten.
  keywordPairs.clear();
  std::vector<std::string> cleanedList;
  for (const std::string& keyword : keywords) {
    std::u32string text = Decode(keyword);
    if (TrimWhite(text).empty()) continue;
    std::u32string cleaned = StripPunctuation32(text, U"'");
    for (char32_t& c : cleaned) c = ToLower(c);
    cleaned = TrimWhite(cleaned);
    if (cleaned.empty()) continue;
    std::string utf8 = Encode(cleaned);
    keywordPairs.emplace_back(keyword, utf8);
    cleanedList.push_back(std::move(utf8));
  }
  return cleanedList;
}

// Lists each distinct word once, in order of first appearance. It reads modifiedKeyword, so after
// a rewrite the filler word is listed in place of the words it replaced.
std::vector<std::string> VoiceProcessorAndroid::GetWordsArray(const std::vector<KeywordPair>& keywordPairs) {
  std::vector<std::string> words;
  std::unordered_set<std::string> seen;
  for (const KeywordPair& pair : keywordPairs)
    for (std::string& word : SplitAtSpaces(pair.modifiedKeyword))
      if (!word.empty() && seen.insert(word).second) words.push_back(std::move(word));
  return words;
}

std::vector<KeywordPair>& VoiceProcessorAndroid::RemoveWordFromKeywords(const std::string& word,
                                                                      std::vector<KeywordPair>& keywordPairs) {
  // An empty string is found in every keyword, and would turn any empty piece into the filler
  // word.
  if (word.empty()) return keywordPairs;
  for (KeywordPair& pair : keywordPairs) {
    // A quick filter only: "art" is also found inside "start", and the comparison of whole pieces
    // below then leaves that keyword as it was.
    if (pair.modifiedKeyword.find(word) == std::string::npos) continue;
    // Words are the space-separated pieces of the cleaned keyword; only whole pieces are replaced, so
    // a word that begins or ends with an apostrophe is replaced too and no piece of a longer word is.
    std::vector<std::string> pieces = SplitAtSpaces(pair.modifiedKeyword);
    std::string rebuilt;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i) rebuilt += ' ';
      rebuilt += pieces[i] == word ? missingWord : pieces[i];
    }
    pair.modifiedKeyword = std::move(rebuilt);
  }
  return keywordPairs;
}

// Deals the keywords' words out into successive groups, each offering the filler word or the next
// words of any keyword that has some left. With filler M and two groups at most, "open door" and
// "close window" have two words each, so one word is taken per round: " (M | open | close)" and
// then " (M | door | window)". The groups are matched one after another, so words of different
// keywords can be combined.
std::string VoiceProcessorAndroid::CreateGrammar(const std::vector<KeywordPair>& keywordPairs, int maxGroups) {
  // A group count below one would divide by zero; one group is the closest sensible meaning.
  if (maxGroups < 1) maxGroups = 1;
  std::vector<std::vector<std::string>> queues;  // front = index `heads[i]`
  queues.reserve(keywordPairs.size());
  std::size_t maxWords = 1;
  for (const KeywordPair& pair : keywordPairs) {
    queues.push_back(SplitAtSpaces(pair.modifiedKeyword));
    maxWords = std::max(maxWords, queues.back().size());
  }
  std::vector<std::size_t> heads(queues.size(), 0);
  // Rounded up so that the longest keyword fits: five words in two groups give three per group.
  // Rounding down would give two and leave a word over.
  const auto wordsPerGroup =
      static_cast<std::size_t>(std::ceil(static_cast<double>(maxWords) / static_cast<double>(maxGroups)));

  std::string body;
  std::vector<std::size_t> left(queues.size());
  for (std::size_t i = 0; i < queues.size(); ++i) left[i] = i;
  // Each round takes at least one word from every keyword still in left, so maxWords rounds are
  // enough even when long words cut segments short.
  for (std::size_t round = 0; round < maxWords; ++round) {
    std::erase_if(left, [&](std::size_t q) { return heads[q] >= queues[q].size(); });
    if (left.empty()) break;
    // In JSGF round brackets group and square brackets make the content optional. Once a keyword
    // has run out, later groups must be optional, or the shorter keyword could not be matched by
    // itself.
    const bool all = left.size() == keywordPairs.size();
    std::string text = std::string(all ? " (" : " [") + missingWord;
    std::string segments;
    for (std::size_t q : left) {
      std::string segment = " |";
      // The last keyword with words left has no others to keep in step with, so it puts all its
      // remaining words into this group.
      const std::size_t limit = left.size() == 1 ? maxWords : wordsPerGroup;
      for (std::size_t taken = 0; taken < limit && heads[q] < queues[q].size(); ++taken) {
        const std::string& word = queues[q][heads[q]++];
        segment += " " + Trim(word);
        // A word of more than ten characters ends its segment while other keywords are still in
        // play; the following words wait for the next round. The length is counted in code points
        // without punctuation, so accents and apostrophes do not add to it.
        if (left.size() > 1 && Decode(StripPunctuation(word, {})).size() > 10) break;
      }
      if (segments.find(segment) == std::string::npos) segments += segment;
    }
    body += text + segments + (all ? ")" : "]");
  }
  // With no keywords the rule would have no body, which is not valid JSGF; the filler word alone
  // keeps the grammar loadable.
  if (body.empty()) body = "(" + missingWord + ")";
  return "#JSGF V1.0;grammar keywords;public <keywords> =" + body + ";";
}

}  // namespace QuendalVoiceRecognise
