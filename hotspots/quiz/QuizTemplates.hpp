#pragma once
// The templates of the quiz views (their layout values sit together at the top of
// QuizTemplates.cpp).
#include "engine/Object.hpp"

namespace Orvanta {

class MIDefineObject;

// The type key "quiz" answers the mesh family's Hotspot_QuizBoxMesh (editor data); the canvas
// template is in the table under its class name.
struct QuizTemplates {
  static constexpr const char* kQuizBoxMesh = "Hotspot_QuizBoxMeshView";
  static constexpr const char* kQuizBoxUI = "Hotspot_QuizBoxUIView";
  static constexpr const char* kQuizHotspotMesh = "Hotspot_QuizBoxMesh";
  static constexpr const char* kQuizHotspotUI = "Hotspot_QuizBoxUI";
  // Answer slots of the view templates.
  static constexpr int kMeshAnswerSlots = 4;
  static constexpr int kUIAnswerSlots = 6;

  static const Engine::Prefab* QuizBoxMesh();
  static const Engine::Prefab* QuizBoxUI();
  // The quiz hotspot elements of both families (the canvas one on its own world canvas).
  static const Engine::Prefab* QuizHotspotMesh();
  static const Engine::Prefab* QuizHotspotUI();

  // Adds the quiz's type keys to every runtime's default table (once per process), or to one table.
  static void Install();
  static void AddTo(MIDefineObject& table);
};

}  // namespace Orvanta
