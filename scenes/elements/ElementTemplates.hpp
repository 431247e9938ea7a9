#pragma once
// The templates of the interaction engine's elements, triggers and buttons, and their entries in
// the default type-key table. Their layout values sit together at the top of ElementTemplates.cpp.
#include <string>

#include "engine/Object.hpp"
#include "engine/render/Material.hpp"

namespace Orvanta {

class MIDefineObject;

struct ElementTemplates {
  // Template keys of the engine's own objects (as registered with Engine::Templates).
  static constexpr const char* kSceneMediaInteractive = "SceneMediaInteractive";  // the manager
  static constexpr const char* kWatermarkSprite = "MI_WatermarkSprite";
  static constexpr const char* kWatermarkText = "MI_WatermarkText";
  static constexpr const char* kMeshButton = "MI_InteractiveMeshButton";
  static constexpr const char* kTextMeshButton = "MI_InteractiveTextMeshButton";
  static constexpr const char* kTriggerEmpty = "MI_InteractiveTriggerEmpty";
  static constexpr const char* kTriggerUIView = "MI_InteractiveTriggerUIView";
  static constexpr const char* kCommandMesh = "MI_Control_CommandMesh";
  static constexpr const char* kPlayPauseMesh = "MI_Control_PlayPauseMesh";
  static constexpr const char* kCommandUI = "MI_Control_CommandUI";
  static constexpr const char* kPlayPauseUI = "MI_Control_PlayPauseUI";
  static constexpr const char* kStallIndicator = "MI_Control_VideoStallLoading";
  static constexpr const char* kLoadingSpinner = "MI_LoadingSpinner";

  // Adds the interaction engine's keys to a type-key table.
  static void AddTo(MIDefineObject& table);

  static const Engine::Prefab* SceneMediaInteractive();
  static const Engine::Prefab* WatermarkSprite();
  static const Engine::Prefab* WatermarkText();
  // Triggers and buttons (each root carries its trigger component).
  static const Engine::Prefab* MeshButton();
  static const Engine::Prefab* TextMeshButton();
  static const Engine::Prefab* TriggerEmpty();
  static const Engine::Prefab* TriggerUIView();
  // Scene command controls. The table's "Command" and "Command_PlayPause" keys give the mesh forms;
  // the canvas forms are there for HUDs that lay their controls out on a canvas.
  static const Engine::Prefab* CommandMesh();
  static const Engine::Prefab* PlayPauseMesh();
  static const Engine::Prefab* CommandUI();
  static const Engine::Prefab* PlayPauseUI();
  static const Engine::Prefab* StallIndicator();
  static const Engine::Prefab* LoadingSpinner();
  // The pooled label (key LabelTextMesh::RECYCLE_KEY).
  static const Engine::Prefab* LabelText();

  // A material of the shader for see-through surfaces that many elements share (one per shader
  // name in a runtime); their renderer controllers override colour and texture per renderer.
  static Engine::MaterialPtr SharedTransparentMaterial(const std::string& shader);
  // Registers the template under the key in the current runtime unless it is there already.
  static const Engine::Prefab* Ensure(const char* key, Engine::Prefab::Factory factory);
};

}  // namespace Orvanta
