// The decoding core: addresses it accepts, stream info, frame order and orientation, the
// playback clock (pause, speed, seek, loop), audio, and bad input.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>

#include "test_video_media.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

using Engine::VideoDecoder;
using Engine::VideoPresentResult;
using namespace OrvantaVideoTest;

namespace {

// One frame's time at 24 frames a second, the rate the clips are expected to report. At speed 1 a
// step of this length makes one new frame due, so the tests can count steps as frames.
constexpr double kDt = 1.0 / 24.0;

// Plays from the current position with a fixed step until the end (or maxSteps), collecting the
// index of every frame that became current and the hash of its planes.
struct Playback {
  std::vector<std::int64_t> frames;
  // Keyed by frame index, so a frame shown again on a later lap overwrites its earlier entry. The
  // map can therefore be smaller than the frames list, which keeps repeats.
  std::map<std::int64_t, std::uint64_t> hashes;
  int loopPoints = 0;
  // The sum of what each step reported as skipped, kept apart from the frames that were shown.
  int dropped = 0;
};

// Does not call Play() itself: the caller decides whether the decoder is playing, paused or at its
// end. Each step may wait up to kFrameWait for a due frame, so what is collected depends on the
// clock and not on how fast the machine decodes. maxSteps bounds runs that do not reach an end,
// such as paused or looping ones.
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
    // Checked after recording, so the last frame and the loop point of the step that reaches the
    // end are still counted.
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
  // Three rules show in the accepted rows. A file URL is percent-decoded, so "My%20Clip" becomes
  // "My Clip"; its host may be absent or "localhost", while any other host is refused. The scheme
  // is matched without regard to case, yet a network address is handed on exactly as written.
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
    // Fatal, because after a wrong verdict the checks on the address and protocols below would
    // have nothing meaningful to compare.
    ASSERT_EQ(VideoDecoder::ResolveSource(c.url, src, reason), c.accepted) << reason;
    if (!c.accepted) {
      // A refusal must come with a text that can be shown to the user.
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
    // The tolerance is a little more than one frame (1/24 is about 0.042 s), since containers
    // round or count the last frame's length differently.
    EXPECT_NEAR(info.duration, 1.0, 0.05);
    if (c.exactCount) EXPECT_EQ(info.frameCount, 24);
    else EXPECT_NEAR(static_cast<double>(info.frameCount), 24.0, 1.0);

    d.Play();
    // With skipping off every frame has to become current, so 24 steps suffice; 200 is only a
    // bound in case the end is not reached.
    Playback p = PlayThrough(d, kDt, /*skipOnDrop=*/false, 200);
    ASSERT_EQ(p.frames.size(), 24u);
    for (size_t i = 0; i < p.frames.size(); ++i) EXPECT_EQ(p.frames[i], static_cast<std::int64_t>(i));
    // Reaching the end counts as a loop point even when looping is off.
    EXPECT_EQ(p.loopPoints, 1);
    EXPECT_TRUE(d.atEnd());
    EXPECT_FALSE(d.isPlaying());
    // More steps after the end change nothing.
    Playback after = PlayThrough(d, kDt, false, 10, false);
    EXPECT_TRUE(after.frames.empty());
    EXPECT_EQ(after.loopPoints, 0);
  }
}

