/*
 * Routes the static calls to one facade per engine runtime, built on first use, so even a plain
 * query can start the headset system. Building it creates the system, hooks the XR layer's node
 * events and the system's own events, and settles the starting view. A view switch stores its
 * state at once; a task tells the system, and after it the listeners, one frame later. Node events
 * pass one filter, update a list and go out again as the facade's own events.
 */
#include "xr/VRSystemManager.hpp"

#include <algorithm>
#include <utility>

#include "appstate/AppManager.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/NavigationManager.hpp"
#include "content/AppDeviceInfoModel.hpp"
#include "content/EnumName.hpp"
#include "content/LogService.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Object.hpp"
#include "engine/Runtime.hpp"
#include "engine/Task.hpp"
#include "xr/VRSystemFamilies.hpp"
#include "xr/VRSystemPicoVR.hpp"
#include "xr/input/KeyInput.hpp"

namespace Orvanta {

namespace {

using Engine::XR::XRLayer;
using Engine::XR::XRNodeState;

constexpr const char* kStereoViewOverride = "VRSystemManager.DisableVRView";

// A listener held so that a destroyed one is never called: a component through its weak handle, a
// shared listener through a weak pointer, anything else as given.
struct ListenerEntry {
  // Stays null for an entry given as a weak pointer; Get() then goes by the shared member.
  IVRModeChangedListener* listener = nullptr;
  Engine::Ref<Engine::Component> component;
  bool isComponent = false;
  std::weak_ptr<IVRModeChangedListener> shared;
  bool isShared = false;

  // Null means the listener is gone, which ChangeVRMode uses both to skip an entry and to erase
  // it. With neither flag set the raw pointer comes back unchecked, so such an entry never counts
  // as gone.
  IVRModeChangedListener* Get() const {
    if (isShared) return shared.lock().get();
    if (isComponent && !component.IsAlive()) return nullptr;
    return listener;
  }
};

struct Facade {
  std::unique_ptr<VRSystemBase> system;
  bool vrViewEnabled = false;
  std::vector<XRNodeState> nodes;
  std::vector<ListenerEntry> listeners;
  Engine::Event<> reorientation;
  Engine::Event<XRNode, bool> nodeExistChanged;
  Engine::Event<> nodeChanged;
  Engine::Event<bool> backOverride;
  Engine::Subscriptions subscriptions;
  // Zero means that no wait for the user settings is running.
  Engine::EventToken settingWaitToken = 0;

  // InitRuntimeInfo goes first because the later steps read the system it builds. Nothing run from
  // here may call F(): the holder gets its pointer only when this constructor returns, so F()
  // would start building a second facade.
  explicit Facade(std::unique_ptr<VRSystemBase> builtSystem) {
    Engine::Debug::Log("VRSystemManager.InitRuntimeInfo(): initializing the XR system");
    InitRuntimeInfo(std::move(builtSystem));
    InitSetStereoView();
    PrintBasicStatus();
    PrintCurrentNodeStatus();
  }
  // The handlers capture this, and some of their events belong to the system or to the facade
  // itself, so the subscriptions end before any member is destroyed.
  ~Facade() { subscriptions.Reset(); }
  Facade(const Facade&) = delete;
  Facade& operator=(const Facade&) = delete;

