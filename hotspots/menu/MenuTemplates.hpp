#pragma once
// The menus' templates, registered by key on first use in the running engine.
#include "engine/Object.hpp"

namespace Orvanta::MenuTemplates {

inline constexpr const char* kMeshItemKey = "MenuItemMesh";

// The world-space menu item (MenuItemMeshView with its fade controller).
const Engine::Prefab* MeshItem();

}  // namespace Orvanta::MenuTemplates
