#pragma once
// The window as an input source: GLFW's events become the engine's input of the frame (keys, mouse
// buttons, the cursor in framebuffer pixels with the origin at the lower left, scroll, typed text,
// the framebuffer size, focus, iconify and close), and the Pico headset stand-in is fed from them
// (engine/platform/PicoDesktopInput.hpp).
//
// Call once after the window is created, on the main thread:
//   Engine::AttachGlfwInput(window);
// From then on every frame's input phase polls the window's events (glfwPollEvents) before it
// applies them; polling elsewhere as well does no harm. Callbacks installed on the window before
// are kept and still called. Detach before the window is destroyed.
#include "engine/Math.hpp"
#include "engine/input/KeyCode.hpp"

struct GLFWwindow;

namespace Engine {

void AttachGlfwInput(GLFWwindow* window);
void DetachGlfwInput(GLFWwindow* window);

namespace detail {
// The engine's key of a GLFW key (None for keys the engine does not name).
KeyCode KeyCodeFromGlfwKey(int glfwKey);
// A cursor position from GLFW (window coordinates, origin upper left) in framebuffer pixels with
// the origin at the lower left.
Vector2 CursorToPixels(double x, double y, int windowWidth, int windowHeight, int framebufferWidth, int framebufferHeight);
}  // namespace detail

}  // namespace Engine
