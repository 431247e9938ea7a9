#pragma once
// The templates of the video boxes (their layout values sit together at the top of
// VideoBoxTemplates.cpp).
#include "engine/Object.hpp"

namespace Orvanta {

struct VideoBoxTemplates {
  static constexpr const char* kVideoBoxMesh = "Hotspot_VideoBoxMeshPanel";
  static constexpr const char* kVideoBoxUI = "Hotspot_VideoBoxUIView";

  static const Engine::Prefab* VideoBoxMesh();
  static const Engine::Prefab* VideoBoxUI();
};

}  // namespace Orvanta
