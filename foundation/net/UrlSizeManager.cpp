/*
 * Keeps one status per URL in a process-wide map and answers size queries from it. A status either
 * starts its HEAD request on construction and is filled in by the completion handler, or is born
 * done with a known size. Callers first run the request routine, which creates missing statuses
 * and polls them until done, and then sum the sizes. Asking earlier is allowed, but unfinished
 * URLs then count as 0.
 */
#include "foundation/net/UrlSizeManager.hpp"

#include <charconv>

#include "engine/Log.hpp"
#include "engine/net/Url.hpp"
#include "foundation/util/MethodExtend.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"

namespace ZemkoLib {

namespace {

std::string HeadersText(const Engine::HeaderMap& headers) {
  std::string text;
  for (const auto& [name, value] : headers) text += name + ": " + value + "\r\n";
  return text;
}

}  // namespace

UrlSizeRequestStatus::UrlSizeRequestStatus(std::string url) : url_(std::move(url)) {
  Engine::Debug::LogFormat("UrlSizeManager.UrlSizeRequestStatus.UrlSizeRequestStatus(): Ctor, url={0}",
                           Engine::UrlForLog(url_));
  request_ = Engine::WebRequest::Head(url_);
  request_->completed += [this](Engine::WebRequest& request) { RequestOperation_Completed(request); };
  request_->SendWebRequest();
}

UrlSizeRequestStatus::UrlSizeRequestStatus(std::string url, float sizeMB)
    : url_(std::move(url)), contentSizeResultMB_(sizeMB), isDone_(true), isSuccess_(true) {}

// The length stays -1 unless the request succeeded and the whole header is a number: "2048" gives
// 2048, while "2048x" stops before the end and is put back to -1. A missing header or a negative
// number also counts as failure.
void UrlSizeRequestStatus::RequestOperation_Completed(Engine::WebRequest& request) {
  std::int64_t length = -1;
  if (request.result() == Engine::WebRequestResult::Success) {
    if (auto header = request.GetResponseHeader("Content-Length")) {
      const char* end = header->data() + header->size();
      auto [ptr, ec] = std::from_chars(header->data(), end, length);
      if (ec != std::errc() || ptr != end) length = -1;
    }
  }
  isSuccess_ = length >= 0;
  if (isSuccess_) {
    contentSizeResultMB_ = UrlSizeManager::FileSizeLongToFloatMB(length);
    Engine::Debug::LogFormat(
        "UrlSizeManager.UrlSizeRequestStatus.RequestOperation_Completed() url size retrieve success. size mb={0}",
        contentSizeResultMB_);
    successEvent.Raise();
  } else {
    Engine::Debug::LogErrorFormat("UrlSizeManager.UrlSizeRequestStatus.RequestOperation_Completed() error, \r\nheader={0}",
                                  HeadersText(request.responseHeaders()));
    failEvent.Raise("UrlSizeManager.UrlSizeRequestStatus.RequestOperation_Completed() error");
  }
  successEvent.Clear();
  failEvent.Clear();
  // Set only after the events, so a handler that calls CreateSizeWebRequest for this URL finds it
  // still running and does not replace this status.
  isDone_ = true;
  request_.reset();  // the request may be released from its own completion handler
}

float UrlSizeManager::FileSizeLongToFloatMB(std::int64_t bytes) {
  // For other sizes, 1572864 bytes give 1.5.
  if (bytes == 0) return 0.001f;
  return static_cast<float>(bytes) * (1.f / 1024.f) * (1.f / 1024.f);
}

std::unordered_map<std::string, std::shared_ptr<UrlSizeRequestStatus>>& UrlSizeManager::urlSizeRequestDict() {
  static std::unordered_map<std::string, std::shared_ptr<UrlSizeRequestStatus>> dict;
  return dict;
}

void UrlSizeManager::LoadLocalUrlSize(const tsl::ordered_map<std::string, float>& sizes) {
  auto& dict = urlSizeRequestDict();
  for (const auto& [url, sizeMB] : sizes) dict.insert_or_assign(url, std::make_shared<UrlSizeRequestStatus>(url, sizeMB));
  Engine::Debug::LogFormat("UrlSizeManager LoadLocalUrlSize, size from local url dictionary loaded. size are: \r\n{0}",
                           MethodExtend::EnumerableToString(sizes, true));
}

void UrlSizeManager::CreateSizeWebRequest(const std::string& url) {
  auto& dict = urlSizeRequestDict();
  // Only a finished, failed status gets past this check, so asking again retries a failure.
  if (auto it = dict.find(url); it != dict.end() && (!it->second->isDone() || it->second->isSuccess())) return;
  dict.insert_or_assign(url, std::make_shared<UrlSizeRequestStatus>(url));
}

// Takes the list by value because the task still reads its own copies after it has been suspended.
Engine::Task UrlSizeManager::RequestUrlSizeRoutine(std::vector<std::string> urls) {
  if (urls.empty()) co_return;
  std::vector<std::string> requested;
  for (const std::string& url : urls) {
    if (!ZemkoLibUtility::IsUrlValid(url)) continue;
    CreateSizeWebRequest(url);
    requested.push_back(url);
  }
  for (const std::string& url : requested) {
    while (true) {
      // Looked up anew each frame, so a status replaced in the meantime by a known size ends the
      // wait.
      auto status = GetStatus(url);
      if (!status || status->isDone()) break;
      co_await Engine::NextFrame();
    }
  }
  co_await Engine::NextFrame();
}

float UrlSizeManager::GetSize(const std::vector<std::string>& urls) {
  float total = 0;
  for (const std::string& url : urls) {
    // A failed or running request also adds 0, as its size is set only on success.
    if (auto status = GetStatus(url)) total += status->contentSizeResultMB();
  }
  return total;
}

std::shared_ptr<UrlSizeRequestStatus> UrlSizeManager::GetStatus(const std::string& url) {
  auto& dict = urlSizeRequestDict();
  auto it = dict.find(url);
  return it == dict.end() ? nullptr : it->second;
}

}  // namespace ZemkoLib
