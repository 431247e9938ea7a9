#pragma once
// Sets up the material of a stereo medium for the plug-in's stereo shader: the eye mode, the
// packing (left-right or top-bottom) and, late in each frame, the camera's position and view
// matrix. Some devices deliver the plug-in's frames upside down; a one-off test with a short clip
// finds out (the result is shared by the whole process) and the packing is written again then.
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/platform/MediaPlayerPlugin.hpp"
#include "content/MediaQualityType.hpp"
#include "scenes/MediaRenderer.hpp"

namespace Orvanta {

class PluginStereoMaterialSetter : public Engine::Component {
 public:
  inline static bool flipTextureTested = false;
  inline static bool flipY = false;
  // A flip test that does not finish in this time ends and counts as "no flip".
  inline static float flipTestTimeoutSeconds = 5.f;

  Engine::Ref<MediaRenderer> stereoMeshRenderer;
  Engine::Ref<Engine::Platform::MediaPlayerPlugin> testMediaPlayer;
  Engine::Platform::StereoEye forceEyeMode = Engine::Platform::StereoEye::Both;
  Engine::Platform::StereoPacking targetPacking = Engine::Platform::StereoPacking::TopBottom;

  void SetMeshRenderer(MediaRenderer* renderer) { stereoMeshRenderer = renderer; }
  void SetupStereo(MediaStereoType stereoType);
  bool FlipTopDown() const;
  void SetTextureFlip();
  // Writes the camera's world position ("_cameraPosition", w = 0) and the transpose of its
  // world-to-camera matrix ("_ViewMatrix") into the material.
  static void SetupMaterial(Engine::MaterialProperties& material, const Engine::Transform* camera);

  static void ResetForTests() {
    flipTextureTested = false;
    flipY = false;
  }

  void OnLateFrame() override;

 private:
  Engine::Task TestTextureFlip();
};

}  // namespace Orvanta
