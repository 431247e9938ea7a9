#pragma once
// The root of every hotspot kind: an interaction element that carries a HotspotData record, shows
// only while its "showIf" conditions hold, and opens and closes its content by one protocol:
//
//   - one open content in the whole scene: opening one closes the other (with its animation);
//   - with pauseVideo, opening pauses the scene's video and closing resumes it, except in a
//     hand-over to another pausing content, and only when the content was open (a hotspot hidden
//     while closed leaves a video the user paused alone);
//   - opening runs the "onActivate" setVar actions;
//   - the marker's trigger and the close requests log "Activate" and "Deactivate".
//
// The scene-wide hotspots (the open one, the one being opened) are weak handles held by the
// engine runtime: cleared when their element is pooled, and empty once it is destroyed.
#include <cstdint>
#include <optional>
#include <string>

#include "content/HotspotData.hpp"
#include "content/MediaInteractionDataModel.hpp"
#include "engine/Object.hpp"
#include "scenes/elements/MIElementBase.hpp"

namespace Orvanta {

class HotspotElementBase : public MIElementBase {
 public:
  // The hotspot whose content is open, and the one being opened while the open one closes.
  static HotspotElementBase* currentShowHotspot();
  static HotspotElementBase* newShowHotspot();

  // Parent of the marker parts and of the cursor area (set on the template).
  Engine::TransformRef<> parentContainer;

  const std::optional<HotspotData>& model() const { return model_; }
  void SetModel(std::optional<HotspotData> newModel) { model_ = std::move(newModel); }
  bool contentActivated() const { return contentActivated_; }
  void SetContentActivated(bool activated) { contentActivated_ = activated; }

  // Takes "HotspotModel" (the record or its JSON), then SetExtraHotspotData.
  void SetAdditionalData(const AdditionalData& additionalData) override;
  // True without conditions; else every "showIf" condition in order, stopping at the first false.
  bool SetShowAllowed() override;
  // Once initialised: a show with autoplay opens at once, a hide closes at once.
  void SetShow_Impl(bool show) override;
  void Load_Step_Immediate() override;

  // The kinds read their extra data here.
  virtual void SetExtraHotspotData(const HotspotData& hotspotModel) {}
  // The activation protocol; the families then switch their content.
  virtual void ActivateContent(bool show, bool immediate);
  // "Activate", then open with the animation.
  virtual void OnFeatureTrigger();
  // "Deactivate", then close with the animation.
  virtual void OnFeatureClose();
  // An analytics line of the model's type and label; nothing without a model.
  virtual void FireAnalyticEvent(const std::string& action, std::int64_t value);

  // The owner of the content's downloads: the interaction manager, which stays active while
  // contents open and close; this hotspot when there is none.
  Engine::Component* downloadContext();

  // Forgets the model and the open state; the scene-wide handles that name this hotspot are cleared.
  void ResetValue() override;

 protected:
  // The "onActivate" setVar actions (the activation protocol runs them on opening).
  void RunOnActivateActions();

 private:
  void ForgetSceneWideHandles();

  std::optional<HotspotData> model_;
  bool contentActivated_ = false;
};

}  // namespace Orvanta
