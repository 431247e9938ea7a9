#pragma once
// The OpenGL 3.3 core renderer. It draws the engine's data — cameras, mesh renderers with their
// materials and property blocks, the UI's canvas draw lists — into the framebuffer a
// GraphicsContext binds. It owns every GPU object behind its own handles: meshes and textures are
// uploaded on first use and again when their version or revision changes; components hold engine
// data only, never GL names. Shaders are looked up by name under assets/shaders ("Unlit/Texture"
// is "shaders/Unlit/Texture.glsl"), with "shaders/Common.glsl" put in front of each.
//
// One frame: for each eye (two side by side in the stereo view, else one), every enabled camera in
// order of depth clears its viewport and draws the opaque objects front to back, then the
// transparent objects and world canvases back to front, ordered first by sorting layer and order,
// then by render queue and distance; screen overlays are drawn last, in screen pixels of the device.
// The eye (0 left, 1 right) reaches shaders as the int "_Eye".
//
// Bad data never stops a frame: an item whose shader is missing or does not compile, or whose
// texture cannot be uploaded (larger than the device's largest size, pixels not matching the size)
// is skipped, with one error logged per shader or texture revision.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Mesh.hpp"
#include "engine/Texture.hpp"
#include "engine/render/Material.hpp"
#include "engine/ui/UIDrawList.hpp"

namespace Engine {

class Camera;

// A GPU object owned by the renderer: a slot and its generation (a freed slot's next object gets a
// new generation, so an old handle never reaches it).
struct GpuHandle {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;  // 0: no object
  explicit operator bool() const { return generation != 0; }
  bool operator==(const GpuHandle&) const = default;
};
struct MeshHandle : GpuHandle {};
struct TextureHandle : GpuHandle {};

struct RenderStats {
  int drawCalls = 0;
  int skippedItems = 0;     // not drawn because of a missing shader or a refused texture
  int meshUploads = 0;
  int textureUploads = 0;
};

class Renderer {
 public:
  struct Settings {
    bool stereo = false;      // both eyes side by side
    int maxTextureSize = 0;   // 0: the device profile's, capped by the GPU's
  };

  // Needs a current OpenGL 3.3 core context, which must stay current while the renderer is used.
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  Settings settings;

  // Draws a frame into the bound framebuffer of width x height pixels. Without an enabled camera
  // the view comes from a head camera at the origin looking along +z.
  void DrawFrame(int width, int height, const std::vector<UICanvasDrawList>& canvases = {});

  // Uploads (again, when changed) and returns the GPU object; an empty handle when refused.
  MeshHandle Upload(const std::shared_ptr<const Mesh>& mesh);
  TextureHandle Upload(const std::shared_ptr<const Texture2D>& texture);
  // The largest texture side that is uploaded.
  int maxTextureSize() const;
  // Frees the GPU objects of meshes and textures that no longer exist (also done every few frames).
  void CollectGarbage();

  const RenderStats& stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
};

}  // namespace Engine
