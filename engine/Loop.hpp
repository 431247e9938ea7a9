#pragma once
// The frame loop. One frame runs: input, completions of network and file work, fixed steps,
// OnStart of new components, OnFrame (and FrameTick), resumption of waiting tasks, OnLateFrame,
// drawing, end-of-frame tasks, end-of-frame destruction, pending engine scene loads.
#include <cstdint>
#include <functional>

#include "engine/Event.hpp"

namespace Engine {

enum class LoopPhase { Input, Completions, Draw };

namespace detail {
struct TickableRegistry;
}

// Plain classes that need a frame tick derive from this; they are ticked while they exist.
class Tickable {
 public:
  Tickable();
  virtual ~Tickable();
  Tickable(const Tickable&) = delete;
  Tickable& operator=(const Tickable&) = delete;
  virtual void FrameTick() {}
  virtual void PhysicsTick() {}

 private:
  std::size_t index_;
  friend struct detail::TickableRegistry;
};

class Loop {
 public:
  // Registers work run in a phase of every frame (the HTTP client, input devices, the renderer).
  static EventToken AddPump(LoopPhase phase, std::function<void()> fn);
  static void RemovePump(LoopPhase phase, EventToken token);

  // Runs one frame with the given unscaled frame time in seconds.
  static void Step(double unscaledDelta);

  struct RunOptions {
    std::int64_t maxFrames = -1;  // stop after this many frames (-1: no limit)
    double maxSeconds = -1;       // stop after this much real time (-1: no limit)
  };
  // Runs frames in real time at the target frame rate until Application::Quit() or a limit.
  static void Run(const RunOptions& options);

  // Work queued from any thread, run on the main thread in the completions phase.
  static void PostToMainThread(std::function<void()> fn);

  static Event<>& beforeFrame();  // raised first in every frame (tests, tools)
};

}  // namespace Engine
