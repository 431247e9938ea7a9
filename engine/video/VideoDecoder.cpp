/*
 * Decodes a video on its own thread into a ring of slots, from which Advance presents frames by
 * the caller's clock. Open starts the thread; ThreadMain builds a Media, which opens the source,
 * reads packets, converts frames and queues them, while sound goes to a VideoAudioStream.
 * PollEvent moves the decoder from Opening to Ready or Failed, so events must be polled before
 * Advance does anything. Each requested seek raises a serial number, and frames carrying an older
 * one are discarded. The ring, the events and the serials are shared under mutex_; the clock and
 * playback flags belong to the calling side.
 */
#include "engine/video/VideoDecoder.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/Format.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace Engine {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Slack for comparing the clock with frame times, so that rounding in summed frame durations does
// not make a due frame look early.
constexpr double kEpsilon = 1e-6;
// Consecutive packets or frames the decoder rejects before the medium counts as broken. Single
// damaged packets are concealed by the codec and only cost a glitch.
constexpr int kMaxDecodeErrors = 8;

std::string AvError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

void QuietFfmpegOnce() {
  // FFmpeg's own console lines would interleave with the engine log from another thread; our
  // events carry the reason of every failure instead.
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Copies `rows` rows of rowBytes from a top-down plane into a packed bottom-up one.
void CopyPlaneFlipped(const std::uint8_t* src, int srcStride, size_t rowBytes, int rows, std::uint8_t* dst) {
  // With 3 rows, source row 0 lands in destination row 2. The source stride may be wider than
  // rowBytes; that padding is left out of the copy.
  for (int r = 0; r < rows; ++r)
    std::memcpy(dst + static_cast<size_t>(rows - 1 - r) * rowBytes, src + static_cast<std::ptrdiff_t>(r) * srcStride,
                rowBytes);
}

// What the frame says of its matrix; a frame that says nothing is BT.709 from 720 lines up.
bool UsesBt709(const AVFrame* f, int height) {
  switch (f->colorspace) {
    case AVCOL_SPC_BT709:
    case AVCOL_SPC_SMPTE240M:
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return true;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_FCC:
      return false;
    default:
      return height >= 720;
  }
}

VideoColorSpace ColorSpaceOf(bool bt709, bool full) {
  if (full) return bt709 ? VideoColorSpace::Bt709Full : VideoColorSpace::Bt601Full;
  return bt709 ? VideoColorSpace::Bt709Limited : VideoColorSpace::Bt601Limited;
}

std::string PercentDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // A '%' that is not followed by two hex digits is kept as it stands: %41 becomes A, while %4
    // and %zz stay unchanged.
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = HexValue(s[i + 1]);
      int lo = HexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Addresses

bool VideoDecoder::ResolveSource(const std::string& url, Source& out, std::string& reason) {
  out = {};
  if (url.empty()) {
    reason = "no address given";
    return false;
  }
  // A scheme is two or more letters, digits, '+', '-' or '.' before the first ':'.
  size_t colon = url.find(':');
  // Requiring two characters before the colon keeps a drive letter, as in C:/clip.mp4, from being
  // read as a scheme.
  bool hasScheme = colon != std::string::npos && colon >= 2 && std::isalpha(static_cast<unsigned char>(url[0]));
  // Any other character before the colon makes the whole string a plain path, so a name such as
  // "my clip: one.mp4" (with a space) is opened as a file.
  for (size_t i = 0; hasScheme && i < colon; ++i) {
    char c = url[i];
    hasScheme = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  }
  if (!hasScheme) {
    // A plain path: the "file:" prefix keeps FFmpeg from reading a protocol out of the name.
    out.address = "file:" + url;
    out.protocols = "file";
    return true;
  }
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme == "http" || scheme == "https") {
    out.address = url;
    // FFmpeg checks the protocols beneath http and https against this list as well, so tcp and tls
    // have to be named too.
    out.protocols = "http,https,tcp,tls";
    out.network = true;
    return true;
  }
  if (scheme == "file") {
    std::string_view rest(url);
    rest.remove_prefix(colon + 1);
    if (rest.substr(0, 2) == "//") {
      rest.remove_prefix(2);
      size_t slash = rest.find('/');
      std::string_view host = rest.substr(0, slash);
      if (!host.empty() && host != "localhost") {
        reason = "file addresses of other hosts are not opened";
        return false;
      }
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    if (rest.empty()) {
      reason = "no path in the file address";
      return false;
    }
    out.address = "file:" + PercentDecode(rest);
    out.protocols = "file";
    return true;
  }
  reason = "only http, https and local files are played";
  return false;
}

// ---------------------------------------------------------------------------------------------
// The decoding thread's FFmpeg state

struct VideoDecoder::Media {
  // Ok: go on reading. Eof: the decoder is drained or the end was reported. Abort: a stop or a
  // newer seek came in, which Run handles at the top of its loop. Failed: an Error event has been
  // posted and the thread ends.
  enum class Step { Ok, Eof, Abort, Failed };

  // Must outlive this object: Close joins the thread before the decoder goes, and Probe declares
  // its decoder ahead of its Media.
  VideoDecoder& owner;
  std::string url;
  AVFormatContext* fmt = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* pkt = nullptr;
  AVFrame* frame = nullptr;
  int videoIndex = -1;
  int audioIndex = -1;
  AVRational timeBase{1, 1};
  // Subtracted from each timestamp, so that a stream whose first timestamp is not zero still
  // begins at time 0 and frame 0.
  std::int64_t startPts = 0;
  double fps = 30;
  int width = 0, height = 0;
  int outChannels = 0;
  bool ambisonic = false;  // four channels passed through: AmbiX in, B-format out
  // Grows to the largest converted block and is then reused, so steady playback does not allocate
  // for each audio frame.
  std::vector<float> audioScratch;
  std::shared_ptr<VideoAudioStream> audioOut;
  SwsContext* swsConfigured = nullptr;
  int swsMatrix = -1, swsRange = -1;

  // Blocking I/O gives up at this point (network only); the interrupt callback checks it.
  bool network = false;
  // Set afresh by Arm before blocking calls and compared by Interrupt while they run.
  SteadyClock::time_point deadline{};
  bool timedOut = false;

  // Decoding progress of the current serial.
  std::uint64_t serial = 0;
  // Frames below this index are decoded only to reach a seek target and then dropped, and sound is
  // dropped along with them; -1 when nothing is being skipped.
  std::int64_t discardBefore = -1;
  // Index of the last frame queued, or the one before the target right after a seek. It names the
  // next frame when a timestamp is missing or does not advance.
  std::int64_t lastIndex = -1;
  // Frames queued since the lap began or since the last requested seek. EndOfInput wraps only when
  // it is above zero, so a lap that yields nothing cannot loop forever.
  std::int64_t lapFrames = 0;
  // Makes the next queued frame carry the wrapped mark, by which Advance recognises the start of a
  // new lap.
  bool wrapNext = false;
  bool anyFrame = false;
  bool announced = false;
  bool warnedShort = false;
  int decodeErrors = 0;

  explicit Media(VideoDecoder& o) : owner(o) {}
  // These release functions accept null pointers, so a Media whose Open gave up half way is
  // cleaned up the same way as a complete one.
  ~Media() {
    sws_freeContext(sws);
    swr_free(&swr);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&fmt);
  }

  // FFmpeg calls this during blocking I/O and gives up when it returns non-zero. Checking stop_
  // here lets Close join the thread without waiting for a slow network read to run into its
  // timeout.
  static int Interrupt(void* opaque) {
    auto* m = static_cast<Media*>(opaque);
    if (m->owner.stop_.load(std::memory_order_relaxed)) return 1;
    if (m->network && SteadyClock::now() > m->deadline) {
      m->timedOut = true;
      return 1;
    }
    return 0;
  }
  // Gives the next blocking call its full time budget. Without it, the deadline of an earlier call
  // could already have passed and would abort a healthy read at once. An ioTimeoutSeconds of 2.5
  // becomes 2500 ms.
  void Arm() {
    if (network)
      deadline = SteadyClock::now() + std::chrono::milliseconds(static_cast<std::int64_t>(owner.options_.ioTimeoutSeconds * 1000));
  }
  // After a timeout FFmpeg reports only that it was interrupted, so the flag set by Interrupt
  // supplies the real reason.
  std::string Reason(int code) const { return timedOut ? std::string("timed out") : AvError(code); }

  bool Open(const std::string& address, VideoInfo& info, std::string& error) {
    const Options& opt = owner.options_;
    Source src;
    std::string why;
    if (!ResolveSource(address, src, why)) {
      error = Format("VideoPlayer cannot open \"{0}\": {1}", address, why);
      return false;
    }
    network = src.network;
    fmt = avformat_alloc_context();
    pkt = av_packet_alloc();
    frame = av_frame_alloc();
    if (!fmt || !pkt || !frame) {
      error = Format("VideoPlayer cannot open \"{0}\": out of memory", address);
      return false;
    }
    // Set before avformat_open_input, so that connecting can be interrupted as well; this is why
    // the context is allocated here and not by FFmpeg.
    fmt->interrupt_callback.callback = &Media::Interrupt;
    fmt->interrupt_callback.opaque = this;
    AVDictionary* dict = nullptr;
    av_dict_set(&dict, "protocol_whitelist", src.protocols.c_str(), 0);
    if (network) {
      av_dict_set_int(&dict, "rw_timeout", static_cast<std::int64_t>(opt.ioTimeoutSeconds * 1e6), 0);
      av_dict_set(&dict, "reconnect", "0", 0);
    }
    Arm();
    int r = avformat_open_input(&fmt, src.address.c_str(), nullptr, &dict);
    av_dict_free(&dict);
    // FFmpeg also sets fmt to null in this case, so the destructor does not close it a second
    // time.
    if (r < 0) {  // fmt was freed
      error = Format("VideoPlayer cannot open \"{0}\": {1}", address, Reason(r));
      return false;
    }
    Arm();
    r = avformat_find_stream_info(fmt, nullptr);
    if (r < 0) {
      error = Format("VideoPlayer cannot read the streams of \"{0}\": {1}", address, Reason(r));
      return false;
    }

    if (timedOut) {  // probing gave up half way: what it found is not the whole story
      error = Format("VideoPlayer cannot read the streams of \"{0}\": timed out", address);
      return false;
    }
    const AVCodec* codec = nullptr;
    videoIndex = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (videoIndex == AVERROR_DECODER_NOT_FOUND) {
      // The first search looks for a stream with a usable decoder. This second one ignores
      // decoders, just to name the codec in the message.
      int any = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
      const char* name = any >= 0 ? avcodec_get_name(fmt->streams[any]->codecpar->codec_id) : "?";
      error = Format("VideoPlayer: unsupported video codec {0} in \"{1}\"", name, address);
      return false;
    }
    if (videoIndex < 0) {
      error = Format("VideoPlayer: unsupported media \"{0}\": no video stream", address);
      return false;
    }
    AVStream* st = fmt->streams[videoIndex];
    width = st->codecpar->width;
    height = st->codecpar->height;
    if (width <= 0 || height <= 0) {
      error = Format("VideoPlayer: unsupported video format in \"{0}\": no picture size", address);
      return false;
    }
    if (opt.maxVideoSide > 0 && (width > opt.maxVideoSide || height > opt.maxVideoSide)) {
      error = Format("VideoPlayer: unsupported video resolution {0}x{1} in \"{2}\" (largest texture size {3})", width,
                     height, address, opt.maxVideoSide);
      return false;
    }
    // The context starts from the container's parameters, which give it the size and the extra
    // data a codec may need before its first packet.
    video = avcodec_alloc_context3(codec);
    if (!video || avcodec_parameters_to_context(video, st->codecpar) < 0) {
      error = Format("VideoPlayer cannot open \"{0}\": out of memory", address);
      return false;
    }
    // Frame threads add a frame of latency each; small pictures decode fast enough on this thread.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // A 640x360 video decodes on one thread; from 1280x720 pixels up it gets as many threads as
    // there are cores, at most four.
    video->thread_count = width * height >= 1280 * 720 ? std::min(cores, 4) : 1;
    video->pkt_timebase = st->time_base;
    r = avcodec_open2(video, codec, nullptr);
    if (r < 0) {
      error = Format("VideoPlayer: unsupported video format {0} {1}x{2} in \"{3}\": {4}", codec->name, width, height,
                     address, AvError(r));
      return false;
    }

    timeBase = st->time_base;
    startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    AVRational rate = av_guess_frame_rate(fmt, st, nullptr);
    fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    // The negated test also catches NaN. A missing, zero or implausibly high rate becomes 30, so
    // the later divisions by fps are valid.
    if (!(fps > 0) || fps > 1000) fps = 30;
    double duration = 0;
    // The stream's own duration is preferred, then the container's. If both are missing, the
    // length is worked out below from the frame count.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
      duration = st->duration * av_q2d(st->time_base);
    else if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
      duration = static_cast<double>(fmt->duration) / AV_TIME_BASE;
    // Without a stored count it is estimated: 10 s at 29.97 fps gives 299.7, rounded to 300. The
    // reverse holds below: 300 frames at 30 fps without a duration give 10 s. Both can stay 0 when
    // the medium tells neither.
    std::int64_t frames = st->nb_frames > 0 ? st->nb_frames : static_cast<std::int64_t>(std::llround(duration * fps));
    if (!(duration > 0) && frames > 0) duration = frames / fps;

    info = {};
    info.width = width;
    info.height = height;
    info.frameRate = fps;
    info.frameCount = frames;
    info.duration = duration;
    info.codec = codec->name;

    if (opt.decodeAudio) OpenAudio(info);
    return true;
  }

  // Audio is optional: a track that cannot be decoded leaves the video playing without sound.
  void OpenAudio(VideoInfo& info) {
    const Options& opt = owner.options_;
    const AVCodec* codec = nullptr;
    audioIndex = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, videoIndex, &codec, 0);
    if (audioIndex < 0 || !codec) {
      audioIndex = -1;
      return;
    }
    AVStream* st = fmt->streams[audioIndex];
    audio = avcodec_alloc_context3(codec);
    bool ok = audio && avcodec_parameters_to_context(audio, st->codecpar) >= 0;
    if (ok) {
      audio->pkt_timebase = st->time_base;
      ok = avcodec_open2(audio, codec, nullptr) >= 0;
    }
    // A track without a known channel layout gets the default one for its channel count, since the
    // resampler needs a layout on both sides.
    if (ok) {
      AVChannelLayout inLayout{};
      if (audio->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || audio->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&inLayout, std::max(1, audio->ch_layout.nb_channels));
      else
        av_channel_layout_copy(&inLayout, &audio->ch_layout);
      const int in = inLayout.nb_channels;
      // Mono, stereo and four-channel sound pass through with their channel count; other counts,
      // such as 6, become stereo. An audioChannels option above zero overrides this and also
      // switches the ambisonic conversion off.
      const bool keep = in == 1 || in == 2 || in == 4;
      outChannels = opt.audioChannels > 0 ? opt.audioChannels : keep ? in : 2;
      ambisonic = opt.audioChannels <= 0 && in == 4;
      int outRate = opt.audioSampleRate > 0 ? opt.audioSampleRate : audio->sample_rate;
      // Kept channels keep their layout, so the resampler does not remix them.
      AVChannelLayout outLayout{};
      if (outChannels == in)
        av_channel_layout_copy(&outLayout, &inLayout);
      else
        av_channel_layout_default(&outLayout, outChannels);
      ok = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_FLT, outRate, &inLayout, audio->sample_fmt,
                               audio->sample_rate, 0, nullptr) >= 0 &&
           swr_init(swr) >= 0 && outRate > 0;
      av_channel_layout_uninit(&inLayout);
      av_channel_layout_uninit(&outLayout);
      if (ok) {
        info.hasAudio = true;
        info.audioChannels = outChannels;
        info.audioSampleRate = outRate;
        audioOut = std::make_shared<VideoAudioStream>(outRate, outChannels, opt.audioBufferSeconds);
      }
    }
    // Everything set up so far is undone. Seek, Run and EndOfInput test audio before using it, so
    // a null context is what keeps them off the sound path.
    if (!ok) {
      owner.Post(VideoDecoderEventType::Warning,
                 Format("VideoPlayer: the audio track of \"{0}\" ({1}) cannot be decoded; playing without sound", url,
                        codec->name));
      avcodec_free_context(&audio);
      swr_free(&swr);
      audioIndex = -1;
      outChannels = 0;
      ambisonic = false;
    }
  }

  // AmbiX (ACN order W, Y, Z, X; SN3D) to B-format (W, X, Y, Z; W at -3 dB), in place.
  static void AmbiXToBFormat(float* samples, size_t frames) {
    constexpr float kW = 0.70710678f;
    // The reordering works in place because the four inputs are read before the first output is
    // written: W, Y, Z, X = 1, 2, 3, 4 becomes 0.707, 4, 2, 3.
    for (size_t i = 0; i < frames; ++i) {
      float* s = samples + i * 4;
      const float w = s[0], y = s[1], z = s[2], x = s[3];
      s[0] = w * kW;
      s[1] = x;
      s[2] = y;
      s[3] = z;
    }
  }

  // A jump drops the sound buffered for the old position; the wrap of a loop keeps it, as the
  // next lap's sound follows it seamlessly.
  bool Seek(std::int64_t targetFrame, bool keepAudio = false) {
    // Turns a frame index into the stream's time units: frame 60 at 30 fps is 2 s, which is 180000
    // ticks of 1/90000 s, plus startPts.
    std::int64_t ts = startPts + static_cast<std::int64_t>(std::llround(targetFrame / fps / av_q2d(timeBase)));
    Arm();
    // The target is also the upper limit, so the demuxer lands at or before it, usually on a key
    // frame. Run then sets discardBefore, which drops the frames up to the target. If this call is
    // refused, the older backward seek is tried.
    int r = avformat_seek_file(fmt, videoIndex, INT64_MIN, ts, ts, 0);
    if (r < 0) r = av_seek_frame(fmt, videoIndex, ts, AVSEEK_FLAG_BACKWARD);
    if (r < 0) return false;
    // Forgets references and delayed frames of the old position. After EndOfInput it also takes
    // the codec out of draining, without which it would accept no further packets.
    avcodec_flush_buffers(video);
    if (audio) {
      avcodec_flush_buffers(audio);
      // Restarts the resampler, which may still hold samples from before the jump.
      swr_init(swr);
      if (!keepAudio) audioOut->Clear();
    }
    lastIndex = targetFrame - 1;
    return true;
  }

  // Posts Opened once: after the first frame is in the ring, or at the end of input if no frame
  // was queued. By then threadInfo_ and threadAudio_ are set, and PollEvent takes both over.
  void Announce() {
    if (announced) return;
    announced = true;
    owner.Post(VideoDecoderEventType::Opened, {});
  }

  // 8-bit 4:2:0 frames of the picture's size keep the codec's planes (one copy, into the engine's
  // row order); everything else is converted to I420 by libswscale, on this thread.
  bool Convert(const AVFrame* f, VideoFrame& out) {
    const auto format = static_cast<AVPixelFormat>(f->format);
    const bool bt709 = UsesBt709(f, height);
    // A stream may change its picture size midway. Such frames go through libswscale and are
    // scaled to the size found at opening, so the presented pictures keep one size.
    const bool sameSize = f->width == width && f->height == height;
    if (sameSize && (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_NV12)) {
      const bool nv12 = format == AV_PIX_FMT_NV12;
      out.Allocate(nv12 ? VideoPlaneLayout::NV12 : VideoPlaneLayout::I420, width, height);
      out.colorSpace = ColorSpaceOf(bt709, format == AV_PIX_FMT_YUVJ420P || f->color_range == AVCOL_RANGE_JPEG);
      const int cw = out.chromaWidth(), ch = out.chromaHeight();
      CopyPlaneFlipped(f->data[0], f->linesize[0], width, height, out.y.data());
      if (nv12) {
        CopyPlaneFlipped(f->data[1], f->linesize[1], static_cast<size_t>(cw) * 2, ch, out.uv.data());
      } else {
        CopyPlaneFlipped(f->data[1], f->linesize[1], cw, ch, out.u.data());
        CopyPlaneFlipped(f->data[2], f->linesize[2], cw, ch, out.v.data());
      }
      return true;
    }
    sws = sws_getCachedContext(sws, f->width, f->height, format, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                               nullptr, nullptr, nullptr);
    if (!sws) return false;
    // The matrix stays the frame's (RGB sources get the one of their size); the range becomes
    // limited.
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    // RGB and the yuvj formats are full range even when the frame's own range field does not say
    // so.
    const bool srcFull = f->color_range == AVCOL_RANGE_JPEG || (desc && std::strncmp(desc->name, "yuvj", 4) == 0) ||
                         (desc && (desc->flags & AV_PIX_FMT_FLAG_RGB));
    const int matrix = bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    if (sws != swsConfigured || matrix != swsMatrix || static_cast<int>(srcFull) != swsRange) {
      const int* coeffs = sws_getCoefficients(matrix);
      sws_setColorspaceDetails(sws, coeffs, srcFull ? 1 : 0, coeffs, 0, 0, 1 << 16, 1 << 16);
      swsConfigured = sws;
      swsMatrix = matrix;
      swsRange = srcFull ? 1 : 0;
    }
    out.Allocate(VideoPlaneLayout::I420, width, height);
    out.colorSpace = ColorSpaceOf(bt709, false);
    const int cw = out.chromaWidth(), ch = out.chromaHeight();
    // Writing from the last row up with negative strides puts the rows in the engine's order in the
    // same pass.
    std::uint8_t* dst[4] = {out.y.data() + static_cast<size_t>(width) * (height - 1),
                            out.u.data() + static_cast<size_t>(cw) * (ch - 1),
                            out.v.data() + static_cast<size_t>(cw) * (ch - 1), nullptr};
    int dstStride[4] = {-width, -cw, -cw, 0};
    return sws_scale(sws, f->data, f->linesize, 0, f->height, dst, dstStride) > 0;
  }

  // Hands decoded frames to the ring. Abort: a seek or stop came in meanwhile.
  Step ReceiveVideo() {
    // Runs until the codec asks for more input, so the next packet sent finds room.
    for (;;) {
      int r = avcodec_receive_frame(video, frame);
      if (r == AVERROR(EAGAIN)) return Step::Ok;
      if (r == AVERROR_EOF) return Step::Eof;
      if (r < 0) return DecodeError(r);
      decodeErrors = 0;
      anyFrame = true;
      std::int64_t ts = frame->best_effort_timestamp;
      // A frame without a timestamp is placed one frame after the previous one.
      double t = ts == AV_NOPTS_VALUE ? (lastIndex + 1) / fps : (ts - startPts) * av_q2d(timeBase);
      if (t < 0) t = 0;
      // Rounding absorbs coarse timestamps: at 30 fps, a frame stamped 0.067 s gives 2.01 and
      // becomes index 2.
      std::int64_t index = static_cast<std::int64_t>(std::llround(t * fps));
      // Keeps indices rising when two timestamps round to the same frame: after index 10, another
      // 10 becomes 11. The first frame of a lap is exempt because it starts over, and so are
      // frames being skipped towards a seek target.
      if (index <= lastIndex && !wrapNext && discardBefore < 0) index = lastIndex + 1;
      if (index < discardBefore) {
        av_frame_unref(frame);
        continue;
      }
      // The target is reached, which also lets ReceiveAudio pass sound on again.
      discardBefore = -1;

      int slotIndex;
      {
        std::unique_lock lk(owner.mutex_);
        // Waiting for a free slot is what paces decoding: with the ring full, the thread sleeps
        // here until Advance frees a slot, a seek empties the ring or Close stops it.
        owner.decoderCv_.wait(lk, [&] {
          return owner.stop_ || owner.requestSerial_ != serial || !owner.freeSlots_.empty();
        });
        if (owner.stop_ || owner.requestSerial_ != serial) {
          av_frame_unref(frame);
          return Step::Abort;
        }
        slotIndex = owner.freeSlots_.back();
        owner.freeSlots_.pop_back();
      }
      // The slot is now in neither list, so it can be filled without holding the lock. If a seek
      // arrives meanwhile, the slot is queued with its old serial and DropStaleLocked removes it.
      Slot& slot = owner.slots_[slotIndex];
      bool converted = Convert(frame, slot.frame);
      av_frame_unref(frame);
      slot.index = index;
      slot.time = index / fps;
      slot.serial = serial;
      slot.wrapped = wrapNext;
      {
        std::lock_guard lk(owner.mutex_);
        if (!converted) {
          owner.freeSlots_.push_back(slotIndex);
        } else {
          if (!announced) {
            owner.threadInfo_.layout = slot.frame.layout;
            owner.threadInfo_.colorSpace = slot.frame.colorSpace;
          }
          // filled_ has as many entries as there are slots, so this position is free whenever a
          // slot could be taken.
          owner.filled_[(owner.filledHead_ + owner.filledCount_) % owner.filled_.size()] = slotIndex;
          ++owner.filledCount_;
          owner.frameCv_.notify_all();
        }
      }
      if (!converted) return Fail(Format("VideoPlayer: unsupported pixel format {0} in \"{1}\"",
                                         av_get_pix_fmt_name(static_cast<AVPixelFormat>(video->pix_fmt)), url));
      wrapNext = false;
      lastIndex = index;
      ++lapFrames;
      Announce();
    }
  }

  void ReceiveAudio() {
    for (;;) {
      if (avcodec_receive_frame(audio, frame) < 0) return;
      // Sound decoded while frames are skipped towards a seek target belongs to an earlier
      // position and is not converted or buffered.
      if (discardBefore < 0) {
        // An upper bound that includes samples held back by the resampler; swr_convert returns how
        // many were really written.
        int maxOut = swr_get_out_samples(swr, frame->nb_samples);
        if (maxOut > 0) {
          size_t need = static_cast<size_t>(maxOut) * outChannels;
          if (audioScratch.size() < need) audioScratch.resize(need);
          auto* out = reinterpret_cast<std::uint8_t*>(audioScratch.data());
          int n = swr_convert(swr, &out, maxOut, const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
          if (n > 0) {
            if (ambisonic) AmbiXToBFormat(audioScratch.data(), static_cast<size_t>(n));
            audioOut->Push(audioScratch.data(), static_cast<size_t>(n));
          }
        }
      }
      av_frame_unref(frame);
    }
  }

  Step DecodeError(int code) {
    // Seven rejections in a row are passed over and the eighth fails. ReceiveVideo resets the
    // count with each frame that decodes.
    if (++decodeErrors < kMaxDecodeErrors) return Step::Ok;
    return Fail(Format("VideoPlayer decode error in \"{0}\" after frame {1}: {2}", url, lastIndex, Reason(code)));
  }

  Step Fail(std::string message) {
    owner.Post(VideoDecoderEventType::Error, std::move(message));
    return Step::Failed;
  }

  // End of input: drain the decoders, then start the next lap or report the end.
  Step EndOfInput() {
    // A null packet tells the codec that no more input follows, so it releases the frames it still
    // holds back.
    avcodec_send_packet(video, nullptr);
    Step s = ReceiveVideo();
    if (s == Step::Abort || s == Step::Failed) return s;
    if (audio) {
      avcodec_send_packet(audio, nullptr);
      ReceiveAudio();
    }
    // Skipped frames count as decoded too, so a seek beyond the real last frame is not mistaken
    // for a broken file.
    if (!anyFrame) return Fail(Format("VideoPlayer decode error in \"{0}\": no frame could be decoded", url));
    std::int64_t announcedFrames = 0;
    bool seeked = false;
    {
      std::lock_guard lk(owner.mutex_);
      announcedFrames = owner.threadInfo_.frameCount;
      seeked = owner.requestSerial_ != 0;
    }
    // With 100 frames announced the limit is 90: an end after 80 frames warns, one after 95 does
    // not. After a requested seek the check is left out.
    if (!warnedShort && !seeked && lapFrames > 0 && announcedFrames > 0 && lastIndex + 1 < announcedFrames * 9 / 10) {
      warnedShort = true;
      owner.Post(VideoDecoderEventType::Warning,
                 Format("VideoPlayer: \"{0}\" ended at frame {1} of {2} (truncated file?)", url, lastIndex + 1,
                        announcedFrames));
    }
    // The next lap is decoded ahead under the same serial, so its frames queue right behind this
    // one's and playback need not pause. If the seek fails, the end is reported instead, and
    // Advance asks for a rewind when it gets there.
    if (owner.loopFlag_.load() && lapFrames > 0) {
      if (Seek(0, /*keepAudio=*/true)) {
        wrapNext = true;
        lapFrames = 0;
        lastIndex = -1;
        return Step::Ok;
      }
    }
    Announce();
    if (audioOut) audioOut->Finish();
    std::lock_guard lk(owner.mutex_);
    // If a new seek was requested meanwhile, this end belongs to the old position and must not end
    // the new one.
    if (owner.requestSerial_ == serial) owner.eofSerial_ = serial;
    owner.frameCv_.notify_all();
    return Step::Eof;
  }

  void Run() {
    bool eof = false;
    while (!owner.stop_) {
      bool seek = false;
      std::int64_t target = 0;
      {
        std::unique_lock lk(owner.mutex_);
        // After the end the thread stays alive and sleeps until a seek or a stop, so playback can
        // restart without opening the medium again.
        if (eof) owner.decoderCv_.wait(lk, [&] { return owner.stop_ || owner.requestSerial_ != serial; });
        if (owner.stop_) return;
        // Only the latest request is seen here: several seeks made during one read cost a single
        // jump, to the last target.
        if (owner.requestSerial_ != serial) {
          serial = owner.requestSerial_;
          target = owner.seekTarget_;
          seek = true;
        }
      }
      if (seek) {
        eof = false;
        wrapNext = false;
        lapFrames = 0;
        if (!Seek(target)) {
          if (owner.stop_) return;
          Fail(Format("VideoPlayer cannot seek in \"{0}\" to frame {1}", url, target));
          return;
        }
        discardBefore = target;
        continue;
      }
      Arm();
      int r = av_read_frame(fmt, pkt);
      // The demuxer has no data yet, which is not an error; the loop checks for stops and seeks
      // before it tries again.
      if (r == AVERROR(EAGAIN)) continue;
      if (r < 0) {
        if (owner.stop_) return;
        // Some demuxers return another code when the bytes run out. If the input is at its end and
        // reports no error of its own, that counts as a normal end.
        if (r != AVERROR_EOF && !(fmt->pb && avio_feof(fmt->pb) && !fmt->pb->error)) {
          Fail(Format("VideoPlayer read error in \"{0}\" after frame {1}: {2}", url, lastIndex, Reason(r)));
          return;
        }
        Step s = EndOfInput();
        if (s == Step::Failed) return;
        // After a wrap (Ok) reading goes on with the next lap, and after Abort the loop picks up
        // the new serial. Only Eof makes the thread sleep.
        eof = s == Step::Eof;
        continue;
      }
      Step s = Step::Ok;
      if (pkt->stream_index == videoIndex) {
        r = avcodec_send_packet(video, pkt);
        av_packet_unref(pkt);
        s = r < 0 && r != AVERROR(EAGAIN) ? DecodeError(r) : Step::Ok;
        if (s == Step::Ok) s = ReceiveVideo();
      } else if (pkt->stream_index == audioIndex && audio) {
        // Sound errors are passed over without counting, so a damaged audio packet does not stop
        // the picture.
        if (avcodec_send_packet(audio, pkt) >= 0) ReceiveAudio();
        av_packet_unref(pkt);
      } else {
        av_packet_unref(pkt);
      }
      if (s == Step::Failed) return;
    }
  }
};

