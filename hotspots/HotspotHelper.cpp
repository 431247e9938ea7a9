/*
 * Fetches close buttons and audio points from the object pool, prepares them for the hotspot
 * kinds, waits for a clip to load and hands parts back. Each part is reset when it is taken out
 * and again when it is returned.
 */
#include "content/HotspotHelper.hpp"

#include "appstate/DefaultMediaAssetContainer.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "foundation/pool/IRecyclableGameObject.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "scenes/elements/AudioPointController.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"

namespace Orvanta {

InteractiveMeshButton* HotspotHelper::Load_Step_Immediate_CloseButton(const Engine::Prefab* closeButtonTemplate,
                                                                     Engine::Transform* contentParent,
                                                                     Engine::Vector3 position, Engine::Vector3 size) {
  auto* button = ZemkoLib::ObjectPoolSystem::RetrieveFromPooling<InteractiveMeshButton>(closeButtonTemplate,
                                                                                        contentParent, position, true);
  if (!button) return nullptr;
  // The reset comes first, as it could otherwise undo the picture, size and colour set below. The
  // caller connects the confirmation afterwards.
  button->ResetValue();
  button->SetTexture(DefaultMediaAssetContainer::textureClose());
  button->transform()->SetLocalPosition(position);
  button->SetSize({size.x, size.y});
  button->SetBackgroundColor(DefaultMediaAssetContainer::colorDarkShade());
  return button;
}

AudioPointController* HotspotHelper::Load_Step_Immediate_AudioPoint(const Engine::Prefab* audioPointTemplate,
                                                                   Engine::Transform* parentContainer,
                                                                   bool strengthCheck) {
  auto* audioPoint = ZemkoLib::ObjectPoolSystem::RetrieveFromPooling<AudioPointController>(
      audioPointTemplate, parentContainer, {0, 0, 0}, true);
  if (!audioPoint) return nullptr;
  audioPoint->ResetValue();
  audioPoint->transform()->SetLocalPosition({0, 0, 0});
  audioPoint->SetCheckStrength(strengthCheck);
  return audioPoint;
}

Engine::Task HotspotHelper::Load_Step_Async_ContentAudio(AudioPointController* audioPoint,
                                                         const AudioContentModel& audioContent) {
  if (!audioPoint) co_return;
  const Engine::Ref<AudioPointController> point(audioPoint);
  // The content reference is read only here, before the first suspension. The loop then asks every
  // second frame and resolves the handle each time, so a point destroyed during the load ends the
  // task.
  audioPoint->LoadAudio(audioContent);
  while (AudioPointController* p = point.Get()) {
    if (p->IsAudioLoadFinished()) co_return;
    co_await Engine::WaitFrames(2);
  }
}

// Both pointers must belong to the same object, and the prefab must be the one it was taken with.
// The reset precedes pooling so that the object does not wait there with the state of its last
// use.
void HotspotHelper::Unload_Universal(ZemkoLib::IRecyclableGameObject* targetRecycle, const Engine::Prefab* prefab,
                                     Engine::GameObject* target) {
  if (!targetRecycle) return;
  targetRecycle->ResetValue();
  ZemkoLib::ObjectPoolSystem::AddToPooling(prefab, target);
}

}  // namespace Orvanta
