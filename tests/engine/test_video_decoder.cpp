// The decoding core: addresses it accepts, stream info, frame order and orientation, the
// playback clock (pause, speed, seek, loop), audio, and bad input.
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <cmath>
#include <map>

#include "test_video_media.hpp"

using Engine::VideoDecoder;
using Engine::VideoPresentResult;
using namespace OrvantaVideoTest;

namespace {

constexpr double kDt = 1.0 / 24.0;

// Plays from the current position with a fixed step until the end (or maxSteps), collecting the
// index of every frame that became current and the hash of its planes.
struct Playback {
  std::vector<std::int64_t> frames;
  std::map<std::int64_t, std::uint64_t> hashes;
  int loopPoints = 0;
  int dropped = 0;
};

Playback PlayThrough(VideoDecoder& d, double dt, bool skipOnDrop, int maxSteps, bool stopAtEnd = true) {
  Playback p;
  Engine::VideoFrame frame;
  for (int i = 0; i < maxSteps; ++i) {
    VideoPresentResult r = d.Advance(dt, skipOnDrop, kFrameWait);
    if (r.frameChanged) {
      p.frames.push_back(d.currentFrame());
      if (d.TakeFrame(frame)) p.hashes[d.currentFrame()] = Hash(frame);
    }
    p.dropped += r.framesDropped;
    if (r.loopPointReached) ++p.loopPoints;
    if (stopAtEnd && d.atEnd()) break;
  }
  return p;
}

}  // namespace

