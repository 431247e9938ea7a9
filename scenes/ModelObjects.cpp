/*
 * Turns an imported node tree into scene objects by depth-first recursion: each call makes one
 * object, places it, attaches the meshes that the node names by index, then calls itself for the
 * children with the new object as their parent.
 */
#include "scenes/ModelObjects.hpp"

#include "scenes/MediaRenderer.hpp"

namespace Orvanta {

Engine::GameObject* InstantiateModelNode(const Engine::ModelNode& node, const Engine::ModelData& model,
                                         Engine::Transform* parent) {
  auto* go = Engine::GameObject::Create(node.name.empty() ? "Node" : node.name, parent);
  auto* t = go->transform();
  t->SetLocalPosition(node.localPosition);
  t->SetLocalRotation(node.localRotation);
  t->SetLocalScale(node.localScale);
  for (int index : node.meshes) {
    // An index outside the model's mesh list is skipped; the node keeps its object and children.
    if (index < 0 || index >= static_cast<int>(model.meshes.size())) continue;
    // A sole mesh sits on the node's own object. With two or more listed, each gets its own child,
    // so no object carries two filters or renderers.
    auto* holder = node.meshes.size() == 1 ? go : Engine::GameObject::Create("Mesh", t);
    holder->AddComponent<Engine::MeshFilter>()->sharedMesh = model.meshes[static_cast<size_t>(index)];
    auto material = std::make_shared<Engine::Material>("Unlit/Color");
    material->SetColor("_Color", Engine::Color(0.8f, 0.8f, 0.8f, 1));
    holder->AddComponent<MediaRenderer>()->sharedMaterial = material;
  }
  for (const Engine::ModelNode& child : node.children) InstantiateModelNode(child, model, t);
  return go;
}

}  // namespace Orvanta
