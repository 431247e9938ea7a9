// The network thread of the HTTP client (one libcurl multi handle driving every transfer) and the
// worker that decodes downloaded textures and clips. Neither thread logs (the log is main-thread
// only); what they learn travels to the main thread in the transfer's outcome.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "engine/media/ImageDecode.hpp"
#include "engine/net/Transfer.hpp"

#ifndef CURL_WRITEFUNC_ERROR
// Returning 0 for a non-empty chunk also makes libcurl fail the transfer, so it serves where the
// headers lack this constant.
#define CURL_WRITEFUNC_ERROR 0
#endif

namespace Engine::detail {

// The flag is tested and set under fileMutex_, so only the first call unlinks. A later call cannot
// delete a new file that has since taken the same path.
void Transfer::RemoveFile() {
  if (filePath.empty()) return;
  std::lock_guard lock(fileMutex_);
  if (fileRemoved_) return;
  fileRemoved_ = true;
  ::unlink(filePath.c_str());
}

namespace {

constexpr long kFileBufferSize = 512 * 1024;  // larger reads for file downloads, fewer writes
constexpr long kMaxRedirects = 32;
constexpr std::int64_t kReserveLimit = 64 * 1024 * 1024;  // an announced size only pre-sizes this much
constexpr const char* kUserAgent = "OrvantaPlayer/1.0";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// write may take only part of the data: if it accepts 600 of 1000 bytes, the next round sends the
// other 400. A call interrupted by a signal is repeated; other errors stop the loop with errno
// saved in err.
bool WriteAll(int fd, const char* data, size_t size, int& err) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t len = size * count;
  if (t->aborted.load(std::memory_order_relaxed)) return CURL_WRITEFUNC_ERROR;
  // Exceptions must not pass through libcurl's C frames, so a failed allocation becomes sinkError
  // plus an error return.
  try {
    // Runs on the first body chunk only, when the headers are in. An unknown length is reported as
    // -1 and leaves expected untouched.
    if (!t->sizeSeen) {
      t->sizeSeen = true;
      curl_off_t length = -1;
      if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
        t->expected.store(length, std::memory_order_relaxed);
        if (t->target != Transfer::Target::File && t->target != Transfer::Target::None)
          t->memory.reserve(static_cast<size_t>(std::min<std::int64_t>(length, kReserveLimit)));
      }
    }
    switch (t->target) {
      case Transfer::Target::File: {
        int err = 0;
        if (!WriteAll(t->fd, data, len, err)) {
          t->sinkError = "Cannot write the received data to " + t->filePath + ": " + std::strerror(err);
          return CURL_WRITEFUNC_ERROR;
        }
        break;
      }
      case Transfer::Target::None:
        break;
      default:
        t->memory.append(data, len);
        break;
    }
  } catch (const std::exception& e) {
    t->sinkError = std::string("Cannot store the received data: ") + e.what();
    return CURL_WRITEFUNC_ERROR;
  }
  t->received.fetch_add(len, std::memory_order_relaxed);
  return len;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t len = size * count;
  // The header data is not null-terminated and normally still carries its line ending, hence the
  // explicit length and the trim.
  std::string_view line = Trim(std::string_view(data, len));
  try {
    if (line.starts_with("HTTP/")) {
      // A new response (after a redirect or an interim 100): only the final one's headers count.
      t->statusLine = line;
      t->outcome.headers.clear();
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
      // Splits at the first colon only, so a time such as 12:30:00 in the value stays whole.
      std::string_view name = Trim(line.substr(0, colon));
      std::string_view value = Trim(line.substr(colon + 1));
      auto it = t->outcome.headers.find(name);
      if (it == t->outcome.headers.end()) {
        t->outcome.headers.emplace(std::string(name), std::string(value));
      } else {
        // Repeated headers are joined in order of arrival: values "a" and "b" become "a, b".
        it.value().append(", ").append(value);
      }
    }
  } catch (const std::exception&) {
    // A count other than len ends the transfer. sinkError is not set here, so Finish normally
    // reports a ConnectionError.
    return 0;
  }
  return len;
}

