#pragma once
// Puts the renderer into the frame loop: opens a window (GLFW) or an offscreen target (EGL
// surfaceless), and from then on draws every frame in the loop's drawing phase. Without Start the
// loop has no drawing work at all (headless runs).
//
// With a window: the window's events are handled in the loop's input phase; closing the window
// quits the app (Application::Quit); a change of the window's size sets every camera's aspect.
// Screenshots: RequestScreenshot writes the frame drawn at a given frame count as a PNG.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/render/Renderer.hpp"

struct GLFWwindow;

namespace Engine {

class GraphicsContext;
class Window;

class RenderHost {
 public:
  struct Options {
    bool window = false;      // false: offscreen
    int width = 1280;
    int height = 720;
    bool stereo = false;      // both eyes side by side
    std::string title = "Orvanta Player";
  };
  // Opens the target and registers the drawing work; false with a reason (nothing registered).
  static bool Start(const Options& options, std::string* error = nullptr);
  static void Stop();
  static bool running();

  // Both eyes side by side (the VR view) or one view; the cameras' aspect follows.
  static void SetStereo(bool stereo);
  static bool stereo();

  static Renderer* renderer();
  static GraphicsContext* context();
  static Window* window();  // null offscreen
  // Raised once the window exists, with its native handle: the input layer installs its callbacks here.
  static Event<GLFWwindow*>& windowCreated();

  // After the frame whose Time::frameCount() is atFrame is drawn, writes it to path (PNG). The
  // result is logged and raised through screenshotWritten (path, success).
  static void RequestScreenshot(const std::string& path, std::int64_t atFrame);
  static Event<const std::string&, bool>& screenshotWritten();

  // Draws one frame now (tools and tests; the loop does this in its drawing phase).
  static void DrawNow();
  // The last drawn frame's pixels (RGBA, bottom-up).
  static bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);
};

// Writes RGBA pixels (rows bottom-up) as a PNG; false with a reason.
bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height,
              std::string* error = nullptr);

}  // namespace Engine
