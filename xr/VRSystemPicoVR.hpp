#pragma once
// The Pico headset: stereo view always on, high quality, one controller; focus follows the headset's
// proximity sensor (taken off: no focus).
#include "engine/Event.hpp"
#include "xr/VRSystemBase.hpp"

namespace Orvanta {

class VRSystemPicoVR : public VRSystemBase {
 public:
  ~VRSystemPicoVR() override;

  void Initialize() override;
  void Initialize_RuntimeInfo() override;
  bool HasVRFocus() override;
  // Controller 0, for either hand.
  bool IsControllerConnected(XRNode node) override;

 private:
  Engine::EventToken controllerToken_ = 0;
};

}  // namespace Orvanta
