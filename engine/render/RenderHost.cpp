/*
 * Owns the graphics target and the renderer in one static state and drives them from the frame
 * loop's pumps. Start creates the context, makes it current, builds the renderer and registers the
 * pumps; Stop removes the pumps first and then frees the renderer and the context. In the drawing
 * phase DrawPump calls DrawNow, writes the screenshots that are due and presents the frame. A
 * non-null renderer is what counts as running, and the window pointer is only a second view of the
 * object that context owns.
 */
#include "engine/render/RenderHost.hpp"

#include <algorithm>
#include <memory>

#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Loop.hpp"
#include "engine/Time.hpp"
#include "engine/input/GlfwInput.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Offscreen.hpp"
#include "engine/render/Window.hpp"
#include "engine/ui/UIDrawList.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace Engine {

namespace {

struct Screenshot {
  std::string path;
  std::int64_t frame = 0;
};

struct HostState {
  std::unique_ptr<GraphicsContext> context;
  Window* window = nullptr;
  std::unique_ptr<Renderer> renderer;
  EventToken drawPump = 0, inputPump = 0;
  std::vector<Screenshot> screenshots;
  std::vector<UICanvasDrawList> canvases;
  int width = 0, height = 0;  // last framebuffer size
  bool stereo = false;
};

HostState& H() {
  static HostState s;
  return s;
}

void UpdateCameraAspects(int width, int height) {
  if (width <= 0 || height <= 0) return;
  // In stereo each eye gets half the width: 1280x720 gives 640/720, about 0.89, instead of 1.78.
  const float eyeWidth = H().stereo ? static_cast<float>(width / 2) : static_cast<float>(width);
  for (Camera* c : ComponentRegistry<Camera>::items()) c->aspect = eyeWidth / static_cast<float>(height);
}

void WriteDueScreenshots() {
  auto& shots = H().screenshots;
  const std::int64_t frame = Time::frameCount();
  for (std::size_t i = 0; i < shots.size();) {
    // A request for a frame already past is due too: frame 10 asked for during frame 12 is written
    // after frame 12 is drawn.
    if (shots[i].frame > frame) {
      ++i;
      continue;
    }
    // Copied and erased before the event is raised, since a handler may call RequestScreenshot and
    // so move the vector's elements. The index stays as it is because the next request slides into
    // its place.
    const Screenshot shot = shots[i];
    shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(i));
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    std::string error;
    bool ok = RenderHost::ReadPixels(pixels, w, h) && WritePng(shot.path, pixels, w, h, &error);
    if (ok) Debug::LogFormat("Renderer: screenshot of frame {0} written to {1}", frame, shot.path);
    else Debug::LogErrorFormat("Renderer: screenshot {0} could not be written: {1}", shot.path, error.empty() ? "no pixels" : error);
    RenderHost::screenshotWritten().Raise(shot.path, ok);
  }
}

void DrawPump() {
  HostState& s = H();
  // isQuitting keeps a window that still asks to close from calling Quit again on later frames.
  if (s.window && s.window->closeRequested() && !Application::isQuitting()) {
    Debug::Log("Renderer: the window was closed; quitting");
    Application::Quit();
  }
  RenderHost::DrawNow();
  // Read before Present, because swapping buffers leaves the back buffer's contents undefined.
  WriteDueScreenshots();
  s.context->Present();
}

}  // namespace

