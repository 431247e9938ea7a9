#pragma once
// Faults that the content server injects into the answers of chosen request paths.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Orvanta::Tools {

// What a fault does to the answers of the paths it covers. The parts combine: the delay comes
// first, then the status and the body kind.
struct Fault {
    enum class Body {
        Normal,    // the path's own answer; with `status` alone a short text answer with that status
        Garbage,   // `garbage` (bytes that are not JSON) instead of the answer
        Empty,     // an empty body
        Truncate,  // the own answer's headers with its full Content-Length, `truncateAfter` bytes, then the connection closes
        Stall,     // the own answer's headers, then nothing until the server stops, the client leaves or `stallTimeout` passes
        Pause,     // the own answer's first `truncateAfter` bytes, then nothing for `stallTimeout` (0: until the server
                   // stops or the client leaves), then the rest: a stream that stalls mid-way and may come back
    };
    static constexpr int kAlways = -1;
    static constexpr std::string_view kDefaultGarbage = "<<< garbage: this answer is not JSON >>>";

    int status = 0;                             // 0: the answer's own status (200 for Garbage and Empty)
    std::chrono::milliseconds delay{0};         // wait before answering
    Body body = Body::Normal;
    std::string garbage{kDefaultGarbage};       // the body of Body::Garbage
    std::uint64_t truncateAfter = 0;            // bytes sent by Body::Truncate, and by Body::Pause before it holds
    std::chrono::milliseconds stallTimeout{0};  // Body::Stall ends and Body::Pause goes on after this; 0: no time limit
    int count = kAlways;                        // how many of the next requests it applies to
    std::string contentType;                    // the answer's Content-Type instead of its own; "" keeps it

    static Fault Status(int status);
    static Fault Delay(std::chrono::milliseconds delay);
    static Fault Garbage(std::string bytes = std::string(kDefaultGarbage));
    static Fault Empty();
    static Fault TruncateAfter(std::uint64_t bytes);
    static Fault Stall(std::chrono::milliseconds timeout = {});
    static Fault PauseAfter(std::uint64_t bytes, std::chrono::milliseconds pause = {});
    // A copy that applies to the next n requests only.
    Fault Times(int n) const;
    // A copy whose answers carry this Content-Type.
    Fault WithContentType(std::string type) const;
};

std::string_view ToText(Fault::Body body);

// Reads a fault from the control endpoint's JSON: {"path": "/api/v5/media", "status": 500,
// "delayMs": 0, "body": "normal|garbage|empty|truncate|stall|pause", "garbage": "...",
// "truncateAfter": 0, "stallTimeoutMs": 0, "count": -1, "contentType": ""}. Only "path" is required.
struct FaultRequest {
    std::string pathPrefix;
    Fault fault;
};
std::optional<FaultRequest> FaultFromJson(const nlohmann::json& json, std::string& error);

// The faults in force, by path prefix; the longest prefix that covers a path applies to it.
class FaultTable {
public:
    // Replaces the fault of the same prefix; a count of 0 removes it.
    void Set(std::string pathPrefix, Fault fault);
    void Clear();
    // The fault for this request, counting it against the fault's remaining requests.
    std::optional<Fault> Take(std::string_view path);

private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, Fault>> entries_;
};

}  // namespace Orvanta::Tools
