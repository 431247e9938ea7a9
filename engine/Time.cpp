/*
 * Turns each raw frame time into the clamped, scaled and smoothed values that Time hands out.
 * Everything lives in the current Runtime, so BeginFrame must run before code of that frame reads
 * the times.
 */
#include "engine/Time.hpp"

#include <chrono>

#include "engine/Runtime.hpp"

namespace Engine {
namespace {
double SteadySeconds() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

Time::State& Time::s() { return Runtime::Current().time(); }

double Time::realtimeSinceStartup() {
  const Clock& c = s().realtimeClock;
  return c ? c() : SteadySeconds();
}

void Time::SetRealtimeClock(Clock clock) { s().realtimeClock = std::move(clock); }

void Time::BeginFrame(double unscaledDelta) {
  State& st = s();
  if (unscaledDelta < 0) unscaledDelta = 0;
  // With the default limit of 1/3 s, a frame that stalled for 2 s advances the clocks by 1/3 s
  // only.
  if (unscaledDelta > st.maxDelta) unscaledDelta = st.maxDelta;
  st.unscaledDelta = unscaledDelta;
  st.delta = unscaledDelta * st.timeScale;
  st.unscaledTime += st.unscaledDelta;
  st.time += st.delta;
  // Smoothed frame time: exponential average, exact for a constant frame time.
  if (!st.smoothInit) {
    st.smoothUnscaledDelta = st.unscaledDelta;
    st.smoothInit = true;
  } else {
    // Moves a fifth of the way: from 0.010 to a frame of 0.020 gives 0.012.
    st.smoothUnscaledDelta += (st.unscaledDelta - st.smoothUnscaledDelta) * 0.2;
  }
  st.smoothDelta = st.smoothUnscaledDelta * st.timeScale;
  ++st.frameCount;
}

void Time::ResetForTests() {
  Clock clock = std::move(s().realtimeClock);  // the clock is the host's, not the frame's
  s() = State{};
  s().realtimeClock = std::move(clock);
}

}  // namespace Engine
