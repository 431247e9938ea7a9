#pragma once
// The devices the content server knows: their codes, what they registered with, their persistent
// logic variables, and the log of their error reports. Kept in the state folder ("devices.json",
// written whole and atomically; "reports.jsonl", one JSON object per line) so that a restarted
// server remembers them; without a state folder everything stays in memory.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace Orvanta::Tools {

// One logic variable as the device variables exchange carries it.
struct LogicVariable {
    std::string var;
    std::string value;
    std::string scope = "persistent";
    int scopeObjectId = 0;

    bool operator==(const LogicVariable&) const = default;
};

// The variables stored for a device and the time of their last write (seconds since 1970, 0 when
// never written).
struct VariableSet {
    std::vector<LogicVariable> items;
    std::int64_t timestamp = 0;
};

struct DeviceInfo {
    std::string platform;
    std::string hardware;
    std::string appVersion;
};

// The variables of a JSON list [{"var", "value", "scope", "scopeObjectId"}], or none with a reason.
std::optional<std::vector<LogicVariable>> ParseVariables(std::string_view text, std::string& error);

// A device code as the console log may show it: all but the last 4 characters masked.
std::string MaskDeviceCode(std::string_view code);

class DeviceStore {
public:
    using Logger = std::function<void(const std::string&)>;

    DeviceStore(std::filesystem::path stateFolder, Logger log);

    struct Registration {
        std::string deviceCode;
        bool isNew = false;
    };
    // Confirms a known code; an empty or unknown one gets a new code.
    Registration Register(std::string_view givenCode, const DeviceInfo& info);
    std::string CreateDevice(const DeviceInfo& info);
    bool Knows(std::string_view code) const;

    std::optional<VariableSet> Variables(std::string_view code) const;
    // Adds the variables to the device's set, replacing those of the same name; false for an
    // unknown device.
    bool StoreVariables(std::string_view code, const std::vector<LogicVariable>& items, std::int64_t timestamp);

    void AppendReport(const std::string& jsonLine);
    std::filesystem::path reportLogPath() const;

private:
    struct Device {
        DeviceInfo info;
        VariableSet variables;
    };

    std::string NewCodeLocked();
    void Load();
    void SaveLocked();

    std::filesystem::path stateFolder_;
    Logger log_;
    mutable std::mutex mutex_;
    std::map<std::string, Device, std::less<>> devices_;
    std::mt19937_64 random_;
};

}  // namespace Orvanta::Tools
