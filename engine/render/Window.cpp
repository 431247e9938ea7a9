#include "engine/render/Window.hpp"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdlib>

namespace Engine {

namespace {
// A thread has one current context: an offscreen (EGL) one is released before the window's is made
// current, or the window system refuses it.
void ReleaseOffscreenContext() {
  if (epoxy_has_egl() && eglGetCurrentContext() != EGL_NO_CONTEXT)
    eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

std::string& LastGlfwError() {
  static std::string text;
  return text;
}
void OnGlfwError(int code, const char* description) { LastGlfwError() = description ? description : "unknown error"; }
}  // namespace

std::unique_ptr<Window> Window::Open(int width, int height, const std::string& title, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return std::unique_ptr<Window>();
  };
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland))
    return fail("no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  glfwSetErrorCallback(OnGlfwError);
  if (!glfwInit()) return fail("the window system could not be initialised: " + LastGlfwError());
  ReleaseOffscreenContext();
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  GLFWwindow* w = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
  if (!w) {
    glfwTerminate();
    return fail("no OpenGL 3.3 window could be made: " + LastGlfwError());
  }
  std::unique_ptr<Window> self(new Window());
  self->window_ = w;
  glfwMakeContextCurrent(w);
  glfwSwapInterval(1);
  return self;
}

// GLFW stays initialised until the process ends: terminating it unloads the GL driver, which keeps
// tables of its own for the whole process, and the next window would load it all again.
Window::~Window() {
  if (!window_) return;
  glfwDestroyWindow(window_);
}

void Window::MakeCurrent() {
  if (glfwGetCurrentContext() == window_) return;
  ReleaseOffscreenContext();
  glfwMakeContextCurrent(window_);
}

void Window::BindTarget(int& width, int& height) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  FramebufferSize(width, height);
}

void Window::Present() { glfwSwapBuffers(window_); }

void Window::PollEvents() { glfwPollEvents(); }

bool Window::closeRequested() const { return glfwWindowShouldClose(window_) != 0; }

void Window::FramebufferSize(int& width, int& height) const { glfwGetFramebufferSize(window_, &width, &height); }

}  // namespace Engine
