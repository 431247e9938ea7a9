/*
 * Runs one set-up task at a time that makes a recogniser, waits over several frames until it is
 * ready, turns the queued keywords into a grammar file and starts recognition; OnFrame then polls
 * the heard text and passes a match to the callback. StartListen only queues the keywords and
 * starts the task, which takes them once the recogniser is ready. The recogniser outlives its
 * set-up and serves later keyword lists until StopListen or a failure drops it. SetUp has to come
 * first, since it provides the grammar path and the callback.
 */
#include "voice/VoiceProcessorAndroid.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/platform/AndroidBridge.hpp"

namespace QuendalVoiceRecognise {

namespace {

// A static inside a function is made on first use, so the factory can be set even while other
// statics are still being initialised. All processors share it.
RecognizerFactory& Factory() {
  static RecognizerFactory factory;
  return factory;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string TrimAscii(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string::npos) return {};
  const auto b = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(a, b - a + 1);
}

long long ElapsedMs(double since) {
  return static_cast<long long>(std::floor((Engine::Time::realtimeSinceStartup() - since) * 1000.0));
}

}  // namespace

void VoiceProcessorAndroid::SetRecognizerFactory(RecognizerFactory factory) { Factory() = std::move(factory); }
bool VoiceProcessorAndroid::HasRecognizerFactory() { return static_cast<bool>(Factory()); }

bool VoiceProcessorAndroid::HasPermission() {
  return Engine::Platform::AndroidBridge::HasUserAuthorizedPermission(AUDIO_PERMISSION);
}

// Only stores the values: a recogniser already made keeps the language it was prepared for, so
// StopListen has to come before a change of language.
void VoiceProcessorAndroid::SetUp(std::function<void(const std::string&)> triggerMatch, Language language) {
  path_ = Engine::Application::persistentDataPath() + "/sync/keywords.gram";
  callback_ = std::move(triggerMatch);
  currentLanguage_ = language;
}

void VoiceProcessorAndroid::StartListen(const std::vector<std::string>& keywords) {
  if (keywords.empty()) {
    StopListen();
    return;
  }
  const bool alreadyQueued = keywordsInQueue_.has_value();
  keywordsInQueue_ = keywords;
  if (alreadyQueued) return;  // the waiting set-up takes the newest keywords
  // A set-up started by PrepareRecognizer may still be running with nothing queued. It is
  // replaced, but decoder_ stays, so the new task goes on with the same recogniser.
  startingDecoder_.Stop();
  startingDecoder_ = StartTask(SetupDecoder(currentLanguage_));
}

void VoiceProcessorAndroid::PrepareRecognizer() {
  if (decoder_ || startingDecoder_.IsRunning() || !HasPermission()) return;
  startingDecoder_ = StartTask(SetupDecoder(currentLanguage_));
}

void VoiceProcessorAndroid::StopListen() {
  // The task is stopped first because it works on the recogniser that is released below.
  startingDecoder_.Stop();
  listening_ = false;
  keywordsInQueue_.reset();
  if (decoder_) {
    if (auto r = decoder_->stopRecognizer(); !r) Engine::Debug::LogError("Stopping the recogniser failed: " + r.error());
    decoder_.reset();
    prepared_ = false;
    Engine::Debug::Log("Recognition stopped");
  }
}

void VoiceProcessorAndroid::OnDestroy() { StopListen(); }

void VoiceProcessorAndroid::FailSetup(const std::string& what) {
  Engine::Debug::LogError(what);
  keywordsInQueue_.reset();
  decoder_.reset();
  prepared_ = false;
  listening_ = false;
}

bool VoiceProcessorAndroid::CheckPermissions() { return HasPermission(); }

bool VoiceProcessorAndroid::CreateKeywordList(const std::vector<std::string>& list) {
  std::string text, error;
  for (const std::string& keyword : list) text += keyword + '\n';
  if (!WriteFileAtPath(text, &error)) {
    Engine::Debug::LogError("Writing the keyword list failed: " + error);
    return false;
  }
  return true;
}

bool VoiceProcessorAndroid::WriteFileAtPath(const std::string& text, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file(path_);
  fs::create_directories(file.parent_path(), ec);
  if (ec) {
    *error = "cannot make the folder " + file.parent_path().string() + ": " + ec.message();
    return false;
  }
  // The result is not looked at: a missing file is normal, and the stream below decides whether
  // writing works.
  fs::remove(file, ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  // Tested after close, so a failed open, write or final flush shows up here.
  if (!out) {
    *error = "cannot write " + path_;
    return false;
  }
  return true;
}

Engine::Task VoiceProcessorAndroid::SetupDecoder(Language language) {
  listening_ = false;
  while (true) {
    // A ready recogniser is kept for the new keywords; stopping it is enough and saves another
    // wait for readiness.
    if (decoder_ && prepared_) {
      if (auto r = decoder_->stopRecognizer(); !r) {
        Engine::Debug::LogError("Stopping the recogniser failed: " + r.error());
        decoder_.reset();
        prepared_ = false;
        keywordsInQueue_.reset();
        co_return;
      }
    } else {
      // A recogniser that is still preparing (its set-up was replaced) goes on preparing.
      const double start = Engine::Time::realtimeSinceStartup();
      if (!decoder_) {
        if (neverReady_.count(language)) {
          keywordsInQueue_.reset();
          co_return;
        }
        Engine::Debug::Log("Initializing " + Lower(LanguageName(language)) + " decoder");
        // An empty factory is tested first because calling it would throw. Either way the language
        // is marked, and this processor does not try it again.
        if (!Factory() || !(decoder_ = Factory()())) {
          neverReady_.insert(language);
          Engine::Debug::LogWarning("No keyword recogniser is present; voice keywords stay off");
          keywordsInQueue_.reset();
          co_return;
        }
        prepared_ = false;
        if (auto r = decoder_->TestPocketSphinx(LanguageName(language)); !r) {
          FailSetup("Preparing the recogniser failed: " + r.error());
          co_return;
        }
      }
      while (true) {
        auto ready = decoder_->checkRecognizer();
        if (!ready) {
          FailSetup("Preparing the recogniser failed: " + ready.error());
          co_return;
        }
        // The answer counts before the clock: a recogniser that reports ready after the time limit
        // is still accepted.
        if (!*ready && Engine::Time::realtimeSinceStartup() - start > kReadyTimeoutSeconds) {
          neverReady_.insert(language);
          FailSetup(std::string("The ") + Lower(LanguageName(language)) + " decoder did not get ready within " +
                    std::to_string(static_cast<int>(kReadyTimeoutSeconds)) + " s; voice keywords stay off");
          co_return;
        }
        // Waits a frame even when ready. The keywords are still queued at this point, so
        // StartListen can swap them without replacing the task.
        co_await Engine::NextFrame();
        if (*ready) break;
      }
      prepared_ = true;
      Engine::Debug::Log(std::string(LanguageName(currentLanguage_)) + " decoder initialized in " +
                         std::to_string(ElapsedMs(start)) + " ms");
    }

    const double started = Engine::Time::realtimeSinceStartup();
    // PrepareRecognizer ends here when no keywords came meanwhile: the recogniser is ready but
    // does not listen.
    if (!keywordsInQueue_ || keywordsInQueue_->empty()) {
      keywordsInQueue_.reset();
      co_return;
    }
    GetCleanedKeywords(*keywordsInQueue_, keywordPairs_);
    // Emptied as soon as the keywords are taken; otherwise a later StartListen would think a
    // set-up is still waiting and would not start one.
    keywordsInQueue_.reset();
    // The words are a list of their own, so the pairs can be changed inside the loop.
    for (const std::string& word : GetWordsArray(keywordPairs_)) {
      auto known = decoder_->checkWordOnDict(word);
      if (!known) {
        FailSetup("Asking the dictionary about " + word + " failed: " + known.error());
        co_return;
      }
      if (!*known) {
        Engine::Debug::LogError(word + " doesn't exist in the language dictionary, this word will be ignored and the word " +
                                missingWord + " will take its place during recognition");
        RemoveWordFromKeywords(word, keywordPairs_);
      }
    }
    const std::string grammar = CreateGrammar(keywordPairs_, m_maxWordGroups);
    std::string error;
    if (!WriteFileAtPath(grammar + '\n', &error)) {
      FailSetup("Writing the keyword grammar failed: " + error);
      co_return;
    }
    Engine::Debug::Log(grammar);
    if (auto r = decoder_->addGrammar(path_); !r) {
      FailSetup("Starting recognition failed: " + r.error());
      co_return;
    }
    // Drops text left over from earlier keywords, which OnFrame would otherwise match against the
    // new pairs.
    if (auto r = decoder_->resetSpeech(); !r) {
      FailSetup("Starting recognition failed: " + r.error());
      co_return;
    }
    Engine::Debug::Log("Recognition started in " + std::to_string(ElapsedMs(started)) + " ms");
    listening_ = true;
    if (!keywordsInQueue_) co_return;
    co_await Engine::NextFrame();
  }
}

// The order of the pairs decides, not their length: with "open" listed before "open door", hearing
// "open door" reports "open".
std::optional<std::string> VoiceProcessorAndroid::GetBestMatch(const std::string& heard,
                                                              const std::vector<KeywordPair>& pairs) {
  for (const KeywordPair& pair : pairs)
    if (heard.find(pair.modifiedKeyword) != std::string::npos) return pair.originalKeyword;
  return std::nullopt;
}

void VoiceProcessorAndroid::OnFrame() {
  if (!decoder_ || !listening_) return;
  auto speech = decoder_->getSpeech();
  if (!speech) {
    Engine::Debug::LogError("Reading the heard text failed: " + speech.error());
    return;
  }
  if (speech->empty()) return;
  const std::string heard = TrimAscii(*speech);
  Engine::Debug::Log("Listened: " + heard);
  // Cleared before the match is reported, so one text is not reported again on the next frame. The
  // callback may also call StopListen, which releases decoder_, so nothing may use it after that.
  if (auto r = decoder_->resetSpeech(); !r) {
    Engine::Debug::LogError("Clearing the heard text failed: " + r.error());
    return;
  }
  if (auto match = GetBestMatch(heard, keywordPairs_)) {
    Engine::Debug::Log("Recognized: " + *match);
    if (callback_) callback_(*match);
  }
}

}  // namespace QuendalVoiceRecognise
