#pragma once
// Named engine scenes: registered with a builder; loading one destroys every object not marked
// persistent, runs the builder and raises the active-scene-changed event. Loads happen at the end
// of the frame that asked for them; background loads progress over frames first.
#include <functional>
#include <memory>
#include <string>

#include "engine/Event.hpp"

namespace Engine {

class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  // While false, a background load stops at 0.9 and does not switch the scene.
  bool allowSceneActivation = true;
  Event<AsyncOperation&> completed;

 private:
  friend class SceneManager;
  float progress_ = 0;
  bool done_ = false;
  std::string scene;
  int framesLeft = 0;
};

class SceneManager {
 public:
  using Builder = std::function<void()>;
  static void Register(const std::string& name, Builder builder);
  static bool IsRegistered(const std::string& name);

  // Switches at the end of the current frame. An unknown name logs an error and does nothing.
  static void LoadScene(const std::string& name);
  // Loads over a few frames with a progress value, then switches (when allowed).
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

  static const std::string& activeSceneName();
  static bool isLoading();

  // (previous scene name, new scene name)
  static Event<const std::string&, const std::string&>& activeSceneChanged();

  // Frame loop: carries out a pending switch.
  static void ProcessPending();
  static void ResetForTests();
};

}  // namespace Engine
