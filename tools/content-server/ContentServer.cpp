/*
 * Runs a loopback HTTP server on its own thread that serves a project folder and a small device
 * API, and can spoil answers on demand. The library's workers call Handle, which records the
 * request, takes a matching fault, lets Route or the fault build an Answer, and passes that to
 * Send. Send only registers a provider; the body is written after Handle has returned, so whatever
 * it needs is held by a shared BodyStream. Requests under the control prefix bypass recording and
 * faults. Stop sets flags that waiting and parsing workers look at, then shuts their connections
 * down so that the listener can end.
 */
#include "tools/content-server/ContentServer.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <iostream>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fmt/format.h>
#include <httplib.h>

#include "tools/content-server/Json.hpp"
#include "tools/content-server/ProjectFiles.hpp"

namespace Orvanta::Tools {

namespace {

// IPv4 loopback, so only programs on the same machine can connect. ShutDownAcceptedConnections
// tests for AF_INET and would overlook IPv6 connections if this became an IPv6 address.
constexpr const char* kHost = "127.0.0.1";
// Upper limit of one BodyStream::Write, and with it of each answer's read buffer.
constexpr std::size_t kChunkSize = std::size_t{1} << 20;
constexpr std::size_t kMaxRequestBody = std::size_t{16} << 20;
constexpr std::string_view kControlPrefix = "/__control/";
constexpr std::string_view kJsonType = "application/json; charset=utf-8";
constexpr std::string_view kTextType = "text/plain; charset=utf-8";

using Fields = std::map<std::string, std::string>;
using Clock = std::chrono::steady_clock;

// An answer before it is written: status, headers and a body held in memory or read from a file.
struct Answer {
    int status = 200;
    std::string contentType{kTextType};
    std::vector<std::pair<std::string, std::string>> headers;
    // The factories and StaticFile fill either text or file, and Write looks at text first. Shared
    // ownership keeps the body alive until the last chunk is sent.
    std::shared_ptr<const std::string> text;
    std::shared_ptr<const OpenFile> file;
    std::uint64_t offset = 0;  // of the body's first byte in `text` or `file`
    // Bytes to send from offset on, not the size of the source: for bytes 200 to 299 of a file,
    // offset is 200 and length is 100.
    std::uint64_t length = 0;
};

Answer TextAnswer(int status, std::string body, std::string_view contentType = kTextType) {
    Answer answer;
    answer.status = status;
    answer.contentType = contentType;
    // Must be read before the next line moves the body away.
    answer.length = body.size();
    answer.text = std::make_shared<const std::string>(std::move(body));
    return answer;
}

Answer JsonAnswer(int status, const Json& json) { return TextAnswer(status, DumpJson(json), kJsonType); }

// The code here is separate from the HTTP status: an unknown device is answered with HTTP 200 and
// code 404 in the envelope.
Json Envelope(bool success, int code, std::string_view reason) {
    return Json{{"success", success}, {"code", code}, {"reason", reason}};
}

Answer MethodNotAllowed() { return TextAnswer(405, "Method not allowed\n"); }

// A missing field and an empty one look the same to callers, which treat both as not given.
std::string Field(const Fields& fields, const std::string& name) {
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

std::int64_t UnixSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Request paths reach the console log; control characters are shown as '?'.
std::string Printable(std::string_view text) {
    std::string out(text);
    // The parameter is unsigned because bytes from 0x80 up would be negative as a signed char,
    // count as below 0x20, and turn UTF-8 text into question marks.
    std::ranges::replace_if(out, [](unsigned char c) { return c < 0x20 || c == 0x7f; }, '?');
    return out;
}

bool IsFormBody(const httplib::Request& req) {
    const auto type = req.get_header_value("Content-Type");
    // A missing type counts as a form. The prefix test also accepts a type followed by parameters
    // such as a charset.
    return type.empty() || type.starts_with("application/x-www-form-urlencoded");
}

// The library's keep-alive wait does not notice that the server stopped, so an idle connection
// would hold its worker (and Stop) for the whole keep-alive time. Shutting down the connections
// this server accepted (local port == ours) wakes those workers at once.
void ShutDownAcceptedConnections(int port) {
    // Linux lists every open descriptor of the process here. If the folder cannot be opened
    // nothing is shut down, and idle connections last until their keep-alive time is over.
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) return;
    while (const dirent* entry = ::readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        // atoi gives 0 for "." and "..", so this test drops them together with the standard
        // streams. The descriptor that reads the folder is skipped too.
        if (fd <= 2 || fd == ::dirfd(folder)) continue;
        sockaddr_in local{};
        socklen_t length = sizeof local;
        // Files and pipes fail getsockname. A client socket in this same process has its own local
        // port, so it is left alone even when it is connected to this server.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET ||
            ntohs(local.sin_port) != port) {
            continue;
        }
        sockaddr_in peer{};
        length = sizeof peer;
        // The listening socket has no peer and is passed over. The connection is shut down rather
        // than closed because its worker still owns the descriptor; closing it here could let the
        // number be reused under that worker.
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0) ::shutdown(fd, SHUT_RDWR);
    }
    ::closedir(folder);
}

}  // namespace

