/*
 * Keeps scene builders by name and switches between scenes by clearing non-persistent objects and
 * running the new scene's builder. LoadScene and LoadSceneAsync only record what is wanted;
 * ProcessPending does the switching, the plain request first and then the background ones. The
 * records belong to the current Runtime and go when it is torn down.
 */
#include "engine/SceneManager.hpp"

#include <map>
#include <vector>

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/World.hpp"

namespace Engine {
namespace {
struct SceneState {
  std::map<std::string, SceneManager::Builder> builders;
  std::string active;
  std::string pending;
  std::vector<std::shared_ptr<AsyncOperation>> async;
  int nextSceneId = 1;
};
SceneState& S() { return Runtime::Current().Service<SceneState>(ServiceStage::Engine); }
constexpr int kAsyncFrames = 3;  // frames a background load takes before it can switch
}  // namespace

void SceneManager::Register(const std::string& name, Builder builder) { S().builders[name] = std::move(builder); }

bool SceneManager::IsRegistered(const std::string& name) { return S().builders.count(name) != 0; }

void SceneManager::LoadScene(const std::string& name) {
  if (!IsRegistered(name)) {
    Debug::LogError(Format("SceneManager.LoadScene(): scene {0} is not registered", name));
    return;
  }
  // One slot: a second call before ProcessPending replaces the first.
  S().pending = name;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  if (!IsRegistered(name)) {
    Debug::LogError(Format("SceneManager.LoadSceneAsync(): scene {0} is not registered", name));
    op->done_ = true;
    return op;
  }
  op->scene = name;
  op->framesLeft = kAsyncFrames;
  S().async.push_back(op);
  return op;
}

const std::string& SceneManager::activeSceneName() { return S().active; }

bool SceneManager::isLoading() { return !S().pending.empty() || !S().async.empty(); }

Event<const std::string&, const std::string&>& SceneManager::activeSceneChanged() {
  // Static rather than part of SceneState, so subscriptions outlast a Runtime::Renew().
  static Event<const std::string&, const std::string&> ev;
  return ev;
}

namespace {
void Switch(const std::string& name) {
  auto& st = S();
  auto it = st.builders.find(name);
  if (it == st.builders.end()) return;
  // Copied because st.active is overwritten before the event needs the old name.
  std::string previous = st.active;
  World::Get().DestroyNonPersistent();
  World::Get().SetActiveSceneId(++st.nextSceneId);
  st.active = name;
  Debug::Log(Format("SceneManager: scene {0} loaded", name));
  auto builder = it->second;  // the builder may register scenes
  Guarded("scene builder", builder);
  SceneManager::activeSceneChanged().Raise(previous, name);
}
}  // namespace

void SceneManager::ProcessPending() {
  auto& st = S();
  if (!st.pending.empty()) {
    // Emptied before switching, so a LoadScene call made by the builder is kept for the next
    // ProcessPending.
    std::string name = std::move(st.pending);
    st.pending.clear();
    Switch(name);
  }
  if (st.async.empty()) return;
  // Iterates a copy, since the loop erases from st.async and a builder may add to it. Loads added
  // meanwhile start counting on the next call.
  auto ops = st.async;
  for (auto& op : ops) {
    if (op->framesLeft > 0) {
      --op->framesLeft;
      // With 3 frames, progress goes 0.3, 0.6, 0.9 over three calls; the fourth is the earliest
      // that can switch.
      op->progress_ = 0.9f * static_cast<float>(kAsyncFrames - op->framesLeft) / kAsyncFrames;
      continue;
    }
    if (!op->allowSceneActivation) continue;
    std::erase(st.async, op);
    Switch(op->scene);
    op->progress_ = 1.f;
    op->done_ = true;
    op->completed.Raise(*op);
  }
}

void SceneManager::ResetForTests() {
  auto& st = S();
  st.pending.clear();
  st.async.clear();
  st.active.clear();
}

}  // namespace Engine
