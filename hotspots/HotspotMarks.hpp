#pragma once
// The passive hotspot kinds, each in both families: a text box, an image box and an audio mark.
// Text and image boxes carry an optional audio point that plays exactly while their content is
// open; the audio mark plays its sound at its point and pulses its icon with the sound's strength.
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "hotspots/HotspotFamilies.hpp"

namespace Orvanta {

class AudioPointController;
class ImageBoxMeshSimple;
class ImageBoxUIView;
class InteractiveMeshButton;
class TextBoxMeshPanel;
class TextBoxUIView;

// ---- text boxes ------------------------------------------------------------------------------

class Hotspot_TextBoxMesh : public HotspotElementMeshBase {
 public:
  const Engine::Prefab* textBoxTemplate = nullptr;
  const Engine::Prefab* closeButtonTemplate = nullptr;
  const Engine::Prefab* audioPointTemplate = nullptr;
  Engine::Ref<TextBoxMeshPanel> textBox;
  Engine::Ref<InteractiveMeshButton> closeButton;
  Engine::Ref<AudioPointController> audioPoint;

  void Load_Step_Immediate() override;
  Engine::Task Load_Step_Async() override;
  void Unload() override;
  void ActivateContent(bool show, bool immediate) override;

  void Load_Step_Immediate_TextBox();
  void Load_Step_Immediate_CloseButton();
  void Unload_TextBox();

 private:
  Engine::Task LoadContentTask();
};

class Hotspot_TextBoxUI : public HotspotElementUIBase {
 public:
  const Engine::Prefab* textBoxUITemplate = nullptr;
  const Engine::Prefab* audioPointTemplate = nullptr;
  Engine::Ref<TextBoxUIView> textBoxUI;
  Engine::Ref<AudioPointController> audioPoint;

  void Load_Step_Immediate() override;
  Engine::Task Load_Step_Async() override;
  void Unload() override;
  void ActivateContent(bool show, bool immediate) override;

  void Load_Step_Immediate_TextBox();
  void Load_Step_Immediate_AudioPoint();
  void Unload_TextBox();
  void Unload_AudioPoint();

 private:
  Engine::Task LoadContentTask();
};

// ---- image boxes -----------------------------------------------------------------------------

class Hotspot_ImageBoxMesh : public HotspotElementMeshBase {
 public:
  const Engine::Prefab* imageBoxTemplate = nullptr;
  const Engine::Prefab* closeButtonTemplate = nullptr;
  const Engine::Prefab* audioPointTemplate = nullptr;
  Engine::Ref<ImageBoxMeshSimple> imageBox;
  Engine::Ref<InteractiveMeshButton> closeButton;
  Engine::Ref<AudioPointController> audioPoint;

  void Load_Step_Immediate() override;
  Engine::Task Load_Step_Async() override;
  void Unload() override;
  void ActivateContent(bool show, bool immediate) override;

  void Load_Step_Immediate_ImageBox();
  void Load_Step_Immediate_CloseButton();
  void ResetCloseButtonPosition();
  Engine::Task Load_Step_Async_ContentImage();
  void Unload_ImageBox();

 private:
  Engine::Task LoadContentTask();
};

class Hotspot_ImageBoxUI : public HotspotElementUIBase {
 public:
  const Engine::Prefab* imageBoxUITemplate = nullptr;
  const Engine::Prefab* audioPointTemplate = nullptr;
  Engine::Ref<ImageBoxUIView> imageBoxUI;
  Engine::Ref<AudioPointController> audioPoint;

  void Load_Step_Immediate() override;
  Engine::Task Load_Step_Async() override;
  void Unload() override;
  void ActivateContent(bool show, bool immediate) override;

  void Load_Step_Immediate_ImageBox();
  void Load_Step_Immediate_AudioPoint();
  Engine::Task Load_Step_Async_ContentImage();
  void Unload_ImageBox();
  void Unload_AudioPoint();

 private:
  Engine::Task LoadContentTask();
};

// ---- audio marks -----------------------------------------------------------------------------

class Hotspot_AudioMarkMesh : public HotspotElementMeshBase {
 public:
  static constexpr float minScale = 1.0f;
  static constexpr float maxScale = 1.5f;

  const Engine::Prefab* audioPointTemplate = nullptr;
  Engine::Ref<AudioPointController> audioPoint;
  float currentScale = 1.f;
  float targetScale = 1.f;

  void Load_Step_Immediate() override;
  Engine::Task Load_Step_Async() override;
  void Unload() override;
  void SetExtraHotspotData(const HotspotData& hotspotModel) override;
  void ActivateContent(bool show, bool immediate) override;
  void OnFeatureTrigger() override;

  // One frame of the pulse with the sound's strength (what each frame runs while it plays).
  void UpdatePulse(float strength);
  void OnFrame() override;

 private:
  Engine::Task LoadContentTask();
};

class Hotspot_AudioMarkUI : public HotspotElementUIBase {
 public:
  static constexpr float minScale = 1.0f;
  static constexpr float maxScale = 1.5f;

  const Engine::Prefab* audioPointTemplate = nullptr;
  Engine::Ref<AudioPointController> audioPoint;
  float targetScale = 1.f;

  void Load_Step_Immediate() override;
  Engine::Task Load_Step_Async() override;
  void Unload() override;
  void SetExtraHotspotData(const HotspotData& hotspotModel) override;
  void ActivateContent(bool show, bool immediate) override;
  void OnFeatureTrigger() override;

  void Load_Step_Immediate_AudioPoint();
  void Unload_AudioPoint();
  void UpdatePulse(float strength);
  void OnFrame() override;

 private:
  Engine::Task LoadContentTask();
};

// The pulse's target scale for a strength: 1 at 0 or less, 1.5 at 4 or more, linear between.
float AudioMarkTargetScale(float strength);
// A step of the pulse: 30 % of the way from current to target (per frame, not per second).
inline float AudioMarkStep(float current, float target) { return current + (target - current) * 0.3f; }

}  // namespace Orvanta