// ---------------------------------------------------------------------------------------------
// Main-thread side

VideoDecoder::VideoDecoder() : VideoDecoder(Options{}) {}

VideoDecoder::VideoDecoder(Options options) : options_(options) {
  // At least two slots are needed, because Advance may wait for two queued frames to decide
  // whether the first one is skipped.
  options_.ringSize = std::clamp(options_.ringSize, 2, 16);
  QuietFfmpegOnce();
}

VideoDecoder::~VideoDecoder() { Close(); }

void VideoDecoder::SetOptions(const Options& options) {
  // The decoding thread reads options_ without a lock, so it has to be stopped before they change.
  Close();
  options_ = options;
  options_.ringSize = std::clamp(options_.ringSize, 2, 16);
}

// Returns at once; success or failure arrives later through PollEvent. The slots and counters are
// reset before the thread starts, so it sees a consistent ring without needing the lock here.
void VideoDecoder::Open(const std::string& url) {
  Close();
  url_ = url;
  state_ = State::Opening;
  slots_.assign(static_cast<size_t>(options_.ringSize), Slot{});
  freeSlots_.clear();
  freeSlots_.reserve(slots_.size());
  for (int i = static_cast<int>(slots_.size()) - 1; i >= 0; --i) freeSlots_.push_back(i);
  filled_.assign(slots_.size(), 0);
  filledHead_ = filledCount_ = 0;
  requestSerial_ = serial_ = 0;
  seekTarget_ = 0;
  // A value no serial reaches in practice, so the end is not taken as reached before the thread
  // reports it.
  eofSerial_ = ~0ull;
  threadFailed_ = false;
  threadInfo_ = {};
  stop_ = false;
  loopFlag_ = looping_;
  thread_ = std::thread([this, url] { ThreadMain(url, 0); });
}

