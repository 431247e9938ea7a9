#pragma once
// The menus' templates, registered by key on first use in the running engine.
#include "engine/Object.hpp"

namespace Orvanta::MenuTemplates {

inline constexpr const char* kMeshItemKey = "MenuItemMesh";
inline constexpr const char* kMeshPageKey = "MenuMeshPage";
inline constexpr const char* kMeshDotKey = "MenuPagingDotMesh";
inline constexpr const char* kMeshMenuViewKey = "MenuBoxMeshView";
inline constexpr const char* kMenuMeshHotspotKey = "Hotspot_MenuMeshManager";
inline constexpr const char* kUIItemKey = "MenuMediaItemUIView";
inline constexpr const char* kUIPageKey = "MenuUIPageItem";
inline constexpr const char* kUIDotKey = "MenuPagingDotUI";
inline constexpr const char* kUISliderKey = "MenuUIPagingSlider";
inline constexpr const char* kUIBoxKey = "MenuBoxUIView";
inline constexpr const char* kMenuUIHotspotKey = "Hotspot_MenuUIManager";

// The world-space menu item (MenuItemMeshView with its fade controller).
const Engine::Prefab* MeshItem();
// The canvas menu item (MenuMediaItemUIView), in canvas pixels.
const Engine::Prefab* UIItem();
// The canvas menu's page, indicator, slider and box, and its "menu" hotspot.
const Engine::Prefab* UIPage();
const Engine::Prefab* UIDot();
const Engine::Prefab* UISlider();
const Engine::Prefab* UIBox();
const Engine::Prefab* MenuUIHotspot();
// A page of the mesh menu (MenuMeshPage).
const Engine::Prefab* MeshPage();
// One indicator dot of the mesh slider.
const Engine::Prefab* MeshDot();
// The mesh menu view with its pager and slider (MenuBoxMeshView).
const Engine::Prefab* MeshMenuView();
// The "menu" hotspot of the mesh family.
const Engine::Prefab* MenuMeshHotspot();

// Makes "menu" answer the mesh menu hotspot in every runtime's element table (once per process).
void Install();

}  // namespace Orvanta::MenuTemplates
