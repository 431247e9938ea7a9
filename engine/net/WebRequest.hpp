#pragma once
// Engine::WebRequest: one HTTP(S) exchange or local file read ("file://"), in the style of the
// engine's web requests.
//
//   auto request = WebRequest::Get(url);            // or Head, PostForm, Post, GetTexture, GetFile...
//   request->SetTimeout(60);
//   request->completed += [](WebRequest& r) { ... r.result(), r.text() ... };
//   request->SendWebRequest();
//
// Transfers run on one network thread (libcurl's multi interface), so their speed does not depend on
// the frame rate; decoding of textures and clips runs on a worker thread. Everything a caller can see
// (state, progress, results, the completion event) changes on the main thread inside PollAll(), which
// the frame loop calls once per frame. Requests are created, used and destroyed on the main thread.
//
// Rules:
// - Only http, https and "file://" URLs are accepted; any other scheme fails without touching the
//   network. Redirects are followed to http and https only. file:// serves GET and HEAD.
// - A status of 400 or more is a ProtocolError; the code and the body (for memory downloads) are kept.
// - `completed` is raised exactly once per sent request, in a PollAll() after SendWebRequest()
//   returned, also when the request failed at once or was aborted; then its handlers are dropped.
//   A handler may destroy the request or start new ones.
// - Destroying a running request aborts it. An aborted or failed download to a file removes the file.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tsl/ordered_map.h>

#include "engine/Event.hpp"
#include "engine/Texture.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/net/Url.hpp"

namespace Engine {

namespace detail {
struct Transfer;
struct WebOutcome;
}  // namespace detail

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };
const char* WebRequestResultName(WebRequestResult result);

// Header names compare ignoring ASCII case.
struct HeaderNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const noexcept;
};
struct HeaderNameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept;
};
// Response headers in the order received; a repeated header keeps one entry with the values joined
// by ", ".
using HeaderMap = tsl::ordered_map<std::string, std::string, HeaderNameHash, HeaderNameEqual>;

class WebRequest;
using WebRequestPtr = std::unique_ptr<WebRequest>;

class WebRequest {
 public:
  using Result = WebRequestResult;

  // Where the response body goes.
  enum class DownloadTarget { None, Memory, File, Texture, AudioClip };

  // GET; the caller puts any query into the URL. The body is kept in memory.
  static WebRequestPtr Get(std::string url);
  // HEAD: response headers only.
  static WebRequestPtr Head(std::string url);
  // POST of url-encoded form fields ("application/x-www-form-urlencoded").
  static WebRequestPtr PostForm(std::string url, const FormFields& fields);
  // POST of a raw body with its content type.
  static WebRequestPtr Post(std::string url, std::string body, std::string contentType);
  // GET decoded into a texture (PNG, JPEG); an undecodable body is a DataProcessingError.
  static WebRequestPtr GetTexture(std::string url);
  // GET decoded into an audio clip of the given type (WAV, AIFF, OGGVORBIS, MPEG).
  static WebRequestPtr GetAudioClip(std::string url, AudioType type);
  // GET written straight into the file at path while it arrives.
  static WebRequestPtr GetFile(std::string url, std::string path);
  // A request with another method (PUT, DELETE, ...), sent without a body; the answer is kept in
  // memory. A method that is no HTTP token fails the request when it is sent.
  static WebRequestPtr WithMethod(std::string url, std::string method);

  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;
  ~WebRequest();

  // --- Set-up, before SendWebRequest() (calling these later is a programmer error).
  void DownloadToMemory();
  // The file is created (truncated) when the request is sent; its folder must exist.
  void DownloadToFile(std::string path);
  void DownloadToTexture();
  void DownloadToAudioClip(AudioType type);
  void SetRequestHeader(std::string name, std::string value);
  // Whole-request time-out in seconds; 0 (the default) waits for ever.
  void SetTimeout(int seconds);
  int timeout() const { return timeoutSeconds_; }

  // Starts the request; a request is sent once.
  void SendWebRequest();
  // Stops a running request: it completes in the next PollAll() as a ConnectionError "Request aborted"
  // (a file download's file is removed at once). Nothing happens for a request that is not running.
  void Abort();

  // Delivers the progress and the completions of every request (main thread, once per frame).
  static void PollAll();

  // --- State (changes only inside PollAll()).
  const std::string& url() const { return url_; }
  const std::string& method() const { return method_; }
  DownloadTarget downloadTarget() const { return target_; }
  bool isSent() const { return state_ != State::Created; }
  bool isDone() const { return state_ == State::Done; }
  Result result() const { return result_; }
  // The HTTP status of the final response; 0 when none arrived (and for local files).
  long responseCode() const { return responseCode_; }
  // Why the request failed; empty on success.
  const std::string& error() const { return error_; }
  // 0..1 of the body; 0 while the size is unknown, 1 once the request succeeded.
  float downloadProgress() const { return downloadProgress_; }
  std::uint64_t downloadedBytes() const { return downloadedBytes_; }

  std::optional<std::string> GetResponseHeader(std::string_view name) const;
  const HeaderMap& responseHeaders() const { return responseHeaders_; }

  // --- Results.
  // The body of a memory download (also of an error response), as text or bytes.
  const std::string& text() const { return body_; }
  std::span<const std::uint8_t> data() const {
    return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
  }
  const TexturePtr& texture() const { return texture_; }
  const AudioClipPtr& audioClip() const { return audioClip_; }
  const std::string& filePath() const { return filePath_; }

  // Raised once when the request has completed (successfully or not).
  Event<WebRequest&> completed;

 private:
  enum class State { Created, Sent, Done };

  WebRequest(std::string url, std::string method);
  void RequireNotSent(const char* what) const;
  void FailLater(Result result, std::string error);
  void CancelTransfer();
  void UpdateProgress();
  void Deliver(detail::WebOutcome outcome);

  std::string url_;
  std::string method_;
  std::vector<std::pair<std::string, std::string>> requestHeaders_;
  std::string requestBody_;
  int timeoutSeconds_ = 0;
  DownloadTarget target_ = DownloadTarget::Memory;
  AudioType audioType_ = AudioType::UNKNOWN;
  std::string filePath_;

  State state_ = State::Created;
  bool aborted_ = false;
  std::shared_ptr<detail::Transfer> transfer_;
  std::shared_ptr<char> life_ = std::make_shared<char>();

  Result result_ = Result::InProgress;
  long responseCode_ = 0;
  std::string error_;
  HeaderMap responseHeaders_;
  std::string body_;
  TexturePtr texture_;
  AudioClipPtr audioClip_;
  float downloadProgress_ = 0.f;
  std::uint64_t downloadedBytes_ = 0;
};

}  // namespace Engine
