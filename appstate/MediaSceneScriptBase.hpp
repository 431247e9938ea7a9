#pragma once
// Base of the script that owns one open media scene: what navigation reads of it (the open scene,
// whether it is opening or closing) and the calls it makes on it.
#include <memory>

#include "content/SceneDataModel.hpp"
#include "engine/Object.hpp"

namespace Orvanta {

class MediaSceneScriptBase : public Engine::Component {
 public:
  // The script of the open media scene; null outside the media scenes.
  static MediaSceneScriptBase* currentScene() { return currentScene_.Get(); }

  // True from the first frame, when loading starts, until a close is asked for.
  bool targetOpen() const { return targetOpen_; }
  // True once the scene has loaded and started fading in; false after it has closed.
  bool isOpened() const { return isOpened_; }
  // The scene record being shown.
  const std::shared_ptr<SceneDataModel>& usedScene() const { return usedScene_; }

  // The shown scene has the same id as newModel.
  virtual bool CanDirectLoad(const SceneDataModel& newModel) const { return usedScene_ && usedScene_->id == newModel.id; }
  // Loads the selected scene (DataContainer) into this script again.
  virtual void LoadNewScene() { targetOpen_ = true; }
  // Reloads the selected scene's media information; the elements stay.
  virtual void RefreshCurrentScene() {}
  // Stops showing the scene; immediate closes at once, else when the close animation has ended.
  virtual void CloseCurrentScene(bool immediate);

  void OnCreate() override { currentScene_ = this; }
  void OnStart() override { targetOpen_ = true; }
  void OnDestroy() override;

 protected:
  // Loading has finished and the fade-in started (or the close animation ended: false).
  void SetOpened(bool opened) { isOpened_ = opened; }

  std::shared_ptr<SceneDataModel> usedScene_;

 private:
  inline static Engine::Ref<MediaSceneScriptBase> currentScene_;
  bool targetOpen_ = false;
  bool isOpened_ = false;
};

}  // namespace Orvanta
