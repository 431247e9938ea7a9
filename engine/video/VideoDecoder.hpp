#pragma once
// The video decoding core behind both video back-ends (the engine's own VideoPlayer and the
// hardware-player stand-in). It opens a local file or an http(s) URL, decodes on its own thread
// into a small ring of YUV 4:2:0 frames (VideoFrame: the codec's own planes, or NV12, or what
// libswscale converts other pixel formats to on that thread; rows bottom-up, as Texture2D keeps
// them) and presents them on the main thread by a playback clock with pause, speed, seek and loop.
// Nothing here converts a frame to RGBA; ConvertToRgba does that for tests and tools.
//
// Threading: every public member is for the main thread, except ReadAudio (any one thread). What
// the decoding thread learns (opened, failed) reaches the main thread through PollEvent, so
// facades raise their events on the main thread only. The sound goes to a VideoAudioStream that an
// audio thread may keep after the decoder is gone.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/video/VideoAudioStream.hpp"
#include "engine/video/VideoFrame.hpp"

namespace Engine {

struct VideoInfo {
  int width = 0;
  int height = 0;
  double frameRate = 0;          // frames per second
  std::int64_t frameCount = 0;   // from the container, else estimated from the duration
  double duration = 0;           // seconds
  std::string codec;             // decoder name, e.g. "h264"
  bool hasAudio = false;
  int audioChannels = 0;         // of the decoded (resampled) audio, 0 without audio
  int audioSampleRate = 0;
  // Of the first frame (each frame carries its own).
  VideoPlaneLayout layout = VideoPlaneLayout::I420;
  VideoColorSpace colorSpace = VideoColorSpace::Bt601Limited;
};

enum class VideoDecoderEventType {
  Opened,  // info() is valid and the first frame (if any) is decoded
  Error,   // the medium failed; message says why. Terminal for this medium.
  Warning, // something worth a log line that does not stop playback
};

struct VideoDecoderEvent {
  VideoDecoderEventType type = VideoDecoderEventType::Error;
  std::string message;
};

// What one Advance call did.
struct VideoPresentResult {
  bool frameChanged = false;      // a new frame is current: TakeFrame hands over its planes
  int framesDropped = 0;          // due frames skipped to keep up with the clock
  bool loopPointReached = false;  // the end was passed (looping on: playback goes on from 0)
  bool seekCompleted = false;     // the frame a seek asked for is current
  bool starved = false;           // a frame was due but the decoder had none in time (the clock held)
};

class VideoDecoder {
 public:
  struct Options {
    int ringSize = 3;                 // decoded frames kept ahead of presentation
    bool decodeAudio = true;          // decode the first audio stream into audioStream()
    int audioSampleRate = 48000;      // 0: the stream's own rate
    // 0: mono, stereo and four-channel (ambisonic) tracks keep their channels, others are mixed
    // down to stereo.
    int audioChannels = 0;
    double audioBufferSeconds = 2.0;  // audio kept for the reader; older samples are dropped
    double ioTimeoutSeconds = 10.0;   // a network read blocked this long fails the medium
    int maxVideoSide = 0;             // larger videos are unsupported (device texture limit); 0: none
  };

  enum class State { Closed, Opening, Ready, Failed };

  VideoDecoder();
  explicit VideoDecoder(Options options);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Closes what is open; the options apply from the next Open.
  void SetOptions(const Options& options);
  const Options& options() const { return options_; }

  // Closes what is open and starts opening url (a local path, "file://" path, or http(s) URL) on
  // the decoding thread. The result arrives through PollEvent.
  void Open(const std::string& url);
  // Stops the thread and forgets the medium. Safe at any time, also while a network open blocks.
  void Close();

  // Takes the next event of the decoding thread; false when there is none. Updates state().
  bool PollEvent(VideoDecoderEvent& out);

  State state() const { return state_; }
  const std::string& url() const { return url_; }
  // Valid once the Opened event was polled.
  const VideoInfo& info() const { return info_; }

  // Playback clock.
  void Play();   // from the end of a non-looping medium this restarts at frame 0
  void Pause();
  bool isPlaying() const { return playing_; }
  bool atEnd() const { return atEnd_; }
  void SetSpeed(double speed) { speed_ = speed < 0 ? 0 : speed; }
  double speed() const { return speed_; }
  void SetLooping(bool loop);
  bool looping() const { return looping_; }

  // Frame-accurate seek: the target frame becomes current as soon as it is decoded, also while
  // paused; Advance then reports seekCompleted.
  void SeekToFrame(std::int64_t frame);
  void SeekToTime(double seconds);
  bool seekPending() const { return seekPending_; }

