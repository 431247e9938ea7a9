#pragma once
// The desktop keyword recogniser: pocketsphinx with an installed acoustic model and dictionary,
// fed from a sound source (the default microphone, or a file). Loading the model and decoding run
// on a thread of its own; every call returns at once, and the last heard text is handed over under
// a lock. Lines the decoding thread logs are written by the next call on the main thread.
#include <memory>
#include <string>

#include "voice/KeywordRecognizer.hpp"
#include "voice/SpeechAudioSource.hpp"

namespace QuendalVoiceRecognise {

struct SpeechModelPaths {
  std::string acousticModel;  // folder
  std::string dictionary;     // pronunciation dictionary file
};

class PocketSphinxRecognizer : public IKeywordRecognizer {
 public:
  static constexpr const char* kDefaultModelRoot = "/usr/share/pocketsphinx/model";

  PocketSphinxRecognizer(AudioSourceFactory source, std::string modelRoot = kDefaultModelRoot);
  ~PocketSphinxRecognizer() override;

  // Whether this build has the recogniser at all.
  static bool Built();
  // The model files of a language below a model root; false when they are not installed.
  static bool FindModel(const std::string& modelRoot, const std::string& languageName, SpeechModelPaths* paths);
  // Recognisers listening to the default microphone.
  static RecognizerFactory MicrophoneFactory(std::string modelRoot = kDefaultModelRoot);

  RecognizerStatus TestPocketSphinx(const std::string& languageName) override;
  RecognizerResult<bool> checkRecognizer() override;
  RecognizerResult<bool> checkWordOnDict(const std::string& word) override;
  RecognizerStatus addGrammar(const std::string& grammarPath) override;
  RecognizerStatus resetSpeech() override;
  RecognizerResult<std::string> getSpeech() override;
  RecognizerStatus stopRecognizer() override;

  struct Shared;

 private:
  void FlushLogs();
  AudioSourceFactory source_;
  std::string modelRoot_;
  std::shared_ptr<Shared> shared_;
  bool started_ = false;
};

}  // namespace QuendalVoiceRecognise