// Holds all the state behind ContentServer. A non-null server_ means started. Start and Stop share
// no lock, so callers must not run them at the same time; request handlers run on several workers
// at once.
class ContentServer::Impl {
public:
    explicit Impl(Options options)
        : options_(std::move(options)),
          devices_(options_.stateFolder, [this](const std::string& line) { Log(line); }) {}

    // The listening thread and the workers use the members, so they must have ended before any
    // member is destroyed. Destroying a joinable std::thread would also terminate the program.
    ~Impl() { Stop(); }

    // Binds on the calling thread, so the port is known before any request arrives, then waits
    // until the listener runs or has failed. A second call while started changes nothing and
    // returns true.
    bool Start() {
        if (server_) return true;
        {
            // Stop leaves both stop flags set. Without clearing them, delays and substitutions
            // would give up at once after a restart.
            std::lock_guard lock(wakeMutex_);
            stopping_ = false;
        }
        stopRequested_ = false;
        server_ = std::make_unique<httplib::Server>();
        Configure(*server_);
        // Port 0 lets the system choose a free one. Both ways of binding are brought to one form:
        // the port, or a value not above 0 for failure.
        const int port = options_.port == 0 ? server_->bind_to_any_port(kHost)
                                            : (server_->bind_to_port(kHost, options_.port) ? options_.port : -1);
        if (port <= 0) {
            Log(fmt::format("cannot listen on {}:{}", kHost, options_.port));
            server_.reset();
            return false;
        }
        // The library listens with a backlog of 5; bursts of parallel downloads need more.
        ::listen(listenerFd_, SOMAXCONN);
        // Port and base URL are set before the thread starts, so the workers can read them without
        // a lock.
        port_ = port;
        baseUrl_ = fmt::format("http://{}:{}", kHost, port);
        // Still true from an earlier run; left so, it would end the wait loop below before the new
        // listener is up.
        listenEnded_ = false;
        listenThread_ = std::thread([this] {
            server_->listen_after_bind();
            // Set as the thread's last step. Start uses it to notice a failed listener, Stop to
            // end its sweeps.
            listenEnded_ = true;
        });
        while (!server_->is_running() && !listenEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!server_->is_running()) {
            // Even a finished thread has to be joined before listenThread_ can be assigned again.
            listenThread_.join();
            server_.reset();
            Log(fmt::format("the listener on {} ended at once", baseUrl_));
            return false;
        }
        Log(fmt::format("serving {} on {}", options_.projectFolder.string(), baseUrl_));
        return true;
    }

