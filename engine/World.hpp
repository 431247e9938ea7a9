#pragma once
// The engine's object world: owns every game object, dispatches the per-frame hooks and carries
// out deferred destruction. The engine runtime owns it; Get() is the current runtime's.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Object.hpp"

namespace Engine {

class World {
 public:
  static World& Get();

  // Frame phases.
  void RunStarts();      // OnStart of components that became live since the last call
  void RunFrame();       // OnFrame
  void RunFixedStep();   // OnFixedStep
  void RunLateFrame();   // OnLateFrame
  void FlushDestroyed(); // end-of-frame destruction

  void BroadcastPause(bool paused);
  void BroadcastFocus(bool focused);
  void BroadcastQuit();

  // Scene handling (used by the scene manager).
  int activeSceneId() const { return activeSceneId_; }
  void SetActiveSceneId(int id) { activeSceneId_ = id; }
  // Destroys at once every root object not marked persistent.
  void DestroyNonPersistent();
  // Destroys every object (process teardown, tests).
  void Reset();

  std::vector<GameObject*> Roots() const;
  size_t objectCount() const { return objects_.size(); }
  size_t liveComponentCount() const;

  // Internals used by objects.
  void Adopt(std::unique_ptr<GameObject> go);
  void MarkDestroy(Object* obj);
  void DestroyNow(Object* obj);
  void ComponentBecameLive(Component* c);
  void ComponentLeftLive(Component* c);
  // Whether go may move under newParent (null: to the root); logs the reason when not.
  bool MayReparent(const GameObject* go, const GameObject* newParent) const;
  // go moved out of a hierarchy marked for destruction before the flush: it lives on, unless it
  // was destroyed itself.
  void LeftDestroyedHierarchy(GameObject* go);

  World() = default;
  ~World();

 private:
  // The one teardown of a hierarchy: every object is blocked (the tree cannot change), hooks run
  // parent first, memory goes children first.
  void TearDown(GameObject* go);
  void TearDownComponent(Component* c);
  void RunTeardownHooks(Component* c);
  // Components that receive one per-frame hook; removals leave null slots, compacted after a pass.
  struct HookList {
    std::vector<Component*> items;
    bool holes = false;
    int iterating = 0;
  };
  enum Hook { kFrame = 0, kLate = 1, kFixed = 2 };
  template <class F>
  void ForEachIn(Hook hook, F&& f);
  template <class F>
  void ForEachLive(F&& f);

  std::unordered_map<GameObject*, std::unique_ptr<GameObject>> objects_;
  HookList lists_[3];
  std::vector<Component*> pendingStart_;
  bool destroyPending_ = false;  // something was marked since the last flush
  int activeSceneId_ = 1;
};

}  // namespace Engine
