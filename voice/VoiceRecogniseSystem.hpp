#pragma once
// The app's one keyword registry: keyword -> callbacks, the language of the recogniser and a late
// step of the frame that restarts listening after the registry changed. It survives scene loads.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "voice/Language.hpp"
#include "voice/VoiceProcessorAndroid.hpp"

namespace QuendalVoiceRecognise {

class VoiceRecogniseSystem : public Engine::Component {
 public:
  using KeywordCallback = std::function<void(const std::string& keyword)>;

  // The registry; null while none exists.
  static VoiceRecogniseSystem* instance();

  void SetLanguage(Language language);
  void InitVoiceProcessor();
  // Registers a callback under a keyword; the token removes it again (0: not registered).
  Engine::EventToken AddListeningKeywordEvent(const std::string& keyWord, KeywordCallback callback);
  void RemoveListeningKeywordEvent(const std::string& keyWord, Engine::EventToken token);
  void ClearListeningKeywordEvents();
  void TriggerMatch(const std::string& resultStr);
  void SetMaxWordGroup(int groupNumber);
  void TriggerMatchTest();

  Language currentLanguage() const { return currentLanguage_; }
  VoiceProcessorAndroid* voiceProcessor() const { return processor_.Get(); }
  // Registered keywords in the registry's order.
  std::vector<std::string> Keywords() const;
  bool startListeningOnFrameEnd() const { return startListeningOnFrameEnd_; }

  std::string testSuccessString;

  void OnCreate() override;
  void OnLateFrame() override;
  void OnDestroy() override;

 private:
  struct Registration {
    Engine::EventToken token;
    KeywordCallback callback;
  };
  struct Entry {
    bool used = false;
    std::string keyword;
    std::vector<Registration> callbacks;
  };
  // Entries keep their slots; a keyword added after a removal takes the most recently freed slot,
  // so enumeration order is registration order with freed places reused.
  struct KeywordMap {
    std::vector<Entry> slots;
    std::vector<std::size_t> freeSlots;
    std::unordered_map<std::string, std::size_t> index;
    Entry* Find(const std::string& k);
    Entry& Add(const std::string& k);
    void Remove(const std::string& k);
    void Clear();
  };

  bool hasMap_ = false;
  KeywordMap listenActionDict_;
  Engine::Ref<VoiceProcessorAndroid> processor_;
  Language currentLanguage_ = Language::English;
  bool startListeningOnFrameEnd_ = false;
  Engine::EventToken nextToken_ = 1;
};

}  // namespace QuendalVoiceRecognise
