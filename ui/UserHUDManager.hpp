#pragma once
// The HUD: the app's persistent interface layer. It builds the current scene's controls in the
// screen overlay (VR view off) and the world bar (VR view on), shows exactly the group that fits
// the view, forwards dialogs to the world dialog stack, and shows the app's queued user messages
// one after the other. One manager lives for the whole run and survives engine scene loads.
//
//   UserHUDManager::instance()->ShowSimpleDialog(text, false, [](bool) { ... }, "", "");
#include <memory>
#include <string>
#include <vector>

#include "content/MediaInteractionDataModel.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "ui/PersistantWorldHUDManager.hpp"
#include "ui/UserHUDGroup.hpp"
#include "xr/XRTypes.hpp"

namespace Orvanta {

class UserHUDManager : public Engine::Component, public IVRModeChangedListener {
 public:
  static constexpr float USER_TEXT_SHOW_TIME = 10.f;  // seconds a user message stays
  static constexpr const char* TYPE_COMMAND = "Command";
  static constexpr const char* TYPE_STREAM_STALL = "Stream_Stall";

  Engine::Ref<UserHUDGroup> worldHUDGroup;
  Engine::Ref<UserHUDGroup> overlayHUDGroup;
  Engine::Ref<PersistantWorldHUDManager> persistWorldHUDManager;
  Engine::Ref<TransformFollower> hudFollower;

  static UserHUDManager* instance() { return instance_.Get(); }
  // Builds the HUD (groups, toasts, dialog stack, the overlay's switch-VR button) under a new
  // persistent root object, from the HUD's templates.
  static UserHUDManager* CreateHUDObject();

  SimpleDialogMesh* ShowSimpleDialog(const std::string& content, bool isTrueFalse,
                                     SimpleDialogMesh::ClickAction responseAction, const std::string& okButtonText,
                                     const std::string& cancelButtonText);
  // The question with one callback that also hears of a close without answer.
  DialogHandle AskSimpleDialog(const std::string& content, bool isTrueFalse,
                               PersistantWorldHUDManager::OutcomeAction outcomeAction, const std::string& okButtonText,
                               const std::string& cancelButtonText);
  void PushNewDialog(DialogBase* newDialog);
  Engine::Transform* GetDialogContainer() const;

  // Replaces the element records by the non-null ones of the list, in order.
  void SetNewElementDataDict(const HUDElementList& newEleDicts);
  void AddElementData(std::shared_ptr<MediaInteractionDataModel> parameter);
  void InitializeElements();
  void ClearElements();
  void SwitchHUDShow(bool setShow);
  const HUDElementList& dynamicEleDataList() const { return dynamicEleDataList_; }

  // A new record of the type key holding the command.
  static std::shared_ptr<MediaInteractionDataModel> MakeCommandModel(const std::string& typeKey, CommandType command);
  // Shared records made on first use.
  static std::shared_ptr<MediaInteractionDataModel> GetReturnToLibraryButtonModel();
  static std::shared_ptr<MediaInteractionDataModel> GetVideoStallIndicatorModel();

  // Shows the queued messages now and, when asked, every message queued later.
  void SwitchUserMessageListening(bool revealUserMessage);
  void StartRevealUserMessage();

  void OnVRModeChanged(bool enable) override;
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  Engine::Task RevealUserMessage();
  template <class F>
  void ForEachGroup(F&& f);

  inline static Engine::Ref<UserHUDManager> instance_;
  bool showHUD_ = true;
  HUDElementList dynamicEleDataList_;
  Engine::TaskHandle userMsgShowingTask_;
  Engine::EventToken messageToken_ = 0;
};

}  // namespace Orvanta
