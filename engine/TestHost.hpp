#pragma once
// Steps the frame loop frame by frame with a fixed frame time and a fake real-time clock, so a test
// can say "after 150 frames at 60 Hz" exactly. Construct one per test: it makes a fresh engine
// runtime (world, scheduler, loop, time, scenes, templates, services) and tears it down again.
#include <cstdint>
#include <functional>

namespace Engine {

class TestHost {
 public:
  explicit TestHost(double frameRate = 60.0);
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  double frameTime() const { return frameTime_; }
  void SetFrameRate(double hz) { frameTime_ = 1.0 / hz; }
  // Runs n frames; the fake real clock advances by the frame time each frame.
  void Step(int frames = 1);
  // Runs frames until cond() holds or maxFrames ran; true when it held.
  bool StepUntil(const std::function<bool()>& cond, int maxFrames = 10000);
  // Advances the fake real clock without running a frame (a stalled frame, a slow disk).
  void AdvanceRealTime(double seconds) { realTime_ += seconds; }
  double realTime() const { return realTime_; }
  // When set, each frame also sleeps this many real milliseconds (for work on other threads).
  void SetRealSleepPerFrameMs(int ms) { sleepMs_ = ms; }
  int realSleepPerFrameMs() const { return sleepMs_; }

 private:
  double frameTime_;
  double realTime_ = 0;
  int sleepMs_ = 0;
};

}  // namespace Engine
