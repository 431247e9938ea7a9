#pragma once
// The screen overlay's own parts: the button that switches the VR view on (shown while the view is
// off, where the system lets the user toggle it) and the ray blocker along the screen's edge.
#include "engine/Object.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Selectable.hpp"
#include "xr/XRTypes.hpp"

namespace Orvanta {

class PersistantOverlayUIManager : public Engine::Component, public IVRModeChangedListener {
 public:
  Engine::Ref<Engine::UI::Button> switchVRButton;
  Engine::Ref<Engine::CanvasGroup> edgeRayBlocker;

  // The first manager created.
  static PersistantOverlayUIManager* instance() { return instance_.Get(); }

  // Which row of the start-up decision applies; public for tests.
  enum class SwitchButtonRule { Cardboard, NotTogglable, LowPhone, Kept };
  // The screen size is the window's on the desktop.
  static SwitchButtonRule DecideSwitchButton(Engine::Vector2 screenSize);

  void SwitchVRView();
  // The edge blocker of the instance takes rays, or lets them through.
  static void SwitchBlocker(bool enableBlocker);

  void OnVRModeChanged(bool shouldEnable) override;
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void RemoveSwitchButton();

  inline static Engine::Ref<PersistantOverlayUIManager> instance_;
  Engine::EventToken clickToken_ = 0;
};

}  // namespace Orvanta
