/*
 * Connects keyword callbacks to the voice registry and creates that registry on demand.
 * InstantiateVoiceRecognition has to run first and the recogniser has to become ready; until then
 * AddKeywordEvent hands out the token 0. All state lives in the VoiceRecogniseSystem instance, so
 * these static methods look it up again on each call.
 */
#include "content/SpeechRecognitionService.hpp"

#include <cctype>

#include "voice/VoiceRecogniseSystem.hpp"

namespace Orvanta {

namespace {

using QuendalVoiceRecognise::Language;
using QuendalVoiceRecognise::VoiceProcessorAndroid;
using QuendalVoiceRecognise::VoiceRecogniseSystem;

// German for "de", "de-DE", "German", "Deutsch"; English for everything else.
Language ParseLanguage(const std::string& langStr) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative char
  // values.
  std::string s;
  for (char c : langStr) s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // rfind with position 0 tests only the start of the text: "de_AT" is German, "den" is English.
  if (s == "german" || s == "deutsch" || s == "de" || s.rfind("de-", 0) == 0 || s.rfind("de_", 0) == 0)
    return Language::German;
  return Language::English;
}

}  // namespace

bool SpeechRecognitionService::VoiceRecogInited() {
  VoiceRecogniseSystem* system = VoiceRecogniseSystem::instance();
  VoiceProcessorAndroid* processor = system ? system->voiceProcessor() : nullptr;
  return processor && processor->HasPermission() && processor->IsRecognizerReady();
}

Engine::EventToken SpeechRecognitionService::AddKeywordEvent(std::string_view keyWord, KeywordCallback callBack) {
  // RemoveKeywordEvent ignores the token 0, so a caller can hand it back without checking it.
  if (!VoiceRecogInited()) return 0;
  return VoiceRecogniseSystem::instance()->AddListeningKeywordEvent(
      std::string(keyWord), [cb = std::move(callBack)](const std::string&) {
        if (cb) cb();
      });
}

// Readiness is not asked for here, so a registration can still be removed after the recogniser has
// stopped being ready.
void SpeechRecognitionService::RemoveKeywordEvent(std::string_view keyWord, Engine::EventToken token) {
  if (token == 0) return;
  if (VoiceRecogniseSystem* system = VoiceRecogniseSystem::instance())
    system->RemoveListeningKeywordEvent(std::string(keyWord), token);
}

Engine::Task SpeechRecognitionService::InstantiateVoiceRecognition(std::string langStr) {
  if (VoiceProcessorAndroid::HasRecognizerFactory()) {
    const Language language = ParseLanguage(langStr);
    VoiceRecogniseSystem* system = VoiceRecogniseSystem::instance();
    if (!system) {
      system = Engine::GameObject::Create("VoiceRecogniseSystem")->AddComponent<VoiceRecogniseSystem>();
      system->SetLanguage(language);
    } else if (!system->voiceProcessor() || system->currentLanguage() != language) {
      // A new language clears the keywords of the old one.
      system->SetLanguage(language);
    }
    // Also reached when the language is unchanged, so each call asks the recogniser to prepare
    // again.
    if (VoiceProcessorAndroid* processor = system->voiceProcessor()) processor->PrepareRecognizer();
  }
  co_await Engine::NextFrame();
}

}  // namespace Orvanta
