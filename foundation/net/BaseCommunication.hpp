#pragma once
// One exchange with the content server: builds one HTTP request, sends it, checks and converts the
// answer, then calls exactly one of its two callbacks (success with the converted answer, or the
// network-error callback with an error text) unless it is cancelled. The exchange keeps itself
// alive until it has ended; callers need not hold the returned pointer.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Format.hpp"
#include "engine/Log.hpp"
#include "engine/net/Url.hpp"
#include "engine/net/WebRequest.hpp"
#include "foundation/net/JsonToWWWFormConverter.hpp"
#include "foundation/net/NetworkConstant.hpp"

namespace ZemkoLib {

class RequestMethod {
 public:
  static constexpr const char* GET = "GET";
  static constexpr const char* POST = "POST";
  static constexpr const char* PUT = "PUT";
  static constexpr const char* HEAD = "HEAD";
};

// Settings shared by every exchange.
class CommunicationSettings {
 public:
  // Seconds before a request times out; tests shorten it.
  static inline int timeOutSeconds = 60;
};

template <class TUpload, class TResponse>
class BaseCommunication : public std::enable_shared_from_this<BaseCommunication<TUpload, TResponse>> {
 public:
  using SuccessCallback = std::function<void(const TResponse&)>;
  using ErrorCallback = std::function<void(const std::string&)>;

  BaseCommunication(const BaseCommunication&) = delete;
  BaseCommunication& operator=(const BaseCommunication&) = delete;
  virtual ~BaseCommunication() = default;

  // The exchange has ended, whatever the outcome.
  bool finished() const { return finished_; }
  // The answer passed the checks and was converted.
  bool success() const { return success_; }
  const std::string& fullURL() const { return fullURL_; }
  const std::string& requestMethod() const { return requestMethod_; }

  // Aborts a running exchange without calling either callback.
  void CancelCommunication() {
    if (finished_) return;
    Engine::Debug::LogFormat("Request aborted. \r\nurl={0}", Engine::UrlForLog(fullURL_));
    success_ = false;
    finished_ = true;
    request_.reset();  // destroying a running request aborts it
    keepAlive_.reset();
  }

 protected:
  explicit BaseCommunication(bool showLog) : showLog_(showLog) {}

  virtual std::string POST_CONTENT_TYPE() const = 0;
  virtual std::string BASE_ADDRESS() const = 0;
  virtual int TIME_OUT() const { return CommunicationSettings::timeOutSeconds; }
  virtual void OnRequestFinished();
  // Converts a checked answer; a failure goes through ProcessCommunicationError and gives nothing.
  virtual std::optional<TResponse> ConvertResponse(const std::string& responseString) = 0;
  virtual std::string ConvertUpload(const TUpload& uploadData) = 0;
  // An error text for a bad answer, or "" for a good one.
  virtual std::string CheckResponseError(const std::string& responseString) = 0;

  // Builds and sends the request. Called once by the factory of the concrete exchange, right after
  // construction (the virtual operations are not available inside a constructor).
  void Begin(const std::string& subURL, std::string method, const TUpload& uploadData,
             SuccessCallback successCallback, ErrorCallback netErrorCallback);

  void ProcessCommunicationError(const std::string& errorMessage);
  void LogRequestInfo() const;

 private:
  void RequestCompleted();
  void Release() { request_.reset(); }

