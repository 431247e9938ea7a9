#pragma once
// The templates of the scene-link, web-link, settings and 3D-model hotspots, and the type keys
// they answer in the interaction engine's table (editor data):
//
//   "mediaLink"    -> Hotspot_SceneLinkMarkMesh   (the canvas twin under its class name)
//   "externalLink" -> Hotspot_WebLinkPanel        (the canvas box under its class name)
//   "settings"     -> Hotspot_SettingBoxUI
//   "ThreeDBox"    -> Hotspot_ThreeDObject
#include "engine/Object.hpp"

namespace Orvanta::LinkTemplates {

inline constexpr const char* kSceneLinkMesh = "Hotspot_SceneLinkMarkMesh";
inline constexpr const char* kSceneLinkUI = "Hotspot_SceneLinkMarkUI";
inline constexpr const char* kWebLinkPanel = "Hotspot_WebLinkPanel";
inline constexpr const char* kWebLinkBoxUI = "Hotspot_WebLinkBoxUI";
inline constexpr const char* kThreeDObject = "Hotspot_ThreeDObject";
inline constexpr const char* kSettingBoxUI = "Hotspot_SettingBoxUI";

const Engine::Prefab* SceneLinkMesh();
const Engine::Prefab* SceneLinkUI();
const Engine::Prefab* WebLinkPanel();
const Engine::Prefab* WebLinkBoxUI();
const Engine::Prefab* ThreeDObject();
const Engine::Prefab* SettingBoxUI();

// Adds these kinds to every runtime's element table (once per process).
void Install();

}  // namespace Orvanta::LinkTemplates
