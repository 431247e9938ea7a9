/*
 * Performs one blocking HTTP exchange per Send call, on a libcurl handle of its own, and returns
 * the outcome as a plain value. Get, Head and PostForm only fill in a request and pass it to Send.
 * While the transfer runs, two callbacks write the body and the headers straight into the reply. A
 * transport failure isn't thrown but stored in the reply beside the status, so callers check both.
 * Calls share nothing here but the one-time libcurl initialisation.
 */
#include "tests/tools/HttpClient.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace Orvanta::Tools::Testing {

namespace {

// Tests may send from several threads; call_once lets one of them initialise libcurl while the
// others wait for it to finish.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl may deliver one body in many pieces, so each is appended. Returning another number than
// the bytes received would make libcurl abort the transfer.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Gets one header line at a time: "Content-Length: 10\r\n" is stored as "content-length" with the
// value "10". The status line has no colon and is skipped, and a repeated name keeps its last
// value.
std::size_t AddHeader(char* data, std::size_t size, std::size_t count, void* target) {
    const std::string_view line(data, size * count);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) {
        std::string name(line.substr(0, colon));
        // The parameter is unsigned because std::tolower is undefined for negative char values.
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
        auto value = line.substr(colon + 1);
        const auto first = value.find_first_not_of(" \t");
        const auto last = value.find_last_not_of(" \t\r\n");
        (*static_cast<std::map<std::string, std::string>*>(target))[name] =
            first == std::string_view::npos ? std::string() : std::string(value.substr(first, last - first + 1));
    }
    return size * count;
}

}  // namespace

// The lookup is exact and names are stored in lower case, so `name` must be lower case too. A
// missing header and an empty one both give "".
std::string HttpReply::Header(std::string_view name) const {
    const auto it = headers.find(std::string(name));
    return it == headers.end() ? std::string() : it->second;
}

HttpReply Send(const HttpRequest& request) {
    InitCurlOnce();
    HttpReply reply;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    curl_slist* headers = nullptr;
    for (const auto& header : request.headers) headers = curl_slist_append(headers, header.c_str());
    // libcurl keeps the list pointer without copying the list, so this owner must outlive the
    // transfer.
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, curl_slist_free_all);

    curl_easy_setopt(curl.get(), CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
    // The limit covers the whole exchange, not just connecting, so it also ends an answer that
    // stalls mid-way.
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, request.timeoutMs);
    // Keeps libcurl from using signals for its time-outs, which is needed when transfers run on
    // several threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_PATH_AS_IS, request.pathAsIs ? 1L : 0L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, AddHeader);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &reply.headers);
    if (request.method == "HEAD") {
        curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    } else if (request.method == "POST") {
        const auto& body = request.body ? *request.body : std::string();
        // The size has to be set before the next option, which copies that many bytes at once;
        // without it the copy would end at the first null byte. Because it is a copy, `body` may
        // go out of scope before the transfer.
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl.get(), CURLOPT_COPYPOSTFIELDS, body.c_str());
    }
    reply.error = curl_easy_perform(curl.get());
    // The status stays 0 when no response line was received.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &reply.status);
    return reply;
}

HttpReply Get(const std::string& url, std::vector<std::string> headers) {
    return Send({.url = url, .headers = std::move(headers)});
}

HttpReply Head(const std::string& url, std::vector<std::string> headers) {
    return Send({.method = "HEAD", .url = url, .headers = std::move(headers)});
}

HttpReply PostForm(const std::string& url, const FormFields& fields) {
    return Send({.method = "POST", .url = url, .body = FormEncode(fields)});
}

std::string FormEncode(const FormFields& fields) {
    InitCurlOnce();
    std::string form;
    for (const auto& [name, value] : fields) {
        // Escaping keeps separators inside a value apart from the form's own: "2.0 beta&x" becomes
        // "2.0%20beta%26x". libcurl allocates both strings, so they go back through curl_free.
        char* escapedName = curl_easy_escape(nullptr, name.c_str(), static_cast<int>(name.size()));
        char* escapedValue = curl_easy_escape(nullptr, value.c_str(), static_cast<int>(value.size()));
        if (!form.empty()) form += '&';
        form.append(escapedName).append("=").append(escapedValue);
        curl_free(escapedName);
        curl_free(escapedValue);
    }
    return form;
}

}  // namespace Orvanta::Tools::Testing
