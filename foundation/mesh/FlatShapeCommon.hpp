#pragma once
// Steps shared by the flat shape builders (rounded quad and ring).
#include "engine/Collider.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace ZemkoLib::FlatShape {

// Each semi-axis clamped to [0, half the rectangle's side]; (0, 0) stays as it is.
inline Engine::Vector2 ClampCornerSize(Engine::Vector2 cornerSize, const Engine::Rect& target) {
  if (cornerSize.x * cornerSize.x + cornerSize.y * cornerSize.y > 0.f) {
    cornerSize.x = Engine::Math::Clamp(cornerSize.x, 0.f, target.width / 2.f);
    cornerSize.y = Engine::Math::Clamp(cornerSize.y, 0.f, target.height / 2.f);
  }
  return cornerSize;
}

// p moved towards target by at most dist, never past it.
inline Engine::Vector2 MoveTowards(Engine::Vector2 p, Engine::Vector2 target, float dist) {
  const Engine::Vector2 d = target - p;
  const float len = glm::length(d);
  if (len <= dist || len == 0.f) return target;
  return p + d / len * dist;
}

// When enabled, sets the object's box collider to (size.x, size.y, its current depth); the
// collider is looked up on the owner's object while none is held.
inline void ApplyColliderSize(const Engine::Component& owner, Engine::Ref<Engine::BoxCollider>& collider,
                              bool enabled, Engine::Vector2 size) {
  if (!enabled) return;
  if (!collider) collider = owner.GetComponent<Engine::BoxCollider>();
  if (Engine::BoxCollider* box = collider.Get()) box->size = Engine::Vector3(size.x, size.y, box->size.z);
}

}  // namespace ZemkoLib::FlatShape
