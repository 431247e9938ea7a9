#pragma once
// Where the sound is heard: the listener follows the transform of the enabled AudioListener
// (the head or the active camera carries one). With several enabled, the one enabled last
// hears; with none, the listener stays at the world origin facing forward.
#include <vector>

#include "engine/Object.hpp"

namespace Engine {

class AudioListener : public Component {
 public:
  // The master gain of everything heard, in [0, 1].
  static float volume();
  static void SetVolume(float volume);

  // The listener in use, or null.
  static AudioListener* current();

  ~AudioListener() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Engine
