#pragma once
// The engine runtime: one object owns the world, the task scheduler and every other piece of engine
// state (loop, time, scenes, templates, the application's run state, the device stand-ins), plus
// services registered from the layers above (their pools and global state). The static calls of the
// engine (World::Get(), Time::deltaTime(), SceneManager::LoadScene(), ...) forward to the current
// runtime. The test host makes a fresh runtime per test.
//
// Teardown runs in one defined order: the objects of the world (their hooks still see everything),
// the tasks, the services of stage State (newest first), then the engine's own state, then the
// services of stage Pool (newest first), which everything before them may still use.
#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Time.hpp"

namespace Engine {

class World;
class Scheduler;

enum class ServiceStage {
  State,   // global state of the layers above: goes right after the objects and tasks
  Engine,  // the engine's own state (loop, scenes, templates, devices)
  Pool,    // pools and caches: go last
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The current runtime; the process's first one is made on first use and lives for the process.
  static Runtime& Current();
  // Tears the current runtime down and makes a fresh one current (the test host).
  static void Renew();

  World& world() { return *world_; }
  Scheduler& scheduler() { return *scheduler_; }
  detail::TimeState& time() { return time_; }
  bool tearingDown() const { return tearingDown_; }

  // The runtime's service of type T (default-constructed on first use), torn down with its stage.
  template <class T>
  T& Service(ServiceStage stage = ServiceStage::State) {
    struct Cache {
      std::uint64_t epoch = 0;
      T* ptr = nullptr;
    };
    static Cache cache;  // trivially destructible: safe during static exit
    if (cache.epoch == epoch_ && cache.ptr) return *cache.ptr;
    void* found = Find(typeid(T));
    if (!found) {
      auto made = std::make_unique<T>();  // may register services of its own first
      found = made.get();
      Add(typeid(T), stage, made.release(), [](void* p) { delete static_cast<T*>(p); });
    }
    cache = {epoch_, static_cast<T*>(found)};
    return *cache.ptr;
  }

 private:
  struct Entry {
    std::type_index type;
    ServiceStage stage;
    void* ptr;
    void (*destroy)(void*);
  };
  void* Find(std::type_index t) const;
  void Add(std::type_index t, ServiceStage stage, void* ptr, void (*destroy)(void*));
  void TearDownStage(ServiceStage stage);

  std::unique_ptr<World> world_;
  std::unique_ptr<Scheduler> scheduler_;
  detail::TimeState time_;
  std::vector<Entry> services_;  // in order of creation
  std::unordered_map<std::type_index, std::size_t> index_;
  bool tearingDown_ = false;
  // Changes whenever a service may have gone (a new runtime, a teardown): invalidates the caches.
  inline static std::uint64_t epoch_ = 1;
};

}  // namespace Engine
