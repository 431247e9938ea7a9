/*
 * Keeps the enabled listeners in the order they were enabled; the last is current, so disabling it
 * hands over to the one enabled before it.
 */
#include "engine/audio/AudioListener.hpp"

#include <algorithm>

namespace Engine {
namespace {
struct ListenerState {
  std::vector<AudioListener*> enabled;
  float volume = 1.f;
};
ListenerState& S() {
  static auto* s = new ListenerState();
  return *s;
}
}  // namespace

float AudioListener::volume() { return S().volume; }
void AudioListener::SetVolume(float volume) { S().volume = std::clamp(volume, 0.f, 1.f); }

AudioListener* AudioListener::current() {
  auto& list = S().enabled;
  return list.empty() ? nullptr : list.back();
}

// Covers a listener destroyed while still enabled; erasing an absent pointer does nothing.
AudioListener::~AudioListener() { std::erase(S().enabled, this); }

void AudioListener::OnEnable() { S().enabled.push_back(this); }
void AudioListener::OnDisable() { std::erase(S().enabled, this); }

}  // namespace Engine