std::string DescribeCurlError(CURLcode rc, const char* detail) {
  const char* what;
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: what = "Cannot resolve destination host"; break;
    case CURLE_COULDNT_CONNECT: what = "Cannot connect to destination host"; break;
    case CURLE_OPERATION_TIMEDOUT: what = "Request timeout"; break;
    case CURLE_TOO_MANY_REDIRECTS: what = "Redirect limit exceeded"; break;
    case CURLE_UNSUPPORTED_PROTOCOL: what = "Unsupported protocol"; break;
    case CURLE_URL_MALFORMAT: what = "Malformed URL"; break;
    case CURLE_FILE_COULDNT_READ_FILE: what = "Cannot read the local file"; break;
    case CURLE_GOT_NOTHING: what = "Received no data in response"; break;
    case CURLE_PARTIAL_FILE: what = "The response ended before all of its data arrived"; break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: what = "Unable to complete SSL connection"; break;
    default: what = curl_easy_strerror(rc); break;
  }
  std::string text = what;
  if (detail && *detail) {
    std::string_view d = Trim(detail);
    text.append(" (").append(d).append(")");
  }
  return text;
}

// Owns the curl multi handle and both threads. A transfer moves from toStart_ through Start into
// running_, and Finish takes it out again. It then goes straight to done_, or, for a texture or
// clip received successfully, through decodeQueue_ and RunDecoder first. While the threads run,
// only the network thread touches the multi handle, apart from curl_multi_wakeup, which other
// threads may call.
class Worker {
 public:
  Worker() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    network_ = std::thread([this] { RunNetwork(); });
    decoder_ = std::thread([this] { RunDecoder(); });
  }

  // The network thread is joined first because Finish can still queue decoding work. The multi
  // handle goes last, after RunNetwork has released the easy handles attached to it.
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    curl_multi_wakeup(multi_);
    network_.join();
    {
      std::lock_guard lock(decodeMutex_);
      decodeStop_ = true;
    }
    decodeCv_.notify_all();
    decoder_.join();
    curl_multi_cleanup(multi_);
  }

  void Submit(std::shared_ptr<Transfer> t) {
    {
      std::lock_guard lock(mutex_);
      toStart_.push_back(std::move(t));
    }
    // Without the wakeup a new transfer could wait up to a second in curl_multi_poll. A wakeup
    // sent before the poll begins still counts, so the gap between swap and poll loses nothing.
    curl_multi_wakeup(multi_);
  }

  void Cancel(std::shared_ptr<Transfer> t) {
    {
      std::lock_guard lock(mutex_);
      toCancel_.push_back(std::move(t));
    }
    curl_multi_wakeup(multi_);
  }

  void TakeCompleted(std::vector<std::shared_ptr<Transfer>>& out) {
    std::lock_guard lock(doneMutex_);
    for (auto& t : done_) out.push_back(std::move(t));
    done_.clear();
  }

 private:
  void RunNetwork() {
    std::vector<std::shared_ptr<Transfer>> start, cancel;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stop_) break;
        // Swapping the lists out keeps the lock short: Submit and Cancel do not wait while curl
        // works.
        start.swap(toStart_);
        cancel.swap(toCancel_);
      }
      for (auto& t : start) Start(t);
      // Cancels come after starts, so a transfer submitted and cancelled in the same round is
      // already in running_ when Stop looks for it.
      for (auto& t : cancel) Stop(*t);
      start.clear();
      cancel.clear();

      int active = 0;
      curl_multi_perform(multi_, &active);
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURLcode rc = msg->data.result;  // msg is gone once its handle is removed
        Transfer* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        Finish(raw, rc);
      }
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }

    // Shutting down: what still runs is dropped, partial files go.
    std::lock_guard lock(mutex_);
    // These never reached Start, so there is no curl handle to release, only a file to close and
    // remove.
    for (auto& t : toStart_) Drop(*t);
    for (auto& [raw, t] : running_) {
      Release(*t);
      Drop(*t);
    }
    running_.clear();
  }

  void Start(const std::shared_ptr<Transfer>& t) {
    if (t->aborted.load()) {
      Drop(*t);
      return;
    }
    CURL* e = curl_easy_init();
    if (!e) {
      t->outcome.result = WebRequestResult::ConnectionError;
      t->outcome.error = "Cannot create a transfer";
      CloseFile(*t);
      t->RemoveFile();
      PushDone(t);
      return;
    }
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, t->transportUrl.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    // Keeps libcurl from using signals for timeouts, which affect the whole process and do not
    // suit a worker thread.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A file URL may be requested directly but not reached through a redirect.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    // 30 seconds becomes 30000 ms; zero or less sets no overall limit.
    if (t->timeoutSeconds > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t->timeoutSeconds * 1000L);
    if (t->target == Transfer::Target::File) curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kFileBufferSize);

    if (t->method == "HEAD") {
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (t->method == "POST") {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      // The explicit size lets the body contain zero bytes. libcurl does not copy POSTFIELDS data,
      // so body must stay unchanged until Release.
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data());
    } else {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
      if (t->method != "GET") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t->method.c_str());
    }
    // libcurl keeps a pointer to this list, not a copy, so it has to live until Release has
    // cleaned up the handle.
    for (const auto& line : t->headerLines) t->headerList = curl_slist_append(t->headerList, line.c_str());
    if (t->headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

    curl_multi_add_handle(multi_, e);
    // The map's reference keeps the transfer alive while curl holds raw pointers to it. The key
    // equals the CURLOPT_PRIVATE pointer, which is how Finish finds the entry.
    running_.emplace(t.get(), t);
  }

  // A transfer the main thread gave up: stopped without a completion.
  void Stop(Transfer& t) {
    auto it = running_.find(&t);
    if (it != running_.end()) {
      auto keep = std::move(it->second);
      running_.erase(it);
      Release(*keep);
    }
    // Also reached when the transfer has already left running_, so a file completed just before
    // the cancel is removed too.
    Drop(t);
  }

  void Finish(Transfer* raw, CURLcode rc) {
    auto it = running_.find(raw);
    if (it == running_.end()) return;
    std::shared_ptr<Transfer> t = std::move(it->second);
    running_.erase(it);

    WebOutcome& o = t->outcome;
    // The response code must be read before Release, which destroys the easy handle.
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &o.responseCode);
    Release(*t);
    o.bytes = t->received.load();
    if (t->aborted.load()) {
      Drop(*t);
      return;
    }

    // curl counts an HTTP error page as a successful transfer, so the status is tested separately:
    // 404 gives ProtocolError with the status line as its text. A file URL has response code 0 and
    // counts as Success.
    if (rc == CURLE_OK && o.responseCode >= 400) {
      o.result = WebRequestResult::ProtocolError;
      o.error = t->statusLine.empty() ? "HTTP/1.1 " + std::to_string(o.responseCode) : t->statusLine;
    } else if (rc == CURLE_OK) {
      o.result = WebRequestResult::Success;
    } else if (!t->sinkError.empty()) {
      // Tested before the general case because a failing callback also makes rc an error, and
      // sinkError holds the actual cause.
      o.result = WebRequestResult::DataProcessingError;
      o.error = t->sinkError;
    } else {
      o.result = WebRequestResult::ConnectionError;
      o.error = DescribeCurlError(rc, t->errorBuffer);
    }
    if (t->fd >= 0) {
      // close can report a write error that was delayed until now, so it may turn a success into a
      // failure. errno is saved before other calls can change it.
      int closed = ::close(t->fd);
      int err = errno;
      t->fd = -1;
      if (closed != 0 && o.result == WebRequestResult::Success) {
        o.result = WebRequestResult::DataProcessingError;
        o.error = "Cannot write the received data to " + t->filePath + ": " + std::strerror(err);
      }
    }
    // Covers HTTP errors as well: the body of a 404 has been written to the file by now and must
    // not pass for the download.
    if (t->target == Transfer::Target::File && o.result != WebRequestResult::Success) t->RemoveFile();

    const bool decode = t->target == Transfer::Target::Texture || t->target == Transfer::Target::AudioClip;
    if (decode && o.result == WebRequestResult::Success) {
      {
        std::lock_guard lock(decodeMutex_);
        decodeQueue_.push_back(std::move(t));
      }
      decodeCv_.notify_one();
      // The decoder may already own the transfer here, so neither t nor o may be used after the
      // push.
      return;
    }
    // A texture or clip request that failed also ends here, handing over its raw body undecoded.
    o.body = std::move(t->memory);
    PushDone(std::move(t));
  }

  void RunDecoder() {
    for (;;) {
      std::shared_ptr<Transfer> t;
      {
        std::unique_lock lock(decodeMutex_);
        // The predicate covers both spurious wakeups and work queued before the wait began.
        // Stopping wins over waiting work, so anything still in the queue is left undecoded.
        decodeCv_.wait(lock, [&] { return decodeStop_ || !decodeQueue_.empty(); });
        if (decodeStop_) return;
        t = std::move(decodeQueue_.front());
        decodeQueue_.pop_front();
      }
      if (t->aborted.load()) continue;  // the main thread has reported the abort already
      Decode(*t);
      PushDone(std::move(t));
    }
  }

  static void Decode(Transfer& t) {
    WebOutcome& o = t.outcome;
    std::string why;
    try {
      if (t.target == Transfer::Target::Texture) {
        o.texture = DecodeImage(t.memory, &why);
        if (o.texture) o.texture->name = t.assetName;
      } else {
        o.audioClip = DecodeAudio(t.memory, t.audioType, &why);
        if (o.audioClip) o.audioClip->name = t.assetName;
      }
    } catch (const std::exception& e) {
      // An exception leaving the thread function would terminate the program. Both results are
      // reset so that the check below reports a failure.
      o.texture.reset();
      o.audioClip.reset();
      why = std::string("Cannot decode the received data: ") + e.what();
    }
    if (!o.texture && !o.audioClip) {
      o.result = WebRequestResult::DataProcessingError;
      o.error = why;
    }
    // Swapping with an empty string frees the encoded bytes now; clear() could keep the capacity
    // while the transfer waits in done_.
    std::string().swap(t.memory);
  }

  // The order matters: the handle leaves the multi handle, is cleaned up, and only then is the
  // header list it points to freed. Nulling both pointers makes a second call do nothing.
  void Release(Transfer& t) {
    if (t.easy) {
      curl_multi_remove_handle(multi_, t.easy);
      curl_easy_cleanup(t.easy);
      t.easy = nullptr;
    }
    if (t.headerList) {
      curl_slist_free_all(t.headerList);
      t.headerList = nullptr;
    }
  }

  static void CloseFile(Transfer& t) {
    if (t.fd >= 0) {
      ::close(t.fd);
      // Marks the descriptor as closed; closing the same number again could hit an unrelated file
      // that has since been given it.
      t.fd = -1;
    }
  }

  static void Drop(Transfer& t) {
    CloseFile(t);
    t.RemoveFile();
  }

  void PushDone(std::shared_ptr<Transfer> t) {
    std::lock_guard lock(doneMutex_);
    done_.push_back(std::move(t));
  }

  CURLM* multi_ = nullptr;
  std::thread network_, decoder_;

  std::mutex mutex_;
  bool stop_ = false;
  std::vector<std::shared_ptr<Transfer>> toStart_, toCancel_;
  std::unordered_map<Transfer*, std::shared_ptr<Transfer>> running_;  // network thread only

  std::mutex decodeMutex_;
  std::condition_variable decodeCv_;
  std::deque<std::shared_ptr<Transfer>> decodeQueue_;
  bool decodeStop_ = false;

  std::mutex doneMutex_;
  std::vector<std::shared_ptr<Transfer>> done_;
};

