/*
 * Stores the XR state in a service of the current runtime and hands it out through static calls.
 * The tracking space, enabled flag, device name and joystick setters just store their value, with
 * no event. The node calls also raise events, after the list has been updated, so a handler that
 * reads nodes() sees the result of the change.
 */
#include "engine/platform/XRLayer.hpp"

#include <algorithm>
#include <utility>

#include "engine/Application.hpp"
#include "engine/Runtime.hpp"

namespace Engine::XR {

namespace {

struct State {
  Event<const XRNodeState&> added, removed, acquired, lost;
  std::vector<XRNodeState> nodes;
  TrackingSpaceType space = TrackingSpaceType::Stationary;
  bool positional = true;
  bool enabled = false;
  std::string loadedDevice;
  int recenters = 0;
  std::vector<std::string> joysticks;
};

State& S() { return Runtime::Current().Service<State>(ServiceStage::Engine); }

}  // namespace

const char* XRNodeName(XRNode node) {
  switch (node) {
    case XRNode::LeftEye: return "LeftEye";
    case XRNode::RightEye: return "RightEye";
    case XRNode::CenterEye: return "CenterEye";
    case XRNode::Head: return "Head";
    case XRNode::LeftHand: return "LeftHand";
    case XRNode::RightHand: return "RightHand";
    case XRNode::GameController: return "GameController";
    case XRNode::TrackingReference: return "TrackingReference";
    case XRNode::HardwareTracker: return "HardwareTracker";
  }
  // Reached only by a value cast to XRNode from outside the enumerators.
  return "Unknown";
}

Event<const XRNodeState&>& XRLayer::nodeAdded() { return S().added; }
Event<const XRNodeState&>& XRLayer::nodeRemoved() { return S().removed; }
Event<const XRNodeState&>& XRLayer::trackingAcquired() { return S().acquired; }
Event<const XRNodeState&>& XRLayer::trackingLost() { return S().lost; }
// Refers to the live list: adding or removing a node while iterating over it invalidates the
// iteration.
const std::vector<XRNodeState>& XRLayer::nodes() { return S().nodes; }

void XRLayer::SetTrackingSpaceType(TrackingSpaceType type) { S().space = type; }
TrackingSpaceType XRLayer::trackingSpaceType() { return S().space; }
void XRLayer::SetPositionalTrackingEnabled(bool enabled) { S().positional = enabled; }
bool XRLayer::positionalTrackingEnabled() { return S().positional; }

bool XRLayer::enabled() { return S().enabled; }
void XRLayer::SetEnabled(bool enabled) { S().enabled = enabled; }
// Comes from the application profile, so LoadDeviceByName does not affect it.
std::string XRLayer::model() { return Application::profile().xrDeviceModel; }
const std::string& XRLayer::loadedDeviceName() { return S().loadedDevice; }
void XRLayer::LoadDeviceByName(const std::string& deviceName) { S().loadedDevice = deviceName; }
void XRLayer::Recenter() { ++S().recenters; }
int XRLayer::recenterCount() { return S().recenters; }

std::vector<std::string> XRLayer::GetJoystickNames() { return S().joysticks; }
void XRLayer::SetJoystickNames(std::vector<std::string> names) { S().joysticks = std::move(names); }

void XRLayer::AddNode(const XRNodeState& state) {
  State& s = S();
  // Keeps at most one node per kind. The replaced node goes without a removed event, and its
  // successor moves to the end of the list.
  std::erase_if(s.nodes, [&](const XRNodeState& n) { return n.nodeType == state.nodeType; });
  s.nodes.push_back(state);
  s.added.Raise(state);
}

void XRLayer::RemoveNode(XRNode node) {
  State& s = S();
  // Removed nodes are copied out and announced after the erase, so handlers may change the list.
  // With no match, nothing is raised.
  std::vector<XRNodeState> gone;
  std::erase_if(s.nodes, [&](const XRNodeState& n) {
    if (n.nodeType != node) return false;
    gone.push_back(n);
    return true;
  });
  for (const XRNodeState& n : gone) s.removed.Raise(n);
}

// Raises the event even when the flag already had this value; a kind that is not in the list is
// ignored.
void XRLayer::SetNodeTracked(XRNode node, bool tracked) {
  State& s = S();
  for (XRNodeState& n : s.nodes) {
    if (n.nodeType != node) continue;
    n.tracked = tracked;
    const XRNodeState copy = n;  // a handler may change the list
    (tracked ? s.acquired : s.lost).Raise(copy);
    // Leaves at once, because a handler that changed the list may have invalidated the loop's
    // iterators.
    return;
  }
}

}  // namespace Engine::XR
