#pragma once
// The speech-keyword facade that quizzes use. It drives the voice-keyword registry when a keyword
// recogniser is present: it then reports ready once the recogniser has prepared for the language,
// and keyword registrations go to the registry. Without a recogniser recognition never reports
// ready and registrations are ignored, so quizzes are answered by pointing.
#include <functional>
#include <string>
#include <string_view>

#include "engine/Event.hpp"
#include "engine/Task.hpp"

namespace Orvanta {

class SpeechRecognitionService {
 public:
  using KeywordCallback = std::function<void()>;

  static bool VoiceRecogInited();
  // Registers the callback under the keyword while recognition is ready; otherwise registers
  // nothing and returns 0.
  static Engine::EventToken AddKeywordEvent(std::string_view keyWord, KeywordCallback callBack);
  static void RemoveKeywordEvent(std::string_view keyWord, Engine::EventToken token);
  // Sets up the registry for the language ("en-US", "de-DE", "English", "German" ...) and starts
  // preparing the recogniser; waits one frame and ends.
  static Engine::Task InstantiateVoiceRecognition(std::string langStr);
};

}  // namespace Orvanta