    // The order matters: flags first, so waiting workers give up, then the library's stop, then
    // the sweeps, then the join. server_ is released last because the listening thread uses it
    // until it ends.
    void Stop() {
        if (!server_) return;
        stopRequested_ = true;  // long work of the workers ends early
        {
            // Changed under the mutex so that a waiter cannot test the flag, miss the notification
            // and then go to sleep.
            std::lock_guard lock(wakeMutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        server_->stop();
        // A worker may pick up a kept-alive connection after one sweep; sweep until the
        // listener (which joins its workers) has ended.
        while (!listenEnded_) {
            ShutDownAcceptedConnections(port_);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        listenThread_.join();
        server_.reset();
        Log(fmt::format("stopped {}", baseUrl_));
    }

    bool running() const { return server_ != nullptr; }
    // Port and base URL keep their last values after Stop; before the first successful bind they
    // are 0 and empty.
    int port() const { return port_; }
    const std::string& baseUrl() const { return baseUrl_; }
    const Options& options() const { return options_; }
    FaultTable& faults() { return faults_; }
    DeviceStore& devices() { return devices_; }
    const DeviceStore& devices() const { return devices_; }

    std::size_t RequestCount(std::string_view path) const {
        std::lock_guard lock(requestsMutex_);
        // Matches the whole path exactly. The map's transparent comparator allows the lookup
        // without building a string from the view.
        const auto it = counts_.find(path);
        return it == counts_.end() ? 0 : it->second;
    }

    std::vector<RequestRecord> Requests() const {
        std::lock_guard lock(requestsMutex_);
        return requests_;
    }

    void ClearRequests() {
        std::lock_guard lock(requestsMutex_);
        requests_.clear();
        counts_.clear();
    }

private:
    // Must run before binding, because the socket options are applied when the library creates the
    // listening socket.
    void Configure(httplib::Server& server) {
        // At least two workers, so a single stalled answer cannot hold them all: a setting of 0 or
        // 1 gives 2, while 8 stays 8. The library takes ownership of the pool.
        server.new_task_queue = [threads = std::max<std::size_t>(options_.threads, 2)] {
            return new httplib::ThreadPool(threads);
        };
        server.set_socket_options([this](socket_t fd) {
            int on = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            // Start needs this descriptor to call listen again with a longer backlog.
            listenerFd_ = fd;
        });
        server.set_tcp_nodelay(true);
        server.set_keep_alive_max_count(1000);
        server.set_payload_max_length(kMaxRequestBody);
        server.set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
            try {
                // Rethrowing is the way to look inside an exception_ptr. The detail goes to the
                // log, while the client gets a fixed text.
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log(fmt::format("{} {} failed: {}", req.method, Printable(req.path), e.what()));
            } catch (...) {
                Log(fmt::format("{} {} failed", req.method, Printable(req.path)));
            }
            res.status = 500;
            res.set_content("Internal server error\n", std::string(kTextType));
        });
        // The library sends HEAD requests through the GET handlers too, which is why Route and
        // Send test for HEAD themselves.
        server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res, {}); });
        // Other methods are recorded and refused by the routes (405).
        const auto refused = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res, {}); };
        server.Put(".*", refused);
        server.Delete(".*", refused);
        server.Patch(".*", refused);
        server.Options(".*", refused);
        server.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) {
            // Read here rather than by the library, whose form reader refuses bodies over 8 KiB
            // (error reports with long stack traces are bigger).
            std::string body;
            bool tooLarge = false;
            reader([&](const char* data, std::size_t length) {
                // Checked before appending, so the body never grows past the limit; exactly 16 MiB
                // still passes. Returning false makes the library stop reading.
                tooLarge = body.size() + length > kMaxRequestBody;
                if (!tooLarge) body.append(data, length);
                return !tooLarge;
            });
            // An oversized body is refused before Handle, so it is neither recorded nor matched
            // against the faults.
            if (tooLarge) {
                res.status = 413;
                return;
            }
            Handle(req, res, body);
        });
    }

    // Called from several workers at once and takes no lock, so a log callback must be able to run
    // concurrently.
    void Log(const std::string& line) const {
        if (options_.log) {
            options_.log(line);
        } else {
            std::cerr << "[content-server] " << line << '\n';
        }
    }

    void Handle(const httplib::Request& req, httplib::Response& res, const std::string& body) {
        // This server answers byte ranges itself; the library would otherwise cut the body again.
        const_cast<httplib::Request&>(req).ranges.clear();
        // Decided before Record and Take, so control requests do not appear in the request list
        // and an injected fault cannot block its own removal.
        if (req.path.starts_with(kControlPrefix)) {
            Send(req, res, Control(req, body), std::nullopt);
            return;
        }
        // Query values come first, and insert keeps keys that are already there: a POST to
        // "/api/device?deviceCode=A" with the form "deviceCode=B" is handled as A.
        Fields fields(req.params.begin(), req.params.end());
        if (req.method == "POST" && IsFormBody(req)) {
            httplib::Params form;
            httplib::detail::parse_query_text(body, form);
            fields.insert(form.begin(), form.end());
        }
        // Recorded before any delay or fault, so a request counts even when its answer is held
        // back or spoiled.
        Record(req, fields);

        const auto fault = faults_.Take(req.path);
        // Only a shutdown makes this wait return false, since no client check is passed. The
        // request then ends with a bare 503, without reaching Route.
        if (fault && fault->delay.count() > 0 && !WaitUnlessStopped(Clock::now() + fault->delay)) {
            res.status = 503;
            return;
        }
        Answer answer = fault ? FaultAnswer(*fault, req, fields) : Route(req, fields);
        LogRequest(req, fields, answer, fault);
        Send(req, res, std::move(answer), fault);
    }

    void Record(const httplib::Request& req, const Fields& fields) {
        std::lock_guard lock(requestsMutex_);
        // The list and the counts change under one lock, so RequestsJson sees them in step.
        requests_.push_back({req.method, req.path, fields});
        ++counts_[req.path];
    }

    void LogRequest(const httplib::Request& req, const Fields& fields, const Answer& answer,
                    const std::optional<Fault>& fault) const {
        std::string line = fmt::format("{} {} -> {}", req.method, Printable(req.path), answer.status);
        // The code is masked before it is logged; a field that was sent but left empty is shown as
        // "(none)".
        if (const auto code = fields.find("deviceCode"); code != fields.end()) {
            line += fmt::format(" device {}", code->second.empty() ? "(none)" : MaskDeviceCode(code->second));
        }
        if (fault) {
            line += fmt::format(" (fault: {}", ToText(fault->body));
            if (fault->delay.count() > 0) line += fmt::format(", delay {} ms", fault->delay.count());
            line += ')';
        }
        Log(line);
    }

    Answer FaultAnswer(const Fault& fault, const httplib::Request& req, const Fields& fields) {
        Answer answer = FaultBody(fault, req, fields);
        // Applied last, so it also replaces the type of a normal answer that came from Route.
        if (!fault.contentType.empty()) answer.contentType = fault.contentType;
        return answer;
    }

    // Chooses what is answered; cutting and holding the body is left to Send. A status of 0 means
    // none was set. Garbage and Empty skip Route, so a registration or report hit by them leaves
    // the device store untouched, whereas Truncate, Stall and Pause carry it out.
    Answer FaultBody(const Fault& fault, const httplib::Request& req, const Fields& fields) {
        const int status = fault.status != 0 ? fault.status : 200;
        switch (fault.body) {
            case Fault::Body::Garbage:
                return TextAnswer(status, fault.garbage, kJsonType);
            case Fault::Body::Empty:
                return TextAnswer(status, {}, kJsonType);
            case Fault::Body::Normal:
                // With a status, Normal replaces the whole answer; without one it is the real
                // answer, which makes a fault with only a delay possible.
                if (fault.status != 0) return TextAnswer(fault.status, "Injected fault\n");
                return Route(req, fields);
            case Fault::Body::Truncate:
            case Fault::Body::Stall:
            case Fault::Body::Pause: {
                Answer answer = Route(req, fields);
                if (fault.status != 0) answer.status = fault.status;
                return answer;
            }
        }
        return Route(req, fields);
    }

    // A project of a multi-project registration has its API under a folder of the project folder:
    // "/FOLDER/api/..." answers from FOLDER (its "root.json"); devices are shared by every project.
    // The folder of an API path, "" for the top one, none for another path.
    static std::optional<std::string> ApiFolder(const std::string& path) {
        // "/demo/api/device" gives "/demo", and "/api/device" gives the empty folder.
        const auto api = path.find("/api/");
        if (api == std::string::npos) return std::nullopt;
        return path.substr(0, api);
    }

    Answer Route(const httplib::Request& req, const Fields& fields) {
        const auto folder = ApiFolder(req.path);
        // For "/demo/api/v5/media" the folder is "/demo" and path becomes "/api/v5/media", so the
        // comparisons below serve every project.
        const std::string path = folder ? req.path.substr(folder->size()) : req.path;
        const bool read = req.method == "GET" || req.method == "HEAD";
        const bool post = req.method == "POST";
        const bool isApi = path == "/api/device" || path == "/api/v5/media" || path == "/api/v5/debug/media" ||
                           path == "/api/device/variables" || path == "/api/device/report";
        // Uses the full request path, so a file such as "/demo/api/logo.png" is still found in its
        // folder. Ranges are honoured only on this branch.
        if (!isApi) return read ? StaticFile(req.path, req.get_header_value("Range")) : MethodNotAllowed();
        if (folder && !folder->empty()) {
            // The folder is checked ahead of the method, so an unknown project gets 404 for each
            // API path. For a known one only the media paths are answered here; device paths
            // continue below to the shared store.
            const auto inside = ResolveInside(options_.projectFolder, *folder);
            if (!inside || !std::filesystem::is_directory(*inside)) return TextAnswer(404, "Not found\n");
            if (path == "/api/v5/media" || path == "/api/v5/debug/media") {
                if (!read) return MethodNotAllowed();
                // Removes the leading slash: "/demo" becomes "demo/root.json". Joining an absolute
                // path would discard the project folder in ProjectJson.
                return RootDocument(std::filesystem::path(folder->substr(1)) / "root.json");
            }
        }
        if (path == "/api/device") return post ? Register(fields) : MethodNotAllowed();
        if (path == "/api/v5/media" || path == "/api/v5/debug/media") return read ? RootDocument() : MethodNotAllowed();
        if (path == "/api/device/variables") {
            if (read) return ReadVariables(fields);
            return post ? WriteVariables(fields) : MethodNotAllowed();
        }
        // Of the paths accepted by isApi, only "/api/device/report" is left.
        return post ? Report(fields) : MethodNotAllowed();
    }

    // ---- files ----

    Answer StaticFile(const std::string& path, const std::string& range) {
        const auto file = ResolveInside(options_.projectFolder, path);
        if (!file) return TextAnswer(400, "Bad path\n");
        Answer answer;
        // JSON is read whole because filling in the server's address can change its length; other
        // files stay open and are sent in chunks.
        if (IsJsonFile(*file)) {
            std::error_code error;
            const auto text = std::filesystem::is_regular_file(*file, error) ? ReadTextFile(*file) : std::nullopt;
            if (!text) return TextAnswer(404, "Not found\n");
            auto substituted = SubstituteServer(*text, baseUrl_, Stopped());
            if (!substituted) return Stopping();
            answer = TextAnswer(200, std::move(*substituted), kJsonType);
        } else {
            answer.file = OpenFile::Open(*file);
            if (!answer.file) return TextAnswer(404, "Not found\n");
            answer.contentType = ContentTypeFor(*file);
            answer.length = answer.file->size();
        }
        // For JSON the range counts bytes of the substituted text, not of the file on disk.
        ApplyRange(answer, range);
        return answer;
    }

    static void ApplyRange(Answer& answer, const std::string& header) {
        answer.headers.emplace_back("Accept-Ranges", "bytes");
        if (header.empty()) return;
        // Kept apart because both branches below overwrite the length, yet Content-Range must name
        // the full size.
        const auto total = answer.length;
        const auto range = ParseRange(header, total);
        switch (range.kind) {
            case RangeRequest::Kind::Whole:
                return;
            case RangeRequest::Kind::Partial:
                answer.status = 206;
                answer.offset += range.first;
                // Both ends are inclusive. With first 200, last 299 and total 1000 the length is
                // 100 and the header reads "bytes 200-299/1000".
                answer.length = range.last - range.first + 1;
                answer.headers.emplace_back("Content-Range", fmt::format("bytes {}-{}/{}", range.first, range.last, total));
                return;
            case RangeRequest::Kind::Unsatisfiable:
                // Replaces the whole answer, so the body and the Accept-Ranges header are dropped.
                answer = TextAnswer(416, {});
                answer.headers.emplace_back("Content-Range", fmt::format("bytes */{}", total));
                return;
        }
    }

    // The project's JSON file with the server's address filled in; nothing when it is missing or the
    // server stops meanwhile.
    std::optional<std::string> ProjectJson(std::string_view name) const {
        const auto text = ReadTextFile(options_.projectFolder / name);
        if (!text) return std::nullopt;
        return SubstituteServer(*text, baseUrl_, Stopped());
    }

    std::function<bool()> Stopped() const {
        // Relaxed order is enough: the flag only asks for an early end and publishes no other
        // data.
        return [this] { return stopRequested_.load(std::memory_order_relaxed); };
    }
    static Answer Stopping() { return TextAnswer(503, "The server is stopping\n"); }
    // Thrown out of the parser callback to abandon a long parse; returning false there would only
    // discard a value and go on.
    struct Interrupted {};

    // ---- API ----

    Answer RootDocument(const std::filesystem::path& file = "root.json") {
        const auto text = ProjectJson(file.string());
        // ProjectJson returns nothing both for a missing file and for a stop, so the stop has to
        // be ruled out before answering 404.
        if (stopRequested_) return Stopping();
        if (!text) return JsonAnswer(404, Envelope(false, 404, "the project has no root.json"));
        Json document;
        try {
            std::size_t events = 0;
            document = Json::parse(*text, [&](int, Json::parse_event_t, Json&) {
                // Looks at the flag once every 65536 parser events. The false passed to parse
                // turns syntax errors into a discarded value, but this exception still gets
                // through.
                if ((++events & 0xFFFF) == 0 && stopRequested_.load(std::memory_order_relaxed)) throw Interrupted{};
                return true;
            }, false);
        } catch (const Interrupted&) {
            return Stopping();
        }
        if (document.is_discarded() || !document.is_object()) {
            Log("root.json is not a JSON object; served as it stands");
            return TextAnswer(200, *text, kJsonType);
        }
        // The document already brings its own envelope, so its text goes out unchanged.
        if (document.contains("success")) return TextAnswer(200, *text, kJsonType);
        // The client reads the answer envelope from the root document itself.
        Json answer = Envelope(true, 0, "");
        // The document's keys are written over the defaults, so its own "code" or "reason" wins.
        for (auto& [key, value] : document.items()) answer[key] = std::move(value);
        return JsonAnswer(200, answer);
    }

    Json DefaultRegistration() const {
        // A path with a trailing slash has an empty filename: for "/srv/demo/" the name "demo"
        // comes from the parent path.
        const auto name = options_.projectFolder.filename().empty() ? options_.projectFolder.parent_path().filename()
                                                                     : options_.projectFolder.filename();
        Json setting{{"apiUrl", baseUrl_},          {"enableMultiHub", false}, {"exhibitionMode", false},
                     {"showDelete", false},          {"autoDownload", false},   {"defaultEnableStereoView", false},
                     {"debugMode", false}};
        Json hub{{"hubName", name.string()}, {"iconUrl", ""}, {"apiSetting", std::move(setting)}};
        return Json{{"multiHubText1", ""},
                    {"multiHubText2", ""},
                    {"multiHubPlaceholderText", ""},
                    {"hubs", Json::array({std::move(hub)})}};
    }

    // The registration record with "${PORT}" replaced; none when the file is missing or lies
    // outside the project folder.
    std::optional<std::string> RegistrationText() const {
        // Serves only as a check that the configured name stays inside the project folder;
        // ProjectJson then reads the file by that name.
        const auto file = ResolveInside(options_.projectFolder, "/" + options_.registrationFile);
        if (!file) return std::nullopt;
        auto text = ProjectJson(options_.registrationFile);
        if (!text) return std::nullopt;
        static constexpr std::string_view kPort = "${PORT}";
        const std::string port = std::to_string(port_);
        // The search resumes behind the inserted digits. With port 8080 the seven characters of
        // the placeholder become four, and the text after them moves up.
        for (auto at = text->find(kPort); at != std::string::npos; at = text->find(kPort, at + port.size()))
            text->replace(at, kPort.size(), port);
        return text;
    }

    Answer Register(const Fields& fields) {
        Json record;
        if (auto text = RegistrationText()) {
            // A file that is present but malformed gives a 500; the default record stands in only
            // when RegistrationText returns nothing.
            record = Json::parse(*text, nullptr, false);
            if (record.is_discarded() || !record.is_object()) {
                Log("registration.json is not a JSON object");
                return TextAnswer(500, "registration.json is not a JSON object\n");
            }
        } else {
            record = DefaultRegistration();
        }
        const auto registration = devices_.Register(
            Field(fields, "deviceCode"), {Field(fields, "platform"), Field(fields, "hardware"), Field(fields, "appVersion")});
        Log(fmt::format("{} device {}", registration.isNew ? "new" : "known",
                        MaskDeviceCode(registration.deviceCode)));
        // Takes the code from the store's result, not from the request. No success envelope is
        // added here, unlike in the variables answers.
        Json answer{{"deviceCode", registration.deviceCode}};
        for (auto& [key, value] : record.items()) {
            // A "deviceCode" in the registration file must not replace the one just registered.
            if (key != "deviceCode") answer[key] = std::move(value);
        }
        return JsonAnswer(200, answer);
    }

    static Json VariablesAnswer(const VariableSet& variables) {
        Json items = Json::array();
        for (const auto& item : variables.items) {
            items.push_back(Json{{"var", item.var}, {"value", item.value}, {"scope", item.scope},
                                 {"scopeObjectId", item.scopeObjectId}});
        }
        Json answer = Envelope(true, 0, "");
        answer["items"] = std::move(items);
        answer["timestamp"] = variables.timestamp;
        return answer;
    }

    Answer ReadVariables(const Fields& fields) {
        const auto code = Field(fields, "deviceCode");
        // Failures here and in WriteVariables travel as HTTP 200, with the error code in the
        // envelope.
        if (code.empty()) return JsonAnswer(200, Envelope(false, 400, "deviceCode is missing"));
        const auto variables = devices_.Variables(code);
        if (!variables) return JsonAnswer(200, Envelope(false, 404, "unknown device code"));
        return JsonAnswer(200, VariablesAnswer(*variables));
    }

    Answer WriteVariables(const Fields& fields) {
        const auto code = Field(fields, "deviceCode");
        if (code.empty()) return JsonAnswer(200, Envelope(false, 400, "deviceCode is missing"));
        std::string error;
        const auto items = ParseVariables(Field(fields, "variables"), error);
        if (!items) return JsonAnswer(200, Envelope(false, 400, "variables: " + error));
        if (!devices_.StoreVariables(code, *items, UnixSeconds())) {
            return JsonAnswer(200, Envelope(false, 404, "unknown device code"));
        }
        // Read back from the store, so the client gets what is held now with its timestamp, not an
        // echo of its request.
        return JsonAnswer(200, VariablesAnswer(*devices_.Variables(code)));
    }

    Answer Report(const Fields& fields) {
        static constexpr const char* kReportFields[] = {"deviceCode", "deviceName", "deviceOS", "appVersion", "apiUrl",
                                                       "errorCode",  "userMsg",    "techMsg",  "stackTrace"};
        Json line{{"receivedAt", UnixSeconds()}};
        // The known fields are present in each report, empty when they were not sent.
        for (const char* name : kReportFields) line[name] = Field(fields, name);
        for (const auto& [name, value] : fields) {
            // Extra fields are kept, but cannot overwrite "receivedAt" or a field set above.
            if (!line.contains(name)) line[name] = value;
        }
        devices_.AppendReport(DumpJson(line));
        Log(fmt::format("report errorCode={} from device {}: {}", Printable(Field(fields, "errorCode")),
                        MaskDeviceCode(Field(fields, "deviceCode")), Printable(Field(fields, "userMsg"))));
        return JsonAnswer(200, Envelope(true, 0, ""));
    }

    // ---- control ----

    Answer Control(const httplib::Request& req, const std::string& body) {
        // Handle has already checked the prefix, so substr cannot go past the end;
        // "/__control/fault" leaves "fault".
        const auto command = std::string_view(req.path).substr(kControlPrefix.size());
        // Stays in place for unknown commands and also for known ones sent with the wrong method.
        Answer answer = TextAnswer(404, "Unknown control command\n");
        if (command == "fault" && req.method == "POST") {
            std::string error;
            const auto json = nlohmann::json::parse(body, nullptr, false);
            const auto request = json.is_discarded() ? std::nullopt : FaultFromJson(json, error);
            if (request) {
                faults_.Set(request->pathPrefix, request->fault);
                answer = JsonAnswer(200, Envelope(true, 0, ""));
            } else {
                answer = JsonAnswer(400, Envelope(false, 400, json.is_discarded() ? "the body is not JSON" : error));
            }
        } else if (command == "clear" && req.method == "POST") {
            // Removes the faults only; recorded requests and their counts remain.
            faults_.Clear();
            answer = JsonAnswer(200, Envelope(true, 0, ""));
        } else if (command == "requests" && req.method != "POST") {
            answer = JsonAnswer(200, RequestsJson());
        }
        Log(fmt::format("{} {} -> {}", req.method, Printable(req.path), answer.status));
        return answer;
    }

    Json RequestsJson() const {
        std::lock_guard lock(requestsMutex_);
        Json counts = Json::object();
        for (const auto& [path, count] : counts_) counts[path] = count;
        Json requests = Json::array();
        for (const auto& record : requests_) {
            requests.push_back(Json{{"method", record.method}, {"path", record.path}, {"fields", record.fields}});
        }
        return Json{{"counts", std::move(counts)}, {"requests", std::move(requests)}};
    }

    // ---- writing answers ----

    // Waits until the deadline (none: without limit), until the server stops or until
    // `clientGone`, asked every 20 ms, says so; false when the server stopped.
    bool WaitUnlessStopped(std::optional<Clock::time_point> deadline, const std::function<bool()>& clientGone = {}) {
        // The mutex guards stopping_ and is released while waiting. Reaching the deadline and
        // losing the client both return true, so a caller that must tell them apart has to note it
        // in its own callback.
        std::unique_lock lock(wakeMutex_);
        while (!stopping_) {
            const auto now = Clock::now();
            if (deadline && now >= *deadline) return true;
            const auto slice = std::chrono::milliseconds(20);
            // Sleeps at most 20 ms at a time so that clientGone is asked regularly; a 50 ms delay
            // takes slices of about 20, 20 and 10 ms.
            wake_.wait_until(lock, deadline ? std::min(*deadline, now + slice) : now + slice);
            if (clientGone && !stopping_) {
                // Asking the client touches its socket, so the lock is given up meanwhile and Stop
                // can set the flag.
                lock.unlock();
                const bool gone = clientGone();
                lock.lock();
                if (gone) return true;
            }
        }
        return false;
    }

    void Stall(const Fault& fault, const std::function<bool()>& clientGone = {}) {
        std::optional<Clock::time_point> deadline;
        // A timeout of 0 leaves the deadline empty: the stall then lasts until the server stops
        // or, where a check is passed, the client leaves.
        if (fault.stallTimeout.count() > 0) deadline = Clock::now() + fault.stallTimeout;
        WaitUnlessStopped(deadline, clientGone);
    }

    void Send(const httplib::Request& req, httplib::Response& res, Answer answer, const std::optional<Fault>& fault) {
        res.status = answer.status;
        for (const auto& [name, value] : answer.headers) res.set_header(name, value);
        const bool stall = fault && fault->body == Fault::Body::Stall;
        if (answer.length == 0 || req.method == "HEAD") {
            // Nothing of the body goes out: a stall holds back the headers instead.
            if (stall) Stall(*fault);
            // A HEAD request for a non-empty body goes on, so the library announces the same
            // length as for a GET without sending the body.
            if (answer.length == 0) return;
        }
        // The full length is still announced. With 1000 bytes and truncateAfter 300, the client is
        // promised 1000, receives 300 and sees the connection close.
        const std::uint64_t allowed = fault && fault->body == Fault::Body::Truncate
                                          ? std::min(fault->truncateAfter, answer.length)
                                          : answer.length;
        // Shared because the provider is a copyable function that the library calls after this
        // method has returned.
        auto stream = std::make_shared<BodyStream>(BodyStream{std::move(answer), allowed, {}});
        // Capped at the body's length. A pause at or beyond the end never happens, since the
        // library asks for nothing more once all bytes are written.
        if (fault && fault->body == Fault::Body::Pause) stream->pause = PauseAt{std::min(fault->truncateAfter, stream->answer.length), *fault};
        const auto length = stream->answer.length;
        const auto contentType = stream->answer.contentType;
        // Copied into the provider because fault refers to a local of Handle that is gone by the
        // time the provider runs.
        std::optional<Fault> stallFault = stall ? fault : std::nullopt;
        res.set_content_provider(
            length, contentType,
            [this, stream, stallFault](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                if (stallFault) {
                    // The headers are already out by now, so the client waits for a body.
                    // Returning false afterwards makes the library drop the connection.
                    Stall(*stallFault, [&sink] { return sink.is_writable && !sink.is_writable(); });
                    return false;
                }
                if (auto& pause = stream->pause; pause && !pause->done) {
                    // Writes only up to the pause point: with a pause at 300, a first call for
                    // 1000 bytes sends 300 and the next call, at offset 300, waits.
                    if (offset < pause->at) return stream->Write(offset, std::min<std::uint64_t>(length, pause->at - offset), sink, *this);
                    // Held: the connection stays open without a byte until the pause ends.
                    std::optional<Clock::time_point> deadline;
                    if (pause->fault.stallTimeout.count() > 0) deadline = Clock::now() + pause->fault.stallTimeout;
                    bool gone = false;
                    const bool running = WaitUnlessStopped(deadline, [&sink, &gone] {
                        return gone = sink.is_writable && !sink.is_writable();
                    });
                    // Without a deadline the wait can end only through a stop or a lost client, so
                    // there is nobody to continue for. After a timed pause the rest follows from
                    // the same offset.
                    if (!running || gone || !deadline) return false;
                    pause->done = true;
                }
                return stream->Write(offset, length, sink, *this);
            });
    }

    // Belongs to a single answer. Its position counts from the first byte sent, so for a range it
    // is relative to the start of that range.
    struct PauseAt {
        std::uint64_t at;  // bytes sent before the pause
        Fault fault;
        bool done = false;
    };

    struct BodyStream {
        Answer answer;
        std::uint64_t allowed;  // bytes to send before the connection is closed
        std::vector<char> buffer;
        std::optional<PauseAt> pause;

        // Sends at most one chunk and relies on the library to call again with an advanced offset:
        // 2.5 MiB go out as 1, 1 and 0.5 MiB when reads are full. Returning false ends the
        // connection.
        bool Write(std::uint64_t offset, std::uint64_t length, httplib::DataSink& sink, const Impl& owner) {
            // Reached with bytes still owed only when allowed is below the announced length, which
            // is how truncation takes effect.
            if (offset >= allowed) return false;
            const auto count = static_cast<std::size_t>(std::min({length, allowed - offset, std::uint64_t{kChunkSize}}));
            if (answer.text) return sink.write(answer.text->data() + answer.offset + offset, count);
            buffer.resize(std::max(buffer.size(), count));
            // Adds the start of the range to the position in the answer: with a range from 200,
            // offset 50 reads file byte 250. A short read is fine, as only the bytes obtained are
            // written.
            const auto got = answer.file->ReadAt(answer.offset + offset, buffer.data(), count);
            if (got <= 0) {
                owner.Log(fmt::format("a served file ended early or could not be read at byte {}", answer.offset + offset));
                return false;
            }
            return sink.write(buffer.data(), static_cast<std::size_t>(got));
        }
    };

    // Has to stay declared before devices_, whose constructor reads options_.stateFolder and whose
    // callback logs through options_.
    Options options_;
    DeviceStore devices_;
    FaultTable faults_;

    // Guards requests_ and counts_; mutable so that the const readers can lock it.
    mutable std::mutex requestsMutex_;
    std::vector<RequestRecord> requests_;
    std::map<std::string, std::size_t, std::less<>> counts_;

    std::unique_ptr<httplib::Server> server_;
    std::thread listenThread_;
    std::atomic<bool> listenEnded_{false};
    // Owned and closed by the library; kept only for the second listen call.
    int listenerFd_ = -1;
    int port_ = 0;
    std::string baseUrl_;

    // Guards stopping_, which waiters test together with wake_. stopRequested_ carries the same
    // signal for code that polls without a lock.
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<bool> stopRequested_{false};
};