  void InitRuntimeInfo(std::unique_ptr<VRSystemBase> builtSystem) {
    system = builtSystem ? std::move(builtSystem)
                         : VRSystemManager::CreateSystem(Engine::Application::profile().xrSystem);
    XRLayer::SetTrackingSpaceType(Engine::XR::TrackingSpaceType::Stationary);
    XRLayer::SetPositionalTrackingEnabled(true);
    // The node handlers are in place before Initialize(), so a node event raised while the system
    // starts is not missed.
    subscriptions.Add(XRLayer::nodeAdded(), [this](const XRNodeState& s) { OnXRNodeAdded(s); });
    subscriptions.Add(XRLayer::nodeRemoved(), [this](const XRNodeState& s) { OnXRNodeRemoved(s); });
    subscriptions.Add(XRLayer::trackingAcquired(), [this](const XRNodeState& s) { OnXRNodeTracked(s); });
    subscriptions.Add(XRLayer::trackingLost(), [this](const XRNodeState& s) { OnXRNodeLost(s); });
    system->Initialize();
    // The system's own handlers (subscribed in Initialize) run before these relays.
    subscriptions.Add(system->reOrientationEvent, [this] {
      Engine::Debug::Log("VRSystemManager onVRReorientationTriggerEvent triggered.");
      reorientation.Raise();
    });
    // The application object is looked up at each event; a focus change that arrives while there
    // is none is dropped.
    subscriptions.Add(system->vrFocusChangedEvent, [](bool focused) {
      if (AppManager* app = AppManager::instance()) app->FireAppFocusChangeEvent(focused);
    });
    subscriptions.Add(system->nodeChangedEvent, [this] { OnNodeChanged(); });
    // Switching the stereo view on makes navigation's next back press switch it off again.
    subscriptions.Add(backOverride, [](bool set) {
      if (!NavigationManager::HasInstance()) return;
      // Running this action calls SwitchVRView(false), which raises backOverride with false and so
      // removes the action again.
      const BackOverrideAction stereoOff{kStereoViewOverride, [] { VRSystemManager::DisableVRView(); }};
      if (set) NavigationManager::SetOverrideBackAction(stereoOff);
      else NavigationManager::UnsetOverrideBackAction(stereoOff);
    });
  }

  // A togglable system starts flat whatever its xrDefaultEnable says, until RefreshVRView takes
  // the user's choice. A fixed one starts with its default: Pico's record (togglable false,
  // default true) gives true.
  void InitSetStereoView() {
    const AppVRRuntimeInfo& info = system->vrRuntimeInfo();
    vrViewEnabled = info.xrTogglable ? false : info.xrDefaultEnable;
  }

  void PrintBasicStatus() const {
    LogService::LogDict dict;
    dict["XRSettings.enabled"] = XRLayer::enabled() ? "True" : "False";
    dict["XRDevice.model"] = XRLayer::model();
    LogService::PrintDictLog("VRSystemManager.PrintBasicStatus(): Here are the infos", dict);
  }

  void PrintCurrentNodeStatus() const {
    LogService::LogDict dict;
    std::string joysticks;
    for (const std::string& name : XRLayer::GetJoystickNames()) joysticks += (joysticks.empty() ? "" : ",\n") + name;
    dict["JoystickNames"] = joysticks;
    dict["NodeCount"] = Engine::ToText(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      dict[Engine::Format("Node{0}", i)] =
          Engine::Format("{0} {1} {2}", Engine::XR::XRNodeName(nodes[i].nodeType),
                         nodes[i].tracked ? "tracked" : "untracked", nodes[i].uniqueID);
    }
    LogService::PrintDictLog("VRSystemManager.PrintCurrentNodeStatus(): Node Updated, here are the nodes:", dict);
  }

  bool Watched(XRNode node) const { return system->detectNodeChange().contains(node); }

  // Matches by node kind, not by uniqueID. Erasing before adding keeps one entry per kind, and it
  // also means that a tracking change for a node not yet listed adds it.
  void SetXRNodeList(const XRNodeState& state, bool exist) {
    std::erase_if(nodes, [&](const XRNodeState& n) { return n.nodeType == state.nodeType; });
    if (exist) nodes.push_back(state);
  }

