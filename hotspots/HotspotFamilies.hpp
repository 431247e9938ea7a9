#pragma once
// The two families every hotspot kind derives from. Both build the marker (an icon that opens the
// content, with its label), load the icon's picture, add an enlarged invisible cursor area when
// the feature option asks for one, and drive a content switch that animates between marker and
// content:
//
//   - HotspotElementMeshBase: world-space meshes; the marker is a 3D push button with a text-mesh
//     label below it; HotspotMeshOnOffAnimation shrinks the marker back and grows the content.
//   - HotspotElementUIBase: a world canvas; the marker is a canvas trigger view with its own
//     label; HotspotOnOffAnimation scales and fades between icon and content box.
//
// The icon's picture and the cursor area belong to the element's current use: an answer that
// arrives after Unload (or a reuse) is dropped.
#include <optional>
#include <string>
#include <vector>

#include "content/ContentModels.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "foundation/util/SimpleSwitchAnimationBase.hpp"
#include "hotspots/HotspotElementBase.hpp"

namespace Engine {
class Canvas;
class CanvasGroup;
class RectTransform;
}  // namespace Engine

namespace Orvanta {

class InteractiveMeshButton;
class InteractiveTriggerBase;
class InteractiveTriggerEmpty;
class InteractiveTriggerUIView;
class LabelTextMesh;

// ---- content switches ------------------------------------------------------------------------

class HotspotMeshOnOffAnimation : public ZemkoLib::SimpleSwitchAnimationBase {
 public:
  // Marker parts off while open, content parts off while closed.
  bool optimizeObjectActive = true;

  void AddMarkerTransform(Engine::Transform* t) { Add(markerAreaTransforms_, t); }
  void RemoveMarkerTransform(Engine::Transform* t) { Remove(markerAreaTransforms_, t); }
  void AddContentTransform(Engine::Transform* t) { Add(contentAreaTransforms_, t); }
  void RemoveContentTransform(Engine::Transform* t) { Remove(contentAreaTransforms_, t); }
  void AddLookAtUserTransform(Engine::Transform* t) { Add(lookAtUserTransforms_, t); }
  void RemoveLookAtUserTransform(Engine::Transform* t) { Remove(lookAtUserTransforms_, t); }
  void ClearTransforms();

  const std::vector<Engine::TransformRef<>>& markerAreaTransforms() const { return markerAreaTransforms_; }
  const std::vector<Engine::TransformRef<>>& contentAreaTransforms() const { return contentAreaTransforms_; }
  const std::vector<Engine::TransformRef<>>& lookAtUserTransforms() const { return lookAtUserTransforms_; }

 protected:
  float thresholdStatusOn() const override { return 1.f; }
  float thresholdStatusOff() const override { return 0.f; }
  void SetOnOffStatus(bool status) override;
  void Switch_Begin(bool statusOnOff) override;
  void UpdateValue(float value) override;

 private:
  using List = std::vector<Engine::TransformRef<>>;
  static void Add(List& list, Engine::Transform* t);
  static void Remove(List& list, Engine::Transform* t);
  static void SetActiveAll(const List& list, bool active);
  List markerAreaTransforms_, contentAreaTransforms_, lookAtUserTransforms_;
};

class HotspotOnOffAnimation : public ZemkoLib::SimpleSwitchAnimationBase {
 public:
  bool updateTransform = true;
  Engine::TransformRef<Engine::RectTransform> iconTransform;
  Engine::TransformRef<Engine::RectTransform> contentboxTransform;
  Engine::Ref<Engine::CanvasGroup> contentboxCanvasGroup;

  void SetIconTriggerBox(Engine::RectTransform* icon) { iconTransform = icon; }
  // The content box; its canvas group (when it has one) fades with the value.
  void SetContentBox(Engine::RectTransform* box);

  void OnCreate() override;

 protected:
  void UpdateValue(float value) override;
};

// ---- the families ----------------------------------------------------------------------------

class HotspotElementMeshBase : public HotspotElementBase {
 public:
  static constexpr int LABEL_SIZE = 3;
  static constexpr float LABEL_DELTA_Y = 0.3f;
  static constexpr float CLOSE_BUTTON_DELTA_Y = 0.48f;
  static constexpr Engine::Vector2 CLOSE_BUTTON_SIZE{0.64f, 0.64f};

  const Engine::Prefab* triggerIconTemplate = nullptr;
  const Engine::Prefab* triggerLabelTemplate = nullptr;
  Engine::Ref<HotspotMeshOnOffAnimation> contentSwitcher;
  Engine::TransformRef<> markerArea;
  Engine::TransformRef<> contentArea;
  Engine::Ref<InteractiveTriggerEmpty> cursorArea;
  Engine::Ref<InteractiveMeshButton> triggerIcon;
  Engine::Ref<LabelTextMesh> triggerLabel;
  Engine::Vector2 initialTriggerSize{0, 0};
  std::optional<TextContentModel> labelTextContent;

  std::string ToString() const;

  void Load_Step_Immediate() override;
  Engine::Task Load_Step_Async() override;
  void Unload() override;
  void SetShow_Impl(bool show) override;
  void ActivateContent(bool show, bool immediate) override;

  // Puts the label LABEL_DELTA_Y below the icon's lower edge.
  void PlaceLabel();
  // The kinds' content parent: the content area, else parentContainer.
  Engine::Transform* contentParent() const;

 private:
  void ApplyLabelMode();
  void RemoveHoverListeners();
  // Runs in the asynchronous step: the cursor area, then the icon's picture.
  Engine::Task LoadMarkerTask();
  Engine::EventToken labelOnToken_ = 0, labelOffToken_ = 0, labelInToken_ = 0, labelOutToken_ = 0;
};

class HotspotElementUIBase : public HotspotElementBase {
 public:
  Engine::Ref<Engine::Canvas> canvas;
  Engine::Ref<HotspotOnOffAnimation> contentSwitcher;
  const Engine::Prefab* triggerIconTemplate = nullptr;
  Engine::Ref<InteractiveTriggerEmpty> cursorArea;
  Engine::Ref<InteractiveTriggerUIView> triggerIcon;

  std::string ToString() const;

  void Load_Step_Immediate() override;
  Engine::Task Load_Step_Async() override;
  void Unload() override;
  void SetShow_Impl(bool show) override;
  void ActivateContent(bool show, bool immediate) override;
};

// The shared steps of both families (cursor area, icon picture, the icon's confirmation).
struct HotspotFamilySteps {
  // The enlarged invisible area under parent, size markerSize x 2; its confirmation opens the
  // content while it is closed. Null when the feature option is off.
  static InteractiveTriggerEmpty* MakeCursorArea(HotspotElementBase& hotspot, Engine::Transform* parent,
                                                 Engine::Vector2 markerSize);
  static void ReleaseCursorArea(Engine::Ref<InteractiveTriggerEmpty>& cursorArea);
  // The trigger's confirmation opens the content (the kinds' OnFeatureTrigger).
  static void ConnectTrigger(HotspotElementBase& hotspot, InteractiveTriggerBase& trigger);
};

}  // namespace Orvanta
