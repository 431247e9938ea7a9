/*
 * Closing clears the open target, and destruction resets currentScene_ only if it is this object.
 */
#include "appstate/MediaSceneScriptBase.hpp"

namespace Orvanta {

void MediaSceneScriptBase::CloseCurrentScene(bool immediate) {
  targetOpen_ = false;
  if (immediate) isOpened_ = false;
}

void MediaSceneScriptBase::OnDestroy() {
  if (currentScene_ == this) currentScene_.Reset();
}

}  // namespace Orvanta
