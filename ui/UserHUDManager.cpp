#include "ui/UserHUDManager.hpp"

#include <utility>

#include "appstate/DataContainer.hpp"
#include "appstate/NavigationManager.hpp"
#include "engine/Log.hpp"
#include "engine/ui/Canvas.hpp"
#include "foundation/util/MethodExtend.hpp"
#include "scenes/SceneHUD.hpp"
#include "xr/VRSystemManager.hpp"

namespace Orvanta {

namespace {

using Engine::RectTransform;
using Engine::UI::CreateUIObject;

std::shared_ptr<MediaInteractionDataModel> MakeCommandModel(const char* typeKey, CommandType command) {
  auto model = std::make_shared<MediaInteractionDataModel>(typeKey);
  model->miAdditionalData.insert_or_assign("Command", SceneCommandModel(command));
  return model;
}

// Templates belong to the engine runtime: looked up (registered when missing) in the current one.
tsl::ordered_map<std::string, const Engine::Prefab*> ControlTemplates() {
  return {
      {UserHUDManager::TYPE_COMMAND, HUDControlElement::RegisterTemplate("HUDControl_Command")},
      {UserHUDManager::TYPE_STREAM_STALL, HUDControlElement::RegisterTemplate("HUDControl_Stream_Stall")},
  };
}

RectTransform* Corner(const char* name, Engine::Transform* parent, Engine::Vector2 anchor) {
  auto* rt = CreateUIObject(name, parent)->transformAs<RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
  rt->ApplyLayout();
  return rt;
}

UserMessageController* MakeToast(Engine::Transform* parent) {
  Engine::GameObject* toast = CreateUIObject("UserMessage", parent);
  auto* group = toast->AddComponent<Engine::CanvasGroup>();
  auto* text = CreateUIObject("Text", toast->transform())->AddComponent<Engine::UI::Text>();
  auto* controller = toast->AddComponent<UserMessageController_UI>();
  controller->canvasGroup = group;
  controller->textUI = text;
  toast->SetActive(false);
  return controller;
}

}  // namespace

UserHUDManager* UserHUDManager::CreateHUDObject() {
  Engine::GameObject* root = Engine::GameObject::Create("UserHUD");
  root->SetActive(false);

  Engine::GameObject* overlayObject = CreateUIObject("OverlayHUD", root->transform());
  overlayObject->AddComponent<Engine::Canvas>();
  overlayObject->AddComponent<Engine::CanvasGroup>();
  auto* overlay = overlayObject->AddComponent<UserHUDOverlayGroup>();
  overlay->templateDefine = ControlTemplates();
  overlay->topLeftRT = Corner("TopLeft", overlayObject->transform(), {0.f, 1.f});
  overlay->topCenterRT = Corner("TopCenter", overlayObject->transform(), {0.5f, 1.f});
  overlay->topRightRT = Corner("TopRight", overlayObject->transform(), {1.f, 1.f});
  overlay->bottomLeftRT = Corner("BottomLeft", overlayObject->transform(), {0.f, 0.f});
  overlay->centerSmallRT = Corner("CenterSmall", overlayObject->transform(), {0.5f, 0.5f});
  overlay->userMessage = MakeToast(overlayObject->transform());

  Engine::GameObject* worldObject = CreateUIObject("WorldHUD", root->transform());
  worldObject->AddComponent<Engine::Canvas>()->SetRenderMode(Engine::RenderMode::WorldSpace);
  auto* world = worldObject->AddComponent<UserHUDWorldGroup>();
  world->templateDefine = ControlTemplates();
  world->bottomAreaContainer = CreateUIObject("BottomArea", worldObject->transform())->transform();
  world->bottomAreaContainer->SetLocalPosition({0.f, -0.6f, 1.5f});
  world->userMessage = MakeToast(worldObject->transform());
  world->userMessage->transform()->SetLocalPosition({0.f, 0.4f, 1.5f});

  Engine::GameObject* dialogObject = Engine::GameObject::Create("WorldDialogs", root->transform());
  auto* dialogFollower = dialogObject->AddComponent<TransformFollower>();
  dialogFollower->trackPosition = dialogFollower->trackRotation = true;
  auto* dialogs = dialogObject->AddComponent<PersistantWorldHUDManager>();
  dialogs->camFollower = dialogFollower;
  dialogs->dialogContainer = Engine::GameObject::Create("DialogContainer", dialogObject->transform())->transform();
  dialogs->dialogContainer->SetLocalPosition({0.f, 0.f, 2.f});
  dialogs->simpleDialogTemplate = SimpleDialogMesh::DefaultTemplate();

  auto* manager = root->AddComponent<UserHUDManager>();
  manager->overlayHUDGroup = overlay;
  manager->worldHUDGroup = world;
  manager->persistWorldHUDManager = dialogs;
  root->SetActive(true);
  return manager;
}

void UserHUDManager::OnCreate() {
  if (UserHUDManager* existing = instance(); existing && existing != this) {
    Engine::Object::Destroy(gameObject());
    return;
  }
  instance_ = this;
  // Navigation reaches the HUD through these; each finds the HUD that is alive when it runs.
  NavigationManager::hudActions = {
      .showQuitDialog =
          [](const std::function<std::string()>& text, std::function<void(bool)> onAnswer) {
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
  SwitchUserMessageListening(true);
}

void UserHUDManager::OnDestroy() {
  if (DataContainer::HasInstance()) DataContainer::instance().appToUserMessageChangedEvent.Unsubscribe(messageToken_);
  if (instance_ == this) instance_.Reset();
}

SimpleDialogMesh* UserHUDManager::ShowSimpleDialog(const std::string& content, bool isTrueFalse,
                                                   SimpleDialogMesh::ClickAction responseAction,
                                                   const std::string& okButtonText, const std::string& cancelButtonText) {
  PersistantWorldHUDManager* dialogs = persistWorldHUDManager.Get();
  if (!dialogs) return nullptr;
  return dialogs->ShowSimpleDialog(content, isTrueFalse, std::move(responseAction), okButtonText, cancelButtonText);
}

DialogHandle UserHUDManager::AskSimpleDialog(const std::string& content, bool isTrueFalse,
                                             PersistantWorldHUDManager::OutcomeAction outcomeAction,
                                             const std::string& okButtonText, const std::string& cancelButtonText) {
  PersistantWorldHUDManager* dialogs = persistWorldHUDManager.Get();
  if (!dialogs) {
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
  for (UserHUDGroup* group : {overlayHUDGroup.Get(), worldHUDGroup.Get()})
    if (group) f(*group);
}

void UserHUDManager::InitializeElements() {
  std::vector<std::string> names;
  for (const auto& model : dynamicEleDataList_) names.push_back(model->ToString());
  Engine::Debug::LogFormat("UserHUDManager.InitializeElements(): ready to initiate HUD elements, count={0}\r\n{1}",
                           dynamicEleDataList_.size(), ZemkoLib::MethodExtend::EnumerableToString(names, false));
  ForEachGroup([this](UserHUDGroup& group) { group.InitializeElements(dynamicEleDataList_); });
}

void UserHUDManager::ClearElements() {
  dynamicEleDataList_.clear();
  ForEachGroup([](UserHUDGroup& group) { group.RemoveAllElements(); });
}

void UserHUDManager::SwitchHUDShow(bool setShow) {
  showHUD_ = setShow;
  const bool vrView = VRSystemManager::vrViewEnabled();
  if (UserHUDGroup* overlay = overlayHUDGroup.Get()) overlay->gameObject()->SetActive(setShow && !vrView);
  if (UserHUDGroup* world = worldHUDGroup.Get()) world->gameObject()->SetActive(setShow && vrView);
}

void UserHUDManager::OnVRModeChanged(bool enable) {
  SwitchHUDShow(showHUD_);
  ForEachGroup([enable](UserHUDGroup& group) { group.OnVRModeChanged(enable); });
}

std::shared_ptr<MediaInteractionDataModel> UserHUDManager::GetReturnToLibraryButtonModel() {
  static const auto model = MakeCommandModel(TYPE_COMMAND, CommandType::backToLibrary);
  return model;
}

std::shared_ptr<MediaInteractionDataModel> UserHUDManager::GetVideoStallIndicatorModel() {
  static const auto model = MakeCommandModel(TYPE_STREAM_STALL, CommandType::none);
  return model;
}

void UserHUDManager::SwitchUserMessageListening(bool revealUserMessage) {
  StartRevealUserMessage();
  DataContainer& data = DataContainer::instance();
  data.appToUserMessageChangedEvent.Unsubscribe(messageToken_);
  messageToken_ = revealUserMessage ? data.appToUserMessageChangedEvent.Subscribe([this] { StartRevealUserMessage(); }) : 0;
}

void UserHUDManager::StartRevealUserMessage() {
  if (userMsgShowingTask_.IsRunning()) return;
  userMsgShowingTask_ = StartTask(RevealUserMessage());
}

Engine::Task UserHUDManager::RevealUserMessage() {
  co_await Engine::NextFrame();
  auto& queue = DataContainer::instance().appToUserMessage;
  while (!queue.empty()) {
    const std::string text = queue.front();
    queue.pop_front();
    Engine::Debug::LogFormat("UserHUDManager.RevealUserMessage() nextMsg should appear. msg={0}", text);
    for (UserHUDGroup* group : {worldHUDGroup.Get(), overlayHUDGroup.Get()})
      if (group) group->SetUserMsg(text, true);
    co_await Engine::WaitSeconds(USER_TEXT_SHOW_TIME);
    for (UserHUDGroup* group : {worldHUDGroup.Get(), overlayHUDGroup.Get()})
      if (group) group->SetUserMsg(text, false);
    co_await Engine::NextFrame();
    co_await Engine::WaitSeconds(1.5f);
  }
}

}  // namespace Orvanta
