#pragma once
// Sizes of remote files: asked from the server with HEAD requests ("Content-Length"), or known in
// advance (the side-loaded files). Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <tsl/ordered_map.h>

#include "engine/Event.hpp"
#include "engine/Task.hpp"
#include "engine/net/WebRequest.hpp"

namespace ZemkoLib {

// One HEAD request for a URL, or one size known in advance.
class UrlSizeRequestStatus {
 public:
  // Sends the HEAD request at once.
  explicit UrlSizeRequestStatus(std::string url);
  // A size that is known: done and successful.
  UrlSizeRequestStatus(std::string url, float sizeMB);
  UrlSizeRequestStatus(const UrlSizeRequestStatus&) = delete;
  UrlSizeRequestStatus& operator=(const UrlSizeRequestStatus&) = delete;

  const std::string& url() const { return url_; }
  float contentSizeResultMB() const { return contentSizeResultMB_; }
  bool isDone() const { return isDone_; }
  bool isSuccess() const { return isSuccess_; }

  // Raised once when the request completes, then cleared.
  Engine::Event<> successEvent;
  Engine::Event<const std::string&> failEvent;

 private:
  void RequestOperation_Completed(Engine::WebRequest& request);

  std::string url_;
  Engine::WebRequestPtr request_;
  float contentSizeResultMB_ = 0;
  bool isDone_ = false;
  bool isSuccess_ = false;
};

class UrlSizeManager {
 public:
  // Bytes as megabytes (bytes / 1024 / 1024); 0 bytes count as 0.001 MB.
  static float FileSizeLongToFloatMB(std::int64_t bytes);
  // Registers known sizes in megabytes, replacing what is known of those URLs.
  static void LoadLocalUrlSize(const tsl::ordered_map<std::string, float>& sizes);
  // Sends a HEAD request for the URL unless one runs or one succeeded.
  static void CreateSizeWebRequest(const std::string& url);
  // Requests the sizes of the valid URLs and waits, one frame at a time, until each is done.
  static Engine::Task RequestUrlSizeRoutine(std::vector<std::string> urls);
  // The sum of the known sizes of the URLs in megabytes; a URL never asked for adds 0.
  static float GetSize(const std::vector<std::string>& urls);
  // The request or known size of a URL, or null.
  static std::shared_ptr<UrlSizeRequestStatus> GetStatus(const std::string& url);

 private:
  static std::unordered_map<std::string, std::shared_ptr<UrlSizeRequestStatus>>& urlSizeRequestDict();
};

}  // namespace ZemkoLib
