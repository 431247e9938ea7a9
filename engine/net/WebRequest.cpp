// The main-thread half of the HTTP client: request set-up, the registry of running requests and
// PollAll(), which hands progress and completions to them.
#include "engine/net/WebRequest.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "engine/Log.hpp"
#include "engine/net/Transfer.hpp"

namespace Engine {
namespace {

struct MainState {
  std::vector<WebRequest*> active;           // sent, completion not delivered yet
  std::vector<std::function<void()>> posts;  // run by the next PollAll()
  bool polling = false;
};

// Never destroyed: requests held by other static objects may still unregister at exit.
MainState& Main() {
  static auto* state = new MainState();
  return *state;
}

constexpr char kHex[] = "0123456789ABCDEF";

void AppendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

// Spaces, control characters and non-ASCII bytes are not valid in a URL; they are sent escaped, as
// a browser does. Everything else (including existing escapes) goes as it is.
std::string EscapeUnsafeUrlBytes(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7F) {
      AppendEscaped(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string EscapePath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

// The file a "file://" URL names. The player writes these URLs as "file://" + path without escaping;
// a URL whose path does not exist as written is read as an escaped URI path.
bool LocalPathOfFileUrl(std::string_view url, std::string& path, std::string& error) {
  std::string_view rest = url.substr(std::strlen("file://"));
  if (rest.starts_with("localhost/")) rest.remove_prefix(std::strlen("localhost"));
  if (rest.empty() || rest.front() != '/') {
    error = "Only absolute local file URLs (file:///path) are accepted";
    return false;
  }
  path.assign(rest);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    std::string decoded = PercentDecode(rest);
    if (decoded != path && std::filesystem::exists(decoded, ec)) path = std::move(decoded);
  }
  return true;
}

// Names a decoded texture or clip after the last path segment of its URL, without the extension.
std::string AssetNameOfUrl(std::string_view url) {
  std::string_view path = url.substr(0, url.find_first_of("?#"));
  size_t slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = last.rfind('.');
  if (dot != std::string_view::npos && dot > 0) last = last.substr(0, dot);
  return PercentDecode(last);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const char* WebRequestResultName(WebRequestResult result) {
  switch (result) {
    case WebRequestResult::InProgress: return "InProgress";
    case WebRequestResult::Success: return "Success";
    case WebRequestResult::ConnectionError: return "ConnectionError";
    case WebRequestResult::ProtocolError: return "ProtocolError";
    case WebRequestResult::DataProcessingError: return "DataProcessingError";
  }
  return "InProgress";
}

size_t HeaderNameHash::operator()(std::string_view name) const noexcept {
  size_t h = 1469598103934665603ull;
  for (char c : name) h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
  return h;
}

bool HeaderNameEqual::operator()(std::string_view a, std::string_view b) const noexcept {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

namespace detail {
void PostToNextPoll(std::function<void()> fn) { Main().posts.push_back(std::move(fn)); }
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Creation and set-up

WebRequest::WebRequest(std::string url, std::string method) : url_(std::move(url)), method_(std::move(method)) {}

WebRequestPtr WebRequest::Get(std::string url) { return WebRequestPtr(new WebRequest(std::move(url), "GET")); }

WebRequestPtr WebRequest::Head(std::string url) {
  WebRequestPtr r(new WebRequest(std::move(url), "HEAD"));
  r->target_ = DownloadTarget::None;
  return r;
}

WebRequestPtr WebRequest::PostForm(std::string url, const FormFields& fields) {
  return Post(std::move(url), EncodeForm(fields), "application/x-www-form-urlencoded");
}

WebRequestPtr WebRequest::Post(std::string url, std::string body, std::string contentType) {
  WebRequestPtr r(new WebRequest(std::move(url), "POST"));
  r->requestBody_ = std::move(body);
  r->SetRequestHeader("Content-Type", std::move(contentType));
  return r;
}

WebRequestPtr WebRequest::GetTexture(std::string url) {
  WebRequestPtr r = Get(std::move(url));
  r->DownloadToTexture();
  return r;
}

WebRequestPtr WebRequest::GetAudioClip(std::string url, AudioType type) {
  WebRequestPtr r = Get(std::move(url));
  r->DownloadToAudioClip(type);
  return r;
}

WebRequestPtr WebRequest::GetFile(std::string url, std::string path) {
  WebRequestPtr r = Get(std::move(url));
  r->DownloadToFile(std::move(path));
  return r;
}

WebRequestPtr WebRequest::WithMethod(std::string url, std::string method) {
  return WebRequestPtr(new WebRequest(std::move(url), std::move(method)));
}

void WebRequest::RequireNotSent(const char* what) const {
  if (state_ != State::Created) throw std::logic_error(std::string("WebRequest.") + what + ": the request was sent already");
}

void WebRequest::DownloadToMemory() {
  RequireNotSent("DownloadToMemory");
  target_ = DownloadTarget::Memory;
}

void WebRequest::DownloadToFile(std::string path) {
  RequireNotSent("DownloadToFile");
  if (path.empty()) throw std::invalid_argument("WebRequest.DownloadToFile: empty path");
  target_ = DownloadTarget::File;
  filePath_ = std::move(path);
}

void WebRequest::DownloadToTexture() {
  RequireNotSent("DownloadToTexture");
  target_ = DownloadTarget::Texture;
}

void WebRequest::DownloadToAudioClip(AudioType type) {
  RequireNotSent("DownloadToAudioClip");
  target_ = DownloadTarget::AudioClip;
  audioType_ = type;
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
  RequireNotSent("SetRequestHeader");
  auto same = [&](const auto& h) { return HeaderNameEqual{}(h.first, name); };
  std::erase_if(requestHeaders_, same);
  requestHeaders_.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetTimeout(int seconds) {
  RequireNotSent("SetTimeout");
  timeoutSeconds_ = std::max(0, seconds);
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
  auto it = responseHeaders_.find(name);
  if (it == responseHeaders_.end()) return std::nullopt;
  return it->second;
}

// ---------------------------------------------------------------------------------------------
// Sending, aborting, destruction

void WebRequest::SendWebRequest() {
  RequireNotSent("SendWebRequest");
  state_ = State::Sent;
  Main().active.push_back(this);

  auto t = std::make_shared<detail::Transfer>();
  t->url = url_;
  t->method = method_;
  t->body = requestBody_;
  t->timeoutSeconds = timeoutSeconds_;
  t->target = target_;
  t->audioType = audioType_;
  t->assetName = AssetNameOfUrl(url_);
  t->owner = this;
  transfer_ = t;

  const std::string scheme = UrlScheme(url_);
  const bool http = scheme == "http" || scheme == "https";
  if (!http && scheme != "file") {
    FailLater(Result::ConnectionError,
              (scheme.empty() ? std::string("URL without a scheme") : "URL scheme \"" + scheme + "\"") +
                  " not accepted: only http, https and file:// URLs are opened");
    return;
  }
  if (!std::string_view(url_).substr(scheme.size()).starts_with("://")) {
    FailLater(Result::ConnectionError, "Malformed URL: \"" + scheme + ":\" must be followed by \"//\"");
    return;
  }
  // The method goes into the request line as it stands: letters, digits and the token marks only.
  const bool tokenMethod = !method_.empty() && std::all_of(method_.begin(), method_.end(), [](unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
  });
  if (!tokenMethod) {
    FailLater(Result::ConnectionError, "Invalid request method");
    return;
  }
  if (http) {
    t->transportUrl = EscapeUnsafeUrlBytes(url_);
  } else {
    if (method_ != "GET" && method_ != "HEAD") {
      FailLater(Result::ConnectionError, "A local file URL serves only GET and HEAD requests");
      return;
    }
    std::string path, why;
    if (!LocalPathOfFileUrl(url_, path, why)) {
      FailLater(Result::ConnectionError, why);
      return;
    }
    t->transportUrl = "file://" + EscapePath(path);
  }

  for (const auto& [name, value] : requestHeaders_) {
    // libcurl sends "Name;" as an empty header and drops "Name:" (removing its default).
    t->headerLines.push_back(value.empty() ? name + (HeaderNameEqual{}(name, "Content-Type") ? ":" : ";")
                                           : name + ": " + value);
  }
  if (method_ == "POST") t->headerLines.emplace_back("Expect:");  // no waiting for "100 Continue"
  // Other methods carry no body, and say so: servers refuse a PUT or DELETE without a length.
  if (method_ != "GET" && method_ != "HEAD" && method_ != "POST") t->headerLines.emplace_back("Content-Length: 0");

  if (target_ == DownloadTarget::File) {
    t->filePath = filePath_;
    t->fd = ::open(filePath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (t->fd < 0) {
      FailLater(Result::DataProcessingError, "Cannot create the file " + filePath_ + ": " + std::strerror(errno));
      t->filePath.clear();  // not ours to remove
      return;
    }
  }

  if (!detail::SubmitTransfer(t)) {
    if (t->fd >= 0) ::close(t->fd);
    t->fd = -1;
    t->RemoveFile();
    FailLater(Result::ConnectionError, "The network is shut down");
  }
}

void WebRequest::FailLater(Result result, std::string error) {
  detail::WebOutcome outcome;
  outcome.result = result;
  outcome.error = std::move(error);
  std::weak_ptr<char> life = life_;
  detail::PostToNextPoll([this, life, outcome = std::move(outcome)]() mutable {
    if (!life.expired()) Deliver(std::move(outcome));
  });
}

void WebRequest::CancelTransfer() {
  if (!transfer_) return;
  transfer_->aborted.store(true);
  transfer_->RemoveFile();
  detail::CancelTransfer(transfer_);
}

void WebRequest::Abort() {
  if (state_ != State::Sent || aborted_) return;
  aborted_ = true;
  CancelTransfer();
  detail::WebOutcome outcome;
  outcome.result = Result::ConnectionError;
  outcome.error = "Request aborted";
  outcome.bytes = downloadedBytes_;
  std::weak_ptr<char> life = life_;
  detail::PostToNextPoll([this, life, outcome = std::move(outcome)]() mutable {
    if (!life.expired()) Deliver(std::move(outcome));
  });
}

WebRequest::~WebRequest() {
  if (state_ == State::Sent) {
    if (transfer_) {
      transfer_->owner = nullptr;
      if (!aborted_) CancelTransfer();
    }
    std::erase(Main().active, this);
  }
  completed.Clear();  // handlers still queued in a raise in progress are skipped
  life_.reset();
}

// ---------------------------------------------------------------------------------------------
// Delivery on the main thread

void WebRequest::UpdateProgress() {
  if (!transfer_ || aborted_) return;
  downloadedBytes_ = transfer_->received.load(std::memory_order_relaxed);
  const std::int64_t expected = transfer_->expected.load(std::memory_order_relaxed);
  downloadProgress_ =
      expected > 0 ? std::min(1.f, static_cast<float>(static_cast<double>(downloadedBytes_) / expected)) : 0.f;
}

void WebRequest::Deliver(detail::WebOutcome outcome) {
  if (state_ != State::Sent) return;
  state_ = State::Done;
  std::erase(Main().active, this);

  result_ = outcome.result;
  responseCode_ = outcome.responseCode;
  error_ = std::move(outcome.error);
  responseHeaders_ = std::move(outcome.headers);
  body_ = std::move(outcome.body);
  texture_ = std::move(outcome.texture);
  audioClip_ = std::move(outcome.audioClip);
  downloadedBytes_ = outcome.bytes;
  if (result_ == Result::Success) downloadProgress_ = 1.f;
  transfer_.reset();

  if (result_ != Result::Success && !aborted_) {
    Debug::LogWarning(Format("WebRequest {0} {1} failed ({2}): {3}", method_, UrlForLog(url_),
                             WebRequestResultName(result_), error_));
  }

  std::weak_ptr<char> life = life_;
  completed.Raise(*this);
  if (life.expired()) return;  // a handler destroyed the request
  completed.Clear();           // raised once; also frees what the handlers captured
}

void WebRequest::PollAll() {
  MainState& m = Main();
  if (m.polling) return;  // called from a completion handler
  m.polling = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{m.polling};

  std::vector<std::shared_ptr<detail::Transfer>> completedTransfers;
  detail::TakeCompletedTransfers(completedTransfers);
  std::vector<std::function<void()>> posts = std::exchange(m.posts, {});

  for (WebRequest* r : m.active) r->UpdateProgress();

  // Handlers may destroy any request or start new ones: a destroyed request has cleared its
  // transfer's owner, a new one completes in a later PollAll().
  for (auto& t : completedTransfers) {
    WebRequest* owner = t->owner;
    if (!owner || owner->aborted_ || owner->transfer_ != t) continue;
    owner->Deliver(std::move(t->outcome));
  }
  for (auto& fn : posts) Guarded("WebRequest.PollAll", fn);
}

}  // namespace Engine
