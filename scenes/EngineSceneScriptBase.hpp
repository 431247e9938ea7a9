#pragma once
// The native 3D scene: a model file (from the cache) whose node named by the scene's custom data
// "MainObjName" is placed at "InstantiatePosition"; no media mesh.
#include "engine/media/ModelImport.hpp"
#include "scenes/MediaSceneScript.hpp"

namespace Orvanta {

class EngineSceneScriptBase : public MediaSceneScript {
 public:
  // Error id of a model file or node that cannot be shown.
  static constexpr int kModelErrorId = 530;

  Engine::ModelDataPtr myLoadedBundle;
  Engine::Ref<Engine::GameObject> mainObject;

  bool shouldFilePathWithPrefix() const override { return false; }
  void CloseCurrentScene(bool immediate) override;

 protected:
  void LoadMediaMesh() override {}
  void LoadSceneMedia() override;

 private:
  Engine::Task LoadMainObjectTask(std::shared_ptr<LoadingScope> loading);
  void ReportModelError(const std::string& reason);
  void PlaceMainObject();

  bool importDone_ = false;
  std::string importError_;
};

}  // namespace Orvanta
