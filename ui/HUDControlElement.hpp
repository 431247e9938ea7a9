#pragma once
// A command control of the HUD (restart, back to the library, previous, next, home, play/pause,
// the stall indicator): it shows its command and executes it when it is clicked (a ray confirming
// its button, or the mouse on the screen overlay). Made from a template by a HUD group, loaded with
// its element record, and pooled when removed.
//
// It stands in for the interaction engine's command control with the calls the HUD groups make
// (load, unload, show, reset, transparency and interactability), so the groups switch over to it
// without change.
#include <memory>

#include "content/MediaInteractionDataModel.hpp"
#include "content/SceneCommandModel.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/pool/IRecyclableGameObject.hpp"

namespace Orvanta {

class RayInputReaction;

class HUDControlElement : public Engine::Component, public ZemkoLib::IRecyclableGameObject {
 public:
  Engine::Ref<Engine::UI::Text> label;
  Engine::Ref<Engine::UI::Button> button;           // none for the stall indicator
  Engine::Ref<RayInputReaction> reaction;           // the ray target of a world control
  Engine::Ref<Engine::CanvasGroup> canvasGroup;     // fades the control

  // A template of a control under the key: on the screen overlay (pixels) or as a world control
  // of its own small world canvas (metres). The stall indicator takes no input.
  static const Engine::Prefab* RegisterTemplate(const std::string& key, bool world, bool stallIndicator);

  // Takes the record and its command (a record without one counts as none).
  void Initialize(std::shared_ptr<MediaInteractionDataModel> data, const Engine::Prefab* fromTemplate);
  void Load();
  void Unload();
  void SetShow(bool show);
  // The control's alpha (0 invisible, 1 opaque) and whether it takes input.
  void SetTransparent(float alpha);
  void SetInteractable(bool interactable);
  // Runs the command with its parameters through the command table.
  void Execute();

  const SceneCommandModel& command() const { return command_; }
  const Engine::Prefab* sourceTemplate() const { return sourceTemplate_; }
  const std::shared_ptr<MediaInteractionDataModel>& model() const { return model_; }
  const std::string& elementType() const;

  // The record's command, none when it holds none.
  static SceneCommandModel CommandOf(const MediaInteractionDataModel& data);
  // The text a control shows for its command.
  static std::string LabelOf(CommandType type);

  void ResetValue() override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<MediaInteractionDataModel> model_;
  SceneCommandModel command_;
  const Engine::Prefab* sourceTemplate_ = nullptr;
  Engine::EventToken clickToken_ = 0;
};

}  // namespace Orvanta
