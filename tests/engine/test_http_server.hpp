#pragma once
// A small HTTP server on 127.0.0.1 (a free port) for the HTTP client's tests.
//
//   GET  /text               "hello, world"
//   GET  /status/<code>      that status, body "status <code>"
//   GET  /bytes/<n>          n bytes of the test pattern (HEAD gives the size only)
//   GET  /blob/<name>        a body stored with Put()
//   GET  /gated/<n>          n pattern bytes: the first half, then the rest once Open() is called
//   GET  /stall              announces 1000 bytes, sends 100 and then nothing until the server stops
//   GET  /truncated          announces 1000 bytes, sends 500 and closes the connection
//   GET  /redirect           302 to /text
//   GET  /redirect-to-file   302 to a file:// URL
//   GET  /header/<name>      the value of that request header
//   POST /echo               "<content type>\n<body>"
//   POST /form               the decoded form fields, one "name=value" a line, in the order sent
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "test_media_samples.hpp"

namespace OrvantaTest {

class TestHttpServer {
 public:
  TestHttpServer() {
    server_.set_keep_alive_max_count(1);  // no idle connections for stop() to wait on
    server_.set_logger([this](const httplib::Request&, const httplib::Response&) { ++requests_; });
    Routes();
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind a port on 127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is only heard once the server runs.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  ~TestHttpServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
    server_.stop();
    thread_.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }
  // Requests answered so far.
  int requests() const { return requests_.load(); }

  void Put(const std::string& name, std::string body, std::string contentType = "application/octet-stream") {
    std::lock_guard lock(mutex_);
    blobs_[name] = {std::move(body), std::move(contentType)};
  }
  // Lets /gated requests send their second half.
  void Open() {
    {
      std::lock_guard lock(mutex_);
      gateOpen_ = true;
    }
    cv_.notify_all();
  }

 private:
  struct Blob {
    std::string body, contentType;
  };

  // Waits until the condition holds or the server stops; false when it stops.
  template <class Pred>
  bool WaitFor(Pred pred) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return stopping_ || pred(); });
    return !stopping_;
  }

  static bool SendPattern(httplib::DataSink& sink, size_t from, size_t to) {
    std::string chunk;
    for (size_t at = from; at < to;) {
      size_t n = std::min<size_t>(64 * 1024, to - at);
      chunk.resize(n);
      for (size_t i = 0; i < n; ++i) chunk[i] = static_cast<char>(PatternByte(at + i));
      if (!sink.write(chunk.data(), n)) return false;
      at += n;
    }
    return true;
  }

  void Routes() {
    using httplib::Request;
    using httplib::Response;
    server_.Get("/text", [](const Request&, Response& res) { res.set_content("hello, world", "text/plain"); });
    server_.Get(R"(/status/(\d+))", [](const Request& req, Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("status " + std::string(req.matches[1]), "text/plain");
    });
    server_.Get(R"(/bytes/(\d+))", [](const Request& req, Response& res) {
      const size_t size = std::stoull(req.matches[1]);
      res.set_content_provider(size, "application/octet-stream",
                               [](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return SendPattern(sink, offset, offset + length);
                               });
    });
    server_.Get(R"(/blob/(.+))", [this](const Request& req, Response& res) {
      std::lock_guard lock(mutex_);
      auto it = blobs_.find(req.matches[1]);
      if (it == blobs_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second.body, it->second.contentType.c_str());
    });
    server_.Get(R"(/gated/(\d+))", [this](const Request& req, Response& res) {
      const size_t size = std::stoull(req.matches[1]);
      res.set_content_provider(size, "application/octet-stream",
                               [this, size](size_t offset, size_t length, httplib::DataSink& sink) {
                                 const size_t half = size / 2;
                                 if (offset < half) return SendPattern(sink, offset, half);
                                 if (!WaitFor([this] { return gateOpen_; })) return false;
                                 return SendPattern(sink, offset, offset + length);
                               });
    });
    server_.Get("/stall", [this](const Request&, Response& res) {
      res.set_content_provider(1000, "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) return SendPattern(sink, 0, 100);
                                 WaitFor([] { return false; });
                                 return false;
                               });
    });
    server_.Get("/truncated", [](const Request&, Response& res) {
      res.set_content_provider(1000, "application/octet-stream",
                               [](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) return SendPattern(sink, 0, 500);
                                 return false;
                               });
    });
    server_.Get("/redirect", [](const Request&, Response& res) { res.set_redirect("/text"); });
    server_.Get("/redirect-to-file", [](const Request&, Response& res) { res.set_redirect("file:///etc/hostname"); });
    server_.Get(R"(/header/(.+))", [](const Request& req, Response& res) {
      res.set_content(req.get_header_value(req.matches[1]), "text/plain");
    });
    server_.Post("/echo", [](const Request& req, Response& res) {
      res.set_content(req.get_header_value("Content-Type") + "\n" + req.body, "text/plain");
    });
    server_.Post("/form", [](const Request& req, Response& res) {
      // Decoded by the server's own parser, in the order of the body.
      std::string out;
      for (const auto& piece : Split(req.body)) {
        auto eq = piece.find('=');
        std::string name = httplib::detail::decode_url(piece.substr(0, eq), true);
        std::string value = eq == std::string::npos ? "" : httplib::detail::decode_url(piece.substr(eq + 1), true);
        out += name + "=" + value + "\n";
      }
      res.set_content(out, "text/plain");
    });
  }

  static std::vector<std::string> Split(const std::string& body) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= body.size() && !body.empty()) {
      size_t amp = body.find('&', start);
      parts.push_back(body.substr(start, amp == std::string::npos ? std::string::npos : amp - start));
      if (amp == std::string::npos) break;
      start = amp + 1;
    }
    return parts;
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> requests_{0};

  std::mutex mutex_;
  std::condition_variable cv_;
  bool stopping_ = false;
  bool gateOpen_ = false;
  std::map<std::string, Blob> blobs_;
};

}  // namespace OrvantaTest
