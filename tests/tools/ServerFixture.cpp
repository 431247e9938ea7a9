/*
 * Gives each test its own folders and a running server, whose log lines are collected under a
 * mutex because they may come from server threads.
 */
#include "tests/tools/ServerFixture.hpp"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace Orvanta::Tools::Testing {

std::string PatternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    // The added i / 251 shifts the pattern, which would otherwise repeat after 256 bytes.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + i / 251) % 256);
    return bytes;
}

void ContentServerTest::SetUp() {
    project = temp.path() / "project";
    state = temp.path() / "state";
    std::filesystem::create_directories(project);
}

// Stops the server while log_ and its mutex still exist; as later members they would be destroyed
// before it.
void ContentServerTest::TearDown() { server.reset(); }

ContentServer& ContentServerTest::StartServer() {
    server.reset();
    server = std::make_unique<ContentServer>(ContentServerOptions{
        .projectFolder = project,
        .stateFolder = state,
        .log =
            [this](const std::string& line) {
                std::lock_guard lock(logMutex_);
                log_.push_back(line);
            },
    });
    EXPECT_TRUE(server->Start());
    return *server;
}

std::vector<std::string> ContentServerTest::LogLines() const {
    std::lock_guard lock(logMutex_);
    return log_;
}

}  // namespace Orvanta::Tools::Testing
