#pragma once
// Where the renderer draws: an OpenGL 3.3 core context and the framebuffer its frames go to. Two
// kinds exist: an offscreen context (EGL on Mesa's surfaceless platform with a framebuffer object;
// no display needed) and a window (GLFW).
#include <cstdint>
#include <vector>

namespace Engine {

class GraphicsContext {
 public:
  virtual ~GraphicsContext() = default;
  virtual void MakeCurrent() = 0;
  // Binds the framebuffer frames are drawn to and reports its size in pixels.
  virtual void BindTarget(int& width, int& height) = 0;
  // Shows the frame (a window swaps its buffers; offscreen nothing).
  virtual void Present() {}
  // The drawn frame's pixels, RGBA, rows from the bottom up (as textures keep them).
  bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);
};

}  // namespace Engine