  // The list is updated before the events are raised, so a handler that calls
  // IsControllerAvailable sees the new state. The flag exist decides whether the node stays
  // listed, reported is what the listeners get. For lost tracking they are true and false: the
  // node stays in the list as untracked while listeners hear false.
  void OnNodeEvent(const XRNodeState& state, const char* logText, bool exist, bool reported) {
    if (!Watched(state.nodeType)) return;
    Engine::Debug::LogFormat(logText, Engine::XR::XRNodeName(state.nodeType));
    SetXRNodeList(state, exist);
    OnNodeChanged();
    nodeExistChanged.Raise(state.nodeType, reported);
  }
  void OnXRNodeAdded(const XRNodeState& s) {
    OnNodeEvent(s, "VRSystemManager.OnXRNodeAdded() New node added, type={0}", true, s.tracked);
  }
  void OnXRNodeRemoved(const XRNodeState& s) {
    OnNodeEvent(s, "VRSystemManager.OnXRNodeRemoved() node removed, type={0}", false, false);
  }
  // Taken by value so that the flag can be forced to agree with the event, whatever the incoming
  // state says.
  void OnXRNodeTracked(XRNodeState s) {
    s.tracked = true;
    OnNodeEvent(s, "VRSystemManager.OnXRNodeTracked() node tracked, type={0}", true, true);
  }
  void OnXRNodeLost(XRNodeState s) {
    s.tracked = false;
    OnNodeEvent(s, "VRSystemManager.OnXRNodeLost() node track lost, type={0}", true, false);
  }

  // Besides the XR layer's events, the system's nodeChangedEvent and every SwitchVRView call end
  // here, so handlers must expect calls where the node list is the same as before.
  void OnNodeChanged() {
    Engine::Debug::Log("VRSystemManager.OnNodeChanged() node change called");
    PrintCurrentNodeStatus();
    nodeChanged.Raise();
  }

