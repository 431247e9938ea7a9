#pragma once
// The processor that drives the keyword recogniser: it cleans the keywords, asks the recogniser's
// dictionary about every word, writes the JSGF grammar file, starts recognition with it, polls the
// heard text every frame and reports the first keyword the text contains.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "voice/IVoiceProcessor.hpp"
#include "voice/KeywordPair.hpp"
#include "voice/KeywordRecognizer.hpp"

namespace QuendalVoiceRecognise {

class VoiceProcessorAndroid : public Engine::Component, public IVoiceProcessor {
 public:
  static constexpr const char* AUDIO_PERMISSION = "android.permission.RECORD_AUDIO";
  // Filler alternative of every grammar group and the stand-in for words the dictionary lacks.
  static inline const std::string missingWord = "standard";
  // How long a recogniser may take to get ready before the processor gives up on it.
  static constexpr double kReadyTimeoutSeconds = 30.0;

  // ---- keyword text operations ----
  // Drops punctuation, symbols and decimal digits (except the given characters); "-" becomes a
  // space and runs of white space become one space.
  static std::string StripPunctuation(const std::string& s, const std::vector<char32_t>& except);
  static std::vector<std::string> GetCleanedKeywords(const std::vector<std::string>& keywords,
                                                     std::vector<KeywordPair>& keywordPairs);
  static std::vector<std::string> GetWordsArray(const std::vector<KeywordPair>& keywordPairs);
  static std::vector<KeywordPair>& RemoveWordFromKeywords(const std::string& word,
                                                          std::vector<KeywordPair>& keywordPairs);
  static std::string CreateGrammar(const std::vector<KeywordPair>& keywordPairs, int maxGroups);

  // ---- the recogniser back-end ----
  // Where new recogniser objects come from; without one no recogniser is present and nothing
  // ever gets ready.
  static void SetRecognizerFactory(RecognizerFactory factory);
  static bool HasRecognizerFactory();

  // ---- IVoiceProcessor ----
  bool IsVoiceAvailable() override { return HasPermission(); }
  void AskPermission() override {}
  bool HasPermission() override;
  void StartListen(const std::vector<std::string>& keywords) override;
  void StopListen() override;
  void SetUp(std::function<void(const std::string&)> triggerMatch, Language language) override;

  // On the simulated Android device, the same test as HasPermission.
  bool CheckPermissions();
  // Writes the keywords one per line to the grammar file's place; false (logged) on a file error.
  bool CreateKeywordList(const std::vector<std::string>& list);

  // Prepares a recogniser for the current language without keywords, so that it is ready when
  // the first keywords come. Nothing when a recogniser exists, a set-up runs or the microphone
  // permission is missing.
  void PrepareRecognizer();
  // A recogniser exists and has finished its preparation.
  bool IsRecognizerReady() const { return decoder_ != nullptr && prepared_; }
  bool listening() const { return listening_; }
  bool setupRunning() const { return startingDecoder_.IsRunning(); }

  int MaxWordGroups() const { return m_maxWordGroups; }
  void SetMaxWordGroups(int groups) { m_maxWordGroups = groups; }
  const std::string& path() const { return path_; }
  const std::vector<KeywordPair>& keywordPairs() const { return keywordPairs_; }
  Language currentLanguage() const { return currentLanguage_; }

  // Matches heard text against the pairs: the first whose cleaned keyword occurs in it.
  static std::optional<std::string> GetBestMatch(const std::string& heard, const std::vector<KeywordPair>& pairs);

  void OnFrame() override;
  void OnDestroy() override;

 private:
  Engine::Task SetupDecoder(Language language);
  // Ends a set-up after a failure: logs, drops the recogniser without stopping it and the queue.
  void FailSetup(const std::string& what);
  // Replaces the file at `path` (making its folder when missing) with the text.
  bool WriteFileAtPath(const std::string& text, std::string* error);

  std::function<void(const std::string&)> callback_;
  Language currentLanguage_ = Language::English;
  std::vector<KeywordPair> keywordPairs_;
  std::unique_ptr<IKeywordRecognizer> decoder_;
  std::string path_;
  bool listening_ = false;
  bool prepared_ = false;
  int m_maxWordGroups = 3;
  std::optional<std::vector<std::string>> keywordsInQueue_;
  Engine::TaskHandle startingDecoder_;
  std::set<Language> neverReady_;  // languages whose recogniser timed out: not tried again
};

}  // namespace QuendalVoiceRecognise
