#pragma once
// What the UI hands the renderer each frame: per canvas, its widgets as meshes in draw order. The
// UI builds the lists (layout pass first, then one mesh per widget, canvas-group alpha and masks
// applied); the renderer only draws them: screen overlays on top of the frame in screen pixels,
// world canvases as quads in the world, sorted with the scene's other transparent objects.
#include <memory>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Mesh.hpp"
#include "engine/render/Material.hpp"

namespace Engine {
class Canvas;
namespace UI {
class Graphic;
}

struct UIDrawItem {
  std::shared_ptr<const Mesh> mesh;   // in the canvas' local units; vertex colours carry tint and alpha
  MaterialPtr material;               // "UI/Default" for images, "UI/Text" for text (R8 glyph atlas)
  TexturePtr texture;                 // bound as "_MainTex"; none draws the vertex colours alone
  bool clip = false;                  // with clip, nothing outside clipRect (canvas units) is drawn
  Rect clipRect{};
  const UI::Graphic* graphic = nullptr;  // the widget drawn (valid while the lists are being used)
};

struct UICanvasDrawList {
  const Canvas* canvas = nullptr;
  bool screenOverlay = true;          // false: a world canvas
  Matrix4x4 canvasToWorld{1.f};       // world canvases: canvas units to world; overlays: to screen pixels
  int sortingLayer = 0;               // value of the canvas' sorting layer
  int sortingOrder = 0;
  std::vector<UIDrawItem> items;      // back to front
  Rect canvasRect{};                  // the canvas' own rectangle in canvas units
};

// Builds the draw lists of every active root canvas, overlays and world canvases alike, ordered by
// sorting layer and then sorting order (creation order among equals). Runs the layout pass first.
// Items follow the hierarchy (parents before children, siblings in order); inactive objects,
// disabled graphics, subtrees under a canvas group at alpha 0, graphics wholly outside their mask
// and texts without a font emit nothing. Vertex alpha is the graphic's times the product of the
// canvas groups above it (up to one that ignores its parent groups). The lists in out are reused:
// once the meshes and lists have grown to their working size, building them does not allocate.
//
// Overlays map canvas units to screen pixels with (0, 0) at the bottom left of the screen.
void BuildUIDrawLists(std::vector<UICanvasDrawList>& out);

}  // namespace Engine
