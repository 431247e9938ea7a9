#pragma once
// The one player of one-shot sound effects at a world point. The first manager made survives
// engine scene loads; a later one removes its own object.
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/audio/AudioSource.hpp"

class SoundEffectManager : public Engine::Component {
 public:
  static SoundEffectManager* instance();
  Engine::AudioSource* audioSource = nullptr;

  // Plays the clip once at full volume from a temporary emitter at the position; nothing without
  // a manager that has an audio source.
  static void PlayClipAtPos(Engine::AudioClipPtr ac, Engine::Vector3 worldPos);

  void OnCreate() override;
};
