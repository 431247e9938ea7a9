#include "engine/Time.hpp"

#include <chrono>

namespace Engine {
namespace {
double SteadySeconds() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
Time::Clock& ClockRef() {
  static Time::Clock c = SteadySeconds;
  return c;
}
}  // namespace

double Time::realtimeSinceStartup() { return ClockRef()(); }

void Time::SetRealtimeClock(Clock clock) { ClockRef() = clock ? std::move(clock) : Clock(SteadySeconds); }

void Time::BeginFrame(double unscaledDelta) {
  State& st = s();
  if (unscaledDelta < 0) unscaledDelta = 0;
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
    st.smoothUnscaledDelta += (st.unscaledDelta - st.smoothUnscaledDelta) * 0.2;
  }
  st.smoothDelta = st.smoothUnscaledDelta * st.timeScale;
  ++st.frameCount;
}

void Time::ResetForTests() { s() = State{}; }

}  // namespace Engine
