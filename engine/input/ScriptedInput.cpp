/*
 * Plays back planned input events by frame. The planning calls all end in Push, which keeps one
 * sorted queue, and Poll, run by Input at the start of the input phase, moves the events that are
 * due into Input's own queue.
 */
#include "engine/input/ScriptedInput.hpp"

#include <algorithm>

#include "engine/Time.hpp"

namespace Engine {

// The callback holds this object's address, so the destructor has to remove it.
ScriptedInput::ScriptedInput() { source_ = Input::AddSource([this] { Poll(); }); }

ScriptedInput::~ScriptedInput() { Input::RemoveSource(source_); }

ScriptedInput& ScriptedInput::Push(std::int64_t frame, const InputEvent& e) {
  Planned p{frame, nextOrder_++, e};
  // The running order number keeps events of one frame in the order they were planned.
  auto at = std::upper_bound(planned_.begin(), planned_.end(), p, [](const Planned& a, const Planned& b) {
    return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
  });
  planned_.insert(at, p);
  return *this;
}

ScriptedInput& ScriptedInput::Tap(std::int64_t frame, KeyCode key) {
  KeyDown(frame, key);
  return KeyUp(frame + 1, key);
}

ScriptedInput& ScriptedInput::Click(std::int64_t frame, Vector2 position, int button) {
  MoveMouse(frame, position);
  ButtonDown(frame, button);
  return ButtonUp(frame + 1, button);
}

ScriptedInput& ScriptedInput::Drag(std::int64_t frame, Vector2 from, Vector2 to, int frames, int button) {
  // At least one move is needed to reach the end point, and it keeps the division below from being
  // by zero.
  if (frames < 1) frames = 1;
  MoveMouse(frame, from);
  ButtonDown(frame, button);
  for (int i = 1; i <= frames; ++i)
    MoveMouse(frame + i, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
  return ButtonUp(frame + frames + 1, button);
}

ScriptedInput& ScriptedInput::Type(std::int64_t frame, std::string_view utf8) {
  // Decodes UTF-8; a malformed byte is skipped.
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > utf8.size()) {
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte: for C3 A9, C3 & 1F is 3, and the next byte makes it
    // E9.
    char32_t c = len == 1 ? b : (b & (0xFF >> (len + 1)));
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto cont = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
      if ((cont & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (cont & 0x3F);
    }
    // After a bad sequence only one byte is skipped, so a valid character right behind it is still
    // found.
    i += ok ? static_cast<size_t>(len) : 1;
    if (ok) Push(frame, InputEvent::Typed(c));
  }
  return *this;
}

void ScriptedInput::Poll() {
  const std::int64_t now = Time::frameCount();
  size_t n = 0;
  while (n < planned_.size() && planned_[n].frame <= now) Input::PushEvent(planned_[n++].event);
  planned_.erase(planned_.begin(), planned_.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace Engine
