#pragma once
// The input of the frame: keys, mouse buttons, the cursor, the scroll wheel, typed text and (when
// switched on) the mouse as a touch.
//
// Input sources (the window, a test script) push events at any time; the frame loop's input phase
// applies the queued events in order, so everything a frame reads stays the same during the frame:
// GetKeyDown/GetKeyUp (and the mouse-button variants) hold for exactly the frame in which the key
// went down or up, GetKey for every frame while it is down. A key pressed and released between two
// frames still gives one frame with GetKeyDown (and GetKey) and the next with GetKeyUp: a second
// change of the same key waits for the next frame.
//
// Window focus and iconify events reach the application (Application::SetFocus, SetPaused), and so
// every component's OnFocus / OnPause; losing focus releases every held key and button, since the
// window would not hear their release. A close request asks the application to quit.
//
// Screen coordinates are pixels with the origin at the lower left corner, y up.
//
//   if (Input::GetKeyDown(KeyCode::Escape)) Back();
//   if (Input::GetMouseButtonUp(0)) Click(Input::mousePosition());
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/input/KeyCode.hpp"

namespace Engine {

struct InputEvent {
  enum class Type : std::uint8_t {
    Key,          // key, down
    MouseButton,  // button, down
    CursorMove,   // position (pixels, lower left origin)
    Scroll,       // delta (x: horizontal, y: vertical; positive y scrolls up)
    Text,         // codepoint typed
    Focus,        // down: focused
    Iconify,      // down: iconified (the application pauses)
    Resize,       // delta: the new screen size in pixels
    Close,        // the window was asked to close
  };
  Type type = Type::Key;
  KeyCode key = KeyCode::None;
  int button = 0;
  bool down = false;
  Vector2 position{0, 0};
  Vector2 delta{0, 0};
  char32_t codepoint = 0;

  static InputEvent KeyEvent(KeyCode k, bool isDown) { InputEvent e; e.type = Type::Key; e.key = k; e.down = isDown; return e; }
  static InputEvent Button(int b, bool isDown) { InputEvent e; e.type = Type::MouseButton; e.button = b; e.down = isDown; return e; }
  static InputEvent Cursor(Vector2 p) { InputEvent e; e.type = Type::CursorMove; e.position = p; return e; }
  static InputEvent ScrollBy(Vector2 d) { InputEvent e; e.type = Type::Scroll; e.delta = d; return e; }
  static InputEvent Typed(char32_t c) { InputEvent e; e.type = Type::Text; e.codepoint = c; return e; }
  static InputEvent FocusChange(bool focused) { InputEvent e; e.type = Type::Focus; e.down = focused; return e; }
  static InputEvent IconifyChange(bool iconified) { InputEvent e; e.type = Type::Iconify; e.down = iconified; return e; }
  static InputEvent ScreenResize(Vector2 size) { InputEvent e; e.type = Type::Resize; e.delta = size; return e; }
  static InputEvent CloseRequest() { InputEvent e; e.type = Type::Close; return e; }
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position{0, 0};
  Vector2 deltaPosition{0, 0};
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
};

class Input {
 public:
  static constexpr int kMouseButtonCount = 8;  // 0 left, 1 right, 2 middle, then extra buttons

  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // By key name ("Escape"); an unknown name logs an error and reads as not pressed.
  static bool GetKey(std::string_view keyName);
  static bool GetKeyDown(std::string_view keyName);
  static bool GetKeyUp(std::string_view keyName);

  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  // Any key or mouse button held / gone down this frame.
  static bool anyKey();
  static bool anyKeyDown();

  // The cursor in pixels (lower left origin; z is 0) and its movement during this frame.
  static Vector3 mousePosition();
  static Vector2 mousePositionDelta();
  static Vector2 mouseScrollDelta();
  // Text typed this frame (UTF-8).
  static const std::string& inputString();
  // The screen the cursor moves on, in pixels (from the window; the device's screen until then).
  static Vector2 screenSize();

  // With the mouse as a touch, the left button down is one touch (finger 0) at the cursor.
  static void SetMouseAsTouch(bool on);
  static bool mouseAsTouch();
  static int touchCount();
  static Touch GetTouch(int index);  // a default touch for an index out of range
  static const std::vector<Touch>& touches();

  // Queues an event for the next input phase. Any thread.
  static void PushEvent(const InputEvent& e);
  // A source polled at the start of every input phase, before the queue is applied (a window's
  // event pump, a test script). Returns a token for RemoveSource.
  static EventToken AddSource(std::function<void()> poll);
  static void RemoveSource(EventToken token);

  // The input phase: polls the sources and applies the queued events. Called by the frame loop.
  static void ProcessFrame();
  // Raised at the end of every input phase, once this frame's state is in place (device stand-ins
  // that read the desktop input hang on it).
  static Event<>& frameProcessed();

  // Nothing held, nothing queued, no sources, the cursor at the origin.
  static void ResetForTests();
};

}  // namespace Engine