// The clip is 64x32, with 16 red rows above 16 blue ones. Row 0 of each plane must be the bottom
// of the picture, so blue is looked for at low indices and red at high ones.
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
  // Chroma has half the width and half the height: 32x16, or 512 bytes in each plane against 2048
  // for luma.
  ASSERT_EQ(frame.u.size(), 32u * 16u);
  ASSERT_EQ(frame.v.size(), 32u * 16u);
  EXPECT_TRUE(frame.uv.empty());
  // Blue at the bottom: low luma, high U; red at the top: higher luma, high V.
  EXPECT_NEAR(frame.y[4 * 64 + 32], 41, 6);
  EXPECT_NEAR(frame.y[27 * 64 + 32], 81, 6);
  // Chroma row 2 covers luma rows 4 and 5, and row 13 covers rows 26 and 27, so these samples
  // belong to the luma samples above. Both lie well away from the band edge at row 16, where
  // subsampling and compression mix the colours.
  EXPECT_GT(frame.u[2 * 32 + 16], 200);
  EXPECT_LT(frame.v[2 * 32 + 16], 140);
  EXPECT_GT(frame.v[13 * 32 + 16], 200);
  EXPECT_LT(frame.u[13 * 32 + 16], 140);
  // The explicit CPU conversion gives RGBA in the same row order.
  std::vector<std::uint8_t> px;
  ASSERT_TRUE(Engine::ConvertToRgba(frame, px));
  ASSERT_EQ(px.size(), 64u * 32u * 4u);
  // Four bytes a pixel and no padding between rows: at(32, 4) points to byte (4 * 64 + 32) * 4 =
  // 1152.
  auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * 64 + x) * 4]; };
  const std::uint8_t* bottom = at(32, 4);  // row 4 from the bottom: the blue band
  const std::uint8_t* top = at(32, 27);    // row 27 from the bottom: the red band
  // Byte 0 is red and byte 2 is blue, so a swapped channel order fails here just as a flipped
  // picture does.
  EXPECT_LT(bottom[0], 40);
  EXPECT_GT(bottom[2], 200);
  EXPECT_GT(top[0], 200);
  EXPECT_LT(top[2], 40);
  EXPECT_EQ(bottom[3], 255);
  EXPECT_EQ(top[3], 255);
  // The frame is handed over once; a second take finds nothing new.
  EXPECT_FALSE(d.TakeFrame(frame));
}

