/*
 * Turns text field widths into box sizes, places the mesh panels around y = 0, where the answers'
 * upper edges lie, and puts the answers in displayed order.
 */
#include "hotspots/quiz/QuizLayout.hpp"

#include <chrono>
#include <random>

#include "engine/Log.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"

namespace Orvanta {

namespace {
constexpr float kMeshUnit = 0.1f;
constexpr float kCanvasUnit = 20.f;

// Width 16 gives 1.6 x 0.9 on a mesh and 320 x 180 on a canvas.
Engine::Vector2 BoxSize(const TextContentModel& text, float unit) {
  const float w = static_cast<float>(text.textFieldWidth);
  return {w * unit, w * 9.f / 16.f * unit};
}

// A function-local static is built on first use, so initialisation order across files does not
// matter.
std::function<std::uint64_t()>& SeedSource() {
  static std::function<std::uint64_t()> source;
  return source;
}
}  // namespace

Engine::Vector2 QuizLayout::MeshBoxSize(const TextContentModel& text) { return BoxSize(text, kMeshUnit); }
Engine::Vector2 QuizLayout::UIBoxSize(const TextContentModel& text) { return BoxSize(text, kCanvasUnit); }

Engine::Vector3 QuizLayout::MeshQuestionPosition(Engine::Vector2 questionBoxSize) {
  return {0.f, questionBoxSize.y * 0.5f + DISTANCE_EDGE, 0.f};
}

Engine::Vector3 QuizLayout::MeshAnswerPosition(Engine::Vector2 answerCellSize, int i, int n) {
  // Centres the row: n = 3 gives -1, 0, 1 and n = 2 gives -0.5, 0.5. Cells 1.6 wide then sit at x
  // = -0.92 and 0.92.
  const float offset = static_cast<float>(i) - static_cast<float>(n - 1) / 2.f;
  return {(answerCellSize.x + DISTANCE_EDGE) * offset, -answerCellSize.y / 2.f, 0.f};
}

Engine::Vector3 QuizLayout::MeshCloseButtonPosition(Engine::Vector2 answerCellSize) {
  // A cell 0.9 high gives y = -1.46, the button's upper edge at -1.14.
  return {0.f, -DISTANCE_EDGE - answerCellSize.y - CLOSE_BUTTON_HALF_HEIGHT, 0.f};
}

QuizAnswerOrder::Answers QuizAnswerOrder::Displayed(const HotspotData_Quiz& quiz, int slotCount,
                                                    std::string_view owner) {
  Answers answers = quiz.answers;
  if (quiz.shuffleAnswers) {
    std::mt19937_64 rng(NextSeed());
    ZemkoLib::ZemkoLibUtility::RandomizeList(answers, rng);
  }
  // A negative count becomes 0; cast directly it would wrap to a huge size and nothing would be
  // cut.
  const std::size_t slots = slotCount > 0 ? static_cast<std::size_t>(slotCount) : 0;
  if (answers.size() > slots) {
    Engine::Debug::LogWarningFormat("{0}.InitQuiz(): the quiz has {1} answers and the view {2} slots; {3} answers are not shown",
                                    owner, answers.size(), slots, answers.size() - slots);
    answers.resize(slots);
  }
  return answers;
}

void QuizAnswerOrder::SetSeedSource(std::function<std::uint64_t()> source) { SeedSource() = std::move(source); }

std::uint64_t QuizAnswerOrder::NextSeed() {
  if (const auto& source = SeedSource()) return source();
  // The standard lets random_device be deterministic, so the clock is mixed in to vary the seed.
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
         std::random_device{}();
}

}  // namespace Orvanta
