#pragma once
// A temporary project folder and state folder with the content server on a free loopback port.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestFiles.hpp"
#include "tests/tools/HttpClient.hpp"
#include "tools/content-server/ContentServer.hpp"

namespace Orvanta::Tools::Testing {

using OrvantaTest::TempFolder;
using OrvantaTest::WriteFile;

// Deterministic bytes that differ from offset to offset, so a wrong slice shows.
std::string PatternBytes(std::size_t size);

class ContentServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a new server on the same folders (the old one, if any, is stopped first).
    ContentServer& StartServer();
    std::string Url(std::string_view path) const { return server->Url(path); }
    std::vector<std::string> LogLines() const;

    TempFolder temp;
    std::filesystem::path project;
    std::filesystem::path state;
    std::unique_ptr<ContentServer> server;

private:
    mutable std::mutex logMutex_;
    std::vector<std::string> log_;
};

}  // namespace Orvanta::Tools::Testing
