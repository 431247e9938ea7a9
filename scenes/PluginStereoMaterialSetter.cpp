/*
 * Writes eye mode and packing into the renderer's material on SetupStereo and refreshes the camera
 * values in OnLateFrame. The flip result lives in static flags: while it is unknown, SetupStereo
 * starts a task that watches the test player frame by frame, and once it is known, later calls use
 * it directly.
 */
#include "scenes/PluginStereoMaterialSetter.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "scenes/RigQueries.hpp"
#include "xr/VRSystemManager.hpp"

namespace Orvanta {

using Engine::Debug;
using Engine::Platform::MediaPlayerPlugin;
using Engine::Platform::StereoPacking;

void PluginStereoMaterialSetter::SetupStereo(MediaStereoType stereoType) {
  // Without a VR system no test is needed, because FlipTopDown then returns false whatever flipY
  // holds.
  if (VRSystemManager::xrSystem() == XRSystemType::NoneVR) flipTextureTested = true;
  targetPacking = stereoType == MediaStereoType::leftRight ? StereoPacking::LeftRight : StereoPacking::TopBottom;
  if (auto* r = stereoMeshRenderer.Get(); r && r->sharedMaterial) {
    MediaPlayerPlugin::SetupStereoEyeModeMaterial(*r->sharedMaterial, forceEyeMode);
    MediaPlayerPlugin::SetupStereoMaterial(*r->sharedMaterial, targetPacking, false);
  } else {
    // The method goes on after this error: the flip test does not need the renderer, its result
    // serves other instances, and SetTextureFlip checks the renderer again.
    Debug::LogError("PluginStereoMaterialSetter.SetupStereo(): stereoMeshRenderer is null");
  }
  if (flipTextureTested)
    SetTextureFlip();
  else
    StartTask(TestTextureFlip());
}

bool PluginStereoMaterialSetter::FlipTopDown() const {
  return VRSystemManager::xrSystem() != XRSystemType::NoneVR && flipY;
}

void PluginStereoMaterialSetter::SetTextureFlip() {
  // Turning a top-bottom frame upside down swaps the halves of the two eyes; left-right halves
  // keep their sides.
  if (targetPacking != StereoPacking::TopBottom || !FlipTopDown()) return;
  auto* r = stereoMeshRenderer.Get();
  if (!r || !r->sharedMaterial) {
    Debug::LogError("PluginStereoMaterialSetter.SetTextureFlip(): stereoMeshRenderer is null");
    return;
  }
  MediaPlayerPlugin::SetupStereoMaterial(*r->sharedMaterial, targetPacking, false);
}

Engine::Task PluginStereoMaterialSetter::TestTextureFlip() {
  Debug::Log("PluginStereoMaterialSetter.TestTextureFlip() start");
  if (auto* tp = testMediaPlayer.Get()) tp->Play();
  co_await Engine::NextFrame();
  co_await Engine::NextFrame();
  // The clock starts after the two frames above, so they do not count: a start at 12.0 s with the
  // default limit ends at 17.0 s.
  const double deadline = Engine::Time::realtimeSinceStartup() + flipTestTimeoutSeconds;
  while (!flipTextureTested) {
    // Fetched anew on each pass, because the player may be destroyed while the task waits for a
    // frame.
    auto* tp = testMediaPlayer.Get();
    if (!tp || tp->IsFinished() || Engine::Time::realtimeSinceStartup() >= deadline) {
      // No test clip, its end, or a test that cannot finish: the result stands as it is.
      Debug::Log(Engine::Format("PluginStereoMaterialSetter.TestTextureFlip() test finished, result={0}", flipY));
      flipTextureTested = true;
      co_return;
    }
    // The flip answer counts only once a texture exists. An answer equal to flipY does not end the
    // test; polling goes on until the clip ends or time runs out, and flipY stays.
    if (tp->GetTexture() && tp->RequiresVerticalFlip() != flipY) {
      // Stored before SetTextureFlip, which reads it through FlipTopDown.
      flipY = tp->RequiresVerticalFlip();
      SetTextureFlip();
      Debug::Log(Engine::Format("PluginStereoMaterialSetter.TestTextureFlip() flip changed to {0}", flipY));
      flipTextureTested = true;
    }
    co_await Engine::NextFrame();
  }
}

void PluginStereoMaterialSetter::SetupMaterial(Engine::MaterialProperties& material, const Engine::Transform* camera) {
  // Without a camera the material keeps its last values.
  if (!camera) return;
  Engine::Vector3 p = camera->position();
  material.SetVector("_cameraPosition", Engine::Vector4(p, 0.f));
  material.SetMatrix("_ViewMatrix", glm::transpose(camera->worldToLocalMatrix()));
}

void PluginStereoMaterialSetter::OnLateFrame() {
  auto* r = stereoMeshRenderer.Get();
  if (!r || !r->sharedMaterial) return;
  // The camera is looked up every frame, since the active one can change.
  SetupMaterial(*r->sharedMaterial, ActiveCameraTransform());
}

}  // namespace Orvanta
