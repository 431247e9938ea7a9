#pragma once
// Frame time. Scaled time follows timeScale; unscaled and real time do not.
#include <cstdint>
#include <functional>

namespace Engine {

namespace detail {
// The frame clock's state; the engine runtime owns it.
struct TimeState {
  double delta = 0, unscaledDelta = 0, smoothDelta = 0, smoothUnscaledDelta = 0;
  double time = 0, unscaledTime = 0, fixedTime = 0;
  double fixedDelta = 0.02, timeScale = 1, maxDelta = 1.0 / 3.0;
  std::int64_t frameCount = 0;
  int targetFrameRate = 60;
  bool smoothInit = false;
  std::function<double()> realtimeClock;  // empty: the steady clock
};
}  // namespace detail

class Time {
 public:
  static float deltaTime() { return static_cast<float>(s().delta); }
  static float unscaledDeltaTime() { return static_cast<float>(s().unscaledDelta); }
  static float smoothDeltaTime() { return static_cast<float>(s().smoothDelta); }
  static float smoothUnscaledDeltaTime() { return static_cast<float>(s().smoothUnscaledDelta); }
  static float time() { return static_cast<float>(s().time); }
  static double timeAsDouble() { return s().time; }
  static float unscaledTime() { return static_cast<float>(s().unscaledTime); }
  static double unscaledTimeAsDouble() { return s().unscaledTime; }
  static float fixedDeltaTime() { return static_cast<float>(s().fixedDelta); }
  static void SetFixedDeltaTime(float v) { s().fixedDelta = v > 0 ? v : 0.02; }
  static float fixedTime() { return static_cast<float>(s().fixedTime); }
  static float timeScale() { return static_cast<float>(s().timeScale); }
  static void SetTimeScale(float v) { s().timeScale = v < 0 ? 0 : v; }
  static float maximumDeltaTime() { return static_cast<float>(s().maxDelta); }
  static std::int64_t frameCount() { return s().frameCount; }
  // Seconds since the process started, from the real-time clock (fake in tests).
  static double realtimeSinceStartup();
  static int targetFrameRate() { return s().targetFrameRate; }
  static void SetTargetFrameRate(int fps) { s().targetFrameRate = fps; }

  // The real-time clock; tests install a fake one. Returns seconds.
  using Clock = std::function<double()>;
  static void SetRealtimeClock(Clock clock);

  // Called by the frame loop at the start of a frame with the unscaled frame time.
  static void BeginFrame(double unscaledDelta);
  // Called by the fixed-step phase.
  static void AdvanceFixed() { s().fixedTime += s().fixedDelta; }
  static void ResetForTests();

 private:
  using State = detail::TimeState;
  static State& s();
};

}  // namespace Engine