namespace {

// Frame 0 of a file as this test decodes it itself, in the layout the decoder promises: the
// codec's 4:2:0 planes, else libswscale's I420 conversion (bilinear, the frame's matrix, limited
// range); rows bottom-up.
Engine::VideoFrame ReferenceFirstFrame(const std::string& path, int matrix) {
  // Returned unfilled when the file does not open or yields no frame; the caller asserts that the
  // result is not empty before comparing.
  Engine::VideoFrame out;
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return out;
  // Some containers do not give all codec parameters in their header; this reads ahead to fill
  // them in before they are copied to the codec context.
  avformat_find_stream_info(fmt, nullptr);
  const AVCodec* codec = nullptr;
  const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  // Has to come before avcodec_open2, as the codec may need the size, pixel format and extra data
  // from the container to start.
  avcodec_parameters_to_context(ctx, fmt->streams[index]->codecpar);
  avcodec_open2(ctx, codec, nullptr);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* f = av_frame_alloc();
  bool got = false;
  // One packet need not give one frame: a codec with delay takes several before the first comes
  // out, so packets are fed until it does. Packets of other streams are passed over, and each
  // packet is released before the next read.
  while (!got && av_read_frame(fmt, pkt) >= 0) {
    if (pkt->stream_index == index && avcodec_send_packet(ctx, pkt) >= 0) got = avcodec_receive_frame(ctx, f) >= 0;
    av_packet_unref(pkt);
  }
  // A null packet starts draining. These clips have only about six frames, so a decoder with
  // enough delay may have swallowed the whole file without giving one back yet.
  if (!got && avcodec_send_packet(ctx, nullptr) >= 0) got = avcodec_receive_frame(ctx, f) >= 0;
  if (got) {
    const int w = f->width, h = f->height;
    const auto format = static_cast<AVPixelFormat>(f->format);
    const bool nv12 = format == AV_PIX_FMT_NV12;
    // Must precede the flips below, which write into the planes without resizing them.
    out.Allocate(nv12 ? Engine::VideoPlaneLayout::NV12 : Engine::VideoPlaneLayout::I420, w, h);
    const int cw = out.chromaWidth(), ch = out.chromaHeight();
    // Points at whichever frame holds the final planes and owns nothing: f and converted are freed
    // separately, each once.
    AVFrame* planes = f;
    AVFrame* converted = nullptr;
    // YUVJ420P has the same plane layout as YUV420P and differs only in range, so it is copied as
    // it is and keeps its full range. Everything else except NV12 goes through libswscale.
    if (!nv12 && format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P) {
      converted = av_frame_alloc();
      converted->format = AV_PIX_FMT_YUV420P;
      converted->width = w;
      converted->height = h;
      // Reads the format and size set just above to decide how much to allocate. The rows it
      // creates may be padded, so later code steps by linesize and not by width.
      av_frame_get_buffer(converted, 0);
      // Input and output have the same size, so luma is not scaled; the bilinear filter matters
      // for resampling chroma, for example from 4:4:4 or 4:2:2 to 4:2:0.
      SwsContext* sws = sws_getContext(w, h, format, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
      const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
      // Full range can be signalled in three ways: by the frame's own tag, by one of the older
      // "yuvj" formats, or by RGB, whose values span 0 to 255. Missing one would stretch or
      // squeeze the levels of the reference.
      const bool full = f->color_range == AVCOL_RANGE_JPEG || std::strncmp(desc->name, "yuvj", 4) == 0 ||
                        (desc->flags & AV_PIX_FMT_FLAG_RGB);
      // The same matrix on both sides means a YUV source keeps its matrix and only the range
      // changes. The 0 after the second matrix selects limited range output; brightness stays at
      // 0, and 1 << 16 is 1.0 in 16.16 fixed point for contrast and saturation.
      sws_setColorspaceDetails(sws, sws_getCoefficients(matrix), full, sws_getCoefficients(matrix), 0, 0, 1 << 16,
                               1 << 16);
      sws_scale(sws, f->data, f->linesize, 0, h, converted->data, converted->linesize);
      sws_freeContext(sws);
      planes = converted;
    }
    // Source row r lands in row rows - 1 - r: of 32 rows, row 0 goes to row 31. The source
    // advances by stride, which may include padding, while the destination is packed at rowBytes,
    // so only real picture bytes are copied.
    auto flip = [](const std::uint8_t* src, int stride, int rowBytes, int rows, std::vector<std::uint8_t>& dst) {
      for (int r = 0; r < rows; ++r)
        std::memcpy(dst.data() + static_cast<size_t>(rows - 1 - r) * rowBytes, src + static_cast<size_t>(r) * stride,
                    rowBytes);
    };
    flip(planes->data[0], planes->linesize[0], w, h, out.y);
    if (nv12) {
      // U and V alternate in one plane, so a row is twice the chroma width in bytes: 64 bytes for
      // a picture 64 wide, with 16 rows at a height of 32.
      flip(planes->data[1], planes->linesize[1], cw * 2, ch, out.uv);
    } else {
      flip(planes->data[1], planes->linesize[1], cw, ch, out.u);
      flip(planes->data[2], planes->linesize[2], cw, ch, out.v);
    }
    // Comes after the flips because planes may point here. When no conversion took place the
    // pointer is null, which av_frame_free accepts.
    av_frame_free(&converted);
  }
  av_frame_free(&f);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  avformat_close_input(&fmt);
  return out;
}

}  // namespace

TEST(VideoDecoder, PlanesAreTheCodecsOwnOrLibswscalesConversionOfTheSameFrame) {
  using Engine::VideoColorSpace;
  using Engine::VideoPlaneLayout;
  struct Case {
    const char* name;
    const char* size;
    const char* encode;  // ffmpeg output options
    VideoPlaneLayout layout;
    VideoColorSpace colorSpace;
  };
  // Small clips without a colorspace option are expected as BT.601 and the 1280x720 one as BT.709,
  // so the picture size decides where no tag does. full.mkv keeps full range because its planes
  // are copied, while full422.mkv becomes limited because it is converted. The 63x31 clip covers
  // odd sizes, whose chroma rounds up to 32x16.
  const Case cases[] = {
      {"yuv420p.mp4", "64x32", "-c:v libx264 -pix_fmt yuv420p", VideoPlaneLayout::I420, VideoColorSpace::Bt601Limited},
      {"bt709.mp4", "64x32", "-c:v libx264 -pix_fmt yuv420p -colorspace bt709", VideoPlaneLayout::I420,
       VideoColorSpace::Bt709Limited},
      {"untagged-hd.mkv", "1280x720", "-c:v ffv1 -pix_fmt yuv420p", VideoPlaneLayout::I420,
       VideoColorSpace::Bt709Limited},
      {"full.mkv", "64x32", "-c:v mjpeg -pix_fmt yuvj420p", VideoPlaneLayout::I420, VideoColorSpace::Bt601Full},
      {"nv12.nut", "64x32", "-c:v rawvideo -pix_fmt nv12", VideoPlaneLayout::NV12, VideoColorSpace::Bt601Limited},
      {"odd.mkv", "63x31", "-c:v ffv1 -pix_fmt yuv420p", VideoPlaneLayout::I420, VideoColorSpace::Bt601Limited},
      // Converted on the decoding thread: the matrix stays, the range becomes limited.
      {"yuv444p.mp4", "64x32", "-c:v libx264 -pix_fmt yuv444p", VideoPlaneLayout::I420, VideoColorSpace::Bt601Limited},
      {"full422.mkv", "64x32", "-c:v mjpeg -pix_fmt yuvj422p", VideoPlaneLayout::I420, VideoColorSpace::Bt601Limited},
      {"ten-bit.mkv", "64x32", "-c:v ffv1 -pix_fmt yuv420p10le", VideoPlaneLayout::I420, VideoColorSpace::Bt601Limited},
      {"rgb.mkv", "64x32", "-c:v png -pix_fmt rgb24", VideoPlaneLayout::I420, VideoColorSpace::Bt601Limited},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = MediaPath(c.name);
    ASSERT_TRUE(RunShell(std::string("ffmpeg -nostdin -y -f lavfi -i testsrc2=s=") + c.size + ":r=24:d=0.25 " +
                         c.encode + " '" + path + "'"));
    VideoDecoder d;
    ASSERT_EQ(OpenDecoder(d, path), "");
    EXPECT_EQ(d.info().layout, c.layout);
    EXPECT_EQ(d.info().colorSpace, c.colorSpace);
    d.Play();
    // The first step shows frame 0, the same frame the reference decodes.
    ASSERT_TRUE(d.Advance(kDt, true, kFrameWait).frameChanged);
    Engine::VideoFrame frame;
    ASSERT_TRUE(d.TakeFrame(frame));
    EXPECT_EQ(frame.layout, c.layout);
    EXPECT_EQ(frame.colorSpace, c.colorSpace);
    // The matrix comes from the expected colour space and not from what the decoder reported, so a
    // wrong report cannot adjust the reference to match itself.
    const Engine::VideoFrame expected = ReferenceFirstFrame(path, Engine::IsBt709(c.colorSpace) ? SWS_CS_ITU709 : SWS_CS_ITU601);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(frame.width, expected.width);
    EXPECT_EQ(frame.height, expected.height);
    // Compared byte for byte with no tolerance. All four planes are checked for either layout, so
    // one that the layout leaves unused has to agree too.
    EXPECT_TRUE(frame.y == expected.y);
    EXPECT_TRUE(frame.u == expected.u);
    EXPECT_TRUE(frame.v == expected.v);
    EXPECT_TRUE(frame.uv == expected.uv);
  }
}

TEST(VideoDecoder, SeekShowsExactlyTheFrameAskedForAlsoWhilePaused) {
  // A keyframe every 5 frames: most targets need decoding from an earlier keyframe.
  std::string path = MakeClip("gop5.mp4", "--size 64x32 --gop 5");
  VideoDecoder d;
  ASSERT_EQ(OpenDecoder(d, path), "");
  d.Play();
  // Straight playback without skipping gives the hash each index must have; a seek is right only
  // if it reproduces the same picture, not merely the same number.
  Playback reference = PlayThrough(d, kDt, false, 200);
  // Fatal, because looking up a missing index in the map below would quietly insert a zero hash.
  ASSERT_EQ(reference.hashes.size(), 24u);

  // With keyframes at 0, 5, 10, 15 and 20, frame 17 has to be decoded from 15. The order mixes
  // backward and forward jumps, the first and last frames, and finally 12 straight after 11. The
  // first seek also starts from the ended state that the reference playback left.
  for (std::int64_t target : {17, 3, 0, 23, 11, 12}) {
    SCOPED_TRACE(target);
    d.Pause();
    d.SeekToFrame(target);
    // SeekToFrame only records the request; the Advance below completes it.
    EXPECT_TRUE(d.seekPending());
    VideoPresentResult r = d.Advance(kDt, true, kFrameWait);
    EXPECT_TRUE(r.seekCompleted);
    ASSERT_TRUE(r.frameChanged);
    EXPECT_EQ(d.currentFrame(), target);
    // The clock lands on the frame's own time, 17 / 24 = 0.708 s for frame 17, without the step
    // added, as the decoder is paused.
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
  // The frame sought is shown first and counts as a change; playback does not begin with the one
  // after it.
  EXPECT_EQ(rest.frames, (std::vector<std::int64_t>{20, 21, 22, 23}));
  EXPECT_EQ(rest.loopPoints, 1);
}

TEST(VideoDecoder, PauseHoldsTheFrameAndPlayContinuesFromIt) {
  VideoDecoder d;
  ASSERT_EQ(OpenDecoder(d, MakeClip("plain.mp4", "--size 64x32")), "");
  d.Play();
  // The first step shows frame 0 and not frame 1, so six steps end on frame 5.
  Playback first = PlayThrough(d, kDt, false, 6);
  ASSERT_EQ(first.frames.back(), 5);
  d.Pause();
  Playback paused = PlayThrough(d, kDt, false, 20);
  EXPECT_TRUE(paused.frames.empty());
  EXPECT_EQ(d.currentFrame(), 5);
  d.Play();
  Playback rest = PlayThrough(d, kDt, false, 3);
  // The 20 paused steps leave no time behind to catch up: three steps give exactly the next three
  // frames.
  EXPECT_EQ(rest.frames, (std::vector<std::int64_t>{6, 7, 8}));
}

TEST(VideoDecoder, PlayAfterTheEndStartsAgainFromFrameZero) {
  VideoDecoder d;
  ASSERT_EQ(OpenDecoder(d, MakeClip("plain.mp4", "--size 64x32")), "");
  d.Play();
  ASSERT_EQ(PlayThrough(d, kDt, false, 200).loopPoints, 1);
  // Play() at the end rewinds by itself; no seek is needed.
  d.Play();
  Playback again = PlayThrough(d, kDt, false, 200);
  ASSERT_FALSE(again.frames.empty());
  EXPECT_EQ(again.frames.front(), 0);
  EXPECT_EQ(again.frames.size(), 24u);
  EXPECT_EQ(again.loopPoints, 1);
}

TEST(VideoDecoder, LoopingWrapsSeamlesslyAndReportsEachLap) {
  VideoDecoder d;
  // Set before the medium is opened, so the setting has to survive Open().
  d.SetLooping(true);
  ASSERT_EQ(OpenDecoder(d, MakeClip("plain.mp4", "--size 64x32")), "");
  d.Play();
  // 24 * 3 + 5 = 77 steps make three full laps and five frames of a fourth. Getting 77 frames
  // means that no step at a wrap went by without a picture and that atEnd() did not stop the loop
  // early.
  Playback p = PlayThrough(d, kDt, false, 24 * 3 + 5);
  EXPECT_EQ(p.loopPoints, 3);
  ASSERT_EQ(p.frames.size(), 24u * 3 + 5);
  for (size_t i = 0; i < p.frames.size(); ++i) EXPECT_EQ(p.frames[i], static_cast<std::int64_t>(i % 24)) << i;
  EXPECT_TRUE(d.isPlaying());

  // Switched off during a lap: that lap is the last.
  d.SetLooping(false);
  // The lap in progress stands at frame 4 (76 % 24), so this plays 5 to 23 and then stops.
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
    // Each frame is either shown or counted as dropped, so none can vanish unreported.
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
  // 30 steps cover 1.25 s, a little more than the one-second clip.
  for (int i = 0; i < 30; ++i) {
    d.Advance(kDt, true, kFrameWait);
    int channels = 0;
    // The count is in sample frames, one sample for each channel, so n frames fill n * 2 floats of
    // the buffer.
    int n = d.ReadAudio(buf.data(), 1024, &channels);
    EXPECT_EQ(channels, 2);
    all.insert(all.end(), buf.begin(), buf.begin() + n * 2);
  }
  // A low bar on purpose: 12000 floats are 6000 stereo sample frames, or an eighth of a second.
  ASSERT_GT(all.size(), 48000u / 4);
  float peak = 0;
  for (float s : all) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.05f);  // the 440 Hz tone, not silence
  // Leaves room for a slight overshoot above full scale but catches samples that were not scaled
  // to the float range.
  EXPECT_LE(peak, 1.01f);
}

TEST(VideoDecoder, ALoopingTrackKeepsAllItsSoundAcrossTheWrap) {
  VideoDecoder d;
  d.SetLooping(true);
  ASSERT_EQ(OpenDecoder(d, MakeClip("audio.mp4", "--size 64x32 --audio")), "");
  auto stream = d.audioStream();
  ASSERT_NE(stream, nullptr);
  d.Play();
  // A lap and a half with nobody reading: the stream (two seconds long) holds all of it, the end of
  // the first lap included, where a jump would have dropped what was buffered.
  int laps = 0;
  // 36 steps are 1.5 s, so the wrap after frame 23 is crossed once. Each reached loop point adds
  // 1.
  for (int i = 0; i < 36; ++i) laps += d.Advance(kDt, false, kFrameWait).loopPointReached;
  ASSERT_EQ(laps, 1);
  // 67200 sample frames, or 1.4 s, which leaves 0.1 s of slack. One lap is only 48000, so the
  // stream must hold sound from both sides of the wrap.
  EXPECT_GE(stream->framesAvailable(), 48000 * 14 / 10);
}

TEST(VideoDecoder, FourChannelTracksArriveAsBFormat) {
  // An AmbiX track (W, Y, Z, X) with one level per channel.
  const std::string path = MediaPath("ambix.mkv");
  // Each channel gets a different level, so a swapped or mixed channel shows up in the peaks
  // below.
  ASSERT_TRUE(RunShell("ffmpeg -nostdin -y -f lavfi -i testsrc2=s=64x32:r=24:d=1 -f lavfi -i "
                       "\"aevalsrc=0.8*sin(2*PI*440*t)|0.1*sin(2*PI*440*t)|0.2*sin(2*PI*440*t)|0.4*sin(2*PI*440*t):s=48000:d=1\" "
                       "-c:v libx264 -c:a pcm_s16le -shortest '" + path + "'"));
  VideoDecoder d;
  ASSERT_EQ(OpenDecoder(d, path), "");
  ASSERT_TRUE(d.info().hasAudio);
  EXPECT_EQ(d.info().audioChannels, 4);
  auto stream = d.audioStream();
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->channels(), 4);
  EXPECT_EQ(stream->sampleRate(), 48000);
  d.Play();
  float peak[4] = {};
  std::vector<float> buf(1024 * 4);
  for (int i = 0; i < 30; ++i) {
    d.Advance(kDt, true, kFrameWait);
    // Read from the stream itself and not through ReadAudio; four interleaved floats make up each
    // sample frame.
    const int n = stream->Read(buf.data(), 1024);
    for (int s = 0; s < n; ++s)
      for (int ch = 0; ch < 4; ++ch) peak[ch] = std::max(peak[ch], std::fabs(buf[s * 4 + ch]));
  }
  // The output order is W, X, Y, Z: the track's fourth channel, at 0.4, moves to index 1, and Y
  // and Z move up by one. W alone is scaled, from 0.8 to about 0.566.
  EXPECT_NEAR(peak[0], 0.8f * 0.7071f, 0.02f);  // W, at -3 dB
  EXPECT_NEAR(peak[1], 0.4f, 0.02f);            // X
  EXPECT_NEAR(peak[2], 0.1f, 0.02f);            // Y
  EXPECT_NEAR(peak[3], 0.2f, 0.02f);            // Z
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
         // The lambda runs while the table is built, so the file exists before the decoder gets
         // its name. Such a file opens as a medium but has no video stream, hence a different
         // error from that of an unreadable one.
         std::string out = MediaPath("tone.m4a");
         RunShell("ffmpeg -nostdin -y -f lavfi -i sine=duration=0.3 '" + out + "'");
         return out;
       }(), "unsupported"},
      {"other scheme", "ftp://127.0.0.1/a.mp4", "only http, https and local files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoDecoder d;
    // OpenDecoder gives up after its own time limit with a text that matches none of the expected
    // ones, so a hang becomes a failure.
    std::string error = OpenDecoder(d, c.url);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(d.state(), VideoDecoder::State::Failed);
    d.Play();
    // A failed decoder has to tolerate Play() and give no picture; the wait is short because no
    // frame can come.
    EXPECT_FALSE(d.Advance(kDt, true, 0.01).frameChanged);
  }
}

