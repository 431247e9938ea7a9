#pragma once
// Scene objects made from an imported model: one object per node (named after it, with its local
// placement), a mesh filter and renderer per mesh in a plain grey material.
#include "engine/Object.hpp"
#include "engine/media/ModelImport.hpp"

namespace Orvanta {

// The objects of node and its descendants under parent (null: a root object); returns node's object.
Engine::GameObject* InstantiateModelNode(const Engine::ModelNode& node, const Engine::ModelData& model,
                                         Engine::Transform* parent);

}  // namespace Orvanta
