#pragma once
// The templates of the content boxes, registered by key in the current runtime on first use. Their
// sizes, colours and fonts sit together at the top of ContentBoxTemplates.cpp.
#include "engine/Object.hpp"

namespace Orvanta {

struct ContentBoxTemplates {
  static constexpr const char* kTextBoxMeshPanel = "MediaInteractive_BasicElement_TextBoxMeshPanel";
  static constexpr const char* kTextBoxUIView = "MediaInteractive_BasicElement_TextBoxUIView";
  // The key the settings panel asks for.
  static constexpr const char* kTextBoxScrollUIView = "TextBoxScrollUIView";
  static constexpr const char* kImageBoxMeshPanel = "MediaInteractive_BasicElement_ImageBoxMeshPanel";
  static constexpr const char* kImageBoxMeshSimple = "MediaInteractive_BasicElement_ImageBoxMeshSimple";
  static constexpr const char* kImageBoxUIView = "MediaInteractive_BasicElement_ImageBoxUIView";
  static constexpr const char* kWeblinkBoxUIView = "MediaInteractive_BasicElement_WeblinkBoxUIView";
  static constexpr const char* kMeshView = "MediaInteractive_BasicElement_MeshView";
  static constexpr const char* kControlSlide = "MediaInteractive_BasicElement_ControlSlide";
  static constexpr const char* kTextInputField = "MediaInteractive_BasicElement_TextInputField";

  static const Engine::Prefab* TextBoxMeshPanel();
  static const Engine::Prefab* TextBoxUIView();
  static const Engine::Prefab* TextBoxScrollUIView();
  static const Engine::Prefab* ImageBoxMeshPanel();
  static const Engine::Prefab* ImageBoxMeshSimple();
  static const Engine::Prefab* ImageBoxUIView();
  static const Engine::Prefab* WeblinkBoxUIView();
  // Under WeblinkContainerView::RECYCLE_KEY.
  static const Engine::Prefab* WeblinkContainerView();
  static const Engine::Prefab* MeshView();
  static const Engine::Prefab* ControlSlide();
  static const Engine::Prefab* TextInputField();

  // World size of one canvas pixel of the hotspots' world canvases (editor data).
  static float CanvasMetresPerPixel();
};

}  // namespace Orvanta
