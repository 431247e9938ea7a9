#include "content/HotspotHelper.hpp"

#include "engine/Object.hpp"
#include "foundation/pool/IRecyclableGameObject.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"

namespace Orvanta {

void HotspotHelper::Unload_Universal(ZemkoLib::IRecyclableGameObject* targetRecycle, const Engine::Prefab* prefab,
                                     Engine::GameObject* target) {
  if (!targetRecycle) return;
  targetRecycle->ResetValue();
  ZemkoLib::ObjectPoolSystem::AddToPooling(prefab, target);
}

}  // namespace Orvanta
