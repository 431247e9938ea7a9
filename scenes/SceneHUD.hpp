#pragma once
// What a media scene asks of the HUD (which lives in the user interface above): hand it the
// scene's element models, let it build them, show or hide it and clear it, and the fixed models of
// the library button and the stall indicator. The HUD manager installs these when it is created;
// an action that is not installed is skipped, as when there is no HUD (a scene run on its own).
#include <functional>
#include <memory>
#include <vector>

#include "content/MediaInteractionDataModel.hpp"

namespace Orvanta {

struct SceneHUD {
  using ModelList = std::vector<std::shared_ptr<MediaInteractionDataModel>>;
  struct Actions {
    std::function<void(const ModelList&)> setNewElementDataDict;
    std::function<void()> initializeElements;
    std::function<void()> clearElements;
    std::function<void(bool)> switchHUDShow;
    std::function<std::shared_ptr<MediaInteractionDataModel>()> returnToLibraryButtonModel;
    std::function<std::shared_ptr<MediaInteractionDataModel>()> videoStallIndicatorModel;
  };
  static inline Actions actions;

  static void SetNewElementDataDict(const ModelList& models) {
    if (actions.setNewElementDataDict) actions.setNewElementDataDict(models);
  }
  static void InitializeElements() {
    if (actions.initializeElements) actions.initializeElements();
  }
  static void ClearElements() {
    if (actions.clearElements) actions.clearElements();
  }
  static void SwitchHUDShow(bool show) {
    if (actions.switchHUDShow) actions.switchHUDShow(show);
  }
  static std::shared_ptr<MediaInteractionDataModel> GetReturnToLibraryButtonModel() {
    return actions.returnToLibraryButtonModel ? actions.returnToLibraryButtonModel() : nullptr;
  }
  static std::shared_ptr<MediaInteractionDataModel> GetVideoStallIndicatorModel() {
    return actions.videoStallIndicatorModel ? actions.videoStallIndicatorModel() : nullptr;
  }
};

}  // namespace Orvanta
