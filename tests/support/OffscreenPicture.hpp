#pragma once
// A picture of the running world: the frame drawn offscreen by the real renderer and read back,
// probed by pixel. Set ORV_RENDER_PNG_DIR to keep each picture as a PNG for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Offscreen.hpp"
#include "engine/render/RenderHost.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/UIDrawList.hpp"

namespace StartupTest {

struct Pixel {
  int r = 0, g = 0, b = 0;
};

class OffscreenPicture {
 public:
  static constexpr int kWidth = 640, kHeight = 360;

  // One context for the program, made current by the caller before each use.
  static Engine::OffscreenContext* Context() {
    static Engine::OffscreenContext* context = [] {
      // llvmpipe draws on the calling thread: its worker threads would stay alive beside this
      // program's own until exit, where the leak checker of sanitizer builds may trip over them.
      ::setenv("LP_NUM_THREADS", "0", 0);
      std::string error;
      auto c = Engine::OffscreenContext::Create(kWidth, kHeight, &error);
      if (!c) ADD_FAILURE() << "no offscreen context: " << error;
      return c.release();
    }();
    return context;
  }

  // A renderer of its own on the program's context, from Start to Stop (a test's set-up and tear-down).
  void Start() {
    ASSERT_NE(Context(), nullptr);
    Context()->MakeCurrent();
    renderer = std::make_unique<Engine::Renderer>();
  }
  void Stop() {
    if (!Context()) return;
    Context()->MakeCurrent();
    renderer.reset();
  }

  // Draws the frame as the player does and reads it back; keeps it as <name>.png on request.
  void Draw(const std::string& name) {
    ASSERT_TRUE(renderer);
    Context()->MakeCurrent();
    int w = 0, h = 0;
    Context()->BindTarget(w, h);
    Engine::BuildUIDrawLists(canvases);
    renderer->DrawFrame(w, h, canvases);
    ASSERT_TRUE(Context()->ReadPixels(pixels, width, height));
    if (const char* dir = std::getenv("ORV_RENDER_PNG_DIR")) Engine::WritePng(std::string(dir) + "/" + name + ".png", pixels, width, height);
  }

  Pixel At(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }

  std::unique_ptr<Engine::Renderer> renderer;
  std::vector<Engine::UICanvasDrawList> canvases;
  std::vector<std::uint8_t> pixels;
  int width = 0, height = 0;
};

}  // namespace StartupTest
