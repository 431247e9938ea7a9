/*
 * Produces the geometry, tint and materials of the drawable widgets. UpdateDrawMesh gathers all
 * inputs of a graphic's mesh, including the subclass's ContentKey, and returns the cached mesh
 * when nothing changed. Otherwise OnPopulateMesh fills a shared scratch buffer in local units,
 * mesh effects alter it, and the result is moved to canvas units and multiplied by tint and group
 * alpha. Whatever a subclass reads in OnPopulateMesh must therefore be in its ContentKey or among
 * the inputs compared for every graphic, or changes will not show.
 */
#include "engine/ui/Widgets.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/Time.hpp"
#include "engine/VertexHelper.hpp"
#include "engine/ui/RectTransform.hpp"

namespace Engine::UI {

namespace {

// Mixes values into a key (FNV-1a over their bytes).
class KeyMixer {
 public:
  // The raw bytes are hashed, so T must be trivially copyable and free of padding, whose bytes
  // could differ between equal values. Pointers count by address, not by what they point to.
  template <class T>
  KeyMixer& Add(const T& v) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    for (unsigned char b : bytes) h_ = (h_ ^ b) * 1099511628211ull;
    return *this;
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 14695981039346656037ull;
};

// A quad over r (bottom-left, top-left, top-right, bottom-right) with UVs over uv.
void AddQuad(VertexHelper& vh, const Rect& r, const Rect& uv, Color32 c) {
  // Indices are offset by the vertices already present, so several quads can share one helper.
  const int base = vh.currentVertCount();
  vh.AddVert({r.x, r.y, 0}, c, {uv.x, uv.y});
  vh.AddVert({r.x, r.y + r.height, 0}, c, {uv.x, uv.y + uv.height});
  vh.AddVert({r.x + r.width, r.y + r.height, 0}, c, {uv.x + uv.width, uv.y + uv.height});
  vh.AddVert({r.x + r.width, r.y, 0}, c, {uv.x + uv.width, uv.y});
  vh.AddTriangle(base, base + 1, base + 2);
  vh.AddTriangle(base + 2, base + 3, base);
}

Rect LocalRect(const Graphic& g) {
  const RectTransform* rt = g.rectTransform();
  return rt ? rt->rect() : Rect{};
}

// One buffer serves all graphics to avoid allocating per widget. Its content lasts only until the
// next mesh is built, so builds must not nest or run on several threads.
VertexHelper& Scratch() {
  static VertexHelper vh;
  return vh;
}

std::vector<Vector3>& ScratchPositions() {
  static std::vector<Vector3> positions;
  return positions;
}

}  // namespace

GameObject* CreateUIObject(std::string name, Transform* parent) {
  GameObject* go = GameObject::CreateWith<RectTransform>(std::move(name), parent);
  go->transformAs<RectTransform>()->ApplyLayout();
  return go;
}

// Created on first use and shared by all callers, so a change to it shows on every graphic that
// uses it.
const MaterialPtr& DefaultUIMaterial() {
  static const MaterialPtr material = [] {
    auto m = std::make_shared<Material>("UI/Default");
    m->name = "UI/Default";
    m->renderQueue = RenderQueue::Transparent;
    m->blend = BlendMode::Alpha;
    m->cull = CullMode::Off;
    m->depthWrite = false;
    return m;
  }();
  return material;
}

// ---- Graphic ------------------------------------------------------------------------------------

RectTransform* Graphic::rectTransform() const {
  // The result is marked as looked up only once there is a game object, so a call made too early
  // does not fix the answer for good.
  if (!rectTransformLooked_ && gameObject()) {
    rectTransform_ = gameObject()->transformAs<RectTransform>();
    rectTransformLooked_ = true;
  }
  return rectTransform_;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) { AddQuad(vh, LocalRect(*this), {0, 0, 1, 1}, Color32(color)); }

std::shared_ptr<const Mesh> Graphic::UpdateDrawMesh(const Matrix4x4& localToCanvas, float alpha) {
  bool hasEffects = false;
  for (const auto& c : gameObject()->components())
    if (auto* e = dynamic_cast<BaseMeshEffect*>(c.get()); e && !e->IsDestroyed() && e->enabled()) hasEffects = true;
  return UpdateDrawMesh(localToCanvas, alpha, hasEffects);
}

std::shared_ptr<const Mesh> Graphic::UpdateDrawMesh(const Matrix4x4& localToCanvas, float alpha, bool hasEffects) {
  Built now;
  now.localToCanvas = localToCanvas;
  now.rect = LocalRect(*this);
  now.color = color;
  now.alpha = alpha;
  now.tint = tintColor();
  now.content = ContentKey();
  now.dirty = dirtyCount_;
  // Effects force a rebuild each time, since their settings are not part of the compared inputs.
  const bool same = builtValid_ && !hasEffects && now.localToCanvas == built_.localToCanvas &&
                    now.rect == built_.rect && now.color == built_.color && now.alpha == built_.alpha && now.tint == built_.tint &&
                    now.content == built_.content && now.dirty == built_.dirty;
  if (same) return builtEmpty_ ? nullptr : drawMesh_;

  VertexHelper& vh = Scratch();
  vh.Clear();
  OnPopulateMesh(vh);
  if (hasEffects) {
    for (const auto& c : gameObject()->components())
      if (auto* e = dynamic_cast<BaseMeshEffect*>(c.get()); e && !e->IsDestroyed() && e->enabled()) e->ModifyMesh(vh);
  }
  // The inputs are recorded even when the result is empty, so an unchanged empty graphic returns
  // null next time without being populated again.
  built_ = now;
  builtValid_ = true;
  builtEmpty_ = vh.currentIndexCount() == 0 || now.tint.a * alpha <= 0.f;
  if (builtEmpty_) return nullptr;

  // To canvas units, with the group's alpha in the vertex colours.
  std::vector<Vector3>& positions = ScratchPositions();
  positions.clear();
  for (const Vector3& p : vh.positions()) positions.push_back(Vector3(localToCanvas * Vector4(p, 1.f)));
  if (!drawMesh_) {
    drawMesh_ = std::make_shared<Mesh>();
    drawMesh_->name = gameObject()->name;
  }
  // The same mesh object is refilled in place, so anyone still holding the pointer from an earlier
  // call sees the new geometry.
  Mesh& mesh = *drawMesh_;
  mesh.Clear();
  mesh.SetVertices(positions);
  // The tint and the groups' alpha multiply the vertex colours.
  const Color m{now.tint.r, now.tint.g, now.tint.b, now.tint.a * alpha};
  // White would leave the colours unchanged, so the pass over the vertices is skipped.
  if (m != Color::white()) {
    const auto scale = [](std::uint8_t c, float f) {
      // Adding 0.5 rounds to nearest: a tint alpha of 0.5 under a group alpha of 0.5 gives 0.25,
      // and a vertex alpha of 255 becomes 64.25, stored as 64. The clamp keeps factors above 1
      // from wrapping around.
      return static_cast<std::uint8_t>(std::clamp(static_cast<float>(c) * f + 0.5f, 0.f, 255.f));
    };
    for (int i = 0; i < vh.currentVertCount(); ++i) {
      UIVertex v;
      vh.PopulateUIVertex(v, i);
      v.color = {scale(v.color.r, m.r), scale(v.color.g, m.g), scale(v.color.b, m.b), scale(v.color.a, m.a)};
      vh.SetUIVertex(v, i);
    }
  }
  mesh.SetColors(vh.colors());
  mesh.SetUVs(vh.uv0());
  mesh.SetTriangles(vh.indices());
  return drawMesh_;
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
  // Read before fade_ is overwritten, so a fade that interrupts another starts from the colour on
  // screen without a jump. Channels that are not used stay at this value.
  const Color now = tintColor();
  if (!useRGB) target.r = now.r, target.g = now.g, target.b = now.b;
  if (!useAlpha) target.a = now.a;
  fade_.from = now;
  fade_.to = target;
  fade_.unscaled = ignoreTimeScale;
  fade_.start = ignoreTimeScale ? Time::unscaledTimeAsDouble() : Time::timeAsDouble();
  fade_.duration = std::max(0.f, duration);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  // The RGB ones are placeholders; with useRGB off they are replaced by the current tint.
  CrossFadeColor({1, 1, 1, alpha}, duration, ignoreTimeScale, true, false);
}

Color Graphic::tintColor() const {
  // A zero duration shows the target at once and also avoids dividing by zero below.
  if (fade_.duration <= 0.f) return fade_.to;
  const double now = fade_.unscaled ? Time::unscaledTimeAsDouble() : Time::timeAsDouble();
  const float t = static_cast<float>((now - fade_.start) / fade_.duration);
  return t >= 1.f ? fade_.to : Color::Lerp(fade_.from, fade_.to, t);
}

// ---- Image --------------------------------------------------------------------------------------

void Image::OnPopulateMesh(VertexHelper& vh) {
  Rect r = LocalRect(*this);
  Rect uv{0, 0, 1, 1};
  if (sprite && sprite->texture && sprite->texture->width() > 0 && sprite->texture->height() > 0) {
    const float tw = static_cast<float>(sprite->texture->width()), th = static_cast<float>(sprite->texture->height());
    // Converts the sprite's texels to fractions of the texture: x = 32 in a texture 128 wide gives
    // u = 0.25.
    uv = {sprite->rect.x / tw, sprite->rect.y / th, sprite->rect.width / tw, sprite->rect.height / th};
    if (preserveAspect && sprite->rect.width > 0 && sprite->rect.height > 0 && r.width > 0 && r.height > 0) {
      // The largest box of the sprite's aspect inside the rect, placed by the sprite's pivot.
      const float aspect = sprite->rect.width / sprite->rect.height;
      // A rect of 200 by 100 with a square sprite has ratio 2 > 1, so the width shrinks to 100;
      // with pivot.x = 0.5, x moves by 50 and the box is centred.
      if (r.width / r.height > aspect) {
        const float w = r.height * aspect;
        r.x += (r.width - w) * sprite->pivot.x;
        r.width = w;
      } else {
        const float h = r.width / aspect;
        r.y += (r.height - h) * sprite->pivot.y;
        r.height = h;
      }
    }
  }
  // Filling comes after the aspect fit, so the fraction applies to the fitted box and not to the
  // whole rect.
  if (type == ImageType::Filled) {
    const float f = Math::Clamp01(fillAmount);
    // No quad is added, which UpdateDrawMesh treats as an empty graphic.
    if (f <= 0.f) return;
    if (fillMethod == FillMethod::Horizontal) {
      // Rect and UVs shrink by the same fraction, so the picture is cropped, not squeezed. With f
      // = 0.25, width 200 and origin 1, w is 50, x moves by 150, and the UVs cover the last
      // quarter.
      const float w = r.width * f, uw = uv.width * f;
      if (fillOrigin == 1) { r.x += r.width - w; uv.x += uv.width - uw; }
      r.width = w;
      uv.width = uw;
    } else {
      const float h = r.height * f, uh = uv.height * f;
      if (fillOrigin == 1) { r.y += r.height - h; uv.y += uv.height - uh; }
      r.height = h;
      uv.height = uh;
    }
  }
  AddQuad(vh, r, uv, Color32(color));
}

// Colour and rect are missing here because UpdateDrawMesh compares them itself. The texture's size
// is included since the UVs are divided by it.
std::uint64_t Image::ContentKey() {
  KeyMixer k;
  k.Add(sprite.get()).Add(preserveAspect).Add(type).Add(fillMethod).Add(fillAmount).Add(fillOrigin);
  if (sprite) {
    k.Add(sprite->rect).Add(sprite->pivot).Add(sprite->texture.get());
    if (sprite->texture) k.Add(sprite->texture->width()).Add(sprite->texture->height());
  }
  return k.value();
}

// ---- RawImage -----------------------------------------------------------------------------------

void RawImage::OnPopulateMesh(VertexHelper& vh) { AddQuad(vh, LocalRect(*this), uvRect, Color32(color)); }

// Only the UVs shape this mesh, so swapping the texture needs no rebuild.
std::uint64_t RawImage::ContentKey() { return KeyMixer().Add(uvRect).value(); }

// ---- Text ---------------------------------------------------------------------------------------

FontPtr Text::fontForRendering() const { return font ? font : Font::Default(); }

// Safe to call repeatedly: settings are collected afresh from the fields each time, so callers get
// a layout for the current text and rect.
const TextLayout& Text::layout() {
  TextSettings s;
  s.font = fontForRendering();
  s.fontSize = fontSize;
  s.lineSpacing = lineSpacing;
  s.alignment = alignment;
  s.horizontalOverflow = horizontalOverflow;
  s.verticalOverflow = verticalOverflow;
  s.rect = LocalRect(*this);
  layout_.Update(text, s);
  return layout_;
}

void Text::OnPopulateMesh(VertexHelper& vh) { layout().AppendQuads(vh, Color32(color)); }

TexturePtr Text::mainTexture() const {
  FontPtr f = fontForRendering();
  return f ? f->atlas().texture() : nullptr;
}

MaterialPtr Text::materialForRendering() const {
  // An explicitly set material wins over the font atlas's own; the default is used only when no
  // font is found.
  if (material) return material;
  FontPtr f = fontForRendering();
  return f ? f->atlas().material() : DefaultUIMaterial();
}

std::uint64_t Text::ContentKey() {
  const TextLayout& l = layout();
  KeyMixer k;
  k.Add(l.version());
  // Glyph UVs depend on the atlas size, so when the atlas grows the key changes and the text is
  // rebuilt, even if its layout stayed the same.
  if (l.settings().font) k.Add(l.settings().font->atlas().texture()->width()).Add(l.settings().font->atlas().texture()->height());
  return k.value();
}

// ---- ProgressBar --------------------------------------------------------------------------------

void ProgressBar::SetValue(float newValue) {
  // Stored before the check below, so the value is kept without a fillRect. An input of 1.4
  // becomes 1, and 0.3 sets the right anchor to 0.3.
  value_ = Math::Clamp01(newValue);
  if (!fillRect) return;
  fillRect->anchorMin = {0.f, 0.f};
  fillRect->anchorMax = {value_, 1.f};
  fillRect->ApplyLayout();
}

}  // namespace Engine::UI
