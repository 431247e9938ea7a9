#pragma once
// The keyword recogniser's calls, as the processor makes them. Every call is made on the main thread
// and returns at once; a call that fails returns its error text instead of throwing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace QuendalVoiceRecognise {

// A call's result: a value, or the reason the call failed.
template <class T>
class RecognizerResult {
 public:
  RecognizerResult(T value) : value_(std::move(value)) {}
  static RecognizerResult Failure(std::string error) {
    RecognizerResult r;
    r.error_ = std::move(error);
    return r;
  }
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const T& operator*() const { return *value_; }
  const T& value() const { return *value_; }
  const T* operator->() const { return &*value_; }
  const std::string& error() const { return error_; }

 private:
  RecognizerResult() = default;
  std::optional<T> value_;
  std::string error_;
};

struct Done {};
using RecognizerStatus = RecognizerResult<Done>;
inline RecognizerStatus RecognizerOk() { return Done{}; }

class IKeywordRecognizer {
 public:
  virtual ~IKeywordRecognizer() = default;
  // Starts preparing the recogniser for a language ("English", "German").
  virtual RecognizerStatus TestPocketSphinx(const std::string& languageName) = 0;
  // Whether preparation has finished.
  virtual RecognizerResult<bool> checkRecognizer() = 0;
  // Whether the word is in the language's dictionary.
  virtual RecognizerResult<bool> checkWordOnDict(const std::string& word) = 0;
  // Starts recognition with the JSGF grammar in that file.
  virtual RecognizerStatus addGrammar(const std::string& grammarPath) = 0;
  // Clears the last heard text.
  virtual RecognizerStatus resetSpeech() = 0;
  // The last heard text; empty when nothing new was heard.
  virtual RecognizerResult<std::string> getSpeech() = 0;
  // Stops recognition (a later addGrammar starts it again).
  virtual RecognizerStatus stopRecognizer() = 0;
};

// Makes a new recogniser object; the processor calls it when it needs one.
using RecognizerFactory = std::function<std::unique_ptr<IKeywordRecognizer>()>;

}  // namespace QuendalVoiceRecognise
