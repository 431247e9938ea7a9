/*
 * Recognises keywords on a background thread that the main thread steers and polls through one
 * shared state. TestPocketSphinx starts that thread once; when model, dictionary and sound source
 * are open it sets ready, which checkWordOnDict and addGrammar require. addGrammar then passes on
 * a grammar file, the thread decodes sound against it, and getSpeech reads the last phrase.
 * Destroying the recogniser only asks the thread to quit. Built without the library, preparation
 * logs a warning and ready is never set.
 */
#include "voice/PocketSphinxRecognizer.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/Log.hpp"

#ifdef ORV_HAVE_POCKETSPHINX
#include <pocketsphinx.h>

#include "voice/PocketSphinxGrammar.hpp"
#endif

namespace QuendalVoiceRecognise {

// Owned jointly by the recogniser and its thread, so the thread can finish its work after the
// recogniser is gone. The mutex guards everything except ready, which is atomic, and dictionary,
// which is written before ready is set and only read afterwards.
struct PocketSphinxRecognizer::Shared {
  std::mutex m;
  std::condition_variable cv;
  // main thread -> decoding thread
  bool quit = false;
  bool paused = true;                       // no grammar yet, or stopped
  std::optional<std::string> grammarPath;   // a new grammar to listen with
  // decoding thread -> main thread
  std::atomic<bool> ready{false};
  std::unordered_set<std::string> dictionary;  // fixed once ready is set
  std::string heard;
  std::string error;                        // a failure to report on the next poll
  std::vector<std::pair<Engine::LogType, std::string>> logs;

  // Lines are queued here, and FlushLogs writes them from the thread that polls the recogniser.
  // The caller must not already hold the mutex, since it is not recursive.
  void Log(Engine::LogType type, std::string line) {
    std::lock_guard lock(m);
    logs.emplace_back(type, std::move(line));
  }
};

namespace {

// Decoding threads that were told to end; they are joined once they have, and at exit, so that
// releasing a recogniser never waits on the main thread.
class Reaper {
 public:
  // A thread in its decoding loop leaves only when quit is set, so the recognisers have to be
  // destroyed before this runs at exit.
  ~Reaper() {
    std::lock_guard lock(m_);
    for (auto& t : threads_)
      if (t.thread.joinable()) t.thread.join();
  }
  void Add(std::thread thread, std::shared_ptr<std::atomic<bool>> done) {
    std::lock_guard lock(m_);
    for (auto it = threads_.begin(); it != threads_.end();) {
      // The flag is the last thing a thread sets, so joining here takes next to no time. Threads
      // still at work stay in the list for a later call.
      if (it->done->load()) {
        it->thread.join();
        it = threads_.erase(it);
      } else {
        ++it;
      }
    }
    threads_.push_back({std::move(thread), std::move(done)});
  }

 private:
  struct Entry {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex m_;
  std::vector<Entry> threads_;
};

Reaper& Threads() {
  static Reaper reaper;
  return reaper;
}

// Which model folder each language uses below the model root.
struct LanguageModel {
  const char* language;
  const char* folder;
  const char* acoustic;
  const char* dictionary;
};
constexpr LanguageModel kModels[] = {
    {"English", "en-us", "en-us", "cmudict-en-us.dict"},
    {"German", "de-de", "de-de", "de-de.dic"},
};

// Collects the first column of the dictionary. "read(2) R EH D" is cut at the first space to
// "read(2)" and then at the bracket to "read", which the set merges with the main entry. A line
// without a blank counts as a word in full.
bool LoadDictionaryWords(const std::string& path, std::unordered_set<std::string>& words) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const auto end = line.find_first_of(" \t");
    std::string word = line.substr(0, end);
    if (const auto paren = word.find('('); paren != std::string::npos && paren > 0 && word.back() == ')')
      word.resize(paren);  // alternative pronunciations: "word(2)"
    if (!word.empty()) words.insert(std::move(word));
  }
  return true;
}

std::set<std::string>& LoggedMissingModels() {
  static std::set<std::string> logged;
  return logged;
}

}  // namespace

PocketSphinxRecognizer::PocketSphinxRecognizer(AudioSourceFactory source, std::string modelRoot)
    : source_(std::move(source)), modelRoot_(std::move(modelRoot)), shared_(std::make_shared<Shared>()) {}

// For "English" this looks for en-us/en-us/mdef and en-us/cmudict-en-us.dict below the root. Both
// must exist; an unknown language or a missing file gives false and leaves paths untouched. A null
// paths only asks whether the model is there.
bool PocketSphinxRecognizer::FindModel(const std::string& modelRoot, const std::string& languageName,
                                       SpeechModelPaths* paths) {
  namespace fs = std::filesystem;
  for (const LanguageModel& m : kModels) {
    if (languageName != m.language) continue;
    const fs::path dir = fs::path(modelRoot) / m.folder;
    SpeechModelPaths p{(dir / m.acoustic).string(), (dir / m.dictionary).string()};
    // With an error code the file tests return false on failure instead of throwing.
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(p.acousticModel) / "mdef", ec) || !fs::is_regular_file(p.dictionary, ec))
      return false;
    if (paths) *paths = p;
    return true;
  }
  return false;
}

