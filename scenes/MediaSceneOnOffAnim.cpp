/*
 * Applies the scene fade: the status switches canvas input in one step, while the value drives
 * canvas alpha, light and blocker together.
 */
#include "scenes/MediaSceneOnOffAnim.hpp"

namespace Orvanta {

void MediaSceneOnOffAnim::SetOnOffStatus(bool status) {
  SimpleSwitchAnimationBase::SetOnOffStatus(status);
  for (auto& ref : canvasGroup) {
    if (auto* g = ref.Get()) {
      g->interactable = status;
      g->blocksRaycasts = status;
    }
  }
}

void MediaSceneOnOffAnim::UpdateValue(float value) {
  for (auto& ref : canvasGroup)
    if (auto* g = ref.Get()) g->alpha = value;
  if (auto* light = sceneLight.Get()) {
    light->SetEnabled(value > offValue());
    light->intensity = value;
  }
  // At a value of 0.25 the blocker is still black at alpha 0.75.
  if (auto* blocker = mediaBlocker.Get(); blocker && blocker->sharedMaterial)
    blocker->sharedMaterial->SetColor("_Color", Engine::Color(0, 0, 0, 1.f - value));
}

}  // namespace Orvanta
