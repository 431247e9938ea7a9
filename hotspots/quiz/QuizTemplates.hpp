#pragma once
// The templates of the quiz views (their layout values sit together at the top of
// QuizTemplates.cpp).
#include "engine/Object.hpp"

namespace Orvanta {

struct QuizTemplates {
  static constexpr const char* kQuizBoxMesh = "Hotspot_QuizBoxMeshView";
  static constexpr const char* kQuizBoxUI = "Hotspot_QuizBoxUIView";
  // Answer slots of the view templates.
  static constexpr int kMeshAnswerSlots = 4;
  static constexpr int kUIAnswerSlots = 6;

  static const Engine::Prefab* QuizBoxMesh();
  static const Engine::Prefab* QuizBoxUI();
};

}  // namespace Orvanta
