#pragma once
// The project folder as the content server sees it: request paths resolved safely inside it,
// open files streamed by offset, content types, the "${SERVER}" placeholder and byte ranges.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Orvanta::Tools {

// The file for a decoded request path, or none when the path could leave the folder: every
// segment must be a plain name (no ".", "..", backslash or NUL byte).
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& folder, std::string_view requestPath);

// A regular file opened for reading at any offset; shared by the answers that stream it.
class OpenFile {
public:
    static std::shared_ptr<const OpenFile> Open(const std::filesystem::path& path);
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    std::uint64_t size() const { return size_; }
    // Reads up to `length` bytes at `offset`; the count read, 0 at the end, -1 on error.
    long long ReadAt(std::uint64_t offset, char* out, std::size_t length) const;

private:
    OpenFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    int fd_;
    std::uint64_t size_;
};

std::optional<std::string> ReadTextFile(const std::filesystem::path& path);

bool IsJsonFile(const std::filesystem::path& path);
std::string_view ContentTypeFor(const std::filesystem::path& path);

// Replaces every "${SERVER}" with the server's base URL, in one pass. `stopped`, when given, is asked
// now and then; once it says so the work ends and nothing is returned (a server that stops does not
// wait for a large document).
std::optional<std::string> SubstituteServer(std::string_view text, std::string_view baseUrl,
                                            const std::function<bool()>& stopped);
std::string SubstituteServer(std::string_view text, std::string_view baseUrl);

// One "Range: bytes=..." request against a body of `size` bytes. Forms "a-b", "a-" and "-n";
// other units and lists of ranges ask for the whole body.
struct RangeRequest {
    enum class Kind { Whole, Partial, Unsatisfiable } kind = Kind::Whole;
    std::uint64_t first = 0;
    std::uint64_t last = 0;  // inclusive
};
RangeRequest ParseRange(std::string_view header, std::uint64_t size);

}  // namespace Orvanta::Tools
