#pragma once
// A command control of the HUD (restart, back to the library, previous, next, home, play/pause,
// the stall indicator): it shows its command and executes it when its ray target is confirmed.
// Made from a template by a HUD group, loaded with its element record, and pooled when removed.
#include <memory>

#include "content/MediaInteractionDataModel.hpp"
#include "content/SceneCommandModel.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/pool/IRecyclableGameObject.hpp"

namespace Orvanta {

class RayInputReaction;

class HUDControlElement : public Engine::Component, public ZemkoLib::IRecyclableGameObject {
 public:
  Engine::Ref<Engine::UI::Text> label;
  Engine::Ref<RayInputReaction> reaction;

  // A template of a control object (built in code) under the key.
  static const Engine::Prefab* RegisterTemplate(const std::string& key);

  // Takes the record and its command (a record without one counts as none).
  void Initialize(std::shared_ptr<MediaInteractionDataModel> data, const Engine::Prefab* fromTemplate);
  void Load();
  void Unload();
  void SetShow(bool show);
  // Runs the command with its parameters through the command table.
  void Execute();

  const SceneCommandModel& command() const { return command_; }
  const Engine::Prefab* sourceTemplate() const { return sourceTemplate_; }

  // The record's command, none when it holds none.
  static SceneCommandModel CommandOf(const MediaInteractionDataModel& data);

  void ResetValue() override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<MediaInteractionDataModel> model_;
  SceneCommandModel command_;
  const Engine::Prefab* sourceTemplate_ = nullptr;
  Engine::EventToken confirmToken_ = 0;
};

}  // namespace Orvanta
