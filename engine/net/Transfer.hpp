#pragma once
// Internal to the HTTP client: one transfer as the network thread sees it, and that thread.
#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/net/WebRequest.hpp"

namespace Engine::detail {

// What a finished transfer hands to its request.
struct WebOutcome {
  WebRequestResult result = WebRequestResult::InProgress;
  long responseCode = 0;
  std::string error;
  HeaderMap headers;
  std::string body;
  TexturePtr texture;
  AudioClipPtr audioClip;
  std::uint64_t bytes = 0;
};

struct Transfer {
  using Target = WebRequest::DownloadTarget;

  // Fixed by the main thread before the transfer is submitted.
  std::string url;           // as the caller gave it
  std::string transportUrl;  // what libcurl opens
  std::string method;  // "GET", "HEAD" or "POST"
  std::string body;  // of a POST
  std::vector<std::string> headerLines;
  long timeoutSeconds = 0;
  Target target = Target::Memory;
  AudioType audioType = AudioType::UNKNOWN;
  std::string assetName;  // name of a decoded texture or clip
  std::string filePath;
  int fd = -1;  // the open file of a file download; owned by the network thread once submitted

  // Shared between the threads.
  std::atomic<bool> aborted{false};
  std::atomic<std::uint64_t> received{0};
  std::atomic<std::int64_t> expected{-1};  // body size when announced

  // Removes the file of a file download once, whichever thread asks first: the main thread when the
  // request is aborted, the network thread when the transfer failed.
  void RemoveFile();

  // Network and worker threads; handed to the main thread with the completion.
  WebOutcome outcome;
  std::string memory;      // body of memory, texture and clip downloads
  std::string statusLine;  // of the latest response, e.g. "HTTP/1.1 404 Not Found"
  std::string sinkError;   // why the body could not be stored
  bool sizeSeen = false;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // Main thread only: the request waiting for this transfer; cleared when it is destroyed.
  WebRequest* owner = nullptr;

 private:
  std::mutex fileMutex_;
  bool fileRemoved_ = false;
};

// The network thread (curl multi) and the decoding worker; started by the first submitted transfer
// and stopped when the program exits.
// Hands a transfer to the network thread; false when the program is shutting down.
bool SubmitTransfer(std::shared_ptr<Transfer> transfer);
// Stops a submitted transfer; it will not be reported as completed.
void CancelTransfer(std::shared_ptr<Transfer> transfer);
// Appends the transfers completed since the last call, in completion order.
void TakeCompletedTransfers(std::vector<std::shared_ptr<Transfer>>& out);

// Runs fn on the main thread in the next PollAll() (not the one running now, if any).
void PostToNextPoll(std::function<void()> fn);

}  // namespace Engine::detail
