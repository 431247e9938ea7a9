#pragma once
// The scene fade: canvases fade in and become interactive, the scene light comes up and the
// media blocker (the media mesh's overlay) turns from black to clear.
#include <vector>

#include "engine/Object.hpp"
#include "engine/ui/Canvas.hpp"
#include "foundation/util/SimpleSwitchAnimationBase.hpp"
#include "scenes/MediaRenderer.hpp"

namespace Orvanta {

// The scene's light: on above the off value, its intensity the fade value.
class SceneLight : public Engine::Component {
 public:
  float intensity = 1.f;
};

class MediaSceneOnOffAnim : public ZemkoLib::SimpleSwitchAnimationBase {
 public:
  bool defaultOn = false;
  Engine::Ref<MediaRenderer> mediaBlocker;
  std::vector<Engine::Ref<Engine::CanvasGroup>> canvasGroup;
  Engine::Ref<SceneLight> sceneLight;

  void SetMediaBlocker(MediaRenderer* renderer) { mediaBlocker = renderer; }

 protected:
  float valueSpeed() const override { return 6.f; }
  bool defaultStatus() const override { return defaultOn; }
  void SetOnOffStatus(bool status) override;
  void UpdateValue(float value) override;
};

}  // namespace Orvanta
