#pragma once
// The templates of the video boxes (their layout values sit together at the top of
// VideoBoxTemplates.cpp).
#include "engine/Object.hpp"

namespace Orvanta {

class MIDefineObject;

// The type key "videoBox" answers the mesh family's Hotspot_VideoBoxMesh (editor data); the canvas
// template is in the table under its class name.
struct VideoBoxTemplates {
  static constexpr const char* kVideoBoxMesh = "Hotspot_VideoBoxMeshPanel";
  static constexpr const char* kVideoBoxUI = "Hotspot_VideoBoxUIView";
  static constexpr const char* kVideoHotspotMesh = "Hotspot_VideoBoxMesh";
  static constexpr const char* kVideoHotspotUI = "Hotspot_VideoBoxUI";

  static const Engine::Prefab* VideoBoxMesh();
  static const Engine::Prefab* VideoBoxUI();
  // The video-box hotspot elements of both families (the canvas one on its own world canvas).
  static const Engine::Prefab* VideoHotspotMesh();
  static const Engine::Prefab* VideoHotspotUI();

  // Adds the video box's type keys to every runtime's default table (once per process), or to one table.
  static void Install();
  static void AddTo(MIDefineObject& table);
};

}  // namespace Orvanta
