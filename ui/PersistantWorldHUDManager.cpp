/*
 * Routes each question from AskSimpleDialog through ShowSimpleDialog to PushNewDialog, which
 * updates the current dialog and the stack of hidden ones. Closing is not reported back to the
 * manager: OnFrame polls the current dialog and brings back a stacked one once it has closed.
 * Entries are references that may have gone null, so they are checked before use.
 */
#include "ui/PersistantWorldHUDManager.hpp"

#include "engine/SceneManager.hpp"
#include "xr/UserRigManager.hpp"

namespace Orvanta {

void PersistantWorldHUDManager::OnCreate() {
  sceneChangedToken_ = Engine::SceneManager::activeSceneChanged().Subscribe(
      [this](const std::string&, const std::string&) { DestroyAllDialog(); });
}

void PersistantWorldHUDManager::OnStart() {
  if (TransformFollower* follower = camFollower.Get())
    follower->SetSourceTransform(UserRigManager::GetNodeTransform(Engine::XR::XRNode::Head));
}

DialogHandle PersistantWorldHUDManager::AskSimpleDialog(const std::string& content, bool isTrueFalse,
                                                        OutcomeAction outcomeAction, const std::string& okButtonText,
                                                        const std::string& cancelButtonText) {
  // The answer callback and the close callback both need the same action, so they share one copy
  // of it.
  auto shared = std::make_shared<OutcomeAction>(std::move(outcomeAction));
  SimpleDialogMesh* dialog = ShowSimpleDialog(
      content, isTrueFalse,
      [shared](bool agree) {
        if (*shared) (*shared)(agree ? DialogOutcome::Agree : DialogOutcome::Disagree);
      },
      okButtonText, cancelButtonText);
  // Without a dialog nobody could ever answer, so the caller hears of it at once and gets an empty
  // handle.
  if (!dialog) {
    if (*shared) (*shared)(DialogOutcome::ClosedWithoutAnswer);
    return {};
  }
  dialog->SetClosedWithoutAnswer([shared] {
    if (*shared) (*shared)(DialogOutcome::ClosedWithoutAnswer);
  });
  return dialog->handle();
}

// The handler captures this, so it must not outlive the component.
void PersistantWorldHUDManager::OnDestroy() { Engine::SceneManager::activeSceneChanged().Unsubscribe(sceneChangedToken_); }

SimpleDialogMesh* PersistantWorldHUDManager::ShowSimpleDialog(const std::string& content, bool isTrueFalse,
                                                              SimpleDialogMesh::ClickAction responseAction,
                                                              const std::string& okButtonText,
                                                              const std::string& cancelButtonText) {
  // Only the current dialog is compared; one with the same text deeper in the stack stays there.
  // Clearing the reference keeps PushNewDialog from hiding and stacking the dialog just closed.
  if (auto* same = dynamic_cast<SimpleDialogMesh*>(currentDialog_.Get());
      same && !same->closed() && same->GetText() == content) {
    same->CloseDialogImmediate();
    currentDialog_.Reset();
  }
  SimpleDialogMesh* dialog = SimpleDialogMesh::CreateDialog(simpleDialogTemplate, content, isTrueFalse, okButtonText,
                                                            cancelButtonText, std::move(responseAction), dialogContainer.Get());
  PushNewDialog(dialog);
  return dialog;
}

void PersistantWorldHUDManager::PushNewDialog(DialogBase* newDialog) {
  if (!newDialog) return;
  // Pushing the current dialog again changes nothing; otherwise it would be hidden and stacked
  // beneath itself.
  if (DialogBase* current = currentDialog_.Get(); current && current != newDialog) {
    current->SetHide(true);
    createdDialogStack_.push_back(current);
  }
  currentDialog_ = newDialog;
}

void PersistantWorldHUDManager::OnFrame() {
  DialogBase* current = currentDialog_.Get();
  if (current && !current->closed()) return;
  // The current dialog has closed (or is gone): the newest stacked one that is still open returns.
  currentDialog_.Reset();
  // Stacked dialogs can close while hidden, so those are dropped on the way. With A and B stacked
  // and B already closed, the end of C brings back A.
  while (!createdDialogStack_.empty()) {
    Engine::Ref<DialogBase> next = createdDialogStack_.back();
    createdDialogStack_.pop_back();
    if (DialogBase* dialog = next.Get(); dialog && !dialog->closed()) {
      currentDialog_ = dialog;
      dialog->SetHide(false);
      return;
    }
  }
}

void PersistantWorldHUDManager::DestroyAllDialog() {
  // The closes may call back into the stack (a caller asking again): work on what is there now.
  std::vector<Engine::Ref<DialogBase>> stacked = std::move(createdDialogStack_);
  createdDialogStack_.clear();
  // The reference is not cleared here, since a callback may have made a new dialog current;
  // OnFrame drops it if it is closed.
  if (DialogBase* current = currentDialog_.Get()) current->CloseDialogImmediate();
  for (auto it = stacked.rbegin(); it != stacked.rend(); ++it)
    if (DialogBase* dialog = it->Get()) dialog->CloseDialogImmediate();
}

}  // namespace Orvanta