TEST(VideoDecoderSource, OnlyHttpHttpsAndLocalFilesAreOpened) {
  struct Case {
    const char* url;
    bool accepted;
    const char* address;  // what FFmpeg gets
    bool network;
  };
  const Case cases[] = {
      {"/data/media/a.mp4", true, "file:/data/media/a.mp4", false},
      {"clips/a.mp4", true, "file:clips/a.mp4", false},
      {"file:///sdcard/My%20Clip.mp4", true, "file:/sdcard/My Clip.mp4", false},
      {"file://localhost/tmp/a.mp4", true, "file:/tmp/a.mp4", false},
      {"http://127.0.0.1:8080/v.mp4", true, "http://127.0.0.1:8080/v.mp4", true},
      {"HTTPS://cdn.example/v.mp4?sig=1", true, "HTTPS://cdn.example/v.mp4?sig=1", true},
      {"file://otherhost/share/a.mp4", false, "", false},
      {"ftp://example/a.mp4", false, "", false},
      {"rtmp://example/live", false, "", false},
      {"concat:a.mp4|b.mp4", false, "", false},
      // Not a scheme name: a local file of that name, never FFmpeg's "subfile" protocol.
      {"subfile,,start,0,end,9,,:/etc/passwd", true, "file:subfile,,start,0,end,9,,:/etc/passwd", false},
      {"data:video/mp4;base64,AAAA", false, "", false},
      {"", false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    VideoDecoder::Source src;
    std::string reason;
    ASSERT_EQ(VideoDecoder::ResolveSource(c.url, src, reason), c.accepted) << reason;
    if (!c.accepted) {
      EXPECT_FALSE(reason.empty());
      continue;
    }
    EXPECT_EQ(src.address, c.address);
    EXPECT_EQ(src.network, c.network);
    // Network media may never fall back on local files, local media never on the network.
    EXPECT_EQ(src.protocols.find("file") != std::string::npos, !c.network);
    EXPECT_EQ(src.protocols.find("http") != std::string::npos, c.network);
  }
}

TEST(VideoDecoder, ReportsStreamInfoAndPlaysEveryFrameOnceForEachContainer) {
  struct Case {
    const char* name;
    const char* options;
    const char* codec;
    bool exactCount;  // the container stores the frame count
  };
  const Case cases[] = {
      {"h264.mp4", "--size 96x48", "h264", true},
      {"vp9.webm", "--size 96x48 --codec vp9", "vp9", false},
      {"mpeg4.avi", "--size 96x48 --codec mpeg4", "mpeg4", true},
      {"mjpeg.mkv", "--size 96x48 --codec mjpeg", "mjpeg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = MakeClip(c.name, c.options);
    VideoDecoder d;
    ASSERT_EQ(OpenDecoder(d, path), "");
    const Engine::VideoInfo& info = d.info();
    EXPECT_EQ(info.width, 96);
    EXPECT_EQ(info.height, 48);
    EXPECT_NEAR(info.frameRate, 24.0, 1e-6);
    EXPECT_EQ(info.codec, c.codec);
    EXPECT_NEAR(info.duration, 1.0, 0.05);
    if (c.exactCount) EXPECT_EQ(info.frameCount, 24);
    else EXPECT_NEAR(static_cast<double>(info.frameCount), 24.0, 1.0);

    d.Play();
    Playback p = PlayThrough(d, kDt, /*skipOnDrop=*/false, 200);
    ASSERT_EQ(p.frames.size(), 24u);
    for (size_t i = 0; i < p.frames.size(); ++i) EXPECT_EQ(p.frames[i], static_cast<std::int64_t>(i));
    EXPECT_EQ(p.loopPoints, 1);
    EXPECT_TRUE(d.atEnd());
    EXPECT_FALSE(d.isPlaying());
    // More steps after the end change nothing.
    Playback after = PlayThrough(d, kDt, false, 10, false);
    EXPECT_TRUE(after.frames.empty());
    EXPECT_EQ(after.loopPoints, 0);
  }
}

TEST(VideoDecoder, FramesAreYuvPlanesWithTheBottomRowFirst) {
  VideoDecoder d;
  ASSERT_EQ(OpenDecoder(d, MakeTwoBandClip()), "");
  ASSERT_EQ(d.info().width, 64);
  ASSERT_EQ(d.info().height, 32);
  EXPECT_EQ(d.info().layout, Engine::VideoPlaneLayout::I420);
  EXPECT_EQ(d.info().colorSpace, Engine::VideoColorSpace::Bt601Limited);
  d.Play();
  ASSERT_TRUE(d.Advance(kDt, true, kFrameWait).frameChanged);
  Engine::VideoFrame frame;
  ASSERT_TRUE(d.TakeFrame(frame));
  ASSERT_EQ(frame.y.size(), 64u * 32u);
  ASSERT_EQ(frame.u.size(), 32u * 16u);
  ASSERT_EQ(frame.v.size(), 32u * 16u);
  EXPECT_TRUE(frame.uv.empty());
  // Blue at the bottom: low luma, high U; red at the top: higher luma, high V.
  EXPECT_NEAR(frame.y[4 * 64 + 32], 41, 6);
  EXPECT_NEAR(frame.y[27 * 64 + 32], 81, 6);
  EXPECT_GT(frame.u[2 * 32 + 16], 200);
  EXPECT_LT(frame.v[2 * 32 + 16], 140);
  EXPECT_GT(frame.v[13 * 32 + 16], 200);
  EXPECT_LT(frame.u[13 * 32 + 16], 140);
  // The explicit CPU conversion gives RGBA in the same row order.
  std::vector<std::uint8_t> px;
  ASSERT_TRUE(Engine::ConvertToRgba(frame, px));
  ASSERT_EQ(px.size(), 64u * 32u * 4u);
  auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * 64 + x) * 4]; };
  const std::uint8_t* bottom = at(32, 4);  // row 4 from the bottom: the blue band
  const std::uint8_t* top = at(32, 27);    // row 27 from the bottom: the red band
  EXPECT_LT(bottom[0], 40);
  EXPECT_GT(bottom[2], 200);
  EXPECT_GT(top[0], 200);
  EXPECT_LT(top[2], 40);
  EXPECT_EQ(bottom[3], 255);
  EXPECT_EQ(top[3], 255);
  // The frame is handed over once; a second take finds nothing new.
  EXPECT_FALSE(d.TakeFrame(frame));
}

