#pragma once
// Text as a mesh in the world: the glyph quads of a text, laid out around the object's origin as
// its anchor says, for the renderer's mesh path (the mesh, and the material "UI/Text" whose
// "_MainTex" is the font's glyph atlas). The quads face a viewer looking along +z. Sizes are in
// local units: a font size of s draws lines about s x characterSize units tall.
//
//   auto* label = go->AddComponent<TextMesh>();
//   label->text = "Start";
//   label->fontSize = 36;
//   Bounds b = label->bounds();   // the glyphs' box, for sizing a background behind the text
//
// The layout is cached and rebuilt only when the text, the size, the wrap width or the alignment
// change; a new colour rewrites the vertex colours only.
#include <memory>
#include <string>

#include "engine/InstanceList.hpp"
#include "engine/Math.hpp"
#include "engine/Mesh.hpp"
#include "engine/Object.hpp"
#include "engine/render/Material.hpp"
#include "engine/text/TextLayout.hpp"

namespace Engine {

// How the lines of a text mesh line up with each other.
enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

class TextMesh : public Component {
 public:
  TextMesh();
  ~TextMesh() override;

  std::string text;
  int fontSize = 14;               // the rasterised size in pixels
  float characterSize = 0.01f;     // local units per pixel of the font size
  float lineSpacing = 1.f;
  Color color = Color::white();
  TextAlignment alignment = TextAlignment::Left;
  TextAnchor anchor = TextAnchor::MiddleCenter;  // the point of the text block at the origin
  float rectWidth = 0.f;           // above 0: lines wrap at this width (local units)
  FontPtr font;                    // null: the default font

  // The glyphs' box in local units (an empty box at the origin for empty text or without a font),
  // and the block's measured size: the widest line (without wrapping) and the lines' height.
  const Bounds& bounds();
  float preferredWidth();
  float preferredHeight();
  int lineCount();
  // The mesh, brought up to date. The same mesh object is kept for the component's life.
  const std::shared_ptr<Mesh>& mesh();
  // The font atlas' material (null without a font).
  MaterialPtr material() const;

  // Sets the mesh of a MeshFilter on the object, adding one when there is none.
  void OnCreate() override;
  // Brings the mesh up to date before drawing.
  void OnLateFrame() override;
  // Brings every text mesh up to date when a glyph atlas grew or started over since they were
  // last brought up to date (the UI's draw pass calls it after its texts added glyphs).
  static void RefreshAllIfAtlasChanged();

 private:
  void Refresh();

  std::shared_ptr<Mesh> mesh_;
  TextLayout layout_;
  Bounds bounds_{};
  std::uint64_t builtVersion_ = ~0ull;
  Color builtColor_{};
  Vector2 builtOffset_{};
  int builtAtlasW_ = 0, builtAtlasH_ = 0;
  InstanceList<TextMesh> instances_{this};
};

}  // namespace Engine
