#pragma once
// A desktop window with an OpenGL 3.3 core context (GLFW). The native GLFWwindow* is exposed for
// the input layer, which installs its own callbacks on it.
#include <memory>
#include <string>

#include "engine/render/GraphicsContext.hpp"

struct GLFWwindow;

namespace Engine {

class Window : public GraphicsContext {
 public:
  // Null with a reason when there is no display or no context can be made.
  static std::unique_ptr<Window> Open(int width, int height, const std::string& title, std::string* error = nullptr);
  ~Window() override;

  void MakeCurrent() override;
  void BindTarget(int& width, int& height) override;
  void Present() override;

  // Handles the window system's events (the input layer's callbacks run in here).
  void PollEvents();
  // The user asked to close the window.
  bool closeRequested() const;
  void FramebufferSize(int& width, int& height) const;
  GLFWwindow* native() const { return window_; }

 private:
  Window() = default;
  GLFWwindow* window_ = nullptr;
};

}  // namespace Engine
