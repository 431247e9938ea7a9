#pragma once
// The scene's command controls: buttons that hand their command to the command executer (a 3D
// button in the scene, or a canvas form), the play/pause button that follows the player, and the
// stall indicator of a streamed video. The HUD creates them through the type-key table under the
// keys "Command", "Command_PlayPause" and "Stream_Stall", loads, shows, fades and pools them.
#include <functional>

#include "content/SceneCommandModel.hpp"
#include "engine/Event.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "scenes/PlaybackControllerBase.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"
#include "scenes/elements/MIElementBase.hpp"

namespace Orvanta {

struct ControlElementConstant {
  static constexpr const char* MI_DATA_KEY = "Command";
  static constexpr const char* MI_TYPE_COMMAND = "Command";
  static constexpr const char* MI_TYPE_COMMAND_PLAYPAUSE = "Command_PlayPause";
  static constexpr const char* MI_TYPE_STREAM_STALL = "Stream_Stall";
};

class MIControlElementBase : public MIElementBase {
 public:
  SceneCommandModel sceneCommand;

  // The command stored under "Command"; none when the record has none.
  void SetAdditionalData(const AdditionalData& additionalData) override;
  // The HUD's fade: the controls' transparency, and whether they take input.
  virtual void SetTransparent(float newAlpha) = 0;
  virtual void SetInteractable(bool interactable) = 0;

  // Hands the command to the command executer.
  void OnFeatureTrigger();
};

class Control_CommandMesh : public MIControlElementBase {
 public:
  static constexpr float COLLIDER_MULTIPLIER = 1.3f;
  static constexpr float BUTTON_HEIGHT = 0.06f;
  static constexpr float BUTTON_DOWN_HEIGHT = 0.02f;

  const Engine::Prefab* triggerIconTemplate = nullptr;  // an InteractiveMeshButton template
  Engine::Ref<InteractiveMeshButton> triggerIcon;

  void Load_Step_Immediate() override;
  void Unload() override;
  void SetTransparent(float newAlpha) override;
  void SetInteractable(bool interactable) override;
  void SetHeight(float height, float downHeight);

 protected:
  void SetIcon(const Engine::TexturePtr& texture);
};

// The canvas form: the plate and the icon as raw images, the click through the ray reaction over
// the control.
class Control_CommandUI : public MIControlElementBase {
 public:
  Engine::Ref<RayInputReaction> controlButton;
  Engine::Ref<Engine::BoxCollider> controlButtonCollider;
  Engine::Ref<Engine::UI::RawImage> bottomImage;
  Engine::Ref<Engine::UI::RawImage> topImage;

  bool buttonInteractable() const { return buttonInteractable_; }
  void Load_Step_Immediate() override;
  void SetTransparent(float) override {}
  void SetInteractable(bool interactable) override;

  void OnDestroy() override;

 protected:
  void SetIcon(const Engine::TexturePtr& texture);

 private:
  Engine::EventToken clickToken_ = 0;
  Engine::Ref<RayInputReaction> boundButton_;
  bool buttonInteractable_ = true;
};

// What both play/pause forms share: the player followed, its events and the refresh once ready.
class PlayPauseFollower {
 public:
  using SetIcon = std::function<void(const Engine::TexturePtr&)>;
  // The cached player; when none, the open video scene's.
  PlaybackControllerBase* player();
  void SetPlayer(PlaybackControllerBase* p) { player_ = p; }
  void Start(MIElementBase& element, SetIcon setIcon);
  // Drops the subscriptions and the refresh.
  void Stop();
  // Stop, and the player is looked up again next time.
  void Reset() {
    Stop();
    player_.Reset();
    setIcon_ = nullptr;
  }
  void OnStatusToPlay();
  void OnStatusToPause();
  void OnStatusToEnd();

 private:
  static Engine::Task RefreshTask(Engine::Ref<PlaybackControllerBase> player, std::function<void()> refresh);
  Engine::Ref<PlaybackControllerBase> player_;
  SetIcon setIcon_;
  Engine::Subscriptions subs_;
  Engine::TaskHandle refreshTask_;
};

// A command form that shows what a press on it will do to the player: pause while playing, play
// otherwise. Control_MainMediaPlayPauseMesh and Control_MainMediaPlayPauseUIButton.
template <class Form>
class PlayPauseControl : public Form {
 public:
  PlaybackControllerBase* player() { return follower_.player(); }
  // Follows this player instead of the open scene's (until unloaded).
  void SetPlayer(PlaybackControllerBase* p) { follower_.SetPlayer(p); }
  void Load_Step_Immediate() override {
    Form::Load_Step_Immediate();
    follower_.Start(*this, [this](const Engine::TexturePtr& texture) { this->SetIcon(texture); });
  }
  void Unload() override {
    Form::Unload();
    follower_.Reset();
  }
  void OnDestroy() override {
    follower_.Stop();
    Form::OnDestroy();
  }

 private:
  PlayPauseFollower follower_;
};

class Control_MainMediaPlayPauseMesh final : public PlayPauseControl<Control_CommandMesh> {};
class Control_MainMediaPlayPauseUIButton final : public PlayPauseControl<Control_CommandUI> {};

class Control_VideoStallLoading : public MIControlElementBase {
 public:
  const Engine::Prefab* loadingIndicatorTemplate = nullptr;
  Engine::Ref<Engine::GameObject> loadingIndicator;

  PlaybackControllerBase* player();
  void SetPlayer(PlaybackControllerBase* p) { player_ = p; }
  void SetAdditionalData(const AdditionalData&) override {}
  void Load_Step_Immediate() override;
  void Unload() override;
  void SetTransparent(float) override {}
  void SetInteractable(bool) override {}
  void PlaybackStalled();
  void PlaybackUnstalled();
  bool isIndicatorShown() const;

 private:
  Engine::Ref<PlaybackControllerBase> player_;
  Engine::Subscriptions subs_;
};

}  // namespace Orvanta
