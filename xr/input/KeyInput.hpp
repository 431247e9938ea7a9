#pragma once
// Keys as named actions: a key device maps key names ("Escape") to actions and tells its bound
// reactions when an action's key goes down, is held, goes up (and clicks, on every release).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <tsl/ordered_map.h>

#include "engine/Event.hpp"
#include "engine/Object.hpp"

namespace Orvanta {

class IKeyInputProcessor {
 public:
  virtual ~IKeyInputProcessor() = default;
  virtual bool GetKeyDown(std::string_view keyName) = 0;
  virtual bool GetKeyUp(std::string_view keyName) = 0;
  virtual bool GetKeyHold(std::string_view keyName) = 0;
};

// The device's own keys (on the headset: the controller keys of the Pico SDK).
class EngineKeyInputProcessor : public IKeyInputProcessor {
 public:
  bool GetKeyDown(std::string_view keyName) override;
  bool GetKeyUp(std::string_view keyName) override;
  bool GetKeyHold(std::string_view keyName) override;
};

class KeyInputReaction : public Engine::Component {
 public:
  using Callback = std::function<void()>;

  // Adds the callbacks (either may be empty) to the action's down and up lists.
  void AddKeyDownUpEvent(const std::string& actionName, Callback downEvent, Callback upEvent);
  void AddClickEvent(const std::string& actionName, Callback listener);
  void AddKeyHoldEvent(const std::string& actionName, Callback listener);

  // Called by the device; an action without callbacks is ignored.
  void KeyDown(const std::string& action) { Raise(inputDownReactionDict_, action); }
  void KeyUp(const std::string& action) { Raise(inputUpReactionDict_, action); }
  void KeyClick(const std::string& action) { Raise(inputClickReactionDict_, action); }
  void KeyHold(const std::string& action) { Raise(inputHoldReactionDict_, action); }

 private:
  using ReactionDict = tsl::ordered_map<std::string, std::vector<Callback>>;
  static void Raise(const ReactionDict& dict, const std::string& action);

  ReactionDict inputDownReactionDict_;
  ReactionDict inputUpReactionDict_;
  ReactionDict inputClickReactionDict_;
  ReactionDict inputHoldReactionDict_;
};

class KeyInputDevice : public Engine::Component {
 public:
  void OnStart() override;
  void OnFrame() override;

  void SetInputProcessor(std::unique_ptr<IKeyInputProcessor> processor) { inputProcessor_ = std::move(processor); }
  // Maps a key to an action (replacing an earlier mapping of the key) and resets its held time.
  void AddKeyAction(const std::string& keyName, const std::string& actionName);
  void ClearAllKeys();

  void BindReaction(KeyInputReaction* reaction);
  void UnbindReaction(KeyInputReaction* reaction);

  // While paused the device delivers nothing.
  bool isPause() const { return isPause_; }
  void SetInputPause(bool shouldPause) { isPause_ = shouldPause; }
  float HeldTime(const std::string& keyName) const;

 private:
  template <class F>
  void ForEachReaction(F&& f);

  std::unique_ptr<IKeyInputProcessor> inputProcessor_;
  tsl::ordered_map<std::string, std::string> keyActionDict_;
  tsl::ordered_map<std::string, float> keyDownTimeDict_;
  std::vector<Engine::Ref<KeyInputReaction>> bindedKeyReactionSet_;
  bool isPause_ = false;
};

}  // namespace Orvanta
