/*
 * Keeps the list of devices whose rays are on one target and turns their calls into events. RayIn
 * and RayOut maintain the list and the latest device, and RayStay answers to that device alone.
 */
#include "xr/input/RayInputReaction.hpp"

#include <algorithm>

#include "engine/Log.hpp"
#include "engine/ui/Canvas.hpp"

namespace Orvanta {

void RayInputReaction::OnEnable() {
  isAlive_ = true;
  activeRaySet_.clear();
  lasyRayDeviceId_ = kNoInputDevice;
}

void RayInputReaction::OnDisable() {
  isAlive_ = false;
  activeRaySet_.clear();
  lasyRayDeviceId_ = kNoInputDevice;
}

void RayInputReaction::OnDestroy() { isAlive_ = false; }

void RayInputReaction::OnStart() {
  InputReaction::OnStart();
  if (highPriority && lowPriority)
    Engine::Debug::LogErrorFormat("RayInputReaction.OnStart() this object have both high and low priority. name={0}",
                                  gameObject()->name);
  if (!autoSetSurfaceSorting) return;
  // Surfaces here are canvases (a mesh surface sets its sorting directly).
  if (auto* canvas = gameObject()->GetComponentInParent<Engine::Canvas>()) {
    SurfaceSortingLayer = canvas->sortingLayer;
    surfaceSortingOrder = canvas->sortingOrder;
  }
}

void RayInputReaction::RayIn(int deviceId) {
  // Erasing first keeps one entry per device and moves a repeated one to the end: with 1, 2 in the
  // list, 1 entering again gives 2, 1.
  std::erase(activeRaySet_, deviceId);
  activeRaySet_.push_back(deviceId);
  onRayInEvent.Raise();
  lasyRayDeviceId_ = deviceId;
}

void RayInputReaction::RayOut(int deviceId) {
  std::erase(activeRaySet_, deviceId);
  // With devices 1 and 2 on the target, 2 leaving raises nothing and makes 1 the latest again.
  if (activeRaySet_.empty()) {
    onRayUpEvent.Raise();
    onRayOutEvent.Raise();
  }
  lasyRayDeviceId_ = activeRaySet_.empty() ? kNoInputDevice : activeRaySet_.back();
}

void RayInputReaction::RayStay(int deviceId, const Engine::Vector3& localPoint) {
  if (!activeRaySet_.empty() && deviceId == lasyRayDeviceId_) onRayStayEvent.Raise(localPoint);
}

}  // namespace Orvanta
