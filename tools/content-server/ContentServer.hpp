#pragma once
// The project's own content server: serves a project folder through the system's API and its
// media files over HTTP on 127.0.0.1, and injects faults on request.
//
// Tests start it in-process on a free loopback port:
//
//     Orvanta::Tools::ContentServer server({.projectFolder = dir / "project", .stateFolder = dir / "state"});
//     ASSERT_TRUE(server.Start());                       // port 0: the system picks a free port
//     auto url = server.Url("/api/v5/media");            // "http://127.0.0.1:PORT/api/v5/media"
//     server.InjectFault("/api/v5/media", Fault::Status(500).Times(1));
//     ... requests ...
//     EXPECT_EQ(server.RequestCount("/api/v5/media"), 2u);
//     server.Stop();                                     // also done by the destructor
//
// What it answers:
// - GET/HEAD of any other path: the file of the project folder (Content-Length, byte ranges,
//   streamed from disk). "*.json" files have "${SERVER}" replaced with baseUrl().
// - GET "/api/v5/media" and "/api/v5/debug/media": "root.json" of the project folder, with
//   "success": true, "code": 0, "reason": "" added unless it carries "success" itself.
// - The same API under a folder of the project folder ("/FOLDER/api/v5/debug/media" ...): the
//   root document is that folder's "root.json"; the device exchanges are the shared ones. A
//   multi-project registration names such folders as its projects' apiUrl.
// - POST "/api/device" (form deviceCode, platform, hardware, appVersion): the registration
//   record from "registration.json" (defaults when missing) with the confirmed or new deviceCode.
// - GET "/api/device/variables?deviceCode=" and POST "/api/device/variables" (form deviceCode,
//   variables): the device's persistent variables.
// - POST "/api/device/report": appends the report's fields as one JSON line to
//   "reports.jsonl" in the state folder.
// - "/__control/fault" (POST, a fault as JSON, see FaultFromJson), "/__control/clear" (POST)
//   and "/__control/requests" (GET): fault injection and the request log from the command line.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/content-server/DeviceStore.hpp"
#include "tools/content-server/Fault.hpp"

namespace Orvanta::Tools {

struct ContentServerOptions {
    std::filesystem::path projectFolder;
    // Remembered devices, variables and the report log; empty: kept in memory only.
    std::filesystem::path stateFolder;
    int port = 0;  // 0: a free port picked by the system
    // The registration record, a path inside the project folder; "${PORT}" in it becomes the port.
    std::string registrationFile = "registration.json";
    std::size_t threads = 32;
    // Receives the console log lines (device codes masked); empty: written to stderr.
    std::function<void(const std::string&)> log;
};

// One request as the server received it (control requests excluded).
struct RequestRecord {
    std::string method;
    std::string path;                           // decoded, without the query
    std::map<std::string, std::string> fields;  // query fields and url-encoded form fields
};

class ContentServer {
public:
    using Options = ContentServerOptions;

    explicit ContentServer(Options options);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Binds 127.0.0.1 and serves on background threads; false (and a log line) when the port
    // cannot be bound. Starting a running server does nothing.
    bool Start();
    // Ends every open answer (delays and stalls included) and joins the threads.
    void Stop();
    bool running() const;

    int port() const;
    std::string baseUrl() const;                // "http://127.0.0.1:PORT"
    std::string Url(std::string_view path) const;  // baseUrl() + path

    void InjectFault(std::string pathPrefix, Fault fault);
    void ClearFaults();

    std::size_t RequestCount(std::string_view path) const;
    std::vector<RequestRecord> Requests() const;
    void ClearRequests();

    // Direct access to the device store, for tests that prepare or check server-side state.
    std::string CreateDevice();
    bool SetDeviceVariables(std::string_view deviceCode, const std::vector<LogicVariable>& items);
    std::optional<VariableSet> DeviceVariables(std::string_view deviceCode) const;
    std::filesystem::path reportLogPath() const;  // empty without a state folder

    const Options& options() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Orvanta::Tools
