#pragma once
// Three small placement components of elements and buttons: SimpleLookAtUser turns an object to
// face the user, RotateThroughPointer tilts a button toward the pointer, PositionDriver holds an
// object at sphere coordinates around the scene centre.
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"

namespace Orvanta {

class SimpleLookAtUser : public Engine::Component {
 public:
  bool lockXRotation = false;        // stays upright (no pitch)
  bool alwaysUpdateLooking = false;  // looks again every 5 frames when the user or the object moved

  // Turns the object so that its forward axis points from the user centre to the object. A user
  // centre at the object's own position leaves the rotation as it is.
  void LookAtUser();
  // The user centre or the object's position changed since the last turn.
  bool NeedRefresh() const;

  const Engine::Vector3& userCenter() const { return userCenter_; }
  const Engine::Vector3& myPosition() const { return myPosition_; }

  void OnStart() override { LookAtUser(); }
  void OnEnable() override;
  void OnDisable() override;

 private:
  static Engine::Task LookOnceTask(Engine::Ref<SimpleLookAtUser> self);
  static Engine::Task KeepLookingTask(Engine::Ref<SimpleLookAtUser> self);
  Engine::Vector3 userCenter_{0, 0, 0};
  Engine::Vector3 myPosition_{0, 0, 0};
};

class RotateThroughPointer : public Engine::Component {
 public:
  float MAX_ANGLE = 10.f;     // degrees at MAX_DISTANCE from the centre
  float MAX_DISTANCE = 0.4f;  // metres
  float speed = 0.4f;         // interpolation factor per frame
  Engine::Quaternion targetQuaternion = Engine::Math::Identity();

  // interactPos: the ray's hit point in the local space of the ray reaction's object.
  void ApplyRotate(const Engine::Vector3& interactPos);
  void Revert() { targetQuaternion = Engine::Math::Identity(); }
  float DistanceToAngle(float targetDistance) const;

  void OnFrame() override;
};

class PositionDriver : public Engine::Component {
 public:
  Engine::Vector2 sphereCoord{0, 0};  // longitude, latitude in degrees
  float distance = 0;

  void OnCreate() override { targetTransform_ = transform(); }
  void OnFrame() override;

 private:
  Engine::TransformRef<> targetTransform_;
};

}  // namespace Orvanta