TEST(VideoDecoder, SeekShowsExactlyTheFrameAskedForAlsoWhilePaused) {
  // A keyframe every 5 frames: most targets need decoding from an earlier keyframe.
  std::string path = MakeClip("gop5.mp4", "--size 64x32 --gop 5");
  VideoDecoder d;
  ASSERT_EQ(OpenDecoder(d, path), "");
  d.Play();
  Playback reference = PlayThrough(d, kDt, false, 200);
  ASSERT_EQ(reference.hashes.size(), 24u);

  for (std::int64_t target : {17, 3, 0, 23, 11, 12}) {
    SCOPED_TRACE(target);
    d.Pause();
    d.SeekToFrame(target);
    EXPECT_TRUE(d.seekPending());
    VideoPresentResult r = d.Advance(kDt, true, kFrameWait);
    EXPECT_TRUE(r.seekCompleted);
    ASSERT_TRUE(r.frameChanged);
    EXPECT_EQ(d.currentFrame(), target);
    EXPECT_NEAR(d.clock(), target / 24.0, 1e-6);
    Engine::VideoFrame frame;
    ASSERT_TRUE(d.TakeFrame(frame));
    EXPECT_EQ(Hash(frame), reference.hashes[target]);
    // Paused: the picture stays.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(d.Advance(kDt, true, kFrameWait).frameChanged);
    EXPECT_EQ(d.currentFrame(), target);
  }
  // Playing on from a seek continues with the next frames.
  d.SeekToFrame(20);
  d.Play();
  Playback rest = PlayThrough(d, kDt, false, 50);
  EXPECT_EQ(rest.frames, (std::vector<std::int64_t>{20, 21, 22, 23}));
  EXPECT_EQ(rest.loopPoints, 1);
}

TEST(VideoDecoder, PauseHoldsTheFrameAndPlayContinuesFromIt) {
  VideoDecoder d;
  ASSERT_EQ(OpenDecoder(d, MakeClip("plain.mp4", "--size 64x32")), "");
  d.Play();
  Playback first = PlayThrough(d, kDt, false, 6);
  ASSERT_EQ(first.frames.back(), 5);
  d.Pause();
  Playback paused = PlayThrough(d, kDt, false, 20);
  EXPECT_TRUE(paused.frames.empty());
  EXPECT_EQ(d.currentFrame(), 5);
  d.Play();
  Playback rest = PlayThrough(d, kDt, false, 3);
  EXPECT_EQ(rest.frames, (std::vector<std::int64_t>{6, 7, 8}));
}

TEST(VideoDecoder, PlayAfterTheEndStartsAgainFromFrameZero) {
  VideoDecoder d;
  ASSERT_EQ(OpenDecoder(d, MakeClip("plain.mp4", "--size 64x32")), "");
  d.Play();
  ASSERT_EQ(PlayThrough(d, kDt, false, 200).loopPoints, 1);
  d.Play();
  Playback again = PlayThrough(d, kDt, false, 200);
  ASSERT_FALSE(again.frames.empty());
  EXPECT_EQ(again.frames.front(), 0);
  EXPECT_EQ(again.frames.size(), 24u);
  EXPECT_EQ(again.loopPoints, 1);
}

TEST(VideoDecoder, LoopingWrapsSeamlesslyAndReportsEachLap) {
  VideoDecoder d;
  d.SetLooping(true);
  ASSERT_EQ(OpenDecoder(d, MakeClip("plain.mp4", "--size 64x32")), "");
  d.Play();
  Playback p = PlayThrough(d, kDt, false, 24 * 3 + 5);
  EXPECT_EQ(p.loopPoints, 3);
  ASSERT_EQ(p.frames.size(), 24u * 3 + 5);
  for (size_t i = 0; i < p.frames.size(); ++i) EXPECT_EQ(p.frames[i], static_cast<std::int64_t>(i % 24)) << i;
  EXPECT_TRUE(d.isPlaying());

  // Switched off during a lap: that lap is the last.
  d.SetLooping(false);
  Playback last = PlayThrough(d, kDt, false, 200);
  EXPECT_EQ(last.loopPoints, 1);
  EXPECT_EQ(last.frames.back(), 23);
  EXPECT_TRUE(d.atEnd());
}

