#include "xr/VRSystemManager.hpp"

#include <vector>

#include "appstate/AppManager.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/NavigationManager.hpp"
#include "content/AppDeviceInfoModel.hpp"
#include "engine/Log.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "xr/VRSystemPicoVR.hpp"
#include "xr/input/KeyInput.hpp"

namespace Orvanta {

namespace {

constexpr const char* kStereoViewOverride = "VRSystemManager.DisableVRView";

struct ListenerEntry {
  IVRModeChangedListener* listener;
  bool isComponent;
  Engine::Ref<Engine::Component> component;
  bool IsGone() const { return isComponent && !component.IsAlive(); }
};

struct Facade {
  std::unique_ptr<VRSystemBase> system;
  bool vrViewEnabled = false;
  std::vector<ListenerEntry> listeners;
  Engine::EventToken settingWaitToken = 0;
  Engine::Event<> reorientation;
  Engine::Event<> nodeChanged;
  Engine::Event<bool> backOverride;

  explicit Facade(std::unique_ptr<VRSystemBase> builtSystem) : system(std::move(builtSystem)) {
    Engine::Debug::Log("VRSystemManager.InitRuntimeInfo(): initializing the XR system");
    if (!system) system = std::make_unique<VRSystemPicoVR>();
    system->Initialize();
    // The system's own handlers (subscribed in Initialize) run before these relays.
    system->reOrientationEvent.Subscribe([this] {
      Engine::Debug::Log("VRSystemManager onVRReorientationTriggerEvent triggered.");
      reorientation.Raise();
    });
    system->vrFocusChangedEvent.Subscribe([](bool focused) {
      if (AppManager* app = AppManager::instance()) app->FireAppFocusChangeEvent(focused);
    });
    system->nodeChangedEvent.Subscribe([this] { OnNodeChanged(); });
    // Switching the stereo view on makes navigation's next back press switch it off again.
    backOverride.Subscribe([](bool set) {
      if (!NavigationManager::HasInstance()) return;
      const BackOverrideAction stereoOff{kStereoViewOverride, [] { VRSystemManager::DisableVRView(); }};
      if (set) NavigationManager::SetOverrideBackAction(stereoOff);
      else NavigationManager::UnsetOverrideBackAction(stereoOff);
    });
    const AppVRRuntimeInfo& info = system->vrRuntimeInfo();
    vrViewEnabled = info.xrTogglable ? false : info.xrDefaultEnable;
  }

  void OnNodeChanged() {
    Engine::Debug::Log("VRSystemManager.OnNodeChanged() node change called");
    nodeChanged.Raise();
  }

  void ChangeVRMode(bool enable) {
    std::vector<ListenerEntry> failed;
    for (const ListenerEntry& entry : std::vector<ListenerEntry>(listeners)) {
      if (!entry.listener || entry.IsGone()) {
        failed.push_back(entry);
        continue;
      }
      try {
        entry.listener->OnVRModeChanged(enable);
      } catch (...) {
        failed.push_back(entry);
      }
    }
    std::erase_if(listeners, [&](const ListenerEntry& e) {
      for (const ListenerEntry& f : failed)
        if (f.listener == e.listener) return true;
      return false;
    });
  }
};

std::unique_ptr<Facade>& Instance() {
  static std::unique_ptr<Facade> facade;
  return facade;
}

// The system the next facade is built around (tests); the build's own when empty.
std::unique_ptr<VRSystemBase>& NextSystem() {
  static std::unique_ptr<VRSystemBase> system;
  return system;
}

Facade& F() {
  auto& facade = Instance();
  if (!facade) facade = std::make_unique<Facade>(std::move(NextSystem()));
  return *facade;
}

Engine::Task TellSystemAndListenersNextFrame(bool state) {
  co_await Engine::NextFrame();
  Facade& facade = F();
  facade.system->SwitchStereoView(state);
  facade.ChangeVRMode(state);
}

}  // namespace

bool VRSystemManager::vrViewEnabled() { return F().vrViewEnabled; }
VRSystemBase& VRSystemManager::vrSystem() { return *F().system; }

void VRSystemManager::AddVRModeChangeListener(IVRModeChangedListener* listener) {
  if (!listener) return;
  auto* component = dynamic_cast<Engine::Component*>(listener);
  F().listeners.push_back({listener, component != nullptr, Engine::Ref<Engine::Component>(component)});
  listener->OnVRModeChanged(F().vrViewEnabled);
}

void VRSystemManager::RefreshVRView() {
  Facade& facade = F();
  if (isVRTogglable()) {
    DataContainer& data = DataContainer::instance();
    if (data.userSettingData && data.userSettingData->hubValueInited()) {
      facade.vrViewEnabled = data.userSettingData->vrModeEnableAtStart();
    } else if (facade.settingWaitToken == 0) {
      facade.settingWaitToken = data.OnSettingChangedEvent.Subscribe([] {
        DataContainer& d = DataContainer::instance();
        if (!d.userSettingData || !d.userSettingData->hubValueInited()) return;
        d.OnSettingChangedEvent.Unsubscribe(F().settingWaitToken);
        F().settingWaitToken = 0;
        SwitchVRView(d.userSettingData->vrModeEnableAtStart());
      });
    }
  }
  SwitchVRView(facade.vrViewEnabled);
}

void VRSystemManager::SwitchVRView(bool enableVR) {
  Facade& facade = F();
  Engine::Debug::LogFormat("VRSystemManager try SwitchVRView to {0}", enableVR);
  const bool togglable = isVRTogglable();
  if (togglable) {
    facade.vrViewEnabled = enableVR;
  } else {
    Engine::Debug::LogFormat("VRSystemManager isVRTogglable is false, so SwitchVRView is {0}", facade.vrViewEnabled);
  }
  Engine::Tasks::Start(TellSystemAndListenersNextFrame(facade.vrViewEnabled));
  if (togglable) facade.backOverride.Raise(enableVR);
  facade.OnNodeChanged();
}

void VRSystemManager::InstallAppHooks() {
  AppManager::xrActions = {.xrSystem = [] { return xrSystem(); },
                           .xrHeadDevice = [] { return xrHeadDevice(); },
                           .suggestQualityLevel = [] { return suggestQualityLevel(); },
                           .vrViewEnabled = [] { return vrViewEnabled(); },
                           .refreshVRView = [] { RefreshVRView(); },
                           .frameTick = [] { FrameTick(); },
                           .physicsTick = [] { PhysicsTick(); },
                           .keyHeld = [](const std::string& keyName) { return EngineKeyInputProcessor().GetKeyHold(keyName); }};
  AppDeviceInfoModel::SetXRSystemSource([] {
    return AppDeviceInfoModel::XRSystemDescription{.xrSystem = xrSystem(), .xrHeadDevice = xrHeadDevice()};
  });
}

Engine::Event<>& VRSystemManager::onVRReorientationTriggerEvent() { return F().reorientation; }
Engine::Event<>& VRSystemManager::onNodeChangedEvent() { return F().nodeChanged; }
Engine::Event<bool>& VRSystemManager::onBackOverrideRequested() { return F().backOverride; }

void VRSystemManager::ResetForTests(std::unique_ptr<VRSystemBase> system) {
  NextSystem() = std::move(system);
  auto& facade = Instance();
  if (facade && facade->settingWaitToken != 0 && DataContainer::HasInstance())
    DataContainer::instance().OnSettingChangedEvent.Unsubscribe(facade->settingWaitToken);
  facade.reset();
}

}  // namespace Orvanta
