#pragma once
// The world HUD's dialog stack: the newest dialog is shown, older ones wait hidden until the newer
// ones have closed, and every dialog closes when the active engine scene changes.
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "ui/SimpleDialogMesh.hpp"
#include "ui/TransformFollower.hpp"

namespace Orvanta {

class PersistantWorldHUDManager : public Engine::Component {
 public:
  using OutcomeAction = std::function<void(DialogOutcome)>;

  Engine::Ref<TransformFollower> camFollower;
  Engine::TransformRef<> dialogContainer;
  const Engine::Prefab* simpleDialogTemplate = nullptr;

  // Closes an open simple dialog with the same text first (without its answer), then shows the
  // new one on top.
  SimpleDialogMesh* ShowSimpleDialog(const std::string& content, bool isTrueFalse,
                                     SimpleDialogMesh::ClickAction responseAction, const std::string& okButtonText,
                                     const std::string& cancelButtonText);
  // The same question, answered through one callback that also hears of a close without answer
  // (a scene change, or the same question asked again while this one is shown).
  DialogHandle AskSimpleDialog(const std::string& content, bool isTrueFalse, OutcomeAction outcomeAction,
                               const std::string& okButtonText, const std::string& cancelButtonText);
  // Makes the dialog the current one; the previous one is hidden and stacked. Null is ignored.
  void PushNewDialog(DialogBase* newDialog);
  Engine::Transform* GetDialogContainer() const { return dialogContainer.Get(); }
  // Closes the current and every stacked dialog at once, calling no answer.
  void DestroyAllDialog();

  DialogBase* currentDialog() const { return currentDialog_.Get(); }
  std::size_t stackedCount() const { return createdDialogStack_.size(); }

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  std::vector<Engine::Ref<DialogBase>> createdDialogStack_;
  Engine::Ref<DialogBase> currentDialog_;
  Engine::EventToken sceneChangedToken_ = 0;
};

}  // namespace Orvanta