TEST(VideoDecoder, SpeedAndSkipOnDropDecideWhichFramesAreShown) {
  struct Case {
    double speed;
    bool skipOnDrop;
    size_t shown;
    int dropped;
  };
  // At double speed every other frame is skipped when skipping is on (the last frame is shown, as
  // the end is reached); without skipping every frame is shown and playback takes longer.
  const Case cases[] = {{2.0, true, 13, 11}, {2.0, false, 24, 0}, {0.5, true, 24, 0}};
  std::string path = MakeClip("plain.mp4", "--size 64x32");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " skip " << c.skipOnDrop);
    VideoDecoder d;
    ASSERT_EQ(OpenDecoder(d, path), "");
    d.SetSpeed(c.speed);
    d.Play();
    Playback p = PlayThrough(d, kDt, c.skipOnDrop, 500);
    EXPECT_EQ(p.frames.size(), c.shown);
    EXPECT_EQ(p.dropped, c.dropped);
    EXPECT_EQ(p.frames.size() + p.dropped, 24u);
    EXPECT_TRUE(std::is_sorted(p.frames.begin(), p.frames.end()));
    EXPECT_EQ(p.frames.back(), 23);
    EXPECT_EQ(p.loopPoints, 1);
  }
}

TEST(VideoDecoder, DecodesTheAudioTrackToInterleavedFloat) {
  VideoDecoder d;
  ASSERT_EQ(OpenDecoder(d, MakeClip("audio.mp4", "--size 64x32 --audio")), "");
  ASSERT_TRUE(d.info().hasAudio);
  EXPECT_EQ(d.info().audioChannels, 2);
  EXPECT_EQ(d.info().audioSampleRate, 48000);
  d.Play();
  std::vector<float> all;
  std::vector<float> buf(1024 * 2);
  for (int i = 0; i < 30; ++i) {
    d.Advance(kDt, true, kFrameWait);
    int channels = 0;
    int n = d.ReadAudio(buf.data(), 1024, &channels);
    EXPECT_EQ(channels, 2);
    all.insert(all.end(), buf.begin(), buf.begin() + n * 2);
  }
  ASSERT_GT(all.size(), 48000u / 4);
  float peak = 0;
  for (float s : all) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.05f);  // the 440 Hz tone, not silence
  EXPECT_LE(peak, 1.01f);
}

