#include "xr/input/KeyInput.hpp"

#include <algorithm>

#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/platform/PicoSdk.hpp"

namespace Orvanta {

using Engine::Platform::PicoSdk;

bool EngineKeyInputProcessor::GetKeyDown(std::string_view keyName) { return PicoSdk::GetKeyDown(keyName); }
bool EngineKeyInputProcessor::GetKeyUp(std::string_view keyName) { return PicoSdk::GetKeyUp(keyName); }
bool EngineKeyInputProcessor::GetKeyHold(std::string_view keyName) { return PicoSdk::GetKey(keyName); }

void KeyInputReaction::AddKeyDownUpEvent(const std::string& actionName, Callback downEvent, Callback upEvent) {
  auto& down = inputDownReactionDict_[actionName];
  auto& up = inputUpReactionDict_[actionName];
  if (downEvent) down.push_back(std::move(downEvent));
  if (upEvent) up.push_back(std::move(upEvent));
}

void KeyInputReaction::AddClickEvent(const std::string& actionName, Callback listener) {
  auto& list = inputClickReactionDict_[actionName];
  if (listener) list.push_back(std::move(listener));
}

void KeyInputReaction::AddKeyHoldEvent(const std::string& actionName, Callback listener) {
  auto& list = inputHoldReactionDict_[actionName];
  if (listener) list.push_back(std::move(listener));
}

void KeyInputReaction::Raise(const ReactionDict& dict, const std::string& action) {
  auto it = dict.find(action);
  if (it == dict.end()) return;
  const std::vector<Callback> callbacks = it->second;  // a callback may add more
  for (const Callback& callback : callbacks) Engine::Guarded("KeyInputReaction", callback);
}

void KeyInputDevice::OnStart() {
  if (!inputProcessor_) inputProcessor_ = std::make_unique<EngineKeyInputProcessor>();
}

void KeyInputDevice::AddKeyAction(const std::string& keyName, const std::string& actionName) {
  keyActionDict_[keyName] = actionName;
  keyDownTimeDict_[keyName] = 0;
}

void KeyInputDevice::ClearAllKeys() {
  keyActionDict_.clear();
  keyDownTimeDict_.clear();
}

void KeyInputDevice::BindReaction(KeyInputReaction* reaction) {
  if (!reaction || std::find(bindedKeyReactionSet_.begin(), bindedKeyReactionSet_.end(), reaction) !=
                       bindedKeyReactionSet_.end())
    return;
  bindedKeyReactionSet_.emplace_back(reaction);
}

void KeyInputDevice::UnbindReaction(KeyInputReaction* reaction) {
  std::erase_if(bindedKeyReactionSet_, [reaction](const auto& r) { return r == reaction; });
}

float KeyInputDevice::HeldTime(const std::string& keyName) const {
  auto it = keyDownTimeDict_.find(keyName);
  return it == keyDownTimeDict_.end() ? 0.f : it->second;
}

template <class F>
void KeyInputDevice::ForEachReaction(F&& f) {
  std::erase_if(bindedKeyReactionSet_, [](const auto& r) { return !r.IsAlive(); });
  const auto reactions = bindedKeyReactionSet_;
  for (const auto& reaction : reactions)
    if (KeyInputReaction* r = reaction.Get()) f(*r);
}

void KeyInputDevice::OnFrame() {
  if (isPause_ || !inputProcessor_) return;
  const auto mapping = keyActionDict_;  // a reaction may remap keys
  for (const auto& [key, action] : mapping) {
    if (inputProcessor_->GetKeyDown(key)) {
      keyDownTimeDict_[key] = 0;
      ForEachReaction([&](KeyInputReaction& r) { r.KeyDown(action); });
    }
    if (inputProcessor_->GetKeyUp(key)) {
      ForEachReaction([&](KeyInputReaction& r) {
        r.KeyUp(action);
        r.KeyClick(action);
      });
    }
    if (inputProcessor_->GetKeyHold(key)) {
      keyDownTimeDict_[key] += Engine::Time::deltaTime();
      ForEachReaction([&](KeyInputReaction& r) { r.KeyHold(action); });
    }
  }
}

}  // namespace Orvanta