void VideoDecoder::Close() {
  if (thread_.joinable()) {
    {
      // Setting the flag under the mutex closes the gap between a waiting thread's check and its
      // sleep; without the lock the wake-up could be missed and the join would hang.
      std::lock_guard lk(mutex_);
      stop_ = true;
    }
    decoderCv_.notify_all();
    frameCv_.notify_all();
    // The slots may be cleared only after this, since the thread writes into one of them without
    // holding the lock.
    thread_.join();
  }
  std::lock_guard lk(mutex_);
  events_.clear();
  slots_.clear();
  freeSlots_.clear();
  filled_.clear();
  filledHead_ = filledCount_ = 0;
  state_ = State::Closed;
  info_ = {};
  playing_ = atEnd_ = seekPending_ = reportSeek_ = starving_ = false;
  clock_ = 0;
  currentIndex_ = -1;
  currentTime_ = 0;
  currentPicture_ = {};
  currentTaken_ = true;
  // A reader that keeps the stream gets what is left and then sees it ended.
  if (threadAudio_) threadAudio_->Finish();
  threadAudio_.reset();
  std::lock_guard alk(audioMutex_);
  audio_.reset();
}

void VideoDecoder::ThreadMain(std::string url, std::uint64_t serial) {
  Media media(*this);
  media.url = url;
  media.serial = serial;
  VideoInfo info;
  std::string error;
  if (!media.Open(url, info, error)) {
    media.Fail(std::move(error));
    return;
  }
  {
    // Published before Run, and therefore before the Opened event that makes PollEvent copy them.
    std::lock_guard lk(mutex_);
    threadInfo_ = info;
    threadAudio_ = media.audioOut;
  }
  media.Run();
}