bool RenderHost::Start(const Options& options, std::string* error) {
  HostState& s = H();
  if (s.renderer) {
    if (error) *error = "the renderer is already running";
    return false;
  }
  std::string why;
  if (options.window) {
    std::unique_ptr<Window> w = Window::Open(options.width, options.height, options.title, &why);
    if (!w) {
      if (error) *error = why;
      return false;
    }
    s.window = w.get();
    s.context = std::move(w);
  } else {
    std::unique_ptr<OffscreenContext> o = OffscreenContext::Create(options.width, options.height, &why);
    if (!o) {
      if (error) *error = "no offscreen graphics: " + why;
      return false;
    }
    s.context = std::move(o);
  }
  // The Renderer constructor calls OpenGL, so the context must be current before it runs.
  s.context->MakeCurrent();
  s.renderer = std::make_unique<Renderer>();
  s.stereo = options.stereo;
  s.renderer->settings.stereo = options.stereo;
  s.drawPump = Loop::AddPump(LoopPhase::Draw, DrawPump);
  if (s.window) {
    s.inputPump = Loop::AddPump(LoopPhase::Input, [] {
      if (H().window) H().window->PollEvents();
    });
    // The window's keys, mouse, focus and close reach the frame's input (and the Pico stand-in).
    AttachGlfwInput(s.window->native());
    windowCreated().Raise(s.window->native());
  }
  return true;
}

void RenderHost::Stop() {
  HostState& s = H();
  if (!s.renderer) return;
  Loop::RemovePump(LoopPhase::Draw, s.drawPump);
  if (s.window) {
    Loop::RemovePump(LoopPhase::Input, s.inputPump);
    DetachGlfwInput(s.window->native());
  }
  // The renderer's destructor deletes OpenGL objects, so it needs a living, current context:
  // renderer first, context last.
  s.context->MakeCurrent();
  s.renderer.reset();
  s.window = nullptr;
  s.context.reset();
  s.screenshots.clear();
  s.canvases.clear();
  // A zero width tells DrawNow after the next Start that no frame has been drawn yet.
  s.width = s.height = 0;
}

void RenderHost::SetStereo(bool stereo) {
  HostState& s = H();
  s.stereo = stereo;
  if (s.renderer) s.renderer->settings.stereo = stereo;
  // Before the first frame the size is 0x0 and UpdateCameraAspects returns without a change.
  if (s.window) UpdateCameraAspects(s.width, s.height);
}

bool RenderHost::stereo() { return H().stereo; }

bool RenderHost::running() { return H().renderer != nullptr; }
Renderer* RenderHost::renderer() { return H().renderer.get(); }
GraphicsContext* RenderHost::context() { return H().context.get(); }
Window* RenderHost::window() { return H().window; }

Event<GLFWwindow*>& RenderHost::windowCreated() {
  static Event<GLFWwindow*> e;
  return e;
}

Event<const std::string&, bool>& RenderHost::screenshotWritten() {
  static Event<const std::string&, bool> e;
  return e;
}

void RenderHost::RequestScreenshot(const std::string& path, std::int64_t atFrame) {
  H().screenshots.push_back({path, atFrame});
}

void RenderHost::DrawNow() {
  HostState& s = H();
  if (!s.renderer) return;
  s.context->MakeCurrent();
  int w = 0, h = 0;
  s.context->BindTarget(w, h);
  if (w != s.width || h != s.height) {
    // The first frame only records the size, so aspects set before it are kept; later changes of a
    // window's size replace them.
    if (s.width != 0 && s.window) UpdateCameraAspects(w, h);
    s.width = w;
    s.height = h;
  }
  BuildUIDrawLists(s.canvases);
  s.renderer->DrawFrame(w, h, s.canvases);
}

bool RenderHost::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
  HostState& s = H();
  if (!s.context) return false;
  return s.context->ReadPixels(rgba, width, height);
}

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height, std::string* error) {
  // A larger buffer is accepted and the excess ignored; a smaller one would be read past its end.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
    if (error) *error = "no pixels";
    return false;
  }
  // PNG rows run from the top.
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> topDown(stride * static_cast<std::size_t>(height));
  // With a height of 3, output row 0 comes from input row 2.
  for (int y = 0; y < height; ++y)
    std::copy_n(rgba.data() + stride * static_cast<std::size_t>(height - 1 - y), stride, topDown.data() + stride * static_cast<std::size_t>(y));
  if (!stbi_write_png(path.c_str(), width, height, 4, topDown.data(), static_cast<int>(stride))) {
    if (error) *error = "the file cannot be written";
    return false;
  }
  return true;
}

}  // namespace Engine
