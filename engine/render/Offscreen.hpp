#pragma once
// An offscreen OpenGL 3.3 core context: EGL on Mesa's surfaceless platform, drawing into a
// framebuffer object of a given size. Needs no display server.
#include <memory>
#include <string>

#include "engine/render/GraphicsContext.hpp"

namespace Engine {

class OffscreenContext : public GraphicsContext {
 public:
  // Null with a reason when no context can be made.
  static std::unique_ptr<OffscreenContext> Create(int width, int height, std::string* error = nullptr);
  ~OffscreenContext() override;

  void MakeCurrent() override;
  void BindTarget(int& width, int& height) override;
  // Changes the size of the framebuffer (contents are lost).
  void Resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  OffscreenContext() = default;
  void MakeFramebuffer();
  void* display_ = nullptr;
  void* context_ = nullptr;
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace Engine
