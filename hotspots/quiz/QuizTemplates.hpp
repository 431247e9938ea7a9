#pragma once
// The templates of the quiz views (their layout values sit together at the top of
// QuizTemplates.cpp).
#include "engine/Object.hpp"

namespace Orvanta {

struct QuizTemplates {
  static constexpr const char* kQuizBoxMesh = "Hotspot_QuizBoxMeshView";
  static constexpr const char* kQuizBoxUI = "Hotspot_QuizBoxUIView";
  static constexpr const char* kAudioPoint = "Hotspot_AudioPoint";
  static constexpr const char* kQuizHotspotMesh = "Hotspot_QuizBoxMesh";
  static constexpr const char* kQuizHotspotUI = "Hotspot_QuizBoxUI";
  // Answer slots of the view templates.
  static constexpr int kMeshAnswerSlots = 4;
  static constexpr int kUIAnswerSlots = 6;

  static const Engine::Prefab* QuizBoxMesh();
  static const Engine::Prefab* QuizBoxUI();
  // A positional audio point (the quiz's sound and its answers' sounds).
  static const Engine::Prefab* AudioPoint();
  // The quiz hotspot elements of both families (the canvas one on its own world canvas).
  static const Engine::Prefab* QuizHotspotMesh();
  static const Engine::Prefab* QuizHotspotUI();
};

}  // namespace Orvanta