  // Advances the clock by deltaSeconds (times the speed, while playing) and makes the newest frame
  // that is decoded and due at the new time current. It never waits for the decoder unless asked:
  // when the due frame is not decoded yet, the shown frame stays and the clock holds until it
  // comes instead of running ahead of the decoder (slow decoding or a slow network slows playback
  // rather than dropping frames). maxWaitSeconds > 0 lets the call wait that long for a due frame
  // (a seek's target, the first frame in tests); real-time playback passes 0. With skipOnDrop
  // false at most one new frame is presented per call and the clock holds at it.
  VideoPresentResult Advance(double deltaSeconds, bool skipOnDrop = true, double maxWaitSeconds = 0);

  // The current frame: index (-1 before the first), presentation time and the clock.
  std::int64_t currentFrame() const { return currentIndex_; }
  double currentFrameTime() const { return currentTime_; }
  double clock() const { return clock_; }

  // Hands the current frame's planes to the caller by swapping buffers with `frame` (whose old
  // planes are recycled for later frames): no pixel is copied. Does nothing and returns false when
  // the current frame was already taken.
  bool TakeFrame(VideoFrame& frame);

  // The sound of the open medium; null before Opened was polled and for media without sound. A new
  // stream comes with every Open; Close ends the old one (its reader gets what is left).
  std::shared_ptr<VideoAudioStream> audioStream() const;
  // Reads the open medium's stream: interleaved floats (info().audioChannels per frame); returns
  // the frames copied and, when asked, the channel count.
  int ReadAudio(float* out, int frames, int* channels = nullptr);
  int audioFramesAvailable() const;

  // Only http, https and local files are opened. Returns the address to hand to FFmpeg and the
  // protocols it may use, or false with a reason.
  struct Source {
    std::string address;
    std::string protocols;
    bool network = false;
  };
  static bool ResolveSource(const std::string& url, Source& out, std::string& reason);

  // Reads the stream info of url on the calling thread (no decoding); false with a reason.
  static bool Probe(const std::string& url, VideoInfo& info, std::string& error);

 private:
  struct Slot {
    VideoFrame frame;
    std::int64_t index = 0;
    double time = 0;
    std::uint64_t serial = 0;
    bool wrapped = false;  // first frame of the next lap of a looping medium
  };
  struct Media;
  friend struct Media;

  void ThreadMain(std::string url, std::uint64_t serial);
  void Post(VideoDecoderEventType type, std::string message);
  // Main thread, mutex held.
  void DropStaleLocked();
  void PresentFrontLocked(VideoPresentResult& r);
  void FreeFrontLocked();
  void RequestSeekLocked(std::int64_t frame, bool reportCompletion);
  double frameDuration() const;

  Options options_;
  std::thread thread_;

  // Shared with the decoding thread (guarded by mutex_).
  mutable std::mutex mutex_;
  std::condition_variable decoderCv_;  // the decoding thread waits for a free slot or a request
  std::condition_variable frameCv_;    // the main thread waits for a frame
  std::vector<Slot> slots_;
  std::vector<int> freeSlots_;
  std::vector<int> filled_;  // ring of slot indices in presentation order
  size_t filledHead_ = 0, filledCount_ = 0;
  std::vector<VideoDecoderEvent> events_;
  std::uint64_t requestSerial_ = 0;   // bumped by every seek
  std::int64_t seekTarget_ = 0;
  std::uint64_t eofSerial_ = ~0ull;   // the serial whose frames have all been delivered
  bool threadFailed_ = false;
  VideoInfo threadInfo_;
  std::shared_ptr<VideoAudioStream> threadAudio_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> loopFlag_{false};

  // The stream of the open medium, read by ReadAudio from any thread (the pointer is guarded by
  // audioMutex_, the stream guards its samples).
  mutable std::mutex audioMutex_;
  std::shared_ptr<VideoAudioStream> audio_;

  // Main thread only.
  State state_ = State::Closed;
  std::string url_;
  VideoInfo info_;
  bool playing_ = false;
  bool atEnd_ = false;
  bool looping_ = false;
  double speed_ = 1.0;
  double clock_ = 0;
  std::uint64_t serial_ = 0;
  bool seekPending_ = false;
  bool reportSeek_ = false;
  bool starving_ = false;  // a due frame did not come in time; the clock waits for it
  std::int64_t currentIndex_ = -1;
  double currentTime_ = 0;
  VideoFrame currentPicture_;
  bool currentTaken_ = true;
};

}  // namespace Engine
