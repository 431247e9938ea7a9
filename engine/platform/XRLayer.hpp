#pragma once
// Stand-in for the engine's XR layer: the tracked nodes (eyes, head, hands) with their node-added,
// node-removed, tracking-acquired and tracking-lost events, the loaded XR device and whether XR
// rendering is on, the tracking space, recentring, and the names of the connected joysticks.
// Linux has no headset, so a script (a test, a developer tool) adds and removes nodes and
// joysticks; the state belongs to the engine runtime, so every test host starts without any.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Math.hpp"

namespace Engine::XR {

enum class XRNode {
  LeftEye = 0, RightEye = 1, CenterEye = 2, Head = 3, LeftHand = 4, RightHand = 5, GameController = 6,
  TrackingReference = 7, HardwareTracker = 8
};
const char* XRNodeName(XRNode node);

// One tracked node as the layer reports it.
struct XRNodeState {
  XRNode nodeType = XRNode::Head;
  bool tracked = false;
  std::uint64_t uniqueID = 0;
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
};

enum class TrackingSpaceType { Stationary = 0, RoomScale = 1 };

class XRLayer {
 public:
  static Event<const XRNodeState&>& nodeAdded();
  static Event<const XRNodeState&>& nodeRemoved();
  static Event<const XRNodeState&>& trackingAcquired();
  static Event<const XRNodeState&>& trackingLost();

  // The nodes that exist now, in order of addition.
  static const std::vector<XRNodeState>& nodes();

  static void SetTrackingSpaceType(TrackingSpaceType type);
  static TrackingSpaceType trackingSpaceType();
  static void SetPositionalTrackingEnabled(bool enabled);
  static bool positionalTrackingEnabled();

  // XR rendering on or off, and the device loaded for it (the profile's XR device model names the
  // headset; the loaded device is the empty name until one is loaded).
  static bool enabled();
  static void SetEnabled(bool enabled);
  static std::string model();
  static const std::string& loadedDeviceName();
  static void LoadDeviceByName(const std::string& deviceName);
  // Recentres head tracking; counted so that a script can see it.
  static void Recenter();
  static int recenterCount();

  static std::vector<std::string> GetJoystickNames();

  // ---- the script's side ----
  // Adds a node (raises nodeAdded); a node of a kind that exists already replaces it.
  static void AddNode(const XRNodeState& state);
  // Removes every node of the kind (raises nodeRemoved once per node).
  static void RemoveNode(XRNode node);
  // Tracking of an existing node acquired or lost (raises trackingAcquired or trackingLost).
  static void SetNodeTracked(XRNode node, bool tracked);
  static void SetJoystickNames(std::vector<std::string> names);
};

}  // namespace Engine::XR
