#pragma once
// The screen as an input source (phones without a headset view, and wherever a mouse is present):
// the mouse, or the first touch, becomes a ray through the event camera and drives the same ray
// targets as the gaze and controller rays (ray in and out, press, release, click), with a drag
// threshold that separates a tap from a drag. Beside that the device sends raw screen events to
// RawScreenInputReaction components: a click with its screen position, and a drag with its
// per-frame movement.
//
// Screen points are pixels with the origin at the lower left (the engine's Input space). The click
// threshold is a physical length (thresholdInch) times the screen's dpi; a dpi of 0 or unknown
// counts as 96, so taps and drags still work on a device that reports none. While the mouse acts
// as a touch (Input::SetMouseAsTouch, the no-VR phone profile) it is read as a finger.
#include <functional>
#include <map>

#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/physics/Ray.hpp"
#include "xr/input/RayInput.hpp"

namespace Orvanta {

// The screen's dots per inch: the device's, or 96 when it reports none.
float ScreenDpi();

// The UI's pointer settings: the current event system is the last one enabled. Its drag threshold
// is what the raw screen events use (20 pixels while there is none).
class UIEventSystem : public Engine::Component {
 public:
  int pixelDragThreshold = 10;

  static UIEventSystem* current();
  void OnEnable() override;
  void OnDisable() override;
};

// Sets the event system on its object to a drag threshold given as a physical length.
class EventSystemThresholdSetter : public Engine::Component {
 public:
  float thresholdInch = 0.06f;
  void OnStart() override;
};

class RawScreenInputReaction : public InputReaction {
 public:
  Engine::Event<Engine::Vector2> onRawClickEvent;  // screen position of the click
  Engine::Event<Engine::Vector2> onRawDragEvent;   // movement since the previous frame, pixels

  void RawClick(Engine::Vector2 position) { onRawClickEvent.Raise(position); }
  void RawDrag(Engine::Vector2 delta) { onRawDragEvent.Raise(delta); }
  void AutoBind(Engine::GameObject* source) override;
};

class ScreenInputDevice : public InputDevice,
                          public IInputSource<RayInputReaction>,
                          public IInputSource<RawScreenInputReaction> {
 public:
  // The one device (the last created).
  static ScreenInputDevice* instance();

  bool enableTouch = true;
  bool enableMouse = true;
  float thresholdInch = 0.15f;
  float pixelDragThreshold = 15.f;  // thresholdInch x dpi, computed at creation
  float rayLength = 100.f;
  int includedLayers = Engine::Physics::DefaultRaycastLayers;
  bool showDebugRay = false;

  void OnCreate() override;
  void OnFrame() override;

  // The camera whose screen points become rays: its transform (looking along +z) and vertical
  // field of view in degrees.
  void SwitchEventCamera(Engine::Transform* camera, float verticalFovDegrees);
  // Replaces the camera's ray through a screen point (for a camera with a projection of its own).
  void SetScreenPointToRay(std::function<Engine::Ray(Engine::Vector2)> screenPointToRay) {
    screenPointToRay_ = std::move(screenPointToRay);
  }
  Engine::Ray ScreenPointToRay(Engine::Vector2 point) const;

  // Edge bands as fractions of the screen's width (left and right) and height (top and bottom).
  void SetScreenEdge(float widthPaddingPercent, float heightPaddingPercent);
  // Inside the screen and strictly inside the centre area.
  bool IsPointAtScreenArea(Engine::Vector2 point) const;
  bool IsPointOverInteractableUI(Engine::Vector2 point) const;
  Engine::Vector2 minCenterAreaPoint() const { return minCenterAreaPoint_; }
  Engine::Vector2 maxCenterAreaPoint() const { return maxCenterAreaPoint_; }

  bool IsInputDown() const;
  bool IsInputUp() const;
  bool IsInputHold() const;
  Engine::Vector2 GetInputPosition() const;

  void BindReaction(RayInputReaction* target) override;
  void UnbindReaction(RayInputReaction* target) override;
  void BindReaction(RawScreenInputReaction* receiver) override { bindedRawScreenInputReaction_.Add(receiver); }
  void UnbindReaction(RawScreenInputReaction* receiver) override { bindedRawScreenInputReaction_.Remove(receiver); }
  void RefreshAllReaction() override;
  void ClearAllReaction() override;

  const RayTargetSet& bindedRayReaction() const { return bindedRayReaction_; }
  const RayTargetSet& pointerCurrentReaction() const { return pointerCurrentReaction_; }

 private:
  bool mousePresent() const;
  void MouseRayStep();
  void TouchRayStep();
  void RawScreenStep(InputStatus status, Engine::Vector2 position);
  float RawDragThreshold() const;

  Engine::TransformRef<> attachedCamera_;
  float cameraFov_ = 60.f;
  std::function<Engine::Ray(Engine::Vector2)> screenPointToRay_;

  RayTargetSet bindedRayReaction_;
  ReactionSet<RawScreenInputReaction> bindedRawScreenInputReaction_;
  RayTargetSet activeReaction_, rawInputReactionTest_, pointerCurrentReaction_;
  float pointerDownDistance_ = 0;
  Engine::Vector2 lastPointerPosition_{0, 0};
  std::map<int, RayTargetSet> touchDict_;
  std::map<int, float> touchDistanceDict_;
  bool screenEdgeChanged_ = false;
  Engine::Vector2 minCenterAreaPoint_{0, 0}, maxCenterAreaPoint_{0, 0};
  float rawInputMovedDistance_ = 0;
  Engine::Vector2 rawInputLastPosition_{0, 0};
  bool rawInputOnUISelectable_ = false;
};

}  // namespace Orvanta
