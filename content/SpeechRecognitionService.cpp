#include "content/SpeechRecognitionService.hpp"

namespace Orvanta {

Engine::EventToken SpeechRecognitionService::AddKeywordEvent(std::string_view, KeywordCallback) { return 0; }

void SpeechRecognitionService::RemoveKeywordEvent(std::string_view, Engine::EventToken) {}

Engine::Task SpeechRecognitionService::InstantiateVoiceRecognition(std::string) { co_await Engine::NextFrame(); }

}  // namespace Orvanta
