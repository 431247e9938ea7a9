// content-server: serves a project folder through the system's API on 127.0.0.1 until SIGINT or
// SIGTERM. Prints the base URL on stdout; faults are injected through "/__control/fault".

#include <charconv>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <pthread.h>

#include "tools/content-server/ContentServer.hpp"

namespace {

constexpr std::string_view kUsage =
    "Usage: content-server --root DIR [--state DIR] [--port N] [--port-file FILE]\n"
    "                      [--registration FILE]\n"
    "\n"
    "Serves the project folder DIR on http://127.0.0.1:PORT through the system's API\n"
    "(/api/device, /api/v5/media, /api/v5/debug/media, /api/device/variables,\n"
    "/api/device/report) and its files, until SIGINT or SIGTERM.\n"
    "\n"
    "  --root DIR        the project folder (root.json, registration.json, media files)\n"
    "  --state DIR       where registered devices, their variables and the report log\n"
    "                    (reports.jsonl) are kept; without it they live in memory only\n"
    "  --port N          the port to listen on (default 0: a free port)\n"
    "  --port-file FILE  written with the port once the server listens\n"
    "  --registration FILE  the registration record, a path inside DIR (default\n"
    "                    registration.json); \"${PORT}\" in it becomes the port, so a\n"
    "                    project may name the server by another host name\n"
    "  API paths under a folder of DIR (/FOLDER/api/v5/debug/media ...) answer with\n"
    "  that folder's root.json: the projects of a multi-project registration\n"
    "  --help            this text\n"
    "\n"
    "Fault injection: POST /__control/fault with a JSON object such as\n"
    "  {\"path\": \"/api/v5/media\", \"status\": 500, \"delayMs\": 0,\n"
    "   \"body\": \"normal|garbage|empty|truncate|stall|pause\", \"truncateAfter\": 0,\n"
    "   \"stallTimeoutMs\": 0, \"count\": -1}\n"
    "POST /__control/clear removes all faults; GET /__control/requests lists the requests.\n";

// Filled by Parse and read by main. With help set, the other fields may be unset and unchecked.
struct Arguments {
    Orvanta::Tools::ContentServerOptions options;
    std::filesystem::path portFile;
    bool help = false;
};

// Reads the options as name and value pairs; a repeated option keeps its last value. Help returns
// at once, before the folder check, so it works without --root. On failure the cause goes to
// stderr and nothing is returned, upon which main adds the usage text and exits with 2.
std::optional<Arguments> Parse(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (name == "--help" || name == "-h") {
            arguments.help = true;
            return arguments;
        }
        // This test runs before the name is looked at, so an unknown option at the end of the line
        // is reported as lacking a value.
        if (i + 1 >= argc) {
            std::cerr << "content-server: " << name << " needs a value\n";
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (name == "--root") {
            arguments.options.projectFolder = value;
        } else if (name == "--state") {
            arguments.options.stateFolder = value;
        } else if (name == "--registration") {
            arguments.options.registrationFile = value;
        } else if (name == "--port-file") {
            arguments.portFile = value;
        } else if (name == "--port") {
            int port = -1;
            const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), port);
            // The number must use up the whole value: "80x" parses as 80 but stops before the end,
            // and an empty value fails outright. 70000 fits an int, so the upper bound has to be
            // tested separately.
            if (failure != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
                std::cerr << "content-server: --port needs a number from 0 to 65535\n";
                return std::nullopt;
            }
            arguments.options.port = port;
        } else {
            std::cerr << "content-server: unknown option " << name << '\n';
            return std::nullopt;
        }
    }
    std::error_code error;
    // The error_code overload doesn't throw on a file system error; a path that can't be examined
    // then counts as no folder.
    if (arguments.options.projectFolder.empty() || !std::filesystem::is_directory(arguments.options.projectFolder, error)) {
        std::cerr << "content-server: --root must name a folder\n";
        return std::nullopt;
    }
    return arguments;
}

// Writes the port beside the target, "port.txt.tmp" for "port.txt", and then renames it. A process
// polling for the final name therefore doesn't find a file that is still empty or half written.
// Returns false when the write or the rename fails.
bool WritePortFile(const std::filesystem::path& path, int port) {
    auto temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << port << '\n';
        // A failed open shows up here too, because the stream is already in a failed state by
        // then. The enclosing block closes the file before it is renamed.
        if (!out.flush()) return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = Parse(argc, argv);
    if (!arguments) {
        std::cerr << kUsage;
        return 2;
    }
    if (arguments->help) {
        std::cout << kUsage;
        return 0;
    }

    // The server's threads inherit this mask, so the signals wait for sigwait below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // This has to precede Start, since threads take the mask in force when they are created. A
    // signal that arrives while the server is still starting stays pending, and sigwait picks it
    // up.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Orvanta::Tools::ContentServer server(arguments->options);
    // Failures at run time exit with 1, which keeps them apart from the 2 of a bad command line.
    if (!server.Start()) return 1;
    // std::endl flushes, so a parent process reading through a pipe gets the URL now and not when
    // the buffer fills.
    std::cout << server.baseUrl() << std::endl;
    // Asks the server for its port instead of using the option, because with port 0 the number is
    // settled while starting.
    if (!arguments->portFile.empty() && !WritePortFile(arguments->portFile, server.port())) {
        std::cerr << "content-server: could not write the port file " << arguments->portFile << '\n';
        return 1;
    }

    int received = 0;
    // The main thread sleeps here for the server's whole life. Either signal leads to the same
    // orderly stop and exit code 0.
    sigwait(&signals, &received);
    server.Stop();
    if (!arguments->portFile.empty()) {
        std::error_code ignored;
        // The file goes away after the server has stopped; a failed removal, for instance because
        // someone already deleted it, doesn't change the exit code.
        std::filesystem::remove(arguments->portFile, ignored);
    }
    return 0;
}
