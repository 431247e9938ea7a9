#pragma once
// A recogniser whose answers a script decides: when it gets ready, which words its dictionary
// holds, what it hears, which call fails. It records every call. For tests and tools.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "voice/KeywordRecognizer.hpp"

namespace QuendalVoiceRecognise {

struct RecognizerScript {
  int readyAfterChecks = 0;              // checkRecognizer answers false this many times first
  bool neverReady = false;
  std::optional<std::set<std::string>> dictionary;  // none: every word is known
  std::string failingCall;               // the name of a call that returns an error
  std::vector<std::string> heard;        // texts heard, one handed out per getSpeech after a reset
  std::vector<std::string> calls;        // every call made, with its argument ("addGrammar /x")
  std::vector<std::string> grammars;     // content of the grammar file at each addGrammar
  int created = 0;                       // recogniser objects made
  int alive = 0;                         // recogniser objects not yet released
};

class ScriptedKeywordRecognizer : public IKeywordRecognizer {
 public:
  explicit ScriptedKeywordRecognizer(std::shared_ptr<RecognizerScript> script);
  ~ScriptedKeywordRecognizer() override;
  // A factory making recognisers that all follow one script.
  static RecognizerFactory Factory(std::shared_ptr<RecognizerScript> script);

  RecognizerStatus TestPocketSphinx(const std::string& languageName) override;
  RecognizerResult<bool> checkRecognizer() override;
  RecognizerResult<bool> checkWordOnDict(const std::string& word) override;
  RecognizerStatus addGrammar(const std::string& grammarPath) override;
  RecognizerStatus resetSpeech() override;
  RecognizerResult<std::string> getSpeech() override;
  RecognizerStatus stopRecognizer() override;

 private:
  bool Fails(const std::string& call, const std::string& argument = {});
  std::shared_ptr<RecognizerScript> s_;
  int checks_ = 0;
  std::string current_;
};

}  // namespace QuendalVoiceRecognise
