/*
 * Turns request paths into files of a folder and prepares what an answer needs from them: bytes,
 * text, content type and byte range. A path is first resolved by its text alone, and the result
 * can then be opened for reads at chosen offsets or read whole as text. Placeholder substitution
 * and range parsing work only on the values they are given and touch no file. Failures come back
 * as empty results rather than exceptions meant for the caller.
 */
#include "tools/content-server/ProjectFiles.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Orvanta::Tools {

namespace {

// "Clip.MP4" gives ".mp4"; a name without an extension gives an empty text. The unsigned char
// matters because std::tolower is undefined for negative values.
std::string LowerExtension(const std::filesystem::path& path) {
    auto extension = path.extension().string();
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The whole text must be digits: signs, spaces, trailing characters and numbers beyond 64 bits
// give none.
std::optional<std::uint64_t> ParseNumber(std::string_view digits) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

// "/a//b/" becomes folder/a/b, since empty segments are skipped, and "/" gives the folder itself.
// No segment can contain a slash, so appending one never replaces the path with an absolute one.
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& folder, std::string_view requestPath) {
    if (requestPath.empty() || requestPath.front() != '/') return std::nullopt;
    std::filesystem::path result = folder;
    std::size_t start = 1;
    while (start <= requestPath.size()) {
        const auto end = std::min(requestPath.find('/', start), requestPath.size());
        const auto segment = requestPath.substr(start, end - start);
        start = end + 1;
        if (segment.empty()) continue;
        // The explicit length 2 keeps the NUL character in the search set; a plain literal would
        // end before it.
        if (segment == "." || segment == ".." || segment.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
            return std::nullopt;
        }
        result /= std::string(segment);
    }
    return result;
}

std::shared_ptr<const OpenFile> OpenFile::Open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    // Asks the open descriptor, not the path, so the type and size belong to the very file that
    // will be read. Directories can be opened read-only, and this check turns them away.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<const OpenFile>(new OpenFile(fd, static_cast<std::uint64_t>(info.st_size)));
}

OpenFile::~OpenFile() { ::close(fd_); }

// pread leaves the file position alone, so several readers can share one open file. The count may
// be less than length; 0 means the end and a negative value an error. Calls interrupted by a
// signal are repeated.
long long OpenFile::ReadAt(std::uint64_t offset, char* out, std::size_t length) const {
    for (;;) {
        const auto count = ::pread(fd_, out, length, static_cast<off_t>(offset));
        if (count >= 0 || errno != EINTR) return count;
    }
}

// An empty file gives an empty text, which differs from none for a file that cannot be opened.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return text;
}

bool IsJsonFile(const std::filesystem::path& path) { return LowerExtension(path) == ".json"; }

// Extensions in the table must be lower case and include the dot, as LowerExtension delivers them.
std::string_view ContentTypeFor(const std::filesystem::path& path) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".json", "application/json; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".html", "text/html; charset=utf-8"},
        {".mp4", "video/mp4"},
        {".m4v", "video/mp4"},
        {".mov", "video/quicktime"},
        {".webm", "video/webm"},
        {".mkv", "video/x-matroska"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".png", "image/png"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ktx", "image/ktx"},
        {".mp3", "audio/mpeg"},
        {".ogg", "audio/ogg"},
        {".wav", "audio/wav"},
        {".m4a", "audio/mp4"},
        {".glb", "model/gltf-binary"},
        {".gltf", "model/gltf+json"},
        {".obj", "model/obj"},
        {".srt", "text/plain; charset=utf-8"},
    };
    const auto extension = LowerExtension(path);
    for (const auto& [suffix, type] : kTypes) {
        if (suffix == extension) return type;
    }
    return "application/octet-stream";
}

// Gives none only when stopped() returns true. The question is asked just after a replacement, at
// least 1 MiB of input after the last one, so a text without placeholders is copied without
// asking. Inserted addresses are not searched again.
std::optional<std::string> SubstituteServer(std::string_view text, std::string_view baseUrl,
                                            const std::function<bool()>& stopped) {
    static constexpr std::string_view kPlaceholder = "${SERVER}";
    static constexpr std::size_t kCheckEvery = std::size_t{1} << 20;  // bytes between two questions
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    std::size_t nextCheck = kCheckEvery;
    for (auto at = text.find(kPlaceholder); at != std::string_view::npos; at = text.find(kPlaceholder, from)) {
        out.append(text, from, at - from).append(baseUrl);
        from = at + kPlaceholder.size();
        if (stopped && from >= nextCheck) {
            if (stopped()) return std::nullopt;
            nextCheck = from + kCheckEvery;
        }
    }
    out.append(text, from);
    return out;
}

std::string SubstituteServer(std::string_view text, std::string_view baseUrl) {
    // Without a stop function the result always holds a value, so it can be dereferenced
    // unchecked.
    return *SubstituteServer(text, baseUrl, {});
}

// For a size of 1000, "bytes=0-499" gives 0 to 499, "bytes=900-" and "bytes=900-5000" give 900 to
// 999, and "bytes=1000-" is unsatisfiable. Both ends are inclusive. Another unit, several ranges
// or malformed numbers give a default RangeRequest.
RangeRequest ParseRange(std::string_view header, std::uint64_t size) {
    static constexpr std::string_view kUnit = "bytes=";
    header = Trim(header);
    if (header.size() < kUnit.size() ||
        !std::equal(kUnit.begin(), kUnit.end(), header.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
        return {};
    }
    const auto rangeText = Trim(header.substr(kUnit.size()));
    const auto dash = rangeText.find('-');
    if (dash == std::string_view::npos || rangeText.find(',') != std::string_view::npos) return {};
    const auto firstText = Trim(rangeText.substr(0, dash));
    const auto lastText = Trim(rangeText.substr(dash + 1));
    constexpr RangeRequest kUnsatisfiable{RangeRequest::Kind::Unsatisfiable};

    if (firstText.empty()) {  // "-n": the last n bytes
        const auto suffix = ParseNumber(lastText);
        if (!suffix) return {};
        if (*suffix == 0 || size == 0) return kUnsatisfiable;
        // For a size of 1000, "-200" gives 800 to 999. The minimum keeps "-5000" from wrapping
        // below zero and gives the whole file.
        return {RangeRequest::Kind::Partial, size - std::min(*suffix, size), size - 1};
    }
    const auto first = ParseNumber(firstText);
    if (!first) return {};
    // Avoids 0 - 1 wrapping for an empty file; the check of first against size below then refuses
    // every start.
    std::uint64_t last = size == 0 ? 0 : size - 1;
    if (!lastText.empty()) {
        const auto given = ParseNumber(lastText);
        if (!given) return {};
        if (*given < *first) return kUnsatisfiable;
        last = std::min(*given, last);
    }
    if (*first >= size) return kUnsatisfiable;
    return {RangeRequest::Kind::Partial, *first, last};
}

}  // namespace Orvanta::Tools
