#pragma once
// Draws the mesh of the object's MeshFilter with a material. The per-renderer property block
// overrides the material's parameters for this renderer alone, so many renderers share one
// material. Sorting: renderers in a sorting layer named later in the table draw in front of those
// in layers named earlier; within a layer, higher sorting orders draw in front.
#include <string>
#include <vector>

#include "engine/ComponentRegistry.hpp"
#include "engine/render/Material.hpp"

namespace Engine {

class MeshRenderer : public Registered<MeshRenderer> {
 public:
  MaterialPtr sharedMaterial;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  MaterialPropertyBlock& propertyBlock() { return propertyBlock_; }
  const MaterialPropertyBlock& propertyBlock() const { return propertyBlock_; }
  void SetPropertyBlock(const MaterialPropertyBlock& block) { propertyBlock_ = block; }
  void ClearPropertyBlock() { propertyBlock_.Clear(); }

 private:
  MaterialPropertyBlock propertyBlock_;
};

// The sorting layers by name, in drawing order (later names draw in front). "Default" is always
// there; a name not in the table sorts as "Default".
class SortingLayer {
 public:
  // Replaces the table; "Default" is kept (at the front when the list does not name it).
  static void SetLayers(const std::vector<std::string>& namesInOrder);
  // Appends a layer (nothing when it exists); returns its value.
  static int Add(const std::string& name);
  static const std::vector<std::string>& layers();
  // The layer's position in the table relative to "Default" (0); unknown names give 0.
  static int NameToValue(const std::string& name);
};

}  // namespace Engine
