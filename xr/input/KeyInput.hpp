#pragma once
// Keys as named actions: a key device maps key names ("Escape") to actions and tells its bound
// reactions when an action's key goes down, is held, goes up (and clicks, on every release).
//
// A frame's dispatch walks the layout and the bound reactions as they were when it began: a
// reaction that remaps keys or binds and unbinds reactions while it runs (a grabbed object taking
// over the controller's keys) changes what the next frame delivers.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tsl/ordered_map.h>

#include "engine/Event.hpp"
#include "engine/input/KeyCode.hpp"
#include "xr/input/InputCore.hpp"

namespace Orvanta {

class IKeyInputProcessor {
 public:
  virtual ~IKeyInputProcessor() = default;
  virtual bool GetKeyDown(std::string_view keyName) = 0;
  virtual bool GetKeyUp(std::string_view keyName) = 0;
  virtual bool GetKeyHold(std::string_view keyName) = 0;
};

// The device's own keys by the engine's key-code names, matched ignoring case. On the headset
// these are the keys the Pico SDK reports ("Escape" is its back button; on the desktop the
// window's Escape and Backspace feed it). A name that is no key-code name logs an error on every
// lookup and reads as a key that is never pressed.
class EngineKeyInputProcessor : public IKeyInputProcessor {
 public:
  bool GetKeyDown(std::string_view keyName) override;
  bool GetKeyUp(std::string_view keyName) override;
  bool GetKeyHold(std::string_view keyName) override;

  // The key code of a name (None, logged, for an unknown name; known names are cached).
  Engine::KeyCode GetKeyCodeFromStr(std::string_view keyName);

 private:
  tsl::ordered_map<std::string, Engine::KeyCode> nameCodeBuffer_;
};

// The Pico controller's keys (controller 0) by name: "TRIGGER", "TOUCHPAD" and "APP", exact. Any
// other name logs an error on every lookup and is no key (it never reads as pressed).
class PicoKeyInputProcessor : public IKeyInputProcessor {
 public:
  static constexpr const char* Key_Trigger = "TRIGGER";
  static constexpr const char* Key_TouchPad = "TOUCHPAD";
  static constexpr const char* Key_App = "APP";

  bool GetKeyDown(std::string_view keyName) override;
  bool GetKeyUp(std::string_view keyName) override;
  bool GetKeyHold(std::string_view keyName) override;
  // The SDK's key code of the name; 0 (logged) for an unknown name.
  static int GetKeyEnum(std::string_view keyName);
};

class KeyInputReaction : public InputReaction {
 public:
  using Callback = std::function<void()>;
  using ActionEvent = Engine::Event<>;

  // Listeners set up with the object (parallel lists: the i-th action gets the i-th listener of
  // each list; a missing listener is none).
  struct EditorLists {
    std::vector<std::string> keyActionList;
    std::vector<Callback> keyDownEventList, keyUpEventList, keyClickEventList, keyHoldEventList;
  };
  struct DownUpTokens {
    Engine::EventToken down = 0;
    Engine::EventToken up = 0;
  };

  KeyInputReaction() = default;
  explicit KeyInputReaction(EditorLists lists) : editorLists_(std::move(lists)) {}

  void OnCreate() override;
  void AutoBind(Engine::GameObject* source) override;

  // Adds the listeners (either may be empty) to the action's down and up lists.
  DownUpTokens AddKeyDownUpEvent(const std::string& actionName, Callback downEvent, Callback upEvent);
  Engine::EventToken AddClickEvent(const std::string& actionName, Callback listener);
  Engine::EventToken AddKeyHoldEvent(const std::string& actionName, Callback listener);
  void RemoveKeyDownUpEvent(const std::string& actionName, DownUpTokens tokens);
  void RemoveClickEvent(const std::string& actionName, Engine::EventToken token);
  void RemoveKeyHoldEvent(const std::string& actionName, Engine::EventToken token);

  // Called by the device; an action without a list is ignored. A listener that throws is logged
  // and stays subscribed.
  void KeyDown(const std::string& action) { Raise(inputDownReactionDict_, action); }
  void KeyUp(const std::string& action) { Raise(inputUpReactionDict_, action); }
  void KeyClick(const std::string& action) { Raise(inputClickReactionDict_, action); }
  void KeyHold(const std::string& action) { Raise(inputHoldReactionDict_, action); }

 private:
  using ReactionDict = ActionEventMap<ActionEvent>;
  static void Raise(const ReactionDict& dict, const std::string& action) { RaiseActionEvent(dict, action); }
  static ActionEvent& EventOf(ReactionDict& dict, const std::string& action) { return ActionEventIn(dict, action); }
  static void Remove(ReactionDict& dict, const std::string& action, Engine::EventToken token);

  EditorLists editorLists_;
  ReactionDict inputDownReactionDict_;
  ReactionDict inputUpReactionDict_;
  ReactionDict inputClickReactionDict_;
  ReactionDict inputHoldReactionDict_;
};

class KeyInputDevice : public InputDevice, public IInputSource<KeyInputReaction> {
 public:
  using KeyActionMap = tsl::ordered_map<std::string, std::string>;

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

  void SetInputProcessor(std::unique_ptr<IKeyInputProcessor> processor) { inputProcessor_ = std::move(processor); }
  IKeyInputProcessor* inputProcessor() const { return inputProcessor_.get(); }

  // Stores the default layout and, while the active layout is empty, makes it the active one.
  void SetDefaultKeyAction(const KeyActionMap& map);
  void AddKeyActionDict(const KeyActionMap& map);
  // Maps a key to an action (replacing an earlier mapping of the key) and resets its held time.
  void AddKeyAction(const std::string& keyName, const std::string& actionName);
  void ClearAllKeys();
  // The default layout again (nothing without one).
  void RestoreDefaultKeyAction();
  const KeyActionMap& keyActionDict() const { return keyActionDict_; }

  void BindReaction(KeyInputReaction* reaction) override { bindedKeyReactionSet_.Add(reaction); }
  void UnbindReaction(KeyInputReaction* reaction) override { bindedKeyReactionSet_.Remove(reaction); }
  void RefreshAllReaction() override { bindedKeyReactionSet_.Purge(); }
  void ClearAllReaction() override { bindedKeyReactionSet_.Clear(); }
  const ReactionSet<KeyInputReaction>& bindedKeyReactionSet() const { return bindedKeyReactionSet_; }

  float clickTime() const { return InputConstant::Key_Input_ClickTime; }
  bool unlimitedClickTime() const { return InputConstant::Key_Input_ClickTime_Unlimit; }
  // Seconds the key has been held.
  float HeldTime(const std::string& keyName) const;

 private:
  std::unique_ptr<IKeyInputProcessor> inputProcessor_;
  std::optional<KeyActionMap> defaultKeyActionDict_;
  KeyActionMap keyActionDict_;
  tsl::ordered_map<std::string, float> keyDownTimeDict_;
  ReactionSet<KeyInputReaction> bindedKeyReactionSet_;
};

}  // namespace Orvanta
