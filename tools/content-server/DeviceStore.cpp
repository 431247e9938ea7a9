/*
 * Keeps the devices in one map behind one mutex, with a JSON copy on disk when there is a state
 * folder. The constructor reads that copy once; from then on memory is the authority and the file
 * is only written. Registering a device or storing variables changes the map and rewrites the
 * whole file under the same lock, so saves land in the order of the changes. Reports bypass the
 * map and go straight to their own file. Failed writes are logged and not passed on to the caller.
 */
#include "tools/content-server/DeviceStore.hpp"

#include <algorithm>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "tools/content-server/Json.hpp"
#include "tools/content-server/ProjectFiles.hpp"

namespace Orvanta::Tools {

namespace {

constexpr std::string_view kDevicesFile = "devices.json";
constexpr std::string_view kReportsFile = "reports.jsonl";
// 32 characters, without I, O, 0 and 1, which are easily confused when a code is read or typed.
constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr std::size_t kCodeLength = 16;

// The member names must match those VariableFromJson reads, since the saved file comes back
// through it.
Json ToJson(const LogicVariable& variable) {
    return Json{{"var", variable.var}, {"value", variable.value}, {"scope", variable.scope},
                {"scopeObjectId", variable.scopeObjectId}};
}

// A variable's value arrives as text; other JSON values are kept as their JSON text.
std::string ValueText(const Json& value) {
    // The text "5" and the number 5 both become 5, true becomes true, and null becomes an empty
    // value.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return DumpJson(value);
}

// Only "var" is required. A missing value stays empty, and a scope that is missing or not a string
// keeps the default "persistent". A scopeObjectId of the wrong type, such as a string, throws;
// ParseVariables and Load catch that.
LogicVariable VariableFromJson(const Json& json) {
    if (!json.is_object()) throw std::invalid_argument("a variable must be a JSON object");
    const auto name = json.find("var");
    if (name == json.end() || !name->is_string()) throw std::invalid_argument("a variable needs a \"var\" name");
    LogicVariable variable;
    variable.var = name->get<std::string>();
    if (const auto value = json.find("value"); value != json.end()) variable.value = ValueText(*value);
    if (const auto scope = json.find("scope"); scope != json.end() && scope->is_string()) {
        variable.scope = scope->get<std::string>();
    }
    variable.scopeObjectId = json.value("scopeObjectId", 0);
    return variable;
}

// Matches by name alone, so an item with another scope still replaces the old one, which keeps its
// place in the list. The search is linear.
void Upsert(std::vector<LogicVariable>& items, const LogicVariable& variable) {
    const auto existing = std::ranges::find(items, variable.var, &LogicVariable::var);
    if (existing != items.end()) {
        *existing = variable;
    } else {
        items.push_back(variable);
    }
}

}  // namespace

// All or nothing: one bad entry rejects the list. With a=1, b=2, a=3 the result is a=3, b=2,
// because the later duplicate wins.
std::optional<std::vector<LogicVariable>> ParseVariables(std::string_view text, std::string& error) {
    try {
        const auto json = Json::parse(text);
        if (!json.is_array()) throw std::invalid_argument("variables must be a JSON list");
        std::vector<LogicVariable> items;
        for (const auto& entry : json) Upsert(items, VariableFromJson(entry));
        return items;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

// Codes of up to 4 characters are masked entirely, as showing the last 4 would reveal them. A
// 16-character code gives 12 stars and 4 characters.
std::string MaskDeviceCode(std::string_view code) {
    constexpr std::size_t kShown = 4;
    if (code.size() <= kShown) return std::string(code.size(), '*');
    return std::string(code.size() - kShown, '*').append(code.substr(code.size() - kShown));
}

// The log function must be callable, as it is used without a check. A folder that cannot be
// created is logged, and the store goes on in memory.
DeviceStore::DeviceStore(std::filesystem::path stateFolder, Logger log)
    : stateFolder_(std::move(stateFolder)), log_(std::move(log)), random_(std::random_device{}()) {
    if (stateFolder_.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(stateFolder_, error);
    if (error) log_(fmt::format("could not create the state folder {}: {}", stateFolder_.string(), error.message()));
    Load();
}

// An unknown code is never adopted: the caller must use the returned one. The device information
// is overwritten for known devices too, so it reflects the latest registration.
DeviceStore::Registration DeviceStore::Register(std::string_view givenCode, const DeviceInfo& info) {
    std::lock_guard lock(mutex_);
    Registration registration;
    auto device = devices_.find(givenCode);
    if (device == devices_.end()) {
        registration.deviceCode = NewCodeLocked();
        registration.isNew = true;
        device = devices_.emplace(registration.deviceCode, Device{}).first;
    } else {
        registration.deviceCode = device->first;
    }
    device->second.info = info;
    SaveLocked();
    return registration;
}

std::string DeviceStore::CreateDevice(const DeviceInfo& info) { return Register({}, info).deviceCode; }

bool DeviceStore::Knows(std::string_view code) const {
    std::lock_guard lock(mutex_);
    return devices_.contains(code);
}

// Returns a copy, usable after the lock is released. None means an unknown device; a known one
// without variables gives an empty set.
std::optional<VariableSet> DeviceStore::Variables(std::string_view code) const {
    std::lock_guard lock(mutex_);
    const auto device = devices_.find(code);
    if (device == devices_.end()) return std::nullopt;
    return device->second.variables;
}

// True means the device is known, not that the file was written. An empty list still moves the
// timestamp.
bool DeviceStore::StoreVariables(std::string_view code, const std::vector<LogicVariable>& items, std::int64_t timestamp) {
    std::lock_guard lock(mutex_);
    const auto device = devices_.find(code);
    if (device == devices_.end()) return false;
    auto& variables = device->second.variables;
    for (const auto& item : items) Upsert(variables.items, item);
    variables.timestamp = timestamp;
    SaveLocked();
    return true;
}

void DeviceStore::AppendReport(const std::string& jsonLine) {
    if (stateFolder_.empty()) return;
    std::lock_guard lock(mutex_);
    std::ofstream out(reportLogPath(), std::ios::binary | std::ios::app);
    out << jsonLine << '\n';
    out.flush();
    if (!out) log_(fmt::format("could not append to {}", reportLogPath().string()));
}

std::filesystem::path DeviceStore::reportLogPath() const {
    return stateFolder_.empty() ? std::filesystem::path() : stateFolder_ / kReportsFile;
}

// The caller must hold the mutex, which guards both the random generator and the map searched for
// duplicates.
std::string DeviceStore::NewCodeLocked() {
    std::uniform_int_distribution<std::size_t> pick(0, kCodeAlphabet.size() - 1);
    for (;;) {
        std::string code(kCodeLength, ' ');
        for (auto& c : code) c = kCodeAlphabet[pick(random_)];
        if (!devices_.contains(code)) return code;
    }
}

// Takes no lock because only the constructor calls it. A missing file means a first start and is
// not logged. One bad entry discards the devices already read as well, so the store never runs on
// half a file.
void DeviceStore::Load() {
    if (stateFolder_.empty()) return;
    const auto path = stateFolder_ / kDevicesFile;
    const auto text = ReadTextFile(path);
    if (!text) return;
    try {
        const auto json = Json::parse(*text);
        for (const auto& entry : json.at("devices")) {
            Device device;
            device.info = {entry.value("platform", ""), entry.value("hardware", ""), entry.value("appVersion", "")};
            for (const auto& item : entry.value("variables", Json::array())) {
                device.variables.items.push_back(VariableFromJson(item));
            }
            device.variables.timestamp = entry.value("variablesTimestamp", std::int64_t{0});
            devices_.insert_or_assign(entry.at("deviceCode").get<std::string>(), std::move(device));
        }
    } catch (const std::exception& e) {
        // Keep the unreadable file for inspection instead of overwriting it with the next save.
        devices_.clear();
        auto aside = path;
        aside += ".unreadable";
        std::error_code ignored;
        std::filesystem::rename(path, aside, ignored);
        log_(fmt::format("{} is unreadable ({}); moved to {}, starting without devices", path.string(), e.what(),
                         aside.string()));
    }
}

// The caller must hold the mutex. The text goes to a temporary file in the same folder and is then
// renamed over the old one, so a failed write leaves the previous file intact.
void DeviceStore::SaveLocked() {
    if (stateFolder_.empty()) return;
    Json devices = Json::array();
    for (const auto& [code, device] : devices_) {
        Json variables = Json::array();
        for (const auto& item : device.variables.items) variables.push_back(ToJson(item));
        devices.push_back(Json{{"deviceCode", code},
                               {"platform", device.info.platform},
                               {"hardware", device.info.hardware},
                               {"appVersion", device.info.appVersion},
                               {"variables", std::move(variables)},
                               {"variablesTimestamp", device.variables.timestamp}});
    }
    const auto path = stateFolder_ / kDevicesFile;
    auto temporary = path;
    temporary += ".tmp";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << DumpJson(Json{{"devices", std::move(devices)}}, 2) << '\n';
        out.flush();
        if (!out) {
            log_(fmt::format("could not write {}; the devices stay in memory only", temporary.string()));
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) log_(fmt::format("could not replace {}: {}", path.string(), error.message()));
}

}  // namespace Orvanta::Tools
