#pragma once
// The HUD manager: the app's persistent interface layer around a playing scene. For each opened
// scene the scene script hands it the scene's HUD element models (command buttons, the stall
// indicator), lets it build them, shows or hides the HUD and clears it again. Every model is built
// twice: in the screen-overlay group (VR view off) and in the world group (VR view on); exactly one
// group is active at a time.
//
// It lives here, below the user interface, because the media scenes drive it; the user interface
// supplies the two groups (UserHUDGroup implementations) and assigns them.
#include <memory>
#include <vector>

#include "content/MediaInteractionDataModel.hpp"
#include "engine/Object.hpp"
#include "xr/XRTypes.hpp"

namespace Orvanta {

using MediaInteractionDataModelPtr = std::shared_ptr<MediaInteractionDataModel>;

// One of the HUD's two element groups.
class UserHUDGroup : public Engine::Component {
 public:
  virtual void InitializeElements(const std::vector<MediaInteractionDataModelPtr>& dataList) = 0;
  virtual void RemoveAllElements() = 0;
  virtual void OnVRModeChanged(bool vrEnable) = 0;
};

class UserHUDManager : public Engine::Component, public IVRModeChangedListener {
 public:
  static UserHUDManager* instance() { return instance_.Get(); }

  Engine::Ref<UserHUDGroup> worldHUDGroup;
  Engine::Ref<UserHUDGroup> overlayHUDGroup;
  bool showHUD = true;
  std::vector<MediaInteractionDataModelPtr> dynamicEleDataList;

  void SetNewElementDataDict(const std::vector<MediaInteractionDataModelPtr>& newEleDicts);
  void AddElementData(MediaInteractionDataModelPtr parameter);
  void InitializeElements();
  void ClearElements();
  void SwitchHUDShow(bool setShow);
  void OnVRModeChanged(bool enable) override;

  static MediaInteractionDataModelPtr GetReturnToLibraryButtonModel();
  static MediaInteractionDataModelPtr GetVideoStallIndicatorModel();
  static MediaInteractionDataModelPtr GetDebugButtonModel();
  static void SetDebugText(const std::string&) {}

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  inline static Engine::Ref<UserHUDManager> instance_;
  bool kept_ = false;
};

}  // namespace Orvanta
