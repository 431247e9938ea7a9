#pragma once
// The interaction manager of the open scene.
#include "engine/Object.hpp"
#include "scenes/SceneElements.hpp"

namespace Orvanta {

class MIManager : public MediaInteractionManagerBase {
 public:
  // The manager of the open scene; elements and content views use it as the owner of their
  // downloads (they end with the manager's object).
  static MIManager* instance() { return instance_.Get(); }

  void OnCreate() override { instance_ = this; }

 private:
  inline static Engine::Ref<MIManager> instance_;
};

}  // namespace Orvanta
