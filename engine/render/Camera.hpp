#pragma once
// Cameras are data: where the view comes from (the object's transform: looking along its forward,
// +z, with its up), the projection and how the target is cleared. The renderer draws the enabled
// cameras in order of depth.
#include "engine/ComponentRegistry.hpp"
#include "engine/Math.hpp"

namespace Engine {

enum class CameraClearFlags { SolidColor = 0, Depth = 1, Nothing = 2 };
// Which eyes a camera draws when the renderer shows the stereo (VR) view: both side by side, or one
// of them (a mono camera draws once as the left eye in the stereo view).
enum class StereoTargetEye { Both = 0, Left = 1, Right = 2, None = 3 };

class Camera : public Registered<Camera> {
 public:
  float fieldOfView = 60.f;   // vertical, degrees
  float aspect = 0.f;         // width / height; 0 or less: the viewport's
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  Color backgroundColor{0.f, 0.f, 0.f, 1.f};
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  float depth = 0.f;          // lower depths draw first
  StereoTargetEye stereoTargetEye = StereoTargetEye::Both;
  float stereoSeparation = 0.064f;  // distance between the eyes, metres
  Rect rect{0.f, 0.f, 1.f, 1.f};   // the part of the target (of each eye's half) this camera draws to

  // The camera with the lowest depth that is enabled (the view the head sees), or null.
  static Camera* main();

  // Left-handed perspective: view space +z into the screen, to clip space.
  Matrix4x4 ProjectionMatrix(float viewportAspect) const;
  // World to view space for an eye: 0 left, 1 right (shifted by half the separation), -1 the centre.
  Matrix4x4 WorldToCameraMatrix(int eye = -1) const;
};

}  // namespace Engine