TEST(VideoDecoder, BadInputFailsWithAReasonAndNeverHangs) {
  std::string good = MakeClip("plain.mp4", "--size 64x32");
  std::string bytes = ReadBytes(good);
  struct Case {
    std::string name;
    std::string url;
    std::string expected;  // part of the error text
  };
  const std::vector<Case> cases = {
      {"missing file", MediaPath("nothing-here.mp4"), "cannot open"},
      {"text file", WriteBytes("text.mp4", std::string(4000, 'x')), "cannot open"},
      {"header only", WriteBytes("cut.mp4", bytes.substr(0, 600)), "VideoPlayer"},
      {"empty file", WriteBytes("empty.mp4", ""), "cannot open"},
      {"audio only", [] {
         std::string out = MediaPath("tone.m4a");
         RunShell("ffmpeg -nostdin -y -f lavfi -i sine=duration=0.3 '" + out + "'");
         return out;
       }(), "unsupported"},
      {"other scheme", "ftp://127.0.0.1/a.mp4", "only http, https and local files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoDecoder d;
    std::string error = OpenDecoder(d, c.url);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(d.state(), VideoDecoder::State::Failed);
    d.Play();
    EXPECT_FALSE(d.Advance(kDt, true, 0.01).frameChanged);
  }
}

TEST(VideoDecoder, ATruncatedFilePlaysWhatItHasAndEnds) {
  std::string good = MakeClip("long.mp4", "--size 160x80 --duration 2 --gop 12");
  std::string bytes = ReadBytes(good);
  std::string cut = WriteBytes("long-cut.mp4", bytes.substr(0, bytes.size() * 6 / 10));
  VideoDecoder d;
  ASSERT_EQ(OpenDecoder(d, cut), "");
  ASSERT_EQ(d.info().frameCount, 48);  // the header still promises two seconds
  d.Play();
  Playback p = PlayThrough(d, kDt, false, 500);
  EXPECT_EQ(p.loopPoints, 1);
  ASSERT_FALSE(p.frames.empty());
  EXPECT_LT(p.frames.back(), 40);
  bool warned = false;
  Engine::VideoDecoderEvent ev;
  while (d.PollEvent(ev)) warned |= ev.type == Engine::VideoDecoderEventType::Warning;
  EXPECT_TRUE(warned);
}

TEST(VideoDecoder, LargerThanTheDeviceTextureIsUnsupported) {
  VideoDecoder::Options options;
  options.maxVideoSide = 64;
  VideoDecoder d(options);
  std::string error = OpenDecoder(d, MakeClip("wide.mp4", "--size 96x48"));
  EXPECT_NE(error.find("unsupported video resolution 96x48"), std::string::npos) << error;
}

// ---------------------------------------------------------------------------------------------
// Over HTTP on loopback

namespace {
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
}  // namespace

TEST(VideoDecoderHttp, PlaysAClipServedOverLoopback) {
  MediaServer server(ReadBytes(MakeClip("plain.mp4", "--size 64x32")));
  VideoDecoder d;
  ASSERT_EQ(OpenDecoder(d, server.Url("/clip.mp4")), "");
  EXPECT_EQ(d.info().frameCount, 24);
  d.Play();
  Playback p = PlayThrough(d, kDt, false, 200);
  EXPECT_EQ(p.frames.size(), 24u);
  EXPECT_EQ(p.loopPoints, 1);
}

TEST(VideoDecoderHttp, AServerErrorOrAStalledServerFailsTheMedium) {
  MediaServer server(ReadBytes(MakeClip("plain.mp4", "--size 64x32")));
  VideoDecoder::Options options;
  options.ioTimeoutSeconds = 0.5;
  struct Case {
    std::string url;
    std::string expected;
  };
  const Case cases[] = {
      {server.Url("/missing.mp4"), "cannot open"},
      {server.Url("/stall.mp4"), "timed out"},
      {"http://127.0.0.1:1/clip.mp4", "cannot open"},  // nobody listens there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    VideoDecoder d(options);
    std::string error = OpenDecoder(d, c.url);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST(VideoDecoderHttp, CloseReturnsWhileAnOpenIsBlockedOnTheNetwork) {
  MediaServer server(ReadBytes(MakeClip("plain.mp4", "--size 64x32")));
  VideoDecoder d;  // default time-out: far longer than this test waits
  d.Open(server.Url("/stall.mp4"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  d.Close();  // must not wait for the time-out
  EXPECT_EQ(d.state(), VideoDecoder::State::Closed);
}

TEST(VideoDecoderHttp, WhenTheDataRunsLateTheClockHoldsInsteadOfSkippingFrames) {
  MediaServer server(ReadBytes(MakeClip("gated.mp4", "--size 160x80 --gop 6")));
  VideoDecoder d;
  ASSERT_EQ(OpenDecoder(d, server.Url("/gated.mp4")), "");
  d.Play();
  std::vector<std::int64_t> frames;
  bool starved = false;
  int dropped = 0;
  for (int i = 0; i < 40; ++i) {  // more than the whole clip's time
    VideoPresentResult r = d.Advance(kDt, /*skipOnDrop=*/true, 0.02);
    if (r.frameChanged) frames.push_back(d.currentFrame());
    dropped += r.framesDropped;
    if (r.starved) {
      starved = true;
      EXPECT_LE(d.clock(), d.currentFrameTime() + kDt + 1e-9);
    }
  }
  EXPECT_TRUE(starved);
  ASSERT_FALSE(frames.empty());
  EXPECT_LT(frames.back(), 23);
  EXPECT_FALSE(d.atEnd());

  server.OpenGate();
  Playback rest = PlayThrough(d, kDt, true, 200);
  frames.insert(frames.end(), rest.frames.begin(), rest.frames.end());
  dropped += rest.dropped;
  ASSERT_EQ(frames.size(), 24u);
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], static_cast<std::int64_t>(i));
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(rest.loopPoints, 1);
}
