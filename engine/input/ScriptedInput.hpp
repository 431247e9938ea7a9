#pragma once
// A scripted input source for tests and tools: events planned for given frames reach the input
// phase of that frame (the frame whose Time::frameCount() is the given number; the test host's
// first frame is 1) through the same path as the window's events. Events planned for a frame that
// already ran go out in the next input phase, in the order they were planned.
//
//   ScriptedInput script;
//   script.Tap(3, KeyCode::Escape);                // down in frame 3, up in frame 4
//   script.Drag(5, {100, 100}, {300, 100}, 4, 1);  // right button: down at 5, moves 6..9, up at 10
//   host.Step(10);
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Event.hpp"
#include "engine/input/Input.hpp"

namespace Engine {

class ScriptedInput {
 public:
  ScriptedInput();  // attaches itself as an input source
  ~ScriptedInput();
  ScriptedInput(const ScriptedInput&) = delete;
  ScriptedInput& operator=(const ScriptedInput&) = delete;

  ScriptedInput& Push(std::int64_t frame, const InputEvent& e);

  ScriptedInput& KeyDown(std::int64_t frame, KeyCode key) { return Push(frame, InputEvent::KeyEvent(key, true)); }
  ScriptedInput& KeyUp(std::int64_t frame, KeyCode key) { return Push(frame, InputEvent::KeyEvent(key, false)); }
  // Down in the frame, up in the next.
  ScriptedInput& Tap(std::int64_t frame, KeyCode key);
  ScriptedInput& ButtonDown(std::int64_t frame, int button) { return Push(frame, InputEvent::Button(button, true)); }
  ScriptedInput& ButtonUp(std::int64_t frame, int button) { return Push(frame, InputEvent::Button(button, false)); }
  ScriptedInput& MoveMouse(std::int64_t frame, Vector2 position) { return Push(frame, InputEvent::Cursor(position)); }
  // The cursor to position and the button down in the frame, up in the next.
  ScriptedInput& Click(std::int64_t frame, Vector2 position, int button = 0);
  // The cursor to from and the button down in frame; over the next `frames` frames the cursor moves
  // in equal steps to `to`; the button goes up in the frame after.
  ScriptedInput& Drag(std::int64_t frame, Vector2 from, Vector2 to, int frames, int button = 0);
  ScriptedInput& Scroll(std::int64_t frame, Vector2 delta) { return Push(frame, InputEvent::ScrollBy(delta)); }
  ScriptedInput& Type(std::int64_t frame, std::string_view utf8);
  ScriptedInput& Focus(std::int64_t frame, bool focused) { return Push(frame, InputEvent::FocusChange(focused)); }
  ScriptedInput& Iconify(std::int64_t frame, bool iconified) { return Push(frame, InputEvent::IconifyChange(iconified)); }
  ScriptedInput& Resize(std::int64_t frame, Vector2 size) { return Push(frame, InputEvent::ScreenResize(size)); }
  ScriptedInput& Close(std::int64_t frame) { return Push(frame, InputEvent::CloseRequest()); }

  // Events not delivered yet.
  size_t pending() const { return planned_.size(); }

 private:
  void Poll();
  struct Planned {
    std::int64_t frame;
    std::uint64_t order;
    InputEvent event;
  };
  std::vector<Planned> planned_;  // sorted by frame, then order
  std::uint64_t nextOrder_ = 0;
  EventToken source_ = 0;
};

}  // namespace Engine
