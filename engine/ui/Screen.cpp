/*
 * Reads the screen size and safe area from the device profile on each call and bounds them to
 * usable values.
 */
#include "engine/ui/Screen.hpp"

#include <algorithm>

#include "engine/Application.hpp"

namespace Engine {

int Screen::width() { return std::max(0, Application::profile().screenWidth); }
int Screen::height() { return std::max(0, Application::profile().screenHeight); }

Rect Screen::safeArea() {
  const DeviceProfile& p = Application::profile();
  const float w = static_cast<float>(width()), h = static_cast<float>(height());
  const float left = std::clamp(static_cast<float>(p.safeAreaLeft), 0.f, w);
  const float bottom = std::clamp(static_cast<float>(p.safeAreaBottom), 0.f, h);
  // Right gets only what left leaves over: on a width of 100, insets of 70 and 50 become 70 and
  // 30, an area 0 wide.
  const float right = std::clamp(static_cast<float>(p.safeAreaRight), 0.f, w - left);
  const float top = std::clamp(static_cast<float>(p.safeAreaTop), 0.f, h - bottom);
  return {left, bottom, w - left - right, h - bottom - top};
}

}  // namespace Engine