RecognizerFactory PocketSphinxRecognizer::MicrophoneFactory(std::string modelRoot) {
  return [modelRoot] {
    return std::make_unique<PocketSphinxRecognizer>([] { return std::make_unique<MicrophoneSource>(); }, modelRoot);
  };
}

void PocketSphinxRecognizer::FlushLogs() {
  // The lines are swapped out under the lock and written after it is released, so the decoding
  // thread never waits for log output.
  std::vector<std::pair<Engine::LogType, std::string>> lines;
  {
    std::lock_guard lock(shared_->m);
    lines.swap(shared_->logs);
  }
  for (auto& [type, line] : lines) Engine::Debug::Write(type, line);
}

#ifdef ORV_HAVE_POCKETSPHINX

bool PocketSphinxRecognizer::Built() { return true; }

namespace {

// The thread's whole life: open everything, serve grammars until told to quit, release everything.
// All arguments are held by value, so nothing here refers back to the recogniser object.
void Decode(std::shared_ptr<PocketSphinxRecognizer::Shared> s, SpeechModelPaths model,
            std::unique_ptr<ISpeechAudioSource> source, std::shared_ptr<std::atomic<bool>> done) {
  using Engine::LogType;
  auto fail = [&](const std::string& why) { s->Log(LogType::Error, "The keyword recogniser stays off: " + why); };
  std::unordered_set<std::string> words;
  cmd_ln_t* config = nullptr;
  ps_decoder_t* ps = nullptr;
  // Each step of this chain runs only if the one before succeeded. The first failure is logged and
  // control falls through to the shared clean-up, with ready still false.
  if (!LoadDictionaryWords(model.dictionary, words)) {
    fail("cannot read the dictionary " + model.dictionary);
  } else if (!(config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", model.acousticModel.c_str(), "-dict",
                                    model.dictionary.c_str(), "-logfn", "/dev/null", nullptr))) {
    fail("the recogniser's settings were refused");
  } else if (!(ps = ps_init(config))) {
    fail("the acoustic model " + model.acousticModel + " could not be loaded");
  } else if (std::string why; !source || !source->Open(&why)) {
    fail(why.empty() ? "no sound source" : why);
  } else {
    {
      // Must come before ready is set: checkWordOnDict reads the dictionary without the lock as
      // soon as it sees the flag.
      std::lock_guard lock(s->m);
      s->dictionary = std::move(words);
    }
    s->ready.store(true);

    std::vector<std::int16_t> buffer(1024);
    bool inUtterance = false, speechSeen = false, ended = false;
    int searchNumber = 0;
    // Ends the current utterance if there is one, so it can be called in any state. With publish
    // the text replaces what was heard before; an empty result leaves the earlier text in place.
    auto finishUtterance = [&](bool publish) {
      if (!inUtterance) return;
      ps_end_utt(ps);
      inUtterance = false;
      if (!publish) return;
      int32 score = 0;
      if (const char* hyp = ps_get_hyp(ps, &score); hyp && *hyp) {
        std::lock_guard lock(s->m);
        s->heard = hyp;
      }
    };
    while (true) {
      std::optional<std::string> grammar;
      bool paused;
      {
        std::unique_lock lock(s->m);
        // Waits only when there is nothing to decode. A wake-up without cause does no harm,
        // because the state is read afresh below, and the time limit bounds the delay if a
        // notification comes before the wait begins.
        if (ended || s->paused) s->cv.wait_for(lock, std::chrono::milliseconds(20));
        if (s->quit) break;
        grammar = std::move(s->grammarPath);
        // A moved-from optional still counts as holding a value, so without the reset the next
        // pass would load a grammar again.
        s->grammarPath.reset();
        paused = s->paused;
      }
      if (grammar) {
        // Speech heard under the old grammar is dropped, and the decoder must be out of an
        // utterance before its search is changed.
        finishUtterance(false);
        // The names alternate between keywords0 and keywords1, so a new grammar is loaded beside
        // the previous one instead of over it, and at most two are held.
        const std::string name = "keywords" + std::to_string(searchNumber++ % 2);
        std::ifstream in(*grammar, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in || !SetJsgfGrammar(ps, name, text.str()) || ps_set_search(ps, name.c_str()) < 0) {
          // The reason waits for the next getSpeech. Pausing keeps the loop from decoding with a
          // search that was not set; the next addGrammar lifts it.
          std::lock_guard lock(s->m);
          s->error = "the recogniser refused the grammar in " + *grammar;
          s->paused = true;
          continue;
        }
        source->Restart();
        ended = false;
        speechSeen = false;
        inUtterance = ps_start_utt(ps) >= 0;
        continue;
      }
      // Sound is read even while paused, and those samples are thrown away. A positive result is
      // the number of samples, zero means none yet, and a negative one that the source is over.
      const int n = source->Read(buffer.data(), static_cast<int>(buffer.size()));
      if (paused || !inUtterance) {
        finishUtterance(false);
        if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      if (n < 0) {  // the file is over: what was heard so far is the result
        finishUtterance(true);
        ended = true;
        continue;
      }
      if (n == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      // The two FALSE arguments ask for a real search and say that this is a piece of the
      // utterance, not all of it.
      ps_process_raw(ps, buffer.data(), static_cast<size_t>(n), FALSE, FALSE);
      const bool inSpeech = ps_get_in_speech(ps) != 0;
      if (inSpeech) speechSeen = true;
      // Silence before the first word also counts as not in speech, so speechSeen is needed to
      // tell the end of a phrase from its lead-in. The grammar stays in force for the next
      // utterance.
      if (!inSpeech && speechSeen) {  // a phrase ended: hand it over and listen for the next
        finishUtterance(true);
        speechSeen = false;
        inUtterance = ps_start_utt(ps) >= 0;
      }
    }
    finishUtterance(false);
  }
  if (ps) ps_free(ps);
  if (config) cmd_ln_free_r(config);
  source.reset();
  // Set after everything is released, because the Reaper takes it to mean that the thread can be
  // joined without waiting.
  done->store(true);
}

}  // namespace

RecognizerStatus PocketSphinxRecognizer::TestPocketSphinx(const std::string& languageName) {
  if (started_) return RecognizerStatus::Failure("the recogniser is already prepared");
  // Set before the model is looked up, so an object gets one attempt even if no model is found;
  // another try needs a new recogniser.
  started_ = true;
  SpeechModelPaths model;
  if (!FindModel(modelRoot_, languageName, &model)) {
    // Never ready: the processor gives up after its time-out. Said once per language.
    if (LoggedMissingModels().insert(languageName).second)
      Engine::Debug::LogWarning("No speech model for " + languageName + " is installed below " + modelRoot_ +
                                "; keywords in that language are not recognised");
    return RecognizerOk();
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The source is made on the calling thread but opened on the new one. Without a factory a null
  // source is passed, which the thread reports as a missing sound source.
  std::thread worker(Decode, shared_, model, source_ ? source_() : nullptr, done);
  Threads().Add(std::move(worker), done);
  return RecognizerOk();
}

#else

bool PocketSphinxRecognizer::Built() { return false; }

RecognizerStatus PocketSphinxRecognizer::TestPocketSphinx(const std::string& languageName) {
  if (LoggedMissingModels().insert(languageName).second)
    Engine::Debug::LogWarning("This build has no speech recogniser; keywords are not recognised");
  return RecognizerOk();
}

#endif

// Does not join: the thread sees quit at its next pass, and its shared state lives until it lets
// go of it.
PocketSphinxRecognizer::~PocketSphinxRecognizer() {
  {
    std::lock_guard lock(shared_->m);
    shared_->quit = true;
  }
  shared_->cv.notify_all();
  FlushLogs();
}

RecognizerResult<bool> PocketSphinxRecognizer::checkRecognizer() {
  FlushLogs();
  return shared_->ready.load();
}

RecognizerResult<bool> PocketSphinxRecognizer::checkWordOnDict(const std::string& word) {
  if (!shared_->ready.load()) return RecognizerResult<bool>::Failure("the recogniser is not ready");
  return shared_->dictionary.count(word) > 0;
}

// Only the path is handed over. The decoding thread reads the file later, so it must stay in place
// after this returns. A second call before the first is picked up replaces it, and an unreported
// error from an earlier grammar is dropped.
RecognizerStatus PocketSphinxRecognizer::addGrammar(const std::string& grammarPath) {
  if (!shared_->ready.load()) return RecognizerStatus::Failure("the recogniser is not ready");
  {
    std::lock_guard lock(shared_->m);
    shared_->grammarPath = grammarPath;
    shared_->paused = false;
    shared_->error.clear();
  }
  shared_->cv.notify_all();
  return RecognizerOk();
}

RecognizerStatus PocketSphinxRecognizer::resetSpeech() {
  std::lock_guard lock(shared_->m);
  shared_->heard.clear();
  return RecognizerOk();
}

// Reading does not clear the text: the same phrase comes back on every poll until resetSpeech or
// stopRecognizer is called. A pending error takes precedence and is reported once.
RecognizerResult<std::string> PocketSphinxRecognizer::getSpeech() {
  FlushLogs();
  std::lock_guard lock(shared_->m);
  if (!shared_->error.empty()) {
    std::string e = std::move(shared_->error);
    shared_->error.clear();
    return RecognizerResult<std::string>::Failure(std::move(e));
  }
  return shared_->heard;
}

RecognizerStatus PocketSphinxRecognizer::stopRecognizer() {
  {
    std::lock_guard lock(shared_->m);
    shared_->paused = true;
    // Drops a grammar that has not been picked up yet; otherwise the thread would still load it
    // and start an utterance after the stop.
    shared_->grammarPath.reset();
    shared_->heard.clear();
  }
  shared_->cv.notify_all();
  return RecognizerOk();
}

}  // namespace QuendalVoiceRecognise