TEST(VideoDecoder, ATruncatedFilePlaysWhatItHasAndEnds) {
  std::string good = MakeClip("long.mp4", "--size 160x80 --duration 2 --gop 12");
  std::string bytes = ReadBytes(good);
  // Keeps the first 60% of the bytes. The frame count asserted below depends on the index being in
  // that part.
  std::string cut = WriteBytes("long-cut.mp4", bytes.substr(0, bytes.size() * 6 / 10));
  VideoDecoder d;
  ASSERT_EQ(OpenDecoder(d, cut), "");
  ASSERT_EQ(d.info().frameCount, 48);  // the header still promises two seconds
  d.Play();
  Playback p = PlayThrough(d, kDt, false, 500);
  EXPECT_EQ(p.loopPoints, 1);
  ASSERT_FALSE(p.frames.empty());
  // 60% of 48 frames would be about 29, but frames differ in size, so the limit leaves a wide
  // margin while still proving that the tail is missing.
  EXPECT_LT(p.frames.back(), 40);
  bool warned = false;
  Engine::VideoDecoderEvent ev;
  while (d.PollEvent(ev)) warned |= ev.type == Engine::VideoDecoderEventType::Warning;
  EXPECT_TRUE(warned);
}

TEST(VideoDecoder, LargerThanTheDeviceTextureIsUnsupported) {
  VideoDecoder::Options options;
  // The limit applies to each side: the height of 48 would fit, but the width of 96 alone is
  // enough to refuse the clip.
  options.maxVideoSide = 64;
  VideoDecoder d(options);
  std::string error = OpenDecoder(d, MakeClip("wide.mp4", "--size 96x48"));
  EXPECT_NE(error.find("unsupported video resolution 96x48"), std::string::npos) << error;
}

