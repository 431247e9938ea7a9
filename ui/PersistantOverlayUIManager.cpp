/*
 * Decides once at start-up whether the VR switch button stays, and sets the edge ray blocker to
 * match. OnCreate fills the shared instance if it is empty and wires the click and the mode
 * listener; OnStart then applies the rule that DecideSwitchButton picks. A button that survives is
 * hidden and shown by OnVRModeChanged as the mode changes.
 */
#include "ui/PersistantOverlayUIManager.hpp"

#include "appstate/DataContainer.hpp"
#include "content/AppFeatureOption.hpp"
#include "engine/input/Input.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "foundation/util/PlatformSpec.hpp"
#include "xr/VRSystemManager.hpp"

namespace Orvanta {

void PersistantOverlayUIManager::OnCreate() {
  if (!instance_) instance_ = this;
  if (auto* button = switchVRButton.Get()) clickToken_ = button->onClick.Subscribe([this] { SwitchVRView(); });
  VRSystemManager::AddVRModeChangeListener(this);
}

void PersistantOverlayUIManager::OnDestroy() {
  if (auto* button = switchVRButton.Get()) button->onClick.Unsubscribe(clickToken_);
  if (instance_ == this) instance_.Reset();
}

// The first matching test wins, so Cardboard is chosen even where the mode could be toggled. Both
// size limits are strict and both must be passed: a 1080 x 1920 portrait phone fails on x, counts
// as small, and loses the button if the option is set.
PersistantOverlayUIManager::SwitchButtonRule PersistantOverlayUIManager::DecideSwitchButton(Engine::Vector2 screenSize) {
  if (VRSystemManager::xrSystem() == XRSystemType::quendalCardboardVR) return SwitchButtonRule::Cardboard;
  if (!VRSystemManager::isVRTogglable()) return SwitchButtonRule::NotTogglable;
  const bool largeScreen = screenSize.y > 720.f && screenSize.x > 1280.f;
  if (ZemkoLib::PlatformSpec::IsMobilePlatform() && !largeScreen && AppFeatureOption::DefaultBehaviourOptions::DISABLE_VRVIEW_ON_LOWPHONE)
    return SwitchButtonRule::LowPhone;
  return SwitchButtonRule::Kept;
}

void PersistantOverlayUIManager::OnStart() {
  switch (DecideSwitchButton(Engine::Input::screenSize())) {
    case SwitchButtonRule::Cardboard:
      RemoveSwitchButton();
      SwitchBlocker(true);
      break;
    case SwitchButtonRule::NotTogglable:
      RemoveSwitchButton();
      SwitchBlocker(false);
      break;
    case SwitchButtonRule::LowPhone:
      RemoveSwitchButton();
      DataContainer::instance().AddUserMessage(ZemkoLib::LocalizeReader::GetString("UserMessage_VRModeDisabled"));
      SwitchBlocker(false);
      break;
    // The blocker keeps whatever state it already had.
    case SwitchButtonRule::Kept: break;
  }
}

void PersistantOverlayUIManager::RemoveSwitchButton() {
  if (auto* button = switchVRButton.Get()) {
    button->onClick.Unsubscribe(clickToken_);
    Engine::Object::Destroy(button->gameObject());
  }
  // With the reference cleared, later mode changes and OnDestroy find no button and do nothing.
  switchVRButton.Reset();
}

void PersistantOverlayUIManager::SwitchVRView() { VRSystemManager::SwitchVRView(); }

void PersistantOverlayUIManager::OnVRModeChanged(bool shouldEnable) {
  if (auto* button = switchVRButton.Get()) button->gameObject()->SetActive(!shouldEnable);
}

void PersistantOverlayUIManager::SwitchBlocker(bool enableBlocker) {
  // Being static, this acts on the first manager created, whichever one calls it.
  PersistantOverlayUIManager* manager = instance();
  if (!manager) return;
  if (auto* blocker = manager->edgeRayBlocker.Get()) blocker->blocksRaycasts = enableBlocker;
}

}  // namespace Orvanta