// Opens the source on the calling thread and starts no decoding thread, so it blocks while the
// headers are read. Leaving audio out avoids setting up a track that the result would not use.
bool VideoDecoder::Probe(const std::string& url, VideoInfo& info, std::string& error) {
  Options options;
  options.decodeAudio = false;
  VideoDecoder owner(options);
  Media media(owner);
  media.url = url;
  info = {};
  return media.Open(url, info, error);
}

void VideoDecoder::Post(VideoDecoderEventType type, std::string message) {
  std::lock_guard lk(mutex_);
  // threadFailed_ ends the waits in Advance at once, even before the caller has polled the event.
  if (type == VideoDecoderEventType::Error) threadFailed_ = true;
  events_.push_back({type, std::move(message)});
  frameCv_.notify_all();
}

// Hands out one event per call, oldest first, and applies its change of state. As this runs on the
// caller's side, state_ does not change in the middle of an Advance.
bool VideoDecoder::PollEvent(VideoDecoderEvent& out) {
  std::lock_guard lk(mutex_);
  if (events_.empty()) return false;
  out = std::move(events_.front());
  events_.erase(events_.begin());
  if (out.type == VideoDecoderEventType::Opened && state_ == State::Opening) {
    info_ = threadInfo_;
    state_ = State::Ready;
    std::lock_guard alk(audioMutex_);
    audio_ = threadAudio_;
  } else if (out.type == VideoDecoderEventType::Error) {
    state_ = State::Failed;
    playing_ = false;
  }
  return true;
}

