/*
 * Stateless text helpers that scan their input byte by byte and return new strings. Form encoding
 * goes from EncodeForm through EscapeFormComponent to AppendEscaped, and PercentDecode reverses it
 * when plusAsSpace is set.
 */
#include "engine/net/Url.hpp"

#include <cctype>

namespace Engine {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The unsigned type keeps c >> 4 within 0..15; 0xE9 gives "%E9".
void AppendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

}  // namespace

std::string EscapeFormComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

std::string EncodeForm(const FormFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    // Each pair writes "=", so out is non-empty after the first one even if its name and value are
    // empty.
    if (!out.empty()) out += '&';
    out += EscapeFormComponent(name);
    out += '=';
    out += EscapeFormComponent(value);
  }
  return out;
}

std::string PercentDecode(std::string_view text, bool plusAsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both digits must lie inside the text, so a trailing "%4" is copied unchanged. Decoded bytes
    // are not scanned again: "%2541" becomes "%41".
    if (c == '%' && i + 2 < text.size()) {
      int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += (plusAsSpace && c == '+') ? ' ' : c;
  }
  return out;
}

std::string UrlScheme(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = url[i];
    // A "/" before the colon ends here, but "host:80" yields "host"; SendWebRequest() checks for
    // "://" separately.
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    scheme += static_cast<char>(std::tolower(c));
  }
  return scheme;
}

std::string FileUrlFromPath(const std::filesystem::path& path) { return "file://" + path.string(); }

std::string UrlForLog(std::string_view url) {
  // Without a match cut is npos, which keeps the whole URL.
  size_t cut = url.find_first_of("?#");
  return std::string(url.substr(0, cut));
}

}  // namespace Engine
