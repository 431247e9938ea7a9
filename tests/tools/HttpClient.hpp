#pragma once
// A small blocking libcurl client for the content server's tests.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <curl/curl.h>

namespace Orvanta::Tools::Testing {

using FormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";  // GET, HEAD or POST
    std::string url;
    std::vector<std::string> headers{};  // "Name: value"
    std::optional<std::string> body{};   // sent with POST
    long timeoutMs = 20000;
    bool pathAsIs = false;  // send "/../" and "/./" unchanged
};

struct HttpReply {
    CURLcode error = CURLE_OK;
    long status = 0;
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case

    std::string Header(std::string_view name) const;
};

HttpReply Send(const HttpRequest& request);
HttpReply Get(const std::string& url, std::vector<std::string> headers = {});
HttpReply Head(const std::string& url, std::vector<std::string> headers = {});
HttpReply PostForm(const std::string& url, const FormFields& fields);
std::string FormEncode(const FormFields& fields);

}  // namespace Orvanta::Tools::Testing