// May be called while still opening; the clock then starts with the first frame shown. After the
// end it rewinds to frame 0 through a seek whose completion is not reported.
void VideoDecoder::Play() {
  if (state_ == State::Closed || state_ == State::Failed) return;
  if (atEnd_) {
    std::lock_guard lk(mutex_);
    RequestSeekLocked(0, false);
    atEnd_ = false;
    clock_ = 0;
  }
  playing_ = true;
}

void VideoDecoder::Pause() { playing_ = false; }

void VideoDecoder::SetLooping(bool loop) {
  looping_ = loop;
  loopFlag_ = loop;
}

void VideoDecoder::SeekToFrame(std::int64_t frame) {
  if (state_ != State::Ready) return;
  // With 300 frames the target is kept within 0..299; with an unknown count of 0, every seek goes
  // to frame 0.
  std::int64_t last = std::max<std::int64_t>(info_.frameCount - 1, 0);
  frame = std::clamp<std::int64_t>(frame, 0, last);
  std::lock_guard lk(mutex_);
  RequestSeekLocked(frame, true);
  atEnd_ = false;
}

void VideoDecoder::SeekToTime(double seconds) {
  if (state_ != State::Ready) return;
  // The slack keeps a product that rounding left at 2.9999999 on frame 3 instead of frame 2.
  SeekToFrame(static_cast<std::int64_t>(std::floor(seconds * info_.frameRate + kEpsilon)));
}

