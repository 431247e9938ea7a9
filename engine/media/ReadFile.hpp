#pragma once
#include <filesystem>
#include <string>

namespace Engine {

// Reads a whole file into out; false with the reason in *error when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr);

}  // namespace Engine