  Engine::WebRequestPtr request_;
  SuccessCallback callbackMethod_;
  ErrorCallback netErrorCallbackMethod_;
  std::string uploadPayload_;
  std::string fullURL_;
  std::string requestMethod_;
  bool showLog_;
  bool finished_ = false;
  bool success_ = false;
  std::shared_ptr<BaseCommunication> keepAlive_;  // set while the request is pending
};

template <class TUpload, class TResponse>
void BaseCommunication<TUpload, TResponse>::Begin(const std::string& subURL, std::string method,
                                                  const TUpload& uploadData, SuccessCallback successCallback,
                                                  ErrorCallback netErrorCallback) {
  fullURL_ = BASE_ADDRESS() + subURL;
  uploadPayload_ = ConvertUpload(uploadData);
  requestMethod_ = std::move(method);
  netErrorCallbackMethod_ = std::move(netErrorCallback);

  if (requestMethod_ == RequestMethod::POST) {
    if (uploadPayload_.empty()) Engine::Debug::LogError("BaseCommunication Post nothing is not right.");
    request_ = Engine::WebRequest::Post(fullURL_, uploadPayload_, POST_CONTENT_TYPE());
  } else if (requestMethod_ == RequestMethod::GET) {
    request_ = Engine::WebRequest::Get(uploadPayload_.empty() ? fullURL_ : fullURL_ + "?" + uploadPayload_);
  } else if (requestMethod_ == RequestMethod::HEAD) {
    request_ = Engine::WebRequest::Head(fullURL_);
  } else {
    request_ = Engine::WebRequest::WithMethod(fullURL_, requestMethod_);  // neither body nor query
  }
  request_->SetTimeout(TIME_OUT());
  callbackMethod_ = std::move(successCallback);
  LogRequestInfo();

  keepAlive_ = this->shared_from_this();
  // The request belongs to this exchange, so its handler never outlives it.
  request_->completed += [this](Engine::WebRequest&) { RequestCompleted(); };
  request_->SendWebRequest();
}

template <class TUpload, class TResponse>
void BaseCommunication<TUpload, TResponse>::RequestCompleted() {
  const auto self = std::move(keepAlive_);  // the exchange ends with this handler
  OnRequestFinished();
}

template <class TUpload, class TResponse>
void BaseCommunication<TUpload, TResponse>::OnRequestFinished() {
  if (request_->result() != Engine::WebRequestResult::Success) {
    Engine::Debug::LogErrorFormat("BaseCommunication.OnRequestFinished(), responseCode={0} Error={1}",
                                  request_->responseCode(), request_->error());
    ProcessCommunicationError(request_->error());
    return;
  }
  const std::string answer = request_->text();
  if (showLog_) {
    if (NetworkConstant::SETTING_LOG_RESPONSE) {
      Engine::Debug::LogFormat("Request finished. url={0} \r\nresponseStr={1}", Engine::UrlForLog(request_->url()),
                               answer);
    } else {
      Engine::Debug::LogFormat("Request finished. url={0}", Engine::UrlForLog(request_->url()));
    }
  }
  if (const std::string error = CheckResponseError(answer); !error.empty()) {
    ProcessCommunicationError(error);
    return;
  }
  success_ = true;
  std::optional<TResponse> response = ConvertResponse(answer);
  if (success_ && response && callbackMethod_) {
    Engine::Guarded("BaseCommunication success callback", [&] { callbackMethod_(*response); });
  }
  finished_ = true;
  Release();
}

template <class TUpload, class TResponse>
void BaseCommunication<TUpload, TResponse>::ProcessCommunicationError(const std::string& errorMessage) {
  success_ = false;
  Engine::Debug::LogErrorFormat("BaseCommunication CommunicationDetection request.error={0}\r\n url={1}", errorMessage,
                                Engine::UrlForLog(request_ ? request_->url() : fullURL_));
  if (netErrorCallbackMethod_) {
    Engine::Guarded("BaseCommunication error callback", [&] { netErrorCallbackMethod_(errorMessage); });
  }
  finished_ = true;
  Release();
}

template <class TUpload, class TResponse>
void BaseCommunication<TUpload, TResponse>::LogRequestInfo() const {
  if (!showLog_) return;
  std::string line = Engine::Format("BaseCommunication Request=\r\n{0} {1} \r\nOriginal URL: {2} \r\n",
                                    request_->method(), Engine::UrlForLog(request_->url()),
                                    Engine::UrlForLog(fullURL_));
  if (!uploadPayload_.empty()) line += DescribeEncodedFormForLog(uploadPayload_);
  Engine::Debug::Log(line);
}

}  // namespace ZemkoLib
