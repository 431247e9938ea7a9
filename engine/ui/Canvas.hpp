#pragma once
// Canvases (the roots that draw UI) and canvas groups (a fade and an input switch for a subtree).
#include "engine/Object.hpp"

namespace Engine {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// The root of a UI subtree. A screen overlay's rectangle is the device screen.
class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  float scaleFactor = 1.f;
  float dynamicPixelsPerUnit = 1.f;

  void SetRenderMode(RenderMode mode);
  void OnCreate() override;

 private:
  void FitToScreen();
};

// The alpha of everything below it, and whether the subtree takes input.
class CanvasGroup : public Component {
 public:
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

}  // namespace Engine
