/*
 * Keeps the element records of the current scene and hands the same list to both HUD groups,
 * whichever of them is showing. Navigation and the media scenes call in through function tables
 * that OnCreate fills. SetNewElementDataDict and AddElementData change only the list; controls are
 * built when InitializeElements runs afterwards. Which group is active follows from the remembered
 * show flag and the state of the VR view together. User messages leave DataContainer's queue
 * through a single task, which shows each one in both groups.
 */
#include "ui/UserHUDManager.hpp"

#include <utility>

#include "appstate/DataContainer.hpp"
#include "appstate/NavigationManager.hpp"
#include "engine/Log.hpp"
#include "engine/ui/Canvas.hpp"
#include "foundation/util/MethodExtend.hpp"
#include "scenes/SceneHUD.hpp"
#include "xr/UserRigManager.hpp"
#include "xr/VRSystemManager.hpp"

namespace Orvanta {

std::shared_ptr<MediaInteractionDataModel> UserHUDManager::MakeCommandModel(const std::string& typeKey,
                                                                          CommandType command) {
  auto model = std::make_shared<MediaInteractionDataModel>(typeKey);
  model->miAdditionalData.insert_or_assign(TYPE_COMMAND, SceneCommandModel(command));
  return model;
}

void UserHUDManager::OnCreate() {
  // A second manager destroys its own object and leaves before it touches the static state, so the
  // first one keeps the instance and the function tables.
  if (UserHUDManager* existing = instance(); existing && existing != this) {
    Engine::Object::Destroy(gameObject());
    return;
  }
  instance_ = this;
  // Navigation reaches the HUD through these; each finds the HUD that is alive when it runs.
  NavigationManager::hudActions = {
      .showQuitDialog =
          [](const std::function<std::string()>& text, std::function<void(bool)> onAnswer) {
            // The text arrives as a function and is evaluated only once a HUD is found. With no
            // HUD the call does nothing, and onAnswer is not called.
            if (UserHUDManager* hud = instance()) hud->ShowSimpleDialog(text(), true, std::move(onAnswer), "", "");
          },
      .clearElements = [] {
        if (UserHUDManager* hud = instance()) hud->ClearElements();
      }};
  // The media scenes reach the HUD through these.
  SceneHUD::actions = {
      .setNewElementDataDict =
          [](const SceneHUD::ModelList& models) {
            if (UserHUDManager* hud = instance()) hud->SetNewElementDataDict(models);
          },
      .initializeElements =
          [] {
            if (UserHUDManager* hud = instance()) hud->InitializeElements();
          },
      .clearElements =
          [] {
            if (UserHUDManager* hud = instance()) hud->ClearElements();
          },
      .switchHUDShow =
          [](bool show) {
            if (UserHUDManager* hud = instance()) hud->SwitchHUDShow(show);
          },
      .returnToLibraryButtonModel = &UserHUDManager::GetReturnToLibraryButtonModel,
      .videoStallIndicatorModel = &UserHUDManager::GetVideoStallIndicatorModel};
  Engine::DontDestroyOnLoad(gameObject());
  showHUD_ = true;
  dynamicEleDataList_.clear();
}

void UserHUDManager::OnStart() {
  VRSystemManager::AddVRModeChangeListener(this);
  // Messages queued before the HUD started are shown too, because this call starts the reveal task
  // before it subscribes.
  SwitchUserMessageListening(true);
  if (TransformFollower* follower = hudFollower.Get())
    follower->SetSourceTransform(UserRigManager::GetNodeTransform(Engine::XR::XRNode::Head));
}

void UserHUDManager::OnDestroy() {
  if (DataContainer::HasInstance()) DataContainer::instance().appToUserMessageChangedEvent.Unsubscribe(messageToken_);
  // Only the registered manager clears the instance; a rejected duplicate must leave the living
  // one in place.
  if (instance_ == this) instance_.Reset();
}

SimpleDialogMesh* UserHUDManager::ShowSimpleDialog(const std::string& content, bool isTrueFalse,
                                                   SimpleDialogMesh::ClickAction responseAction,
                                                   const std::string& okButtonText, const std::string& cancelButtonText) {
  PersistantWorldHUDManager* dialogs = persistWorldHUDManager.Get();
  // Without a dialog stack the result is null and responseAction is dropped uncalled. Callers that
  // must hear back in every case use AskSimpleDialog.
  if (!dialogs) return nullptr;
  return dialogs->ShowSimpleDialog(content, isTrueFalse, std::move(responseAction), okButtonText, cancelButtonText);
}

DialogHandle UserHUDManager::AskSimpleDialog(const std::string& content, bool isTrueFalse,
                                             PersistantWorldHUDManager::OutcomeAction outcomeAction,
                                             const std::string& okButtonText, const std::string& cancelButtonText) {
  PersistantWorldHUDManager* dialogs = persistWorldHUDManager.Get();
  if (!dialogs) {
    // With no stack to ask, the outcome is reported at once, before this method returns, so a
    // caller waiting for it is not left hanging. The returned handle is empty.
    if (outcomeAction) outcomeAction(DialogOutcome::ClosedWithoutAnswer);
    return {};
  }
  return dialogs->AskSimpleDialog(content, isTrueFalse, std::move(outcomeAction), okButtonText, cancelButtonText);
}

void UserHUDManager::PushNewDialog(DialogBase* newDialog) {
  if (PersistantWorldHUDManager* dialogs = persistWorldHUDManager.Get()) dialogs->PushNewDialog(newDialog);
}

Engine::Transform* UserHUDManager::GetDialogContainer() const {
  PersistantWorldHUDManager* dialogs = persistWorldHUDManager.Get();
  return dialogs ? dialogs->GetDialogContainer() : nullptr;
}

void UserHUDManager::SetNewElementDataDict(const HUDElementList& newEleDicts) {
  dynamicEleDataList_.clear();
  for (const auto& model : newEleDicts) AddElementData(model);
}

void UserHUDManager::AddElementData(std::shared_ptr<MediaInteractionDataModel> parameter) {
  if (parameter) dynamicEleDataList_.push_back(std::move(parameter));
}

template <class F>
void UserHUDManager::ForEachGroup(F&& f) {
  // A group that is missing or already gone is skipped, so a HUD with only one group still works.
  for (UserHUDGroup* group : {overlayHUDGroup.Get(), worldHUDGroup.Get()})
    if (group) f(*group);
}

void UserHUDManager::InitializeElements() {
  std::vector<std::string> names;
  for (const auto& model : dynamicEleDataList_) names.push_back(model->ToString());
  Engine::Debug::LogFormat("UserHUDManager.InitializeElements(): ready to initiate HUD elements, count={0}\r\n{1}",
                           dynamicEleDataList_.size(), ZemkoLib::MethodExtend::EnumerableToString(names, false));
  // Both groups receive the list itself and not a copy, so a group that sorts it also changes the
  // order seen by the next group and by dynamicEleDataList().
  ForEachGroup([this](UserHUDGroup& group) { group.InitializeElements(dynamicEleDataList_); });
}

void UserHUDManager::ClearElements() {
  dynamicEleDataList_.clear();
  ForEachGroup([](UserHUDGroup& group) { group.RemoveAllElements(); });
}

void UserHUDManager::SwitchHUDShow(bool setShow) {
  // Remembered because OnVRModeChanged applies it again: a HUD hidden before the view changes
  // stays hidden after it.
  showHUD_ = setShow;
  const bool vrView = VRSystemManager::vrViewEnabled();
  // At most one group is active. With setShow true and the VR view on, the overlay gets false and
  // the world group true; with setShow false both get false.
  if (UserHUDGroup* overlay = overlayHUDGroup.Get()) overlay->gameObject()->SetActive(setShow && !vrView);
  if (UserHUDGroup* world = worldHUDGroup.Get()) world->gameObject()->SetActive(setShow && vrView);
}

void UserHUDManager::OnVRModeChanged(bool enable) {
  // Activity is switched first, so a group hears of the new mode when it is already in its new
  // active state.
  SwitchHUDShow(showHUD_);
  ForEachGroup([enable](UserHUDGroup& group) { group.OnVRModeChanged(enable); });
}

std::shared_ptr<MediaInteractionDataModel> UserHUDManager::GetReturnToLibraryButtonModel() {
  // Every caller gets the same record, so a change made to it through one pointer shows
  // everywhere.
  static const auto model = MakeCommandModel(TYPE_COMMAND, CommandType::backToLibrary);
  return model;
}

std::shared_ptr<MediaInteractionDataModel> UserHUDManager::GetVideoStallIndicatorModel() {
  static const auto model = MakeCommandModel(TYPE_STREAM_STALL, CommandType::none);
  return model;
}

void UserHUDManager::SwitchUserMessageListening(bool revealUserMessage) {
  // Runs even when listening is being switched off, so whatever is queued by now still appears.
  StartRevealUserMessage();
  DataContainer& data = DataContainer::instance();
  // Dropping the old subscription first keeps repeated calls from stacking handlers. Token 0
  // stands for no subscription.
  data.appToUserMessageChangedEvent.Unsubscribe(messageToken_);
  messageToken_ = revealUserMessage ? data.appToUserMessageChangedEvent.Subscribe([this] { StartRevealUserMessage(); }) : 0;
}

void UserHUDManager::StartRevealUserMessage() {
  // One task at a time keeps messages from overwriting each other. A message queued meanwhile is
  // not lost, since the running loop checks the queue again after each message.
  if (userMsgShowingTask_.IsRunning()) return;
  userMsgShowingTask_ = StartTask(RevealUserMessage());
}

Engine::Task UserHUDManager::RevealUserMessage() {
  co_await Engine::NextFrame();
  auto& queue = DataContainer::instance().appToUserMessage;
  while (!queue.empty()) {
    // Copied, because pop_front destroys the queue's string while the text is still needed to hide
    // the toast ten seconds later.
    const std::string text = queue.front();
    queue.pop_front();
    Engine::Debug::LogFormat("UserHUDManager.RevealUserMessage() nextMsg should appear. msg={0}", text);
    for (UserHUDGroup* group : {worldHUDGroup.Get(), overlayHUDGroup.Get()})
      if (group) group->SetUserMsg(text, true);
    co_await Engine::WaitSeconds(USER_TEXT_SHOW_TIME);
    for (UserHUDGroup* group : {worldHUDGroup.Get(), overlayHUDGroup.Get()})
      if (group) group->SetUserMsg(text, false);
    co_await Engine::NextFrame();
    // Leaves the fade-out time to finish before the next text replaces this one. Of two queued
    // messages, the second appears about 11.5 seconds after the first: 10 shown plus 1.5 of pause.
    co_await Engine::WaitSeconds(1.5f);
  }
}

}  // namespace Orvanta