ContentServer::ContentServer(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}
// Defined here because unique_ptr needs the complete Impl to destroy it. That destructor also
// stops a running server.
ContentServer::~ContentServer() = default;

bool ContentServer::Start() { return impl_->Start(); }
void ContentServer::Stop() { impl_->Stop(); }
bool ContentServer::running() const { return impl_->running(); }
int ContentServer::port() const { return impl_->port(); }
std::string ContentServer::baseUrl() const { return impl_->baseUrl(); }
// Joins the two as they are, so the path should begin with a slash.
std::string ContentServer::Url(std::string_view path) const { return impl_->baseUrl() + std::string(path); }

void ContentServer::InjectFault(std::string pathPrefix, Fault fault) {
    // The same table that the "fault" control command fills, so either way of setting a fault
    // affects the next matching request.
    impl_->faults().Set(std::move(pathPrefix), std::move(fault));
}
void ContentServer::ClearFaults() { impl_->faults().Clear(); }

std::size_t ContentServer::RequestCount(std::string_view path) const { return impl_->RequestCount(path); }
std::vector<RequestRecord> ContentServer::Requests() const { return impl_->Requests(); }
void ContentServer::ClearRequests() { impl_->ClearRequests(); }

// Goes straight to the store without HTTP, so neither this nor the next two methods leave a trace
// in Requests.
std::string ContentServer::CreateDevice() { return impl_->devices().CreateDevice({}); }
bool ContentServer::SetDeviceVariables(std::string_view deviceCode, const std::vector<LogicVariable>& items) {
    return impl_->devices().StoreVariables(deviceCode, items, UnixSeconds());
}
std::optional<VariableSet> ContentServer::DeviceVariables(std::string_view deviceCode) const {
    return impl_->devices().Variables(deviceCode);
}
std::filesystem::path ContentServer::reportLogPath() const { return impl_->devices().reportLogPath(); }

const ContentServer::Options& ContentServer::options() const { return impl_->options(); }

}  // namespace Orvanta::Tools
