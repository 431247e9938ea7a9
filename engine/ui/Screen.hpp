#pragma once
// The device's screen as the UI sees it: its size in pixels and the safe area, the part of it
// that no cut-out or rounded corner hides (from the device profile's insets).
#include "engine/Math.hpp"

namespace Engine {

struct Screen {
  static int width();
  static int height();
  // x and y its lower left corner (pixels from the screen's lower left); insets that do not fit
  // the screen leave an empty area, never a negative one.
  static Rect safeArea();
};

}  // namespace Engine
