#pragma once
// The speech-keyword facade that quizzes use. No recogniser is attached in this build: recognition
// never reports ready and keyword registrations are ignored, so quizzes are answered by pointing.
#include <functional>
#include <string>
#include <string_view>

#include "engine/Event.hpp"
#include "engine/Task.hpp"

namespace Orvanta {

class SpeechRecognitionService {
 public:
  using KeywordCallback = std::function<void()>;

  static bool VoiceRecogInited() { return false; }
  // Registers nothing; the token it returns is 0.
  static Engine::EventToken AddKeywordEvent(std::string_view keyWord, KeywordCallback callBack);
  static void RemoveKeywordEvent(std::string_view keyWord, Engine::EventToken token);
  // Waits one frame and ends.
  static Engine::Task InstantiateVoiceRecognition(std::string langStr);
};

}  // namespace Orvanta
