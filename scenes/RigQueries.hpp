#pragma once
// The rig queries the media scenes read, over the user rig's own.
#include "engine/Object.hpp"
#include "xr/UserRigManager.hpp"

namespace Orvanta {

// The transform of the rig's active camera (its head tracker when it has one); null without a rig.
inline Engine::Transform* ActiveCameraTransform() {
  auto* rig = UserRigManager::instance();
  if (!rig) return nullptr;
  if (auto* container = rig->activeCameraInstance.Get()) {
    if (auto* head = container->GetHeadTrackerTransform()) return head;
    return container->transform();
  }
  return rig->headTransform;
}

// Switches the rig's camera between mono and stereo content.
inline void SetEnableStereoCamera(bool isStereo) { UserRigManager::SetEnableStereoCamera(isStereo); }

}  // namespace Orvanta
