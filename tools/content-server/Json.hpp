#pragma once
// JSON as the content server writes it: member order kept, texts that are not valid UTF-8
// (they can come from any request) written with replacement characters instead of failing.

#include <string>

#include <nlohmann/json.hpp>

namespace Orvanta::Tools {

using Json = nlohmann::ordered_json;

inline std::string DumpJson(const Json& json, int indent = -1) {
    return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace Orvanta::Tools
