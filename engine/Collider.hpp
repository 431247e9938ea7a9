#pragma once
// Colliders: the shapes pointer rays and triggers test against, in the object's local space.
#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace Engine {

// A box given by its centre and size in the object's local units.
class BoxCollider : public Component {
 public:
  Vector3 center{0, 0, 0};
  Vector3 size{1, 1, 1};
  bool isTrigger = false;
};

}  // namespace Engine
