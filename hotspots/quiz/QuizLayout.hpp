#pragma once
// The geometry of a quiz: box sizes from the text field widths, the mesh row of answers below the
// question, the close button under the answers, font sizes, and the answers in displayed order
// (shuffled when the quiz asks for it, bounded by the slots a view template has).
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "content/HotspotData.hpp"
#include "engine/Math.hpp"

namespace Orvanta {

struct QuizLayout {
  // Gap between answers, and between the question panel and the answers (mesh, metres).
  static constexpr float DISTANCE_EDGE = 0.24f;
  // Half the height of the mesh close button.
  static constexpr float CLOSE_BUTTON_HALF_HEIGHT = 0.32f;

  // A text field width w gives a 16:9 box: (w x 0.1, w x 9/16 x 0.1) metres.
  static Engine::Vector2 MeshBoxSize(const TextContentModel& text);
  // The same in canvas units: (w x 20, w x 9/16 x 20).
  static Engine::Vector2 UIBoxSize(const TextContentModel& text);
  // Mesh text sizes are the server's size / 20 (a float division: 30 gives 1.5).
  static float MeshFontSize(int textSize) { return static_cast<float>(textSize) / 20.f; }

  // The question panel's centre: its lower edge DISTANCE_EDGE above the answers' upper edge at y = 0.
  static Engine::Vector3 MeshQuestionPosition(Engine::Vector2 questionBoxSize);
  // Answer i of n: a centred row, cells DISTANCE_EDGE apart, upper edges at y = 0.
  static Engine::Vector3 MeshAnswerPosition(Engine::Vector2 answerCellSize, int i, int n);
  // The close button's centre: its upper edge DISTANCE_EDGE below the answers.
  static Engine::Vector3 MeshCloseButtonPosition(Engine::Vector2 answerCellSize);

  // The configured waits of the pick sequence count whole seconds: 1999 ms wait 1 s, 999 ms none.
  static int WholeSeconds(int ms) { return ms / 1000; }
};

// The answers of a quiz in the order a view shows them.
struct QuizAnswerOrder {
  using Answers = std::vector<HotspotData_Quiz::AnswerContent>;

  // A copy of the quiz's answers, shuffled when shuffleAnswers is set. Answers beyond slotCount
  // (after shuffling) are not shown: they are dropped with a warning naming the view (`owner`).
  static Answers Displayed(const HotspotData_Quiz& quiz, int slotCount, std::string_view owner);

  // Where the shuffle takes its seed: a fresh one from the clock and the system's random device
  // unless a test installs its own. Reset by SetSeedSource({}).
  static void SetSeedSource(std::function<std::uint64_t()> source);
  static std::uint64_t NextSeed();
};

}  // namespace Orvanta
