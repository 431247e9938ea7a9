/*
 * Selects the main camera and computes projection and view matrices afresh from the camera's
 * fields and transform on each call.
 */
#include "engine/render/Camera.hpp"

#include <algorithm>

namespace Engine {

Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : ComponentRegistry<Camera>::items()) {
    if (c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
    // The comparison is strict, so among equal depths the first in the registry wins.
    if (!best || c->depth < best->depth) best = c;
  }
  return best;
}

Matrix4x4 Camera::ProjectionMatrix(float viewportAspect) const {
  const float a = aspect > 0.f ? aspect : (viewportAspect > 0.f ? viewportAspect : 1.f);
  // Ensures 0 < n < f; equal planes would divide by zero in the projection.
  const float n = std::max(nearClipPlane, 1e-4f);
  const float f = std::max(farClipPlane, n * 1.001f);
  return glm::perspectiveLH_NO(fieldOfView * Math::Deg2Rad, a, n, f);
}

Matrix4x4 Camera::WorldToCameraMatrix(int eye) const {
  const Transform* t = transform();
  // Rigid view: position and rotation only (a scaled camera object does not scale the view).
  Matrix4x4 m = glm::mat4_cast(t->rotation());
  Vector3 pos = t->position();
  // With the default separation of 0.064 each eye moves 0.032 along the camera's right axis.
  if (eye == 0 || eye == 1) pos += t->right() * (eye == 0 ? -0.5f : 0.5f) * stereoSeparation;
  m[3] = Vector4(pos, 1.f);
  return glm::inverse(m);
}

}  // namespace Engine