// Needs mutex_ held. Raising the serial makes frames of the old position stale: those queued are
// freed here, and one still being converted is dropped once it arrives. A seek made while another
// is pending replaces it.
void VideoDecoder::RequestSeekLocked(std::int64_t frame, bool reportCompletion) {
  ++requestSerial_;
  serial_ = requestSerial_;
  seekTarget_ = frame;
  seekPending_ = true;
  reportSeek_ = reportCompletion;
  starving_ = false;
  while (filledCount_ > 0) FreeFrontLocked();
  decoderCv_.notify_all();
}

double VideoDecoder::frameDuration() const { return info_.frameRate > 0 ? 1.0 / info_.frameRate : 1.0 / 30.0; }

// Needs mutex_ held and a queued frame. The decoding thread may be sleeping for lack of a free
// slot, hence the wake-up.
void VideoDecoder::FreeFrontLocked() {
  freeSlots_.push_back(filled_[filledHead_]);
  filledHead_ = (filledHead_ + 1) % filled_.size();
  --filledCount_;
  decoderCv_.notify_all();
}

void VideoDecoder::DropStaleLocked() {
  while (filledCount_ > 0 && slots_[filled_[filledHead_]].serial != serial_) FreeFrontLocked();
}

void VideoDecoder::PresentFrontLocked(VideoPresentResult& r) {
  Slot& f = slots_[filled_[filledHead_]];
  // Swapping avoids copying the picture; the previous one goes back into the slot, which is then
  // free to be overwritten.
  f.frame.Swap(currentPicture_);
  currentIndex_ = f.index;
  currentTime_ = f.time;
  currentTaken_ = false;
  r.frameChanged = true;
  FreeFrontLocked();
}

