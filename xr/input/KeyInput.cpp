/*
 * Turns key states into action calls. Each frame KeyInputDevice::OnFrame asks its processor about
 * every key in the layout and passes the mapped action to the bound KeyInputReactions, which raise
 * the event stored under that action name. The processors differ only in how they translate a key
 * name before asking the Pico SDK. Layout and held times live in two maps that are filled and
 * cleared together.
 */
#include "xr/input/KeyInput.hpp"

#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/platform/PicoSdk.hpp"

namespace Orvanta {

using Engine::Platform::PicoSdk;

// The cache is keyed by the spelling passed in, so "Escape" and "escape" take one entry each.
// Failures are not cached, which is why an unknown name is reported again on each call.
Engine::KeyCode EngineKeyInputProcessor::GetKeyCodeFromStr(std::string_view keyName) {
  if (auto it = nameCodeBuffer_.find(std::string(keyName)); it != nameCodeBuffer_.end()) return it->second;
  const Engine::KeyCode code = Engine::KeyCodeFromName(keyName);
  if (code == Engine::KeyCode::None) {
    Engine::Debug::LogError("EngineKeyInputProcessor.GetKeyCodeFromStr(): keyName is not defined in KeyCode. keyName=" +
                            std::string(keyName));
    return code;
  }
  nameCodeBuffer_.emplace(std::string(keyName), code);
  return code;
}

// The name is turned into a code and back, so the SDK is asked with the engine's own spelling
// whatever case the layout uses. The same holds for GetKeyUp and GetKeyHold.
bool EngineKeyInputProcessor::GetKeyDown(std::string_view keyName) {
  const Engine::KeyCode code = GetKeyCodeFromStr(keyName);
  return code != Engine::KeyCode::None && PicoSdk::GetKeyDown(Engine::KeyCodeName(code));
}
bool EngineKeyInputProcessor::GetKeyUp(std::string_view keyName) {
  const Engine::KeyCode code = GetKeyCodeFromStr(keyName);
  return code != Engine::KeyCode::None && PicoSdk::GetKeyUp(Engine::KeyCodeName(code));
}
bool EngineKeyInputProcessor::GetKeyHold(std::string_view keyName) {
  const Engine::KeyCode code = GetKeyCodeFromStr(keyName);
  return code != Engine::KeyCode::None && PicoSdk::GetKey(Engine::KeyCodeName(code));
}

// 0 stands for no key, and the three callers test for it before they ask the SDK. The device makes
// all three queries per frame, so one wrong name in its layout logs three errors each frame.
int PicoKeyInputProcessor::GetKeyEnum(std::string_view keyName) {
  if (keyName == Key_Trigger) return PicoSdk::KeyTrigger;
  if (keyName == Key_TouchPad) return PicoSdk::KeyTouchpad;
  if (keyName == Key_App) return PicoSdk::KeyApp;
  Engine::Debug::LogError("PicoInputProcessor.GetKeyEnum() keyName not recognised. keyName=" + std::string(keyName));
  return 0;
}

bool PicoKeyInputProcessor::GetKeyDown(std::string_view keyName) {
  const int code = GetKeyEnum(keyName);
  return code != 0 && PicoSdk::GetControllerKeyDown(0, code);
}
bool PicoKeyInputProcessor::GetKeyUp(std::string_view keyName) {
  const int code = GetKeyEnum(keyName);
  return code != 0 && PicoSdk::GetControllerKeyUp(0, code);
}
bool PicoKeyInputProcessor::GetKeyHold(std::string_view keyName) {
  const int code = GetKeyEnum(keyName);
  return code != 0 && PicoSdk::GetControllerKey(0, code);
}

// ---- reaction ----

void KeyInputReaction::OnCreate() {
  // A mismatch is logged but does not stop the setup: the action list sets the length, missing
  // listeners are skipped and surplus ones are ignored. With two actions and one click listener,
  // the second action gets a click event without listeners. An action listed twice collects both
  // listeners in one event.
  auto& l = editorLists_;
  if (l.keyActionList.size() != l.keyClickEventList.size() || l.keyActionList.size() != l.keyHoldEventList.size())
    Engine::Debug::LogError("KeyInputReaction.OnCreate() list count are not the same. Check the settings.");
  auto build = [&](ReactionDict& dict, const std::vector<Callback>& listeners) {
    for (size_t i = 0; i < l.keyActionList.size(); ++i) {
      ActionEvent& ev = EventOf(dict, l.keyActionList[i]);
      if (i < listeners.size() && listeners[i]) ev.Subscribe(listeners[i]);
    }
  };
  build(inputDownReactionDict_, l.keyDownEventList);
  build(inputUpReactionDict_, l.keyUpEventList);
  build(inputClickReactionDict_, l.keyClickEventList);
  build(inputHoldReactionDict_, l.keyHoldEventList);
}

void KeyInputReaction::AutoBind(Engine::GameObject* source) { AutoBindTo<KeyInputReaction>(source, this); }

// Only the listener goes; the action's event stays in the map for later subscribers. An unknown
// action is ignored.
void KeyInputReaction::Remove(ReactionDict& dict, const std::string& action, Engine::EventToken token) {
  if (auto it = dict.find(action); it != dict.end()) it->second->Unsubscribe(token);
}

KeyInputReaction::DownUpTokens KeyInputReaction::AddKeyDownUpEvent(const std::string& actionName, Callback downEvent,
                                                                   Callback upEvent) {
  // A token stays 0 when its callback is empty, but both events are created either way.
  DownUpTokens tokens;
  ActionEvent& down = EventOf(inputDownReactionDict_, actionName);
  ActionEvent& up = EventOf(inputUpReactionDict_, actionName);
  if (downEvent) tokens.down = down.Subscribe(std::move(downEvent));
  if (upEvent) tokens.up = up.Subscribe(std::move(upEvent));
  return tokens;
}

Engine::EventToken KeyInputReaction::AddClickEvent(const std::string& actionName, Callback listener) {
  ActionEvent& ev = EventOf(inputClickReactionDict_, actionName);
  return listener ? ev.Subscribe(std::move(listener)) : 0;
}

Engine::EventToken KeyInputReaction::AddKeyHoldEvent(const std::string& actionName, Callback listener) {
  ActionEvent& ev = EventOf(inputHoldReactionDict_, actionName);
  return listener ? ev.Subscribe(std::move(listener)) : 0;
}

void KeyInputReaction::RemoveKeyDownUpEvent(const std::string& actionName, DownUpTokens tokens) {
  Remove(inputDownReactionDict_, actionName, tokens.down);
  Remove(inputUpReactionDict_, actionName, tokens.up);
}
void KeyInputReaction::RemoveClickEvent(const std::string& actionName, Engine::EventToken token) {
  Remove(inputClickReactionDict_, actionName, token);
}
void KeyInputReaction::RemoveKeyHoldEvent(const std::string& actionName, Engine::EventToken token) {
  Remove(inputHoldReactionDict_, actionName, token);
}

// ---- device ----

void KeyInputDevice::OnCreate() {
  // The base call registers the device for its id, so it must stay.
  InputDevice::OnCreate();
  keyActionDict_.clear();
  keyDownTimeDict_.clear();
}

void KeyInputDevice::OnStart() {
  // A processor set before the start is kept; the engine's keys are only the fallback.
  if (!inputProcessor_) inputProcessor_ = std::make_unique<EngineKeyInputProcessor>();
}

void KeyInputDevice::SetDefaultKeyAction(const KeyActionMap& map) {
  defaultKeyActionDict_ = map;
  // A layout already in use is left alone, and the new default then waits for
  // RestoreDefaultKeyAction.
  if (keyActionDict_.empty()) AddKeyActionDict(map);
}

void KeyInputDevice::AddKeyActionDict(const KeyActionMap& map) {
  for (const auto& [key, action] : map) AddKeyAction(key, action);
}

void KeyInputDevice::AddKeyAction(const std::string& keyName, const std::string& actionName) {
  keyActionDict_[keyName] = actionName;
  // The entry made here is what lets OnFrame count held time, since it updates existing entries
  // only.
  keyDownTimeDict_[keyName] = 0;
}

void KeyInputDevice::ClearAllKeys() {
  keyActionDict_.clear();
  keyDownTimeDict_.clear();
}

void KeyInputDevice::RestoreDefaultKeyAction() {
  // Without a stored default the current layout stays as it is. A stored but empty default does
  // clear it.
  if (!defaultKeyActionDict_) return;
  const KeyActionMap defaults = *defaultKeyActionDict_;
  ClearAllKeys();
  AddKeyActionDict(defaults);
}

// Gives 0 for a key outside the layout. The value is not reset on release but on the next press or
// remapping, so a click listener can still read how long the key was down.
float KeyInputDevice::HeldTime(const std::string& keyName) const {
  auto it = keyDownTimeDict_.find(keyName);
  return it == keyDownTimeDict_.end() ? 0.f : it->second;
}

void KeyInputDevice::OnFrame() {
  // While paused nothing is dispatched and held times stand still.
  if (isPause() || !inputProcessor_) return;
  // The layout and the reactions as they are now: changes made by a reaction apply from the next
  // frame.
  const KeyActionMap layout = keyActionDict_;
  // The snapshot's plain pointers are wrapped in weak handles again, because a listener may
  // destroy a reaction that is still waiting for its turn.
  const std::vector<KeyInputReaction*> reactions = bindedKeyReactionSet_.Snapshot();
  std::vector<Engine::Ref<KeyInputReaction>> refs(reactions.begin(), reactions.end());
  auto each = [&refs](auto&& f) {
    for (const auto& ref : refs)
      if (KeyInputReaction* r = ref.Get()) f(*r);  // destroyed meanwhile: skipped
  };
  // Looks the key up without inserting it: a listener may have cleared the layout during this
  // frame, and a new entry would bring back a held time for an unmapped key. The map's iterator
  // gives write access only through value().
  auto addHeld = [this](const std::string& key, float value, bool reset) {
    if (auto it = keyDownTimeDict_.find(key); it != keyDownTimeDict_.end()) it.value() = reset ? 0.f : it->second + value;
  };
  for (const auto& [key, action] : layout) {
    // The press is handled before the hold, so the reset cannot wipe time added in the same frame.
    // If a key reads as held from its first frame, three frames of 0.02 s give 0.02, 0.04 and
    // 0.06.
    if (inputProcessor_->GetKeyDown(key)) {
      addHeld(key, 0, true);
      each([&](KeyInputReaction& r) { r.KeyDown(action); });
    }
    if (inputProcessor_->GetKeyUp(key)) {
      // Each reaction gets its release and its click together, before the next reaction hears of
      // either.
      each([&](KeyInputReaction& r) {
        r.KeyUp(action);
        r.KeyClick(action);
      });
    }
    if (inputProcessor_->GetKeyHold(key)) {
      // Added before the dispatch, so hold listeners that read HeldTime see the current frame
      // included.
      addHeld(key, Engine::Time::deltaTime(), false);
      each([&](KeyInputReaction& r) { r.KeyHold(action); });
    }
  }
}

}  // namespace Orvanta
