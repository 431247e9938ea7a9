#pragma once
// The look of a quiz answer: which of the four styles it shows, what colour and picture each style
// takes from the quiz's answer style, and the generation that keeps a late picture from landing
// over a newer style.
#include <cstdint>

#include "content/HotspotData.hpp"
#include "engine/Math.hpp"

namespace Orvanta {

enum class QuizAnswerStyle { idle = 0, active = 1, right = 2, wrong = 3 };

// What one style shows: the background colour and, when above 0, the media id of its picture
// (canvas answers only; mesh answers use the colour alone).
struct QuizAnswerLook {
  Engine::Color color;
  int imageSourceId = 0;
};

QuizAnswerLook LookOfAnswerStyle(const HotspotData_Quiz::AnswerStyle& style, QuizAnswerStyle which);

inline QuizAnswerStyle ResultStyle(bool isCorrect) { return isCorrect ? QuizAnswerStyle::right : QuizAnswerStyle::wrong; }

// The picture loads of one answer. Every style change starts a new generation; a picture that
// arrives for an older generation is dropped, so the picture of an earlier style never replaces
// that of a later one.
class QuizAnswerPictureLoads {
 public:
  std::uint64_t Next() { return ++generation_; }
  bool IsCurrent(std::uint64_t generation) const { return generation == generation_; }
  std::uint64_t generation() const { return generation_; }

 private:
  std::uint64_t generation_ = 0;
};

}  // namespace Orvanta