// ---------------------------------------------------------------------------------------------
// Over HTTP on loopback

TEST(VideoDecoderHttp, PlaysAClipServedOverLoopback) {
  // Declared before the decoder and so destroyed after it: the server keeps answering until the
  // decoder is gone. The other HTTP tests use the same order.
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
  // Well below the time OpenDecoder is willing to wait, so the stalled case ends with the
  // decoder's own time-out message.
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
  // Gives the decoding thread time to connect and block: the server sends 200 bytes and then
  // nothing more.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  d.Close();  // must not wait for the time-out
  // An interrupted open has to end as Closed, not as Failed.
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
    // A short wait instead of kFrameWait: behind the closed gate no frame would come, and late
    // data has to show up as starvation.
    VideoPresentResult r = d.Advance(kDt, /*skipOnDrop=*/true, 0.02);
    if (r.frameChanged) frames.push_back(d.currentFrame());
    dropped += r.framesDropped;
    if (r.starved) {
      starved = true;
      // While starved the clock may be at most one step past the shown frame: with frame 12 on
      // screen, no later than 13 / 24 s. Running freely for 40 steps it would reach 1.67 s, and
      // skipping would then throw away the rest of the clip.
      EXPECT_LE(d.clock(), d.currentFrameTime() + kDt + 1e-9);
    }
  }
  EXPECT_TRUE(starved);
  ASSERT_FALSE(frames.empty());
  EXPECT_LT(frames.back(), 23);
  EXPECT_FALSE(d.atEnd());

  server.OpenGate();
  // Skipping stays on, so any time the clock had gained while starved would appear here as dropped
  // frames.
  Playback rest = PlayThrough(d, kDt, true, 200);
  frames.insert(frames.end(), rest.frames.begin(), rest.frames.end());
  dropped += rest.dropped;
  // The frames from before and after the gate opened must join into 0 to 23 with no gap and no
  // repeat at the seam.
  ASSERT_EQ(frames.size(), 24u);
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], static_cast<std::int64_t>(i));
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(rest.loopPoints, 1);
}

