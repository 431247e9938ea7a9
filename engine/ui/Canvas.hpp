#pragma once
// Canvases (the roots that draw UI) and canvas groups (a fade and an input switch for a subtree).
#include <vector>

#include "engine/Object.hpp"

namespace Engine {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// The root of a UI subtree. A screen overlay's rectangle is the device screen (in pixels divided by
// scaleFactor); a world canvas is a rectangle in the world placed by its transform. A canvas below
// another canvas draws as part of the outer one.
class Canvas : public Component {
 public:
  Canvas();
  ~Canvas() override;

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  int sortingLayer = 0;  // value of the sorting layer
  float scaleFactor = 1.f;
  float dynamicPixelsPerUnit = 1.f;

  void SetRenderMode(RenderMode mode);
  void OnCreate() override;
  // The outermost canvas above this one (itself when it is a root canvas).
  Canvas* rootCanvas() const;
  bool isRootCanvas() const { return rootCanvas() == this; }

  // Every canvas that exists, in creation order.
  static const std::vector<Canvas*>& all();
  // Runs the layout pass now.
  static void ForceUpdateCanvases();
  // Sizes every screen canvas to the device's screen.
  static void FitScreenCanvases();

 private:
  void FitToScreen();
};

// The alpha of everything below it, and whether the subtree takes input. A group at alpha 0 draws
// nothing; with ignoreParentGroups the groups above it do not count.
class CanvasGroup : public Component {
 public:
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

}  // namespace Engine
