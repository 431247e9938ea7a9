/*
 * Collects input events in a queue and turns them, once per frame, into state that game code can
 * query. PushEvent() only appends under a lock; ProcessFrame() polls the sources, clears last
 * frame's edges, applies the queue in order and then derives the mouse delta and the simulated
 * touch. A key or button changes at most once per frame through its own events, so a quick press
 * and release shows up over two frames. Everything but the queue is unlocked and belongs to the
 * thread that runs ProcessFrame().
 */
#include "engine/input/Input.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <mutex>
#include <set>

#include "engine/Application.hpp"
#include "engine/Log.hpp"

namespace Engine {
namespace {

// A press sets held and down, the following frames show held alone, and the release clears held
// and sets up for one frame.
struct Edges {
  bool held = false;
  bool down = false;     // this frame
  bool up = false;       // this frame
  bool changed = false;  // a change was applied this frame; a second one waits
};

struct InputState {
  std::array<Edges, kKeyCodeCount> keys{};
  std::array<Edges, Input::kMouseButtonCount> buttons{};
  Vector2 mouse{0, 0};
  Vector2 mouseDelta{0, 0};
  Vector2 scroll{0, 0};
  std::string text;
  Vector2 screen{0, 0};  // 0: the device profile's screen
  bool mouseAsTouch = false;
  std::vector<Touch> touches;
  std::mutex queueMutex;
  std::deque<InputEvent> queue;
  struct Source {
    EventToken token;
    std::function<void()> poll;
  };
  std::vector<Source> sources;
  EventToken nextToken = 0;
  // The transparent comparator lets a string_view be looked up without building a string on each
  // query.
  std::set<std::string, std::less<>> unknownNamesLogged;
};

InputState& S() {
  static InputState* s = new InputState();  // lives for the process, like the loop's pumps
  return *s;
}

// Encodes one code point in one to four bytes, the first byte giving the length and the others
// carrying six bits each: U+20AC becomes E2 82 AC. Values from 0x110000 up add nothing.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    if (c >= 0xD800 && c <= 0xDFFF) return;  // a lone surrogate is not a character
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Applies a press or release; false when this control already changed this frame.
bool ApplyEdge(Edges& e, bool down) {
  // Tested before the changed flag, so an event that alters nothing is consumed and does not hold
  // up the queue.
  if (e.held == down) return true;  // a repeated press or a release of what is not held
  // With a press and a release queued together, the press is applied now and the release waits.
  // Applying both would leave held false, and a GetKey() check would miss the tap.
  if (e.changed) return false;
  e.changed = true;
  e.held = down;
  (down ? e.down : e.up) = true;
  return true;
}

// Works past the one-change rule, because a loss of focus can't be put off. It sets changed, so a
// new press later in the same batch waits a frame.
template <size_t N>
void ReleaseAll(std::array<Edges, N>& list) {
  for (Edges& e : list)
    if (e.held) {
      e.held = false;
      e.up = true;
      e.changed = true;
    }
}

// Clears only the marks that last one frame; held carries over until a release.
template <size_t N>
void BeginFrame(std::array<Edges, N>& list) {
  for (Edges& e : list) e.down = e.up = e.changed = false;
}

// Applies one event; false when it must wait for the next frame.
bool Apply(InputState& s, const InputEvent& e) {
  switch (e.type) {
    case InputEvent::Type::Key: {
      const int k = static_cast<int>(e.key);
      // Unusable codes count as applied. Returning false would put the event back at the head of
      // the queue each frame and block all input behind it.
      if (k <= 0 || k >= kKeyCodeCount) return true;
      return ApplyEdge(s.keys[static_cast<size_t>(k)], e.down);
    }
    case InputEvent::Type::MouseButton:
      if (e.button < 0 || e.button >= Input::kMouseButtonCount) return true;
      return ApplyEdge(s.buttons[static_cast<size_t>(e.button)], e.down);
    case InputEvent::Type::CursorMove:
      s.mouse = e.position;
      return true;
    case InputEvent::Type::Scroll:
      // Summed, because several scroll events can arrive within one frame.
      s.scroll += e.delta;
      return true;
    case InputEvent::Type::Text:
      AppendUtf8(s.text, e.codepoint);
      return true;
    case InputEvent::Type::Focus:
      // Releases sent while another window has the focus may never arrive, and without this the
      // controls would stay held.
      if (!e.down) {
        ReleaseAll(s.keys);
        ReleaseAll(s.buttons);
      }
      Application::SetFocus(e.down);
      return true;
    case InputEvent::Type::Iconify:
      Application::SetPaused(e.down);
      return true;
    case InputEvent::Type::Resize:
      // An empty size, as from a minimised window, leaves the last usable one in place.
      if (e.delta.x > 0 && e.delta.y > 0) s.screen = e.delta;
      return true;
    case InputEvent::Type::Close:
      Application::Quit();
      return true;
  }
  return true;
}

// Rebuilds the touch list from the left button, with at most one touch. It must run after the
// edges and mouseDelta are final. The touch stays in the list for the frame of the release, so
// that Ended can be seen, and is gone in the next.
void UpdateMouseTouch(InputState& s) {
  s.touches.clear();
  if (!s.mouseAsTouch) return;
  const Edges& left = s.buttons[0];
  if (!left.held && !left.up) return;
  Touch t;
  t.position = s.mouse;
  // A new touch has no earlier position, so the mouse's travel before the press is not counted.
  t.deltaPosition = left.down ? Vector2(0) : s.mouseDelta;
  if (left.down) t.phase = TouchPhase::Began;
  else if (left.up) t.phase = TouchPhase::Ended;
  else t.phase = (s.mouseDelta.x != 0 || s.mouseDelta.y != 0) ? TouchPhase::Moved : TouchPhase::Stationary;
  s.touches.push_back(t);
}

// Null for None and codes out of range, which the getters report as not pressed.
const Edges* KeyEdges(KeyCode key) {
  const int k = static_cast<int>(key);
  return k > 0 && k < kKeyCodeCount ? &S().keys[static_cast<size_t>(k)] : nullptr;
}

const Edges* NamedKeyEdges(std::string_view name) {
  KeyCode key = KeyCodeFromName(name);
  if (key == KeyCode::None) {
    auto& logged = S().unknownNamesLogged;
    // Each unknown name is logged once, since queries usually repeat every frame.
    if (logged.find(name) == logged.end()) {
      logged.emplace(name);
      Debug::LogError(Format("Input: unknown key name {0}", std::string(name)));
    }
    return nullptr;
  }
  return KeyEdges(key);
}

const Edges* ButtonEdges(int button) {
  return button >= 0 && button < Input::kMouseButtonCount ? &S().buttons[static_cast<size_t>(button)] : nullptr;
}

}  // namespace

// The getters read what the last ProcessFrame() left, so the answers don't change in the course of
// a frame even while events are being queued.
bool Input::GetKey(KeyCode key) { auto* e = KeyEdges(key); return e && e->held; }
bool Input::GetKeyDown(KeyCode key) { auto* e = KeyEdges(key); return e && e->down; }
bool Input::GetKeyUp(KeyCode key) { auto* e = KeyEdges(key); return e && e->up; }
bool Input::GetKey(std::string_view name) { auto* e = NamedKeyEdges(name); return e && e->held; }
bool Input::GetKeyDown(std::string_view name) { auto* e = NamedKeyEdges(name); return e && e->down; }
bool Input::GetKeyUp(std::string_view name) { auto* e = NamedKeyEdges(name); return e && e->up; }
bool Input::GetMouseButton(int b) { auto* e = ButtonEdges(b); return e && e->held; }
bool Input::GetMouseButtonDown(int b) { auto* e = ButtonEdges(b); return e && e->down; }
bool Input::GetMouseButtonUp(int b) { auto* e = ButtonEdges(b); return e && e->up; }

bool Input::anyKey() {
  auto held = [](const Edges& e) { return e.held; };
  return std::any_of(S().keys.begin(), S().keys.end(), held) ||
         std::any_of(S().buttons.begin(), S().buttons.end(), held);
}

bool Input::anyKeyDown() {
  auto down = [](const Edges& e) { return e.down; };
  return std::any_of(S().keys.begin(), S().keys.end(), down) ||
         std::any_of(S().buttons.begin(), S().buttons.end(), down);
}

Vector3 Input::mousePosition() { return Vector3(S().mouse, 0.f); }
Vector2 Input::mousePositionDelta() { return S().mouseDelta; }
Vector2 Input::mouseScrollDelta() { return S().scroll; }
const std::string& Input::inputString() { return S().text; }

// Until a resize event with a positive size has been applied, the device profile's screen is used.
Vector2 Input::screenSize() {
  const InputState& s = S();
  if (s.screen.x > 0 && s.screen.y > 0) return s.screen;
  const DeviceProfile& p = Application::profile();
  return {static_cast<float>(p.screenWidth), static_cast<float>(p.screenHeight)};
}

void Input::SetMouseAsTouch(bool on) { S().mouseAsTouch = on; }
bool Input::mouseAsTouch() { return S().mouseAsTouch; }
int Input::touchCount() { return static_cast<int>(S().touches.size()); }
// An index out of range yields a default Touch instead of failing.
Touch Input::GetTouch(int i) {
  const auto& t = S().touches;
  return i >= 0 && i < static_cast<int>(t.size()) ? t[static_cast<size_t>(i)] : Touch{};
}
const std::vector<Touch>& Input::touches() { return S().touches; }

// May be called from other threads; the event takes effect when ProcessFrame() next drains the
// queue.
void Input::PushEvent(const InputEvent& e) {
  InputState& s = S();
  std::lock_guard<std::mutex> lock(s.queueMutex);
  s.queue.push_back(e);
}

EventToken Input::AddSource(std::function<void()> poll) {
  InputState& s = S();
  // Tokens start at 1, so 0 can stand for no source.
  EventToken t = ++s.nextToken;
  s.sources.push_back({t, std::move(poll)});
  return t;
}

void Input::RemoveSource(EventToken token) {
  auto& list = S().sources;
  list.erase(std::remove_if(list.begin(), list.end(), [token](const auto& src) { return src.token == token; }),
             list.end());
}

// The order matters: sources run first so that their events still count for this frame, and
// listeners are told last, when all state is settled.
void Input::ProcessFrame() {
  InputState& s = S();
  // A source may remove itself (or another) while polled.
  auto sources = s.sources;
  // Checks the live list before each poll, so a source removed by an earlier one is not called. A
  // source added during polling starts next frame.
  for (auto& src : sources)
    if (std::any_of(s.sources.begin(), s.sources.end(), [&](const auto& live) { return live.token == src.token; }))
      Guarded("input source", src.poll);

  BeginFrame(s.keys);
  BeginFrame(s.buttons);
  s.scroll = {0, 0};
  s.text.clear();
  const Vector2 mouseBefore = s.mouse;

  std::deque<InputEvent> work;
  {
    std::lock_guard<std::mutex> lock(s.queueMutex);
    // Takes the whole queue in one step and applies it without the lock. The mutex is not
    // recursive, so a PushEvent() made while applying would otherwise deadlock.
    work.swap(s.queue);
  }
  while (!work.empty()) {
    // Stops at the first event that has to wait and holds back all behind it to keep their order:
    // after press, release and move of the cursor, the move waits along with the release.
    if (!Apply(s, work.front())) break;
    work.pop_front();
  }
  if (!work.empty()) {
    // The rest waits for the next frame, ahead of anything queued meanwhile.
    std::lock_guard<std::mutex> lock(s.queueMutex);
    s.queue.insert(s.queue.begin(), work.begin(), work.end());
  }
  // The net movement over all cursor events applied this frame, not the last step.
  s.mouseDelta = s.mouse - mouseBefore;
  UpdateMouseTouch(s);
  frameProcessed().Raise();
}

Event<>& Input::frameProcessed() {
  static Event<>& ev = *new Event<>();
  return ev;
}

// Leaves nextToken running, so a token from before the reset can't remove a source added after it.
// Listeners of frameProcessed() stay as well.
void Input::ResetForTests() {
  InputState& s = S();
  s.keys = {};
  s.buttons = {};
  s.mouse = s.mouseDelta = s.scroll = s.screen = {0, 0};
  s.text.clear();
  s.mouseAsTouch = false;
  s.touches.clear();
  s.sources.clear();
  s.unknownNamesLogged.clear();
  std::lock_guard<std::mutex> lock(s.queueMutex);
  s.queue.clear();
}

}  // namespace Engine
