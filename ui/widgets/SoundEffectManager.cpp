/*
 * Plays one-shot clips through a single manager found by way of a runtime service. OnCreate
 * registers the first manager and keeps its object across scene loads; a manager created while
 * another is alive destroys its own object and registers nothing. PlayClipAtPos does nothing
 * without a manager, an audio source or a clip.
 */
#include "ui/widgets/SoundEffectManager.hpp"

#include "engine/Runtime.hpp"

namespace {
struct SoundEffectState {
  Engine::Ref<SoundEffectManager> instance;
};
SoundEffectState& State() { return Engine::Runtime::Current().Service<SoundEffectState>(); }
}  // namespace

SoundEffectManager* SoundEffectManager::instance() { return State().instance.Get(); }

void SoundEffectManager::OnCreate() {
  auto& state = State();
  if (state.instance.IsAlive() && state.instance.Get() != this) {
    Engine::Object::Destroy(gameObject());
    return;
  }
  state.instance = this;
  Engine::DontDestroyOnLoad(gameObject());
  audioSource = GetComponent<Engine::AudioSource>();
}

void SoundEffectManager::PlayClipAtPos(Engine::AudioClipPtr ac, Engine::Vector3 worldPos) {
  SoundEffectManager* manager = instance();
  if (!manager) return;
  if (!manager->audioSource) manager->audioSource = manager->GetComponent<Engine::AudioSource>();  // added after the manager
  if (!manager->audioSource || !ac) return;
  Engine::AudioSource::PlayClipAtPoint(std::move(ac), worldPos, 1.f);
}