TEST(VideoDecoderHttp, AdvanceNeverWaitsForALateFrameAndKeepsShowingTheLastOne) {
  MediaServer server(ReadBytes(MakeClip("gated.mp4", "--size 160x80 --gop 6")));
  VideoDecoder d;
  ASSERT_EQ(OpenDecoder(d, server.Url("/gated.mp4")), "");
  d.Play();
  // Play what arrived, giving the decoder real time, until it has nothing more to give.
  int starvedInARow = 0;
  // Twenty starved steps in a row, with a pause of 2 ms after each, count as having run dry; one
  // late frame resets the count. 5000 tries bound the loop to roughly ten seconds of sleeping.
  for (int i = 0; i < 5000 && starvedInARow < 20; ++i) {
    // Called without a wait argument, as real-time playback does, so the sleep below is what gives
    // the decoder time to work.
    VideoPresentResult r = d.Advance(kDt);
    starvedInARow = r.starved && !r.frameChanged ? starvedInARow + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(starvedInARow, 20);
  const std::int64_t shown = d.currentFrame();
  ASSERT_GE(shown, 0);
  // The last frame must still be missing, or the calls below would meet the end of the clip and
  // not a late frame.
  ASSERT_LT(shown, 23);
  // Real-time calls return at once with the frame that is there: a wait of even 50 ms a call would
  // add up to far more than this allows.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 50; ++i) {
    VideoPresentResult r = d.Advance(kDt);
    EXPECT_FALSE(r.frameChanged);
    EXPECT_TRUE(r.starved);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // 50 calls at 50 ms each would already come to 2.5 s.
  EXPECT_LT(seconds, 2.5);
  EXPECT_EQ(d.currentFrame(), shown);
  // Once the data comes, playback goes on from the next frame.
  server.OpenGate();
  Playback rest = PlayThrough(d, kDt, true, 200);
  ASSERT_FALSE(rest.frames.empty());
  // The 50 starved steps above must not have moved the clock on: even with skipping allowed, the
  // very next frame is shown.
  EXPECT_EQ(rest.frames.front(), shown + 1);
  EXPECT_EQ(rest.frames.back(), 23);
  EXPECT_EQ(rest.dropped, 0);
}
