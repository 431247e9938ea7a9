#include "engine/text/TextMesh.hpp"

#include <algorithm>

#include "engine/VertexHelper.hpp"

namespace Engine {

TextMesh::TextMesh() : mesh_(std::make_shared<Mesh>()) { mesh_->name = "TextMesh"; }

TextMesh::~TextMesh() = default;

void TextMesh::RefreshAllIfAtlasChanged() {
  static std::uint64_t seen = 0;
  // Refreshing adds no glyphs the meshes did not have before, unless an atlas started over; a few
  // rounds settle that.
  for (int round = 0; round < 3 && seen != GlyphAtlas::changesOfAll(); ++round) {
    seen = GlyphAtlas::changesOfAll();
    InstanceList<TextMesh>::ForEach([](TextMesh* t) {
      if (!t->IsDestroyed() && t->gameObject()) t->Refresh();
    });
  }
}

void TextMesh::OnCreate() {
  MeshFilter* filter = GetComponent<MeshFilter>();
  if (!filter) filter = gameObject()->AddComponent<MeshFilter>();
  filter->sharedMesh = mesh_;
  Refresh();
}

void TextMesh::OnLateFrame() { Refresh(); }

const Bounds& TextMesh::bounds() {
  Refresh();
  return bounds_;
}

float TextMesh::preferredWidth() {
  Refresh();
  return layout_.preferredWidth();
}

float TextMesh::preferredHeight() {
  Refresh();
  return layout_.preferredHeight();
}

int TextMesh::lineCount() {
  Refresh();
  return layout_.lineCount();
}

const std::shared_ptr<Mesh>& TextMesh::mesh() {
  Refresh();
  return mesh_;
}

MaterialPtr TextMesh::material() const {
  FontPtr f = font ? font : Font::Default();
  return f ? f->atlas().material() : nullptr;
}

void TextMesh::Refresh() {
  TextSettings s;
  s.font = font ? font : Font::Default();
  s.fontSize = fontSize;
  s.lineSpacing = lineSpacing;
  s.scale = characterSize;
  const bool wrap = rectWidth > 0.f;
  s.horizontalOverflow = wrap ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  // Lines hang from y = 0; horizontally they start at 0 (left), centre on 0 or on the middle of
  // the wrap width (centre), or end at 0 or at the wrap width (right).
  s.alignment = alignment == TextAlignment::Center  ? TextAnchor::UpperCenter
                : alignment == TextAlignment::Right ? TextAnchor::UpperRight
                                                    : TextAnchor::UpperLeft;
  s.rect = {0.f, 0.f, wrap ? rectWidth : 0.f, 0.f};
  layout_.Update(text, s);

  // The block's box before the anchor moves it.
  float blockWidth = wrap ? rectWidth : 0.f;
  float blockX = 0.f;
  if (!wrap) {
    for (const TextLine& line : layout_.lines()) blockWidth = std::max(blockWidth, line.width);
    blockX = alignment == TextAlignment::Center ? -blockWidth * 0.5f : alignment == TextAlignment::Right ? -blockWidth : 0.f;
  }
  const float blockHeight = layout_.preferredHeight();
  const int a = static_cast<int>(anchor);
  const float fx = (a % 3) * 0.5f, fy = (a / 3) * 0.5f;  // 0 left / upper .. 1 right / lower
  const Vector2 offset{-(blockX + fx * blockWidth), fy * blockHeight};

  const TexturePtr atlas = s.font ? s.font->atlas().texture() : nullptr;
  const int aw = atlas ? atlas->width() : 0, ah = atlas ? atlas->height() : 0;
  if (layout_.version() == builtVersion_ && color == builtColor_ && offset == builtOffset_ && aw == builtAtlasW_ &&
      ah == builtAtlasH_)
    return;
  builtVersion_ = layout_.version();
  builtColor_ = color;
  builtOffset_ = offset;
  builtAtlasW_ = aw;
  builtAtlasH_ = ah;

  static VertexHelper vh;  // main thread only; keeps its capacity
  vh.Clear();
  layout_.AppendQuads(vh, Color32(color));
  static std::vector<Vector3> positions;
  positions.clear();
  for (const Vector3& p : vh.positions()) positions.push_back({p.x + offset.x, p.y + offset.y, 0.f});
  mesh_->Clear();
  mesh_->SetVertices(positions);
  mesh_->SetColors(vh.colors());
  mesh_->SetUVs(vh.uv0());
  mesh_->SetTriangles(vh.indices());
  bounds_ = mesh_->bounds();
}

}  // namespace Engine
