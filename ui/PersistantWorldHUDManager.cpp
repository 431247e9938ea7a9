#include "ui/PersistantWorldHUDManager.hpp"

#include "engine/SceneManager.hpp"

namespace Orvanta {

void PersistantWorldHUDManager::OnCreate() {
  sceneChangedToken_ = Engine::SceneManager::activeSceneChanged().Subscribe(
      [this](const std::string&, const std::string&) { DestroyAllDialog(); });
}

void PersistantWorldHUDManager::OnDestroy() { Engine::SceneManager::activeSceneChanged().Unsubscribe(sceneChangedToken_); }

SimpleDialogMesh* PersistantWorldHUDManager::ShowSimpleDialog(const std::string& content, bool isTrueFalse,
                                                              SimpleDialogMesh::ClickAction responseAction,
                                                              const std::string& okButtonText,
                                                              const std::string& cancelButtonText) {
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
  if (DialogBase* current = currentDialog_.Get()) current->CloseDialogImmediate();
  for (auto it = createdDialogStack_.rbegin(); it != createdDialogStack_.rend(); ++it)
    if (DialogBase* dialog = it->Get()) dialog->CloseDialogImmediate();
  createdDialogStack_.clear();
}

}  // namespace Orvanta
