#pragma once
// URL helpers of the HTTP client: form encoding, scheme checks and local file URLs.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

// Named text fields of a form, in the order they are sent; a name may repeat.
using FormFields = std::vector<std::pair<std::string, std::string>>;

// One form component as "application/x-www-form-urlencoded" writes it: letters, digits and "*-._"
// stay, a space becomes "+", every other byte of the UTF-8 text becomes "%XX".
std::string EscapeFormComponent(std::string_view text);

// The form as a url-encoded body or query: name=value pairs joined by "&"; empty for no fields.
std::string EncodeForm(const FormFields& fields);

// Reverses "%XX" escapes (and "+" as a space when plusAsSpace); malformed escapes stay as they are.
std::string PercentDecode(std::string_view text, bool plusAsSpace = false);

// The scheme of a URL in lower case ("https" for "HTTPS://host/"), or empty when the text does not
// start with one.
std::string UrlScheme(std::string_view url);

// The local file URL of a path as the player builds them: "file://" followed by the path.
std::string FileUrlFromPath(const std::filesystem::path& path);

// The URL without its query and fragment, for log lines: queries may carry identifiers.
std::string UrlForLog(std::string_view url);

}  // namespace Engine
