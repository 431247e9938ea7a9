#pragma once
// Video clips the video tests make at run time with tools/gen-media.sh (the ffmpeg command line),
// in a temporary folder that lives as long as the test program, and helpers that wait for the
// decoding thread without depending on how fast it is.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/video/VideoDecoder.hpp"
#include "engine/video/VideoPlayer.hpp"

#ifndef ORV_SOURCE_DIR
#define ORV_SOURCE_DIR "."
#endif

namespace OrvantaVideoTest {

namespace fs = std::filesystem;

class MediaFolder {
 public:
  static MediaFolder& Get() {
    static MediaFolder folder;
    return folder;
  }
  const fs::path& path() const { return path_; }
  ~MediaFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }

 private:
  MediaFolder() {
    std::string pattern = (fs::temp_directory_path() / "orv-video-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = mkdtemp(buf.data());
    path_ = made ? fs::path(made) : fs::temp_directory_path() / "orv-video";
    fs::create_directories(path_);
  }
  fs::path path_;
};

inline std::string MediaPath(const std::string& name) { return (MediaFolder::Get().path() / name).string(); }

inline bool RunShell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// tools/gen-media.sh clip <folder>/<name> <options>; the file is made once per test program.
inline std::string MakeClip(const std::string& name, const std::string& options = "") {
  std::string out = MediaPath(name);
  std::string script = std::string(ORV_SOURCE_DIR) + "/tools/gen-media.sh";
  EXPECT_TRUE(RunShell("bash '" + script + "' clip '" + out + "' " + options)) << "gen-media.sh failed for " << name;
  return out;
}

// A clip whose top half is red and bottom half blue (for the row order).
inline std::string MakeTwoBandClip() {
  std::string out = MediaPath("bands.mp4");
  if (!fs::exists(out)) {
    EXPECT_TRUE(RunShell("ffmpeg -nostdin -y -f lavfi -i 'color=c=red:s=64x16:r=24:d=0.5[a];color=c=blue:s=64x16:r=24:d=0.5[b];"
                    "[a][b]vstack' -c:v libx264 -pix_fmt yuv420p -crf 10 '" + out + "'"));
  }
  return out;
}

inline std::string WriteBytes(const std::string& name, const std::string& bytes) {
  std::string out = MediaPath(name);
  std::ofstream(out, std::ios::binary) << bytes;
  return out;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::uint64_t Hash(const std::vector<std::uint8_t>& bytes, std::uint64_t h = 1469598103934665603ull) {
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Every plane of a frame.
inline std::uint64_t Hash(const Engine::VideoFrame& f) { return Hash(f.uv, Hash(f.v, Hash(f.u, Hash(f.y)))); }

// Repeats step() until done() holds, sleeping a moment between tries; bounded by a generous wall
// time so that a hang fails the test instead of blocking it (nothing here asserts speed).
inline bool Eventually(const std::function<bool()>& done, const std::function<void()>& step = {},
                       double seconds = 30) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    if (step) step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Opens url and polls until the decoder reports; returns the error text, empty when it opened.
inline std::string OpenDecoder(Engine::VideoDecoder& d, const std::string& url) {
  d.Open(url);
  std::string error = "no answer from the decoder";
  Engine::VideoDecoderEvent ev;
  Eventually([&] {
    while (d.PollEvent(ev)) {
      if (ev.type == Engine::VideoDecoderEventType::Opened) {
        error.clear();
        return true;
      }
      if (ev.type == Engine::VideoDecoderEventType::Error) {
        error = ev.message;
        return true;
      }
    }
    return false;
  });
  return error;
}

// The players of these tests wait as long as it takes for a due frame (bounded), so a slow machine
// (sanitizers) shows exactly the frames a fast one does.
constexpr double kFrameWait = 20.0;

inline bool PrepareAndWait(Engine::VideoPlayer& p) {
  p.Prepare();
  bool failed = false;
  auto token = p.errorReceived.Subscribe([&](const std::string&) { failed = true; });
  bool ok = Eventually([&] { return p.isPrepared() || failed; }, [&] { p.Update(0); });
  p.errorReceived.Unsubscribe(token);
  return ok && p.isPrepared();
}

// Serves one clip on loopback: whole ("/clip.mp4"), stalling after a few bytes ("/stall.mp4"),
// held back after 60% until OpenGate() ("/gated.mp4"), or missing ("/missing.mp4").
class MediaServer {
 public:
  explicit MediaServer(std::string body) : body_(std::move(body)) {
    server_.Get("/clip.mp4", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(body_, "video/mp4");
    });
    // Sends the headers and a little of the body, then nothing until the server stops.
    server_.Get("/stall.mp4", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(body_.size(), "video/mp4", [this](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset == 0) {
          sink.write(body_.data(), 200);
          return true;
        }
        while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return false;
      });
    });
    // The first part of the body at once, the rest once OpenGate() is called.
    server_.Get("/gated.mp4", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(body_.size(), "video/mp4", [this](size_t offset, size_t, httplib::DataSink& sink) {
        const size_t part = body_.size() * 6 / 10;
        if (offset < part) {
          sink.write(body_.data() + offset, part - offset);
          return true;
        }
        std::unique_lock lk(gateMutex_);
        gateCv_.wait(lk, [this] { return gateOpen_ || stopping_; });
        if (stopping_) return false;
        sink.write(body_.data() + offset, body_.size() - offset);
        return true;
      });
    });
    server_.Get("/missing.mp4", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~MediaServer() {
    {
      std::lock_guard lk(gateMutex_);
      stopping_ = true;
    }
    gateCv_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void OpenGate() {
    {
      std::lock_guard lk(gateMutex_);
      gateOpen_ = true;
    }
    gateCv_.notify_all();
  }

 private:
  std::string body_;
  httplib::Server server_;
  std::atomic<bool> stopping_{false};
  std::mutex gateMutex_;
  std::condition_variable gateCv_;
  bool gateOpen_ = false;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace OrvantaVideoTest
