/*
 * Plays back a shared script instead of recognising speech. Except for getSpeech, a call first
 * goes through Fails, which records it and tells whether the script wants it to fail, so a failing
 * call is recorded but does nothing else. Whoever else holds the script can change answers while a
 * recogniser lives and read the records after it is gone.
 */
#include "voice/ScriptedKeywordRecognizer.hpp"

#include <fstream>
#include <sstream>

namespace QuendalVoiceRecognise {

// The script must not be null: it is used at once to count this object.
ScriptedKeywordRecognizer::ScriptedKeywordRecognizer(std::shared_ptr<RecognizerScript> script) : s_(std::move(script)) {
  ++s_->created;
  ++s_->alive;
}

ScriptedKeywordRecognizer::~ScriptedKeywordRecognizer() { --s_->alive; }

RecognizerFactory ScriptedKeywordRecognizer::Factory(std::shared_ptr<RecognizerScript> script) {
  return [script] { return std::make_unique<ScriptedKeywordRecognizer>(script); };
}

// Compares the bare call name, so a failing addGrammar fails whatever the path.
bool ScriptedKeywordRecognizer::Fails(const std::string& call, const std::string& argument) {
  s_->calls.push_back(argument.empty() ? call : call + " " + argument);
  return s_->failingCall == call;
}

RecognizerStatus ScriptedKeywordRecognizer::TestPocketSphinx(const std::string& languageName) {
  if (Fails("TestPocketSphinx", languageName)) return RecognizerStatus::Failure("scripted failure");
  return RecognizerOk();
}

RecognizerResult<bool> ScriptedKeywordRecognizer::checkRecognizer() {
  if (Fails("checkRecognizer")) return RecognizerResult<bool>::Failure("scripted failure");
  if (s_->neverReady) return false;
  // The count moves on even when the answer is false: with readyAfterChecks 2 the answers are
  // false, false, true.
  return checks_++ >= s_->readyAfterChecks;
}

RecognizerResult<bool> ScriptedKeywordRecognizer::checkWordOnDict(const std::string& word) {
  if (Fails("checkWordOnDict", word)) return RecognizerResult<bool>::Failure("scripted failure");
  return !s_->dictionary || s_->dictionary->count(word) > 0;
}

RecognizerStatus ScriptedKeywordRecognizer::addGrammar(const std::string& grammarPath) {
  if (Fails("addGrammar", grammarPath)) return RecognizerStatus::Failure("scripted failure");
  // The content is kept because the next grammar may go to the same path; an unreadable file adds
  // an empty string and still succeeds.
  std::ifstream in(grammarPath, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  s_->grammars.push_back(ss.str());
  return RecognizerOk();
}

RecognizerStatus ScriptedKeywordRecognizer::resetSpeech() {
  if (Fails("resetSpeech")) return RecognizerStatus::Failure("scripted failure");
  current_.clear();
  return RecognizerOk();
}

RecognizerResult<std::string> ScriptedKeywordRecognizer::getSpeech() {
  // Polled every frame: not recorded, so the call list stays readable.
  if (s_->failingCall == "getSpeech") return RecognizerResult<std::string>::Failure("scripted failure");
  // A text stays current until resetSpeech: with "a" and "b" to be heard, polls keep giving "a"
  // until a reset lets "b" through.
  if (current_.empty() && !s_->heard.empty()) {
    current_ = s_->heard.front();
    s_->heard.erase(s_->heard.begin());
  }
  return current_;
}

RecognizerStatus ScriptedKeywordRecognizer::stopRecognizer() {
  if (Fails("stopRecognizer")) return RecognizerStatus::Failure("scripted failure");
  return RecognizerOk();
}

}  // namespace QuendalVoiceRecognise