// Moves the clock, then loops over the front of the ring until no step is due. Without skipOnDrop
// a call presents at most one frame; with it, late frames are skipped. It waits for the decoder
// for no longer than maxWaitSeconds.
VideoPresentResult VideoDecoder::Advance(double deltaSeconds, bool skipOnDrop, double maxWaitSeconds) {
  VideoPresentResult r;
  if (state_ != State::Ready) return r;
  const double fd = frameDuration();
  // The clock starts with the first frame shown, so frame 0 is never late.
  // While starving it waits for the decoder, which then sets it again by the frame it delivers.
  if (playing_ && !seekPending_ && !starving_ && currentIndex_ >= 0 && deltaSeconds > 0) clock_ += deltaSeconds * speed_;

  const auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                  std::chrono::duration<double>(std::max(0.0, maxWaitSeconds)));
  std::unique_lock lk(mutex_);
  bool presented = false;
  bool outOfTime = maxWaitSeconds <= 0;
  // Waits until the ring holds `count` frames of the current serial (or the medium ended or
  // failed); false once the time of this call is used up.
  auto waitFor = [&](size_t count) {
    if (outOfTime) return false;
    // The wait releases the mutex, so the decoding thread can queue frames. Stale ones are dropped
    // inside the check, as they would otherwise occupy slots and be counted.
    bool ok = frameCv_.wait_until(lk, deadline, [&] {
      DropStaleLocked();
      return filledCount_ >= count || eofSerial_ == serial_ || threadFailed_;
    });
    if (!ok) outOfTime = true;
    return ok;
  };

  for (;;) {
    DropStaleLocked();
    // The moment the picture shown has had its full duration: shown at 0.08 s with 0.04 s per
    // frame, it ends at 0.12 s. Before the first frame it is 0.
    const double nextDue = currentIndex_ >= 0 ? currentTime_ + fd : 0.0;
    if (filledCount_ > 0) {
      Slot& f = slots_[filled_[filledHead_]];
      // A seek shows its frame even while paused, and the clock continues from that frame's real
      // time.
      if (seekPending_) {
        PresentFrontLocked(r);
        clock_ = currentTime_;
        seekPending_ = false;
        r.seekCompleted = reportSeek_;
        presented = true;
        continue;
      }
      if (!playing_) break;
      if (f.wrapped) {
        // The next lap is decoded ahead; it starts once the clock passes the end of this one.
        if (clock_ + kEpsilon < nextDue) break;
        if (presented && !skipOnDrop) break;
        r.loopPointReached = true;
        if (!looping_) {  // looping was switched off after the decoder had wrapped
          playing_ = false;
          atEnd_ = true;
          clock_ = nextDue;
          break;
        }
        // The time past the end carries over into the new lap: an end at 10.00 s and a clock of
        // 10.01 s start it at 0.01 s. With the mark cleared, the next pass treats the frame as an
        // ordinary one.
        clock_ = std::max(0.0, clock_ - nextDue);
        f.wrapped = false;
        continue;
      }
      if (currentIndex_ < 0 || starving_) {
        // The first frame, or the one the clock held for, sets the clock to its own time.
        PresentFrontLocked(r);
        clock_ = currentTime_;
        starving_ = false;
        presented = true;
        continue;
      }
      if (clock_ + kEpsilon < f.time) break;
      if (presented && !skipOnDrop) break;
      if (skipOnDrop) {
        if (filledCount_ > 1) {
          const Slot& next = slots_[filled_[(filledHead_ + 1) % filled_.size()]];
          // The front frame is skipped if its successor is due as well: with frames at 0.08 and
          // 0.12 s and the clock at 0.13 s, the first is dropped. A wrapped successor does not
          // count, because its time belongs to the next lap.
          if (!next.wrapped && clock_ + kEpsilon >= next.time) {
            FreeFrontLocked();
            ++r.framesDropped;
            continue;
          }
        } else if (clock_ + kEpsilon >= f.time + fd && eofSerial_ != serial_ && !threadFailed_) {
          // The frame after this one is probably due too: wait for it to know whether this one is
          // skipped, so what is shown does not depend on how far ahead the decoder happens to be.
          if (waitFor(2)) continue;
        }
      }
      PresentFrontLocked(r);
      presented = true;
      continue;
    }
    if (threadFailed_) break;
    // The ring is empty and nothing more will come for this serial, so what remains is to finish a
    // pending seek and report the end.
    if (eofSerial_ == serial_) {
      starving_ = false;
      if (seekPending_) {  // asked past the last frame that exists
        seekPending_ = false;
        r.seekCompleted = reportSeek_;
        // Placing the clock at the end of the picture shown makes the test below report the end in
        // this same call if the video is playing.
        clock_ = nextDue;
      }
      if (playing_ && clock_ + kEpsilon >= nextDue) {
        r.loopPointReached = true;
        if (looping_) {
          // Reached when the decoder did not wrap by itself, for example because looping was
          // switched on after it had reported the end.
          RequestSeekLocked(0, false);
          clock_ = 0;
        } else {
          playing_ = false;
          atEnd_ = true;
          clock_ = nextDue;
        }
      }
      break;
    }
    // Nothing decoded yet: wait a little when a frame is due, else hold the clock.
    const bool due = seekPending_ || (playing_ && clock_ + kEpsilon >= nextDue);
    if (!due) break;
    if (!waitFor(1)) {
      if (playing_ && !seekPending_) {
        // The clock is held at the moment the missing frame was due: at 0.15 s with a frame due at
        // 0.12 s it goes back to 0.12 s. starving_ then stops it from running until that frame
        // arrives.
        clock_ = std::min(clock_, nextDue);
        starving_ = true;
      }
      r.starved = true;
      break;
    }
  }
  // Without skipping, a long gap between calls must not build up a backlog: after showing the
  // frame at 0.08 s, a clock of 0.50 s is cut to 0.12 s, so playback slows down instead of racing
  // to catch up.
  if (presented && !skipOnDrop && playing_) clock_ = std::min(clock_, currentTime_ + fd);
  return r;
}

// Hands out each presented picture once, by swapping it with the caller's frame; further calls
// return false until another frame is presented.
bool VideoDecoder::TakeFrame(VideoFrame& frame) {
  if (currentTaken_ || currentIndex_ < 0 || currentPicture_.empty()) return false;
  frame.Swap(currentPicture_);
  currentTaken_ = true;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Audio

std::shared_ptr<VideoAudioStream> VideoDecoder::audioStream() const {
  // A separate mutex keeps the audio thread from waiting on the frame ring. The returned copy of
  // the pointer keeps the stream alive even if Close runs during a read.
  std::lock_guard lk(audioMutex_);
  return audio_;
}

int VideoDecoder::ReadAudio(float* out, int frames, int* channels) {
  auto stream = audioStream();
  // Zero channels tell the caller that there is no sound, as opposed to a stream that is merely
  // empty at the moment.
  if (channels) *channels = stream ? stream->channels() : 0;
  return stream ? stream->Read(out, frames) : 0;
}

int VideoDecoder::audioFramesAvailable() const {
  auto stream = audioStream();
  return stream ? stream->framesAvailable() : 0;
}

}  // namespace Engine
