#pragma once
// The world size of a text size of the server's data on a text mesh: a text of size s stands
// s x kMeshTextSizeUnit tall, drawn from the mesh's own rasterised font size.
#include "engine/text/TextMesh.hpp"

namespace Orvanta {

inline constexpr float kMeshTextSizeUnit = 0.04f;  // metres per text size unit (editor data)

// Sizes the text mesh for textSize (nothing for a size of 0 or less); rasterised at fontSize.
inline void ApplyMeshTextSize(Engine::TextMesh* text, int textSize, int fontSize) {
  if (!text || textSize <= 0 || fontSize <= 0) return;
  text->fontSize = fontSize;
  text->characterSize = static_cast<float>(textSize) * kMeshTextSizeUnit / static_cast<float>(fontSize);
}

}  // namespace Orvanta
