// The pocketsphinx recogniser with Debian's en-us model: speech made by espeak-ng at run time is
// fed from a sound file; grammars built from awkward keywords load into the real decoder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VoiceTestFixture.hpp"
#include "voice/PocketSphinxRecognizer.hpp"

#include "voice/PocketSphinxGrammar.hpp"

namespace {

using QuendalVoiceRecognise::PocketSphinxRecognizer;
using QuendalVoiceRecognise::SoundFileSource;
using QuendalVoiceRecognise::VoiceProcessorAndroid;
using QuendalVoiceRecognise::VoiceRecogniseSystem;

// Drives the real decoder end to end: text is spoken into a WAV by espeak-ng and converted by sox,
// a recogniser reading that WAV is installed as the processor's factory, and host frames are
// stepped until a callback fires or heard text is logged. Other tests look at how a language
// without a model, an unreadable sound file or an absent microphone is reported. The last one
// gives generated grammars straight to the decoder. The fixture skips its tests when the build or
// the model is absent, and the spoken ones also skip without the two programs.
const std::string kModelRoot = PocketSphinxRecognizer::kDefaultModelRoot;

// Splits PATH at the colons and asks access() whether each directory holds an executable of that
// name. An unset PATH counts as an empty one.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    // The clamp turns npos into the string's size, so the last entry needs no colon after it. With
    // "/usr/bin:/bin" the ends are 8 and 13, and then start becomes 14, which is past the size of
    // 13 and ends the loop.
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    if (::access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Runs a program with arguments (no shell); true when it exits with 0.
bool RunProgram(std::vector<std::string> args) {
  // Empties the stdio buffers before the fork, so that the child does not inherit a copy of
  // pending output.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  // In the child execvp returns only when it fails. _exit then ends the copy at once, without
  // running the exit handlers inherited from the test process.
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal counts as a failure, and so does the 127 that stands for a program
  // that could not be started.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class PocketSphinx : public VoiceTest::VoiceFixture {
 protected:
  // A skip here keeps the test body from running. FindModel gets a null result pointer because
  // only the model's presence matters at this point.
  void SetUp() override {
    VoiceFixture::SetUp();
    if (!PocketSphinxRecognizer::Built()) GTEST_SKIP() << "this build has no pocketsphinx";
    if (!PocketSphinxRecognizer::FindModel(kModelRoot, "English", nullptr))
      GTEST_SKIP() << "the en-us speech model (pocketsphinx-en-us) is not installed";
  }
  // A 16 kHz mono WAV of espeak-ng saying the text, with some silence around it.
  std::string Speech(const std::string& text) {
    // An empty result means that no speech could be made, whether a program is missing or one of
    // them failed; the callers turn it into a skip.
    if (!OnPath("espeak-ng") || !OnPath("sox")) return {};
    const std::string raw = (temp_.path() / "raw.wav").string();
    // The counter gives each call its own output file, while raw.wav is only an intermediate and
    // is overwritten.
    const std::string out = (temp_.path() / (std::to_string(spoken_++) + ".wav")).string();
    if (!RunProgram({"espeak-ng", "-w", raw, text})) return {};
    if (!RunProgram({"sox", raw, "-r", "16000", "-c", "1", "-b", "16", out, "pad", "0.5", "0.5"})) return {};
    return out;
  }
  // The registry with the real recogniser listening to a file; returns the keywords fired.
  std::vector<std::string> Listen(const std::string& wav, const std::vector<std::string>& keywords) {
    // The outer lambda makes the recogniser and the inner one opens its sound. Both hold wav by
    // value, so they do not depend on this function's parameter when the processor calls them
    // later.
    VoiceProcessorAndroid::SetRecognizerFactory([wav] {
      return std::make_unique<PocketSphinxRecognizer>([wav] { return std::make_unique<SoundFileSource>(wav); });
    });
    auto* sys = MakeSystem();
    std::vector<std::string> fired;
    for (const auto& k : keywords) sys->AddListeningKeywordEvent(k, [&fired](const std::string& w) { fired.push_back(w); });
    // Decoding runs on its own thread in real time, so the frames have to take real time too: 600
    // frames of 5 ms give it about 3 seconds.
    host_.SetRealSleepPerFrameMs(5);
    // Until the file was heard: either text arrived or the decoding thread has run through it.
    host_.StepUntil([&] { return !fired.empty() || log_.Containing("Listened: ") > 0; }, 600);
    // A few more frames give a wrong second callback the chance to show up in the result.
    host_.Step(5);
    return fired;
  }
  int spoken_ = 0;
};

TEST_F(PocketSphinx, SpokenKeywordFiresItsCallback) {
  const std::string wav = Speech("goodbye");
  if (wav.empty()) GTEST_SKIP() << "espeak-ng or sox is missing";
  // The callback gets the keyword as it was registered, capital included, and comparing the whole
  // list also rules out further keywords.
  EXPECT_EQ(Listen(wav, {"Hello", "Goodbye", "Open the door"}), std::vector<std::string>{"Goodbye"});
  EXPECT_EQ(log_.Containing("Recognized: Goodbye"), 1);
}

TEST_F(PocketSphinx, SpokenPhraseFiresItsCallback) {
  const std::string wav = Speech("open the door");
  if (wav.empty()) GTEST_SKIP() << "espeak-ng or sox is missing";
  EXPECT_EQ(Listen(wav, {"Hello", "Open the door"}), std::vector<std::string>{"Open the door"});
}

class PocketSphinxUnregistered : public PocketSphinx, public testing::WithParamInterface<const char*> {};

// The decoder can only answer with words of its grammar, so a word outside it must end as the
// filler or as nothing, not as the nearest keyword.
TEST_P(PocketSphinxUnregistered, WordFiresNothing) {
  const std::string wav = Speech(GetParam());
  if (wav.empty()) GTEST_SKIP() << "espeak-ng or sox is missing";
  EXPECT_TRUE(Listen(wav, {"Goodbye", "Open the door"}).empty());
}

INSTANTIATE_TEST_SUITE_P(Words, PocketSphinxUnregistered, testing::Values("understand", "banana", "sandwich", "thank you"));

TEST_F(PocketSphinx, LanguageWithoutAModelNeverGetsReady) {
  QuendalVoiceRecognise::PocketSphinxRecognizer recognizer([] { return nullptr; }, kModelRoot);
  // Preparing succeeds even without a model; the lack shows in the readiness check, which yields
  // false rather than an error, and in the refused grammar.
  ASSERT_TRUE(recognizer.TestPocketSphinx("German").ok());
  EXPECT_FALSE(*recognizer.checkRecognizer());
  EXPECT_FALSE(recognizer.addGrammar("/nowhere").ok());
}

TEST_F(PocketSphinx, NoSoundSourceReportsNotReadyWithALog) {
  // A microphone that cannot be opened behaves like this source.
  QuendalVoiceRecognise::PocketSphinxRecognizer recognizer(
      [this] { return std::make_unique<SoundFileSource>((temp_.path() / "missing.wav").string()); }, kModelRoot);
  ASSERT_TRUE(recognizer.TestPocketSphinx("English").ok());
  host_.SetRealSleepPerFrameMs(5);
  // No processor is involved here, so the condition itself polls checkRecognizer until the reason
  // has been logged.
  host_.StepUntil([&] {
    (void)recognizer.checkRecognizer();
    return log_.Containing("The keyword recogniser stays off") > 0;
  }, 1500);
  // The count of one also shows that repeated polling does not log the reason again.
  EXPECT_EQ(log_.Containing(Engine::LogType::Error, "The keyword recogniser stays off: cannot read the sound file"), 1);
  EXPECT_FALSE(*recognizer.checkRecognizer());
}

TEST_F(PocketSphinx, WithoutAMicrophoneTheRegistryNeverGetsReadyAndFramesGoOn) {
  {
    // The inner scope closes the probe before the recogniser tries to open a microphone itself.
    Engine::MicrophoneCapture probe;
    std::string why;
    if (probe.Open(QuendalVoiceRecognise::ISpeechAudioSource::kSampleRate, &why))
      GTEST_SKIP() << "this machine has a microphone";
  }
  VoiceProcessorAndroid::SetRecognizerFactory(PocketSphinxRecognizer::MicrophoneFactory(kModelRoot));
  auto* sys = MakeSystem();
  sys->AddListeningKeywordEvent("yes", [](const std::string&) {});
  host_.SetRealSleepPerFrameMs(5);
  host_.StepUntil([&] { return log_.Containing("The keyword recogniser stays off") > 0; }, 600);
  EXPECT_EQ(log_.Containing(Engine::LogType::Error, "The keyword recogniser stays off: no microphone could be opened"), 1);
  // The rest depends on counted frames only, so the real sleep is switched off. The frame count is
  // the time-out at 60 frames a second plus a margin of 10.
  host_.SetRealSleepPerFrameMs(0);
  host_.Step(static_cast<int>(VoiceProcessorAndroid::kReadyTimeoutSeconds * 60) + 10);
  EXPECT_EQ(log_.Containing("The english decoder did not get ready within"), 1);
  EXPECT_FALSE(sys->voiceProcessor()->IsRecognizerReady());
  EXPECT_FALSE(sys->voiceProcessor()->setupRunning());
}

#ifdef ORV_HAVE_POCKETSPHINX
// Keywords no one would choose still give a grammar the decoder loads: words the dictionary
// lacks become the filler word, and the rest of the text is letters, apostrophes and spaces.
TEST_F(PocketSphinx, GrammarsFromAwkwardKeywordsLoad) {
  QuendalVoiceRecognise::SpeechModelPaths model;
  ASSERT_TRUE(PocketSphinxRecognizer::FindModel(kModelRoot, "English", &model));
  cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", model.acousticModel.c_str(), "-dict",
                                 model.dictionary.c_str(), "-logfn", "/dev/null", nullptr);
  ASSERT_NE(config, nullptr);
  ps_decoder_t* ps = ps_init(config);
  ASSERT_NE(ps, nullptr);

  // Four characters a round make 2500 words and exactly 10000 characters.
  std::string manyWords;
  while (manyWords.size() < 10000) manyWords += "yes ";
  const std::vector<std::vector<std::string>> cases = {
      {""},
      {std::string(10000, 'a')},
      {manyWords},
      {"!!!???", "((yes))", "<no> | [maybe]", "a;b=c*d+e/f", "\"quoted\" {braces}", "#JSGF V1.0;"},
      {"Über straße", "日本語", "café au lait", "\x01" "yes\x7f", std::string("\xff\xfe")},
      {"yes", "yes", "Yes!", "no", "north", "no way", "nor"},
      {"'", "''", "'tis", "don't", "rock'n'roll", "o'clock"},
      {"extraordinarily long words everywhere", "a"},
  };
  // The loader refuses a word the dictionary lacks, so the checks below can fail.
  EXPECT_FALSE(QuendalVoiceRecognise::SetJsgfGrammar(ps, "unknown", "#JSGF V1.0;grammar keywords;public <keywords> = (zyxwvq);"));
  int n = 0;
  // Follows the order in which a grammar has to be made: clean the keywords, replace the words
  // that the dictionary lacks, and only then build the text. Without the middle step the loader
  // would refuse the grammar, as the check above shows.
  for (const auto& keywords : cases) {
    std::vector<QuendalVoiceRecognise::KeywordPair> pairs;
    VoiceProcessorAndroid::GetCleanedKeywords(keywords, pairs);
    for (const std::string& word : VoiceProcessorAndroid::GetWordsArray(pairs)) {
      // The decoder returns an allocated string that the caller must free, or null for an unknown
      // word; ckd_free accepts null.
      char* pron = ps_lookup_word(ps, word.c_str());
      if (!pron) VoiceProcessorAndroid::RemoveWordFromKeywords(word, pairs);
      ckd_free(pron);
    }
    const std::string grammar = VoiceProcessorAndroid::CreateGrammar(pairs, 3);
    // Each grammar is loaded under a name of its own, from case0 to case7, since they all go into
    // the same decoder.
    const std::string name = "case" + std::to_string(n++);
    EXPECT_TRUE(QuendalVoiceRecognise::SetJsgfGrammar(ps, name, grammar)) << grammar.substr(0, 300);
  }
  // The decoder keeps its own reference to the configuration, so both have to be released.
  ps_free(ps);
  cmd_ln_free_r(config);
}
#endif

}  // namespace
