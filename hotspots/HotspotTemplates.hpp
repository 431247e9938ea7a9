#pragma once
// The templates of the hotspot kinds of both families, and the type keys they answer in the
// interaction engine's table. Which family a key gets is decided here (editor data):
//
//   "textBox"  -> Hotspot_TextBoxUI     (canvas: wrapped UI text, the record's colour theme)
//   "imageBox" -> Hotspot_ImageBoxMesh  (mesh: the picture takes its own aspect, a 3D close button)
//   "audio"    -> Hotspot_AudioMarkMesh (mesh: the 3D icon pulses with the sound)
//
// The other family's template of each kind is registered too (under its class name), so a table
// can be switched per key. The family skeletons are shared with the hotspot kinds of other modules.
#include "engine/Object.hpp"

namespace Orvanta {

class HotspotElementMeshBase;
class HotspotElementUIBase;
class MIDefineObject;

struct HotspotTemplates {
  static constexpr const char* kTextBoxMesh = "Hotspot_TextBoxMesh";
  static constexpr const char* kTextBoxUI = "Hotspot_TextBoxUI";
  static constexpr const char* kImageBoxMesh = "Hotspot_ImageBoxMesh";
  static constexpr const char* kImageBoxUI = "Hotspot_ImageBoxUI";
  static constexpr const char* kAudioMarkMesh = "Hotspot_AudioMarkMesh";
  static constexpr const char* kAudioMarkUI = "Hotspot_AudioMarkUI";
  static constexpr const char* kAudioPoint = "MediaInteractive_BasicElement_AudioPoint";

  // Adds this module's type keys to every runtime's default table (once per process).
  static void Install();
  // Adds them to one table.
  static void AddTo(MIDefineObject& table);

  static const Engine::Prefab* TextBoxMesh();
  static const Engine::Prefab* TextBoxUI();
  static const Engine::Prefab* ImageBoxMesh();
  static const Engine::Prefab* ImageBoxUI();
  static const Engine::Prefab* AudioMarkMesh();
  static const Engine::Prefab* AudioMarkUI();
  // The hotspots' audio point: a 3D sound source.
  static const Engine::Prefab* AudioPoint();

  // The mesh family's skeleton under a root that carries the hotspot: the root turns to the user;
  // its container holds a marker area and a content area, switched by a HotspotMeshOnOffAnimation
  // on the root when withSwitcher is set; the marker is the engine's mesh button with its label.
  static void SetUpMeshHotspot(Engine::GameObject* root, HotspotElementMeshBase& hotspot, bool withSwitcher);
  // The canvas family's skeleton: a world canvas under the root (one canvas pixel is
  // ContentBoxTemplates::CanvasMetresPerPixel()) is the container; the marker is the engine's
  // canvas trigger view; a HotspotOnOffAnimation on the root when withSwitcher is set.
  static void SetUpCanvasHotspot(Engine::GameObject* root, HotspotElementUIBase& hotspot, bool withSwitcher);
};

}  // namespace Orvanta
