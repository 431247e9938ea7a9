/*
 * Flattens the hierarchy under each active root canvas into a list of meshes in back-to-front
 * order. BuildUIDrawLists runs layout first, because the meshes depend on final rectangles, and
 * then BuildOnce fills one list per canvas. A Walker descends depth first, carrying group alpha
 * and the mask rectangle down, and asks each graphic for its mesh in canvas units. The build is
 * repeated when the glyph atlas changed during it, and the lists are sorted at the end.
 */
#include "engine/ui/UIDrawList.hpp"

#include <algorithm>
#include <utility>

#include "engine/text/Font.hpp"
#include "engine/text/TextMesh.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"

namespace Engine {

namespace {

// The comparisons are strict, so rectangles that only share an edge do not overlap: x from 0 to 10
// and x from 10 to 20 gives false.
bool Overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  // Sizes are clamped at zero for separate rectangles: spans 0 to 10 and 20 to 30 give x0 = 20, x1
  // = 10 and width 0, which Walk takes as masked away.
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// The box around a rect transform's rectangle, in canvas units.
Rect CanvasBox(const RectTransform& rt, const Matrix4x4& localToCanvas) {
  const auto corners = rt.GetLocalCorners();
  Vector3 lo = Vector3(localToCanvas * Vector4(corners[0], 1.f)), hi = lo;
  // Every corner is transformed because rotation can make any of them the extreme. The result is
  // axis-aligned, so a 100 by 100 mask turned by 45 degrees clips to a box about 141 wide.
  for (const Vector3& c : corners) {
    const Vector3 p = Vector3(localToCanvas * Vector4(c, 1.f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

struct Walker {
  UICanvasDrawList& list;
  Matrix4x4 worldToCanvas;

  // Alpha and clip are passed by value, so what an object changes reaches its children but not its
  // siblings.
  void Walk(Transform* t, float alpha, bool clip, Rect clipRect) {
    GameObject* go = t->gameObject();
    if (!go || go->IsDestroyed() || !go->activeInHierarchy()) return;
    // One look at each component: the graphics, groups, masks and mesh effects on the object.
    constexpr int kMaxGraphics = 4;
    UI::Graphic* graphics[kMaxGraphics];
    int graphicCount = 0;
    bool moreGraphics = false;
    bool hasEffects = false;
    bool hideOwnGraphic = false;
    bool clipsChildren = false;
    for (const auto& c : go->components()) {
      Component* comp = c.get();
      if (comp->IsDestroyed() || !comp->enabled()) continue;
      if (auto* g = dynamic_cast<UI::Graphic*>(comp)) {
        // Four slots on the stack cover the usual object without allocating. Any further graphics
        // are emitted by a second pass with the same filter, which keeps component order.
        if (graphicCount < kMaxGraphics) graphics[graphicCount++] = g;
        else moreGraphics = true;
      } else if (auto* group = dynamic_cast<CanvasGroup*>(comp)) {
        alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
      } else if (dynamic_cast<UI::RectMask2D*>(comp)) {
        clipsChildren = true;
      } else if (auto* mask = dynamic_cast<UI::Mask*>(comp)) {
        clipsChildren = true;
        hideOwnGraphic = !mask->showMaskGraphic;
      } else if (dynamic_cast<UI::BaseMeshEffect*>(comp)) {
        hasEffects = true;
      }
    }
    if (alpha <= 0.f) return;  // a faded-out group hides its whole subtree
    const Matrix4x4 localToCanvas = worldToCanvas * t->localToWorldMatrix();
    if (clipsChildren) {
      if (auto* rt = dynamic_cast<RectTransform*>(t)) {
        const Rect box = CanvasBox(*rt, localToCanvas);
        // Nested masks can only narrow the area. It is set before the object's own graphics are
        // emitted, so they are clipped too.
        clipRect = clip ? Intersect(clipRect, box) : box;
        clip = true;
      }
    }
    if (clip && (clipRect.width <= 0.f || clipRect.height <= 0.f)) return;  // masked away entirely
    // Hiding the mask's graphic does not stop the walk; the children below are still visited.
    if (!hideOwnGraphic) {
      for (int i = 0; i < graphicCount; ++i) Emit(*graphics[i], localToCanvas, alpha, hasEffects, clip, clipRect);
      if (moreGraphics) {
        int seen = 0;
        for (const auto& c : go->components()) {
          if (c->IsDestroyed() || !c->enabled()) continue;
          if (auto* g = dynamic_cast<UI::Graphic*>(c.get()); g && ++seen > kMaxGraphics)
            Emit(*g, localToCanvas, alpha, hasEffects, clip, clipRect);
        }
      }
    }
    for (Transform* child : t->children()) Walk(child, alpha, clip, clipRect);
  }

  void Emit(UI::Graphic& g, const Matrix4x4& localToCanvas, float alpha, bool hasEffects, bool clip,
            const Rect& clipRect) {
    // Null means the graphic has nothing to draw, so no item is added.
    std::shared_ptr<const Mesh> mesh = g.UpdateDrawMesh(localToCanvas, alpha, hasEffects);
    if (!mesh) return;
    if (clip) {
      const Bounds& b = mesh->bounds();
      const Rect meshBox{b.min().x, b.min().y, b.size().x, b.size().y};
      if (!Overlaps(meshBox, clipRect)) return;  // wholly masked
    }
    UIDrawItem& item = list.items.emplace_back();
    item.mesh = std::move(mesh);
    item.material = g.materialForRendering();
    item.texture = g.mainTexture();
    item.clip = clip;
    item.clipRect = clip ? clipRect : Rect{};
    item.graphic = &g;
  }
};

bool DrawsBefore(const UICanvasDrawList& a, const UICanvasDrawList& b) {
  if (a.sortingLayer != b.sortingLayer) return a.sortingLayer < b.sortingLayer;
  return a.sortingOrder < b.sortingOrder;
}

size_t BuildOnce(std::vector<UICanvasDrawList>& out) {
  size_t count = 0;
  for (Canvas* canvas : Canvas::all()) {
    // A nested canvas starts no list of its own; the walk from its root canvas reaches its
    // objects.
    if (!canvas->gameObject() || canvas->IsDestroyed() || !canvas->isActiveAndEnabled() || !canvas->isRootCanvas())
      continue;
    Transform* root = canvas->transform();
    // Slots from earlier builds are reused, and clearing items keeps their capacity.
    if (count == out.size()) out.emplace_back();
    UICanvasDrawList& list = out[count++];
    list.canvas = canvas;
    list.screenOverlay = canvas->renderMode != RenderMode::WorldSpace;
    list.sortingLayer = canvas->sortingLayer;
    list.sortingOrder = canvas->sortingOrder;
    list.items.clear();
    const auto* rt = dynamic_cast<const RectTransform*>(root);
    list.canvasRect = rt ? rt->rect() : Rect{};
    if (list.screenOverlay) {
      const float s = canvas->scaleFactor > 0.f ? canvas->scaleFactor : 1.f;
      // Canvas units to pixels, the canvas' lower left corner at the screen's.
      Matrix4x4 m = glm::scale(Matrix4x4(1.f), Vector3(s, s, 1.f));
      // The translation applies before the scale: with canvasRect.x = -960 and s = 2, canvas x =
      // -960 maps to pixel 0 and x = 0 to pixel 1920.
      list.canvasToWorld = glm::translate(m, Vector3(-list.canvasRect.x, -list.canvasRect.y, 0.f));
    } else {
      list.canvasToWorld = root->localToWorldMatrix();
    }
    Walker walker{list, root->worldToLocalMatrix()};
    walker.Walk(root, 1.f, false, {});
  }
  return count;
}

}  // namespace

void BuildUIDrawLists(std::vector<UICanvasDrawList>& out) {
  UI::LayoutPass::Run();
  // A text that adds glyphs may grow the atlas under the texts built before it: their UVs are
  // made again in another round (which finds the glyphs in place).
  size_t count = 0;
  // An unchanged counter means no mesh of this round was built against an outdated atlas. The
  // bound of three keeps a steadily changing atlas from holding up the frame.
  for (int round = 0; round < 3; ++round) {
    const std::uint64_t atlasChanges = GlyphAtlas::changesOfAll();
    count = BuildOnce(out);
    if (GlyphAtlas::changesOfAll() == atlasChanges) break;
  }
  TextMesh::RefreshAllIfAtlasChanged();
  // Drops lists left over from canvases that are gone. Sorting then moves lists between slots, so
  // a slot may serve another canvas next time, which is why BuildOnce sets every field again.
  out.resize(count);
  // Insertion sort: stable, in place, and the lists are few.
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && DrawsBefore(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

}  // namespace Engine