// Guards the creation, use and deletion of gWorker, so a call from another thread cannot reach a
// worker that is being destroyed.
std::mutex gWorkerMutex;
Worker* gWorker = nullptr;
bool gShutDown = false;

// Stops the threads when the program exits, before the libraries they use go away.
struct WorkerShutdown {
  ~WorkerShutdown() {
    std::lock_guard lock(gWorkerMutex);
    // The lock is held while ~Worker joins both threads, so neither thread may ever take
    // gWorkerMutex or the exit would hang.
    delete gWorker;
    gWorker = nullptr;
    gShutDown = true;
  }
} gWorkerShutdown;

}  // namespace

bool SubmitTransfer(std::shared_ptr<Transfer> transfer) {
  std::lock_guard lock(gWorkerMutex);
  // After shutdown no new worker is made; false tells the caller that the transfer was not queued
  // and will not complete.
  if (gShutDown) return false;
  if (!gWorker) gWorker = new Worker();
  gWorker->Submit(std::move(transfer));
  return true;
}

void CancelTransfer(std::shared_ptr<Transfer> transfer) {
  std::lock_guard lock(gWorkerMutex);
  // Cancelling does not set aborted. The decoder looks only at that flag, so without it a transfer
  // already queued for decoding still completes.
  if (gWorker) gWorker->Cancel(std::move(transfer));
}

void TakeCompletedTransfers(std::vector<std::shared_ptr<Transfer>>& out) {
  std::lock_guard lock(gWorkerMutex);
  if (gWorker) gWorker->TakeCompleted(out);
}

}  // namespace Engine::detail
