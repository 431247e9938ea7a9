/*
 * Builds faults, reads them from JSON and decides which one a request gets. A fault is plain data:
 * the factories each fill the fields of one kind, and the modifiers return changed copies, so
 * calls can be chained. The table holds at most one fault per prefix and hands out copies under
 * its mutex, so a caller can act on a fault, even a long delay, without holding the lock.
 */
#include "tools/content-server/Fault.hpp"

#include <algorithm>
#include <array>

namespace Orvanta::Tools {

namespace {

// Used in both directions, by BodyFromText and ToText. A new body kind needs a row here, or
// FaultFromJson rejects its name and ToText calls it "normal".
constexpr std::array kBodyNames{
    std::pair{Fault::Body::Normal, std::string_view("normal")},
    std::pair{Fault::Body::Garbage, std::string_view("garbage")},
    std::pair{Fault::Body::Empty, std::string_view("empty")},
    std::pair{Fault::Body::Truncate, std::string_view("truncate")},
    std::pair{Fault::Body::Stall, std::string_view("stall")},
    std::pair{Fault::Body::Pause, std::string_view("pause")},
};

std::optional<Fault::Body> BodyFromText(std::string_view text) {
    for (const auto& [body, name] : kBodyNames) {
        if (name == text) return body;
    }
    return std::nullopt;
}

// Reads a signed number first so that a negative one can be refused. Converted directly to an
// unsigned type, -1 would become 18446744073709551615.
template <typename T>
T NonNegative(const nlohmann::json& json, const char* key) {
    const auto value = json.value(key, std::int64_t{0});
    if (value < 0) throw std::invalid_argument(std::string(key) + " must not be negative");
    return static_cast<T>(value);
}

}  // namespace

Fault Fault::Status(int status) {
    Fault fault;
    fault.status = status;
    return fault;
}

Fault Fault::Delay(std::chrono::milliseconds delay) {
    Fault fault;
    fault.delay = delay;
    return fault;
}

Fault Fault::Garbage(std::string bytes) {
    Fault fault;
    fault.body = Body::Garbage;
    fault.garbage = std::move(bytes);
    return fault;
}

Fault Fault::Empty() {
    Fault fault;
    fault.body = Body::Empty;
    return fault;
}

Fault Fault::TruncateAfter(std::uint64_t bytes) {
    Fault fault;
    fault.body = Body::Truncate;
    fault.truncateAfter = bytes;
    return fault;
}

Fault Fault::Stall(std::chrono::milliseconds timeout) {
    Fault fault;
    fault.body = Body::Stall;
    fault.stallTimeout = timeout;
    return fault;
}

// Uses the same two fields as TruncateAfter and Stall; only the body kind tells how they are
// meant.
Fault Fault::PauseAfter(std::uint64_t bytes, std::chrono::milliseconds pause) {
    Fault fault;
    fault.body = Body::Pause;
    fault.truncateAfter = bytes;
    fault.stallTimeout = pause;
    return fault;
}

// The original stays unchanged. With n = 0 the copy makes FaultTable::Set remove the prefix's
// fault.
Fault Fault::Times(int n) const {
    Fault copy = *this;
    copy.count = n;
    return copy;
}

Fault Fault::WithContentType(std::string type) const {
    Fault copy = *this;
    copy.contentType = std::move(type);
    return copy;
}

std::string_view ToText(Fault::Body body) {
    for (const auto& [kind, name] : kBodyNames) {
        if (kind == body) return name;
    }
    return "normal";
}

// Missing members, wrong types and values out of range all throw inside and end in the one catch,
// so the caller gets either a complete fault or none with the reason in error.
std::optional<FaultRequest> FaultFromJson(const nlohmann::json& json, std::string& error) {
    try {
        if (!json.is_object()) throw std::invalid_argument("the fault must be a JSON object");
        const auto path = json.at("path").get<std::string>();
        if (path.empty() || path.front() != '/') throw std::invalid_argument("path must start with \"/\"");

        FaultRequest request{path, {}};
        Fault& fault = request.fault;
        fault.status = json.value("status", 0);
        // 0 is let through because it stands for keeping the answer's own status.
        if (fault.status != 0 && (fault.status < 100 || fault.status > 599)) {
            throw std::invalid_argument("status must be 0 or an HTTP status code");
        }
        fault.delay = std::chrono::milliseconds(NonNegative<std::int64_t>(json, "delayMs"));
        const auto bodyName = json.value("body", std::string("normal"));
        const auto body = BodyFromText(bodyName);
        if (!body) throw std::invalid_argument("unknown body kind \"" + bodyName + "\"");
        fault.body = *body;
        fault.garbage = json.value("garbage", std::string(Fault::kDefaultGarbage));
        fault.truncateAfter = NonNegative<std::uint64_t>(json, "truncateAfter");
        fault.stallTimeout = std::chrono::milliseconds(NonNegative<std::int64_t>(json, "stallTimeoutMs"));
        fault.count = json.value("count", Fault::kAlways);
        fault.contentType = json.value("contentType", std::string());
        if (fault.count < Fault::kAlways) throw std::invalid_argument("count must be -1 (always) or at least 0");
        return request;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

void FaultTable::Set(std::string pathPrefix, Fault fault) {
    std::lock_guard lock(mutex_);
    // Removing the old entry first keeps prefixes unique and also discards its remaining count.
    std::erase_if(entries_, [&](const auto& entry) { return entry.first == pathPrefix; });
    if (fault.count != 0) entries_.emplace_back(std::move(pathPrefix), std::move(fault));
}

void FaultTable::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

// Prefixes are compared as plain text, not by path segment: "/api/v5/med" covers "/api/v5/media".
// With faults on "/api" and "/api/v5/media", a request for the latter uses up only the longer one.
std::optional<Fault> FaultTable::Take(std::string_view path) {
    std::lock_guard lock(mutex_);
    auto best = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (path.starts_with(it->first) && (best == entries_.end() || it->first.size() > best->first.size())) {
            best = it;
        }
    }
    if (best == entries_.end()) return std::nullopt;
    // Copied before the entry may be erased. With a count of 2 the first call leaves 1 and the
    // second removes the entry; a negative count is never lowered, so that fault stays until it is
    // replaced or cleared.
    Fault fault = best->second;
    if (best->second.count > 0 && --best->second.count == 0) entries_.erase(best);
    return fault;
}

}  // namespace Orvanta::Tools
