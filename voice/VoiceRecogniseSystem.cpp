/*
 * Keeps the callbacks registered per keyword and passes the keyword list to a processor on a child
 * object. Adding or removing only marks the list as changed; OnLateFrame then restarts listening
 * once, however many changes the frame brought. A recognised keyword comes back through
 * TriggerMatch, which runs its callbacks. InitVoiceProcessor, directly or through SetLanguage, has
 * to run after OnCreate and before keywords are added.
 */
#include "voice/VoiceRecogniseSystem.hpp"

#include "engine/Log.hpp"

namespace QuendalVoiceRecognise {

namespace {
Engine::Ref<VoiceRecogniseSystem>& Instance() {
  static Engine::Ref<VoiceRecogniseSystem> instance;
  return instance;
}
}  // namespace

// The pointer leads into the slots vector, so it must not be used after an Add or Clear.
VoiceRecogniseSystem::Entry* VoiceRecogniseSystem::KeywordMap::Find(const std::string& k) {
  auto it = index.find(k);
  return it == index.end() ? nullptr : &slots[it->second];
}

// The keyword must not be in the map yet. After adding a, b, c and removing a, then b, a new d
// takes slot 1, and the order is d, c.
VoiceRecogniseSystem::Entry& VoiceRecogniseSystem::KeywordMap::Add(const std::string& k) {
  std::size_t slot;
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    slot = slots.size();
    slots.emplace_back();
  }
  Entry& e = slots[slot];
  e.used = true;
  e.keyword = k;
  e.callbacks.clear();
  index.emplace(k, slot);
  return e;
}

void VoiceRecogniseSystem::KeywordMap::Remove(const std::string& k) {
  auto it = index.find(k);
  if (it == index.end()) return;
  // The slot is blanked, not erased, because the index holds the positions of the entries behind
  // it.
  slots[it->second] = Entry{};
  freeSlots.push_back(it->second);
  index.erase(it);
}

void VoiceRecogniseSystem::KeywordMap::Clear() {
  slots.clear();
  freeSlots.clear();
  index.clear();
}

VoiceRecogniseSystem* VoiceRecogniseSystem::instance() { return Instance().Get(); }

void VoiceRecogniseSystem::OnCreate() {
  // A second registry removes its own object and leaves hasMap_ false, so InitVoiceProcessor does
  // nothing on it.
  if (VoiceRecogniseSystem* kept = instance(); kept && kept != this) {
    Engine::Object::Destroy(gameObject());
    return;
  }
  Instance() = this;
  Engine::DontDestroyOnLoad(gameObject());
  hasMap_ = true;
  listenActionDict_.Clear();
}

void VoiceRecogniseSystem::OnDestroy() {
  if (instance() == this) Instance().Reset();
}

void VoiceRecogniseSystem::SetLanguage(Language language) {
  // Has to come first: it makes the processor drop the recogniser of the old language. The
  // registered keywords are lost too.
  ClearListeningKeywordEvents();
  currentLanguage_ = language;
  InitVoiceProcessor();
}

void VoiceRecogniseSystem::InitVoiceProcessor() {
  if (!hasMap_) return;
  VoiceProcessorAndroid* processor = processor_.Get();
  if (!processor) {
    Engine::GameObject* child = Engine::GameObject::Create("VoiceProcessorAndroid", transform());
    processor = child->AddComponent<VoiceProcessorAndroid>();
    processor_ = processor;
  }
  // The callback holds a reference that can be tested, so a match arriving after this object is
  // gone does nothing.
  Engine::Ref<VoiceRecogniseSystem> self(this);
  processor->SetUp(
      [self](const std::string& keyword) {
        if (VoiceRecogniseSystem* s = self.Get()) s->TriggerMatch(keyword);
      },
      currentLanguage_);
  if (!processor->HasPermission()) processor->AskPermission();
}

Engine::EventToken VoiceRecogniseSystem::AddListeningKeywordEvent(const std::string& keyWord, KeywordCallback callback) {
  if (!processor_) {
    Engine::Debug::LogError("You need to initialize the voice recognise system before adding keywords");
    return 0;
  }
  const Engine::EventToken token = nextToken_++;
  // The keyword is already in the list, so another callback needs no restart of listening.
  if (Entry* e = listenActionDict_.Find(keyWord)) {
    e->callbacks.push_back({token, std::move(callback)});
    return token;
  }
  listenActionDict_.Add(keyWord).callbacks.push_back({token, std::move(callback)});
  startListeningOnFrameEnd_ = true;
  return token;
}

void VoiceRecogniseSystem::RemoveListeningKeywordEvent(const std::string& keyWord, Engine::EventToken token) {
  if (!processor_) return;
  Entry* e = listenActionDict_.Find(keyWord);
  if (!e) return;
  auto& list = e->callbacks;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->token == token) {
      list.erase(it);
      break;
    }
  if (list.empty()) listenActionDict_.Remove(keyWord);
  startListeningOnFrameEnd_ = true;
}

void VoiceRecogniseSystem::ClearListeningKeywordEvents() {
  listenActionDict_.Clear();
  if (VoiceProcessorAndroid* p = processor_.Get()) p->StopListen();
}

void VoiceRecogniseSystem::TriggerMatch(const std::string& resultStr) {
  Entry* e = listenActionDict_.Find(resultStr);
  if (!e) return;
  // A snapshot: a callback may add or remove registrations while the others run.
  const std::vector<Registration> callbacks = e->callbacks;
  // Since the copy is used, a callback removed during this loop still runs, and one added waits
  // for the next match.
  for (const Registration& r : callbacks)
    if (r.callback) Engine::Guarded("VoiceRecogniseSystem.TriggerMatch", [&] { r.callback(resultStr); });
}

void VoiceRecogniseSystem::SetMaxWordGroup(int groupNumber) {
  // Takes effect with the next grammar, not the one in use; without a processor the number is
  // dropped.
  if (VoiceProcessorAndroid* p = processor_.Get()) p->SetMaxWordGroups(groupNumber);
}

void VoiceRecogniseSystem::TriggerMatchTest() {
  if (!testSuccessString.empty()) TriggerMatch(testSuccessString);
}

std::vector<std::string> VoiceRecogniseSystem::Keywords() const {
  std::vector<std::string> out;
  for (const Entry& e : listenActionDict_.slots)
    if (e.used) out.push_back(e.keyword);
  return out;
}

void VoiceRecogniseSystem::OnLateFrame() {
  if (!startListeningOnFrameEnd_) return;
  VoiceProcessorAndroid* p = processor_.Get();
  // The mark stays set while permission is missing, so listening starts in the first late frame
  // after it is granted.
  if (!p || !p->HasPermission()) return;
  startListeningOnFrameEnd_ = false;
  const std::vector<std::string> keywords = Keywords();
  if (keywords.empty()) p->StopListen();
  else p->StartListen(keywords);
}

}  // namespace QuendalVoiceRecognise
