/*
 * Loads a cached model file and places one of its nodes in the scene. The import runs
 * asynchronously and hands its result over through myLoadedBundle, importError_ and importDone_,
 * which the loading task waits on before it calls PlaceMainObject. Failures go to the log and to
 * ErrorCallback if it is set.
 */
#include "scenes/EngineSceneScriptBase.hpp"

#include "content/AppUtility.hpp"
#include "engine/Log.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "scenes/ModelObjects.hpp"

namespace Orvanta {

// The task holds the LoadingScope as its parameter, so the scope lives until the task ends, on the
// error exits too.
void EngineSceneScriptBase::LoadSceneMedia() { StartTask(LoadMainObjectTask(std::make_shared<LoadingScope>(this))); }

void EngineSceneScriptBase::ReportModelError(const std::string& reason) {
  Engine::Debug::LogError("EngineSceneScriptBase.LoadMainObjectTask(): " + reason);
  if (ErrorCallback)
    ErrorCallback(kModelErrorId, MediaErrorUserMessage(mediaFileUrl, "Error_General"),
                  "EngineSceneScriptBase.LoadMainObjectTask(): " + reason +
                      " Scene id=" + std::to_string(usedScene_ ? usedScene_->id : -1) + "\r\n url=" + mediaFileUrl.ToString(),
                  "");
}

Engine::Task EngineSceneScriptBase::LoadMainObjectTask(std::shared_ptr<LoadingScope> loading) {
  co_await Engine::NextFrame();
  if (mediaFileLocalPath.empty()) {
    ReportModelError("the model file is not cached");
    co_return;
  }
  // Cleared before the import starts, so a flag left from an earlier load cannot end the wait
  // early.
  importDone_ = false;
  Engine::Ref<EngineSceneScriptBase> self(this);
  Engine::ModelImport::LoadAsync(mediaFileLocalPath, [self](Engine::ModelDataPtr model, const std::string& error) {
    // The callback reaches the script through a Ref and drops the result if the script is gone by
    // then.
    if (auto* s = self.Get()) {
      s->myLoadedBundle = std::move(model);
      s->importError_ = error;
      s->importDone_ = true;
    }
  });
  co_await Engine::WaitUntil([this] { return importDone_; });
  PlaceMainObject();
  co_await Engine::NextFrame();
}

void EngineSceneScriptBase::PlaceMainObject() {
  if (!myLoadedBundle) {
    ReportModelError(importError_);
    return;
  }
  std::string name;
  std::string position;
  if (usedScene_) {
    if (auto it = usedScene_->customData.find("MainObjName"); it != usedScene_->customData.end()) name = it->second;
    if (auto it = usedScene_->customData.find("InstantiatePosition"); it != usedScene_->customData.end()) position = it->second;
  }
  // Without a "MainObjName" the whole model is placed from its root.
  const Engine::ModelNode* node = name.empty() ? &myLoadedBundle->root : myLoadedBundle->root.Find(name);
  if (!node) {
    ReportModelError("the model has no node named \"" + name + "\"");
    return;
  }
  Engine::GameObject* go = InstantiateModelNode(*node, *myLoadedBundle, nullptr);
  // A missing position means the origin.
  go->transform()->SetPosition(position.empty() ? Engine::Vector3(0) : AppUtility::ParseVector3(position));
  go->transform()->SetRotation(Engine::Quaternion(1, 0, 0, 0));
  mainObject = go;
}

void EngineSceneScriptBase::CloseCurrentScene(bool immediate) {
  myLoadedBundle.reset();
  MediaSceneScript::CloseCurrentScene(immediate);
}

}  // namespace Orvanta