  // Tells every listener in order; a destroyed one is dropped, never called; one that throws is
  // logged and kept.
  void ChangeVRMode(bool enable) {
    // The loop runs over a copy, so a listener may add others during its call. Those are not
    // called in this round; AddVRModeChangeListener has already told them the view.
    const std::vector<ListenerEntry> snapshot = listeners;
    bool gone = false;
    for (const ListenerEntry& entry : snapshot) {
      IVRModeChangedListener* listener = entry.Get();
      if (!listener) {
        gone = true;
        continue;
      }
      Engine::Guarded("VRSystemManager.ChangeVRMode()", [&] { listener->OnVRModeChanged(enable); });
    }
    // Checks the live list again instead of using the copy, so entries added during the loop are
    // kept.
    if (gone) std::erase_if(listeners, [](const ListenerEntry& e) { return e.Get() == nullptr; });
  }
};

// The facade of the current engine runtime, made on first use, and the system a test asked for.
struct FacadeHolder {
  // Shared so that the next-frame task can hold it weakly and notice a reset.
  std::shared_ptr<Facade> facade;
  std::unique_ptr<VRSystemBase> next;
};

FacadeHolder& Holder() { return Engine::Runtime::Current().Service<FacadeHolder>(Engine::ServiceStage::State); }

// Moving next out leaves it null, so a system given by a test serves one facade only; a null one
// makes the facade ask the device profile.
Facade& F() {
  FacadeHolder& holder = Holder();
  if (!holder.facade) holder.facade = std::make_shared<Facade>(std::move(holder.next));
  return *holder.facade;
}

// Both parameters are copied into the coroutine, so they are still valid after the wait. Each task
// carries the state of its own request: switching to true and then to false in one frame starts
// two tasks, one with each value.
Engine::Task TellSystemAndListenersNextFrame(std::weak_ptr<Facade> target, bool state) {
  co_await Engine::NextFrame();
  // The strong pointer keeps the facade alive through both calls, even if a listener resets it. If
  // it was replaced during the wait, nobody is told.
  std::shared_ptr<Facade> facade = target.lock();
  if (!facade) co_return;
  facade->system->SwitchStereoView(state);
  facade->ChangeVRMode(state);
}

// The handler stays subscribed through any number of setting changes until hubValueInited() is
// true, then switches the view once. The token check keeps repeated RefreshVRView calls from
// subscribing twice.
void ListenToSettingsUntilDefaultsApplied(Facade& facade) {
  if (facade.settingWaitToken != 0) return;
  DataContainer& data = DataContainer::instance();
  facade.settingWaitToken = facade.subscriptions.Add(data.OnSettingChangedEvent, [] {
    DataContainer& d = DataContainer::instance();
    if (!d.userSettingData || !d.userSettingData->hubValueInited()) return;
    // Unsubscribed before the switch, so a setting change raised during it cannot enter this
    // handler again. Clearing the token lets a later wait start.
    d.OnSettingChangedEvent.Unsubscribe(F().settingWaitToken);
    F().settingWaitToken = 0;
    VRSystemManager::SwitchVRView(d.userSettingData->vrModeEnableAtStart());
  });
}

}  // namespace

std::unique_ptr<VRSystemBase> VRSystemManager::CreateSystem(const std::string& xrSystemName) {
  const auto& table = Engine::Json::detail::EnumInfo<XRSystemType>::table;
  std::optional<XRSystemType> type;
  for (std::size_t i = 0; i < table.names.size(); ++i)
    if (table.names[i] == xrSystemName) type = table.values[i];
  // An unknown name leaves the optional empty and value_or turns it into WindowsMR, the one case
  // that leaves the switch without returning. Both therefore share the error log and the Pico
  // fallback below.
  switch (type.value_or(XRSystemType::WindowsMR)) {
    case XRSystemType::PicoVR: return std::make_unique<VRSystemPicoVR>();
    case XRSystemType::NoneVR: return std::make_unique<VRSystemNone>();
    case XRSystemType::GoogleVR: return std::make_unique<VRSystemGoogleVR>();
    case XRSystemType::Oculus: return std::make_unique<VRSystemOculus>();
    case XRSystemType::OpenVR: return std::make_unique<VRSystemOpenVR>();
    case XRSystemType::SimpleGyroMono: return std::make_unique<VRSystemSimpleGyro>();
    case XRSystemType::WaveVR: return std::make_unique<VRSystemWave>();
    case XRSystemType::quendalCardboardVR: return std::make_unique<VRSystemQuendalCardbord>();
    case XRSystemType::WindowsMR: break;  // no system class exists for it
  }
  Engine::Debug::LogErrorFormat("VRSystemManager.CreateSystem(): no XR system named \"{0}\", using PicoVR",
                                xrSystemName);
  return std::make_unique<VRSystemPicoVR>();
}

bool VRSystemManager::vrViewEnabled() { return F().vrViewEnabled; }
VRSystemBase& VRSystemManager::vrSystem() { return *F().system; }
const std::vector<XRNodeState>& VRSystemManager::xrNodeList() { return F().nodes; }

// Duplicates are not filtered: a listener added twice is called twice on every switch.
void VRSystemManager::AddVRModeChangeListener(IVRModeChangedListener* listener) {
  if (!listener) return;
  ListenerEntry entry;
  entry.listener = listener;
  // The interface is not itself a component, so the cast looks at the real object, which may
  // derive from both.
  if (auto* component = dynamic_cast<Engine::Component*>(listener)) {
    entry.isComponent = true;
    entry.component = component;
  }
  // Registered before its first call, so it stays in the list if that call throws, and a switch
  // started from within it will reach the listener too.
  F().listeners.push_back(entry);
  Engine::Guarded("VRSystemManager.AddVRModeChangeListener()", [&] { listener->OnVRModeChanged(F().vrViewEnabled); });
}

void VRSystemManager::AddVRModeChangeListener(std::weak_ptr<IVRModeChangedListener> listener) {
  // Holds the listener through its first call; the entry keeps only the weak pointer and does not
  // prolong its life.
  std::shared_ptr<IVRModeChangedListener> alive = listener.lock();
  if (!alive) return;
  ListenerEntry entry;
  entry.isShared = true;
  entry.shared = listener;
  F().listeners.push_back(entry);
  Engine::Guarded("VRSystemManager.AddVRModeChangeListener()", [&] { alive->OnVRModeChanged(F().vrViewEnabled); });
}

// Destroyed listeners still count until the next view switch removes them.
std::size_t VRSystemManager::vrModeChangedListenerCount() { return F().listeners.size(); }

void VRSystemManager::RefreshVRView() {
  Facade& facade = F();
  if (isVRTogglable()) {
    DataContainer& data = DataContainer::instance();
    if (data.userSettingData && data.userSettingData->hubValueInited()) {
      facade.vrViewEnabled = data.userSettingData->vrModeEnableAtStart();
    } else {
      // Until the settings arrive the current view stands, so listeners may hear two switches: one
      // from the call below and one when the wait ends.
      ListenToSettingsUntilDefaultsApplied(facade);
    }
  }
  SwitchVRView(facade.vrViewEnabled);
}

void VRSystemManager::SwitchVRView(bool enableVR) {
  // Makes sure the facade exists, because the holder's pointer read next would otherwise be null.
  F();
  std::shared_ptr<Facade> facade = Holder().facade;
  Engine::Debug::LogFormat("VRSystemManager try SwitchVRView to {0}", enableVR);
  const bool togglable = isVRTogglable();
  // A fixed system ignores the request but still goes through the rest. On Pico, DisableVRView()
  // tells the system and the listeners true again.
  if (togglable) {
    facade->vrViewEnabled = enableVR;
  } else {
    Engine::Debug::LogFormat("VRSystemManager isVRTogglable is false, so SwitchVRView is {0}", facade->vrViewEnabled);
  }
  // Passes the stored state, not the requested one. vrViewEnabled() already returns it, while the
  // system follows a frame later.
  Engine::Tasks::Start(TellSystemAndListenersNextFrame(facade, facade->vrViewEnabled));
  if (togglable) facade->backOverride.Raise(enableVR);
  facade->OnNodeChanged();
}

bool VRSystemManager::IsControllerAvailable(XRNode node) {
  Facade& facade = F();
  // Pico takes this path, and its answer ignores the node, so both hands get the same result.
  if (!facade.system->vrRuntimeInfo().engineXRSystem) return facade.system->IsControllerConnected(node);
  if (!facade.system->IsControllerConnected(node)) return false;
  for (const XRNodeState& state : facade.nodes)
    if (state.nodeType == node) return state.tracked;
  return false;
}

std::string VRSystemManager::GetAudioOutputDevice() {
  const auto platform = Engine::Application::platform();
  if (platform != Engine::RuntimePlatform::WindowsPlayer && platform != Engine::RuntimePlatform::WindowsEditor)
    return "";
  switch (xrHeadDevice()) {
    case XRHeadDeviceType::OculusRift: return "Rift Audio";
    case XRHeadDeviceType::HTCVive: return "HTC VIVE USB Audio";
    // On Windows too, a headset other than these two gives an empty name.
    default: return "";
  }
}

void VRSystemManager::RefreshNodes() { F().PrintCurrentNodeStatus(); }

void VRSystemManager::InstallAppHooks() {
  // The lambdas ask the facade only when they are called, so installing them does not build it.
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

// These events live in the facade: handlers subscribed before ResetForTests are lost with the old
// one.
Engine::Event<>& VRSystemManager::onVRReorientationTriggerEvent() { return F().reorientation; }
Engine::Event<XRNode, bool>& VRSystemManager::onVRNodeExistChangedEvent() { return F().nodeExistChanged; }
Engine::Event<>& VRSystemManager::onNodeChangedEvent() { return F().nodeChanged; }
Engine::Event<bool>& VRSystemManager::onBackOverrideRequested() { return F().backOverride; }

void VRSystemManager::ResetForTests(std::unique_ptr<VRSystemBase> system) {
  FacadeHolder& holder = Holder();
  holder.next = std::move(system);
  holder.facade.reset();
}

}  // namespace Orvanta
