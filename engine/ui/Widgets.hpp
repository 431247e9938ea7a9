#pragma once
// The UI's drawn widgets: images of sprites, raw images of textures, texts and progress bars, plus
// the mesh effects that rewrite a graphic's vertices and the rectangular mask that clips a subtree.
// They are data: tests inspect them, the renderer draws what BuildUIDrawLists makes of them.
//
// A graphic builds its geometry in its rect transform's local units (OnPopulateMesh), hands it to
// the mesh effects beside it (in component order), and the draw lists take it to canvas units. The
// mesh is kept between frames and rebuilt only when the rect, colour, alpha, placement or content
// changed (always while mesh effects are attached, whose fields may change at any time).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Mesh.hpp"
#include "engine/Object.hpp"
#include "engine/Sprite.hpp"
#include "engine/Texture.hpp"
#include "engine/render/Material.hpp"
#include "engine/text/TextLayout.hpp"

namespace Engine {
class RectTransform;
class VertexHelper;
}

namespace Engine::UI {

using Engine::HorizontalWrapMode;
using Engine::TextAnchor;
using Engine::VerticalWrapMode;

// Creates an object with a rect transform under parent (which may be null).
GameObject* CreateUIObject(std::string name, Transform* parent = nullptr);

// The shared material of untextured and textured UI quads: shader "UI/Default", alpha blended.
const MaterialPtr& DefaultUIMaterial();

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
  MaterialPtr material;  // null: the widget's default material

  RectTransform* rectTransform() const;

  // The geometry in the rect's local units before mesh effects: by default one quad over the rect
  // in the graphic's colour with UVs 0..1.
  virtual void OnPopulateMesh(VertexHelper& vh);
  // What is bound as "_MainTex"; null draws the vertex colours alone.
  virtual TexturePtr mainTexture() const { return nullptr; }
  virtual MaterialPtr materialForRendering() const { return material ? material : DefaultUIMaterial(); }
  // The geometry is built again at the next draw (for changes the graphic cannot see itself).
  void SetVerticesDirty() { ++dirtyCount_; }

  // A tint multiplied into the colour as drawn, faded from its present value to target over
  // duration seconds (0: at once) of unscaled or scaled time; color itself is left alone. Without
  // useAlpha the tint's alpha stays, without useRGB its red, green and blue stay. Selectables tint
  // their target graphic by state with it; toggles fade their check mark in and out.
  void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB = true);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  // The tint now (white when never faded).
  Color tintColor() const;

  // The graphic's mesh in canvas units, its vertex colours' alpha multiplied by alpha; null when
  // there is nothing to draw. Reuses the same mesh object and buffers from frame to frame.
  std::shared_ptr<const Mesh> UpdateDrawMesh(const Matrix4x4& localToCanvas, float alpha);
  // Same, for callers that already know whether mesh effects sit beside the graphic.
  std::shared_ptr<const Mesh> UpdateDrawMesh(const Matrix4x4& localToCanvas, float alpha, bool hasMeshEffects);

 protected:
  // A value that changes when the geometry changes for reasons other than the rect, the colour
  // and the placement (sprites, texture sizes, UV rectangles, text layouts).
  virtual std::uint64_t ContentKey() { return 0; }

 private:
  struct Built {
    Matrix4x4 localToCanvas{1.f};
    Rect rect{};
    Color color{};
    float alpha = -1.f;
    Color tint{};
    std::uint64_t content = 0;
    std::uint32_t dirty = 0;
  };
  MeshPtr drawMesh_;
  mutable RectTransform* rectTransform_ = nullptr;  // the object's transform never changes type
  mutable bool rectTransformLooked_ = false;
  Built built_;
  bool builtValid_ = false;
  bool builtEmpty_ = true;
  std::uint32_t dirtyCount_ = 0;
  struct Fade {
    Color from = Color::white(), to = Color::white();
    double start = 0.0;
    float duration = 0.f;
    bool unscaled = true;
  };
  Fade fade_;
};

// Rewrites the vertex buffer of the graphic on the same object each time it is built.
class BaseMeshEffect : public Component {
 public:
  virtual void ModifyMesh(VertexHelper& vh) = 0;
  Graphic* graphic() const { return GetComponent<Graphic>(); }
};

enum class ImageType { Simple = 0, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1 };

class Image : public Graphic {
 public:
  SpritePtr sprite;
  bool preserveAspect = false;
  // Filled images show the fraction fillAmount of the rect, from the left (or bottom) edge, or
  // from the right (or top) edge with fillOrigin 1.
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1.f;
  int fillOrigin = 0;

  void OnPopulateMesh(VertexHelper& vh) override;
  TexturePtr mainTexture() const override { return sprite ? sprite->texture : nullptr; }

 protected:
  std::uint64_t ContentKey() override;
};

class RawImage : public Graphic {
 public:
  TexturePtr texture;
  Rect uvRect{0, 0, 1, 1};

  void OnPopulateMesh(VertexHelper& vh) override;
  TexturePtr mainTexture() const override { return texture; }

 protected:
  std::uint64_t ContentKey() override;
};

// Text in its rect: wrapped at the rect's width (or not), aligned, in the font size given in rect
// units. Without a font (null: DejaVu Sans) nothing is drawn and every measure is 0.
class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  float lineSpacing = 1.f;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
  FontPtr font;

  // Measures of the text as it is laid out in the present rect (laid out on demand): the widest
  // line without wrapping, the height of the (wrapped) lines, and the box of the glyphs drawn, in
  // the rect's local units.
  float preferredWidth() { return layout().preferredWidth(); }
  float preferredHeight() { return layout().preferredHeight(); }
  Rect textBounds() { return layout().bounds(); }
  int lineCount() { return layout().lineCount(); }
  const TextLayout& layout();
  // The font used: the one set, or the default font.
  FontPtr fontForRendering() const;

  void OnPopulateMesh(VertexHelper& vh) override;
  TexturePtr mainTexture() const override;
  MaterialPtr materialForRendering() const override;

 protected:
  std::uint64_t ContentKey() override;

 private:
  TextLayout layout_;
};

// Clips the graphics below it (and its own) to its rect.
class RectMask2D : public Component {};

// Clips the graphics below it to its rect; its own graphic is drawn only with showMaskGraphic.
class Mask : public Component {
 public:
  bool showMaskGraphic = true;
};

// A bar whose fill rectangle reaches from the left edge to the value's fraction of the width.
class ProgressBar : public Component {
 public:
  RectTransform* fillRect = nullptr;  // a child stretched over the bar

  float value() const { return value_; }
  // Clamps to 0..1 and moves the fill's right anchor to it.
  void SetValue(float newValue);

 private:
  float value_ = 0.f;
};

}  // namespace Engine::UI
