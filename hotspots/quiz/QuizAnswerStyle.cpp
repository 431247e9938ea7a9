/*
 * Maps a quiz's answer style record to the colour and picture id of one of four styles.
 */
#include "hotspots/quiz/QuizAnswerStyle.hpp"

namespace Orvanta {

QuizAnswerLook LookOfAnswerStyle(const HotspotData_Quiz::AnswerStyle& style, QuizAnswerStyle which) {
  switch (which) {
    case QuizAnswerStyle::idle: return {style.textBackgroundColor, style.defaultImageSourceId};
    case QuizAnswerStyle::active: return {style.activeBackgroundColor, style.activeImageSourceId};
    case QuizAnswerStyle::right: return {style.rightBackgroundColor, style.rightImageSourceId};
    case QuizAnswerStyle::wrong: return {style.wrongBackgroundColor, style.wrongImageSourceId};
  }
  // Reached only by a value outside the four enumerators; it gets the idle look.
  return {style.textBackgroundColor, style.defaultImageSourceId};
}

}  // namespace Orvanta
