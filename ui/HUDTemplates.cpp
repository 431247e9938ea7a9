// The HUD's templates: its root and followers, the screen overlay with its corner containers, the
// switch-VR button and edge blocker, the world bar with its trigger and cursor panel, the command
// controls of both groups, the toasts, and the dialog stack's container.
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "engine/input/GraphicRaycaster.hpp"
#include "engine/ui/Layout.hpp"
#include "scenes/elements/ControlElements.hpp"
#include "scenes/elements/ElementTemplates.hpp"
#include "scenes/elements/MIDefineObject.hpp"
#include "ui/PersistantOverlayUIManager.hpp"
#include "ui/UserHUDManager.hpp"
#include "xr/input/RayInputReaction.hpp"
#include "xr/ui/UIWrappers.hpp"

namespace Orvanta {

namespace {

using Engine::GameObject;
using Engine::RectTransform;
using Engine::Vector2;
using Engine::Vector3;
using Engine::UI::CreateUIObject;

// ---- Templates of the HUD (editor data) --------------------------------------------------------
// The HUD root follows the head's position; the world bar turns after the head's yaw only, so it
// stays below the view; the dialog stack turns after the head's yaw and pitch. World positions are
// metres in the head's space (looking along +z, y up); overlay sizes are screen pixels.
using ThemeColor = Engine::Color (*)();
// World bar.
constexpr Vector3 kBarContainerPosition{0.f, -0.75f, 1.6f};  // about 25 degrees below the horizon
constexpr Vector2 kBarCellSize{0.22f, 0.22f};
constexpr Vector2 kBarCellGap{0.03f, 0.03f};
constexpr float kWorldCanvasUnit = 0.002f;                     // metres per canvas unit of a world control
constexpr float kTriggerDepth = 0.02f;                          // the trigger plate stands behind the controls
constexpr Vector3 kCursorPanelSize{1.8f, 0.36f, 0.4f};          // the box over the bar area
constexpr float kCursorPanelBack = 0.1f;                        // its centre behind the container
constexpr Vector3 kWorldToastPosition{0.f, -0.38f, 1.6f};
constexpr float kWorldToastWidth = 700.f;                       // canvas units
constexpr int kWorldToastFontSize = 26;
// Dialogs.
constexpr Vector3 kDialogContainerPosition{0.f, 0.f, 2.f};
// Overlay.
constexpr Vector2 kCornerSize{560.f, 90.f};
constexpr float kCornerMargin = 24.f;
constexpr float kCornerSpacing = 12.f;
constexpr int kOverlayControlFontSize = 24;
constexpr Vector2 kStallSize{200.f, 60.f};
constexpr float kOverlayToastBottom = 140.f;                    // pixels above the bottom edge
constexpr float kOverlayToastWidth = 900.f;
constexpr int kOverlayToastFontSize = 26;
constexpr Vector2 kSwitchVRSize{150.f, 64.f};
constexpr const char* kSwitchVRLabel = "VR";
constexpr float kEdgeBlockerWidth = 0.1f;                       // of the screen's width (left and right)
constexpr float kEdgeBlockerHeight = 0.2f;                      // of the screen's height (top and bottom)
// Texts.
constexpr const char* kStallIndicatorText = "Buffering";
// Colours.
constexpr ThemeColor kControlColor = &DefaultMediaAssetContainer::colorDarkShade;
constexpr ThemeColor kControlTextColor = &DefaultMediaAssetContainer::colorLightShade;
constexpr ThemeColor kToastColor = &DefaultMediaAssetContainer::colorDarkShade;
constexpr ThemeColor kToastTextColor = &DefaultMediaAssetContainer::colorLightShade;
constexpr float kControlHoverLift = 1.4f;
// ------------------------------------------------------------------------------------------------

RectTransform* Rect(GameObject* go) { return go->transformAs<RectTransform>(); }

const Engine::Prefab* Registered(const char* key, Engine::Prefab::Factory factory) {
  if (const Engine::Prefab* prefab = Engine::Templates::Get(key)) return prefab;
  return Engine::Templates::Register(key, std::move(factory));
}

Engine::UI::Text* AddLabel(Engine::Transform* parent, int fontSize, const Engine::Color& color) {
  GameObject* go = CreateUIObject("Label", parent);
  Rect(go)->Stretch();
  auto* text = go->AddComponent<Engine::UI::Text>();
  text->fontSize = fontSize;
  text->color = color;
  text->raycastTarget = false;
  return text;
}

// A world canvas of its own, kWorldCanvasUnit metres per unit, centred on its object.
void MakeWorldCanvas(GameObject* go, Vector2 size) {
  go->AddComponent<Engine::Canvas>()->SetRenderMode(Engine::RenderMode::WorldSpace);
  RectTransform* rect = Rect(go);
  rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
  rect->sizeDelta = size;
  rect->SetLocalScale({kWorldCanvasUnit, kWorldCanvasUnit, kWorldCanvasUnit});
}

// An overlay command control: the canvas form of the interaction engine with a button over its
// plate, so the mouse clicks it as well as a ray.
GameObject* BuildOverlayCommand(Engine::Transform* parent, const Engine::Prefab* canvasForm) {
  GameObject* root = canvasForm->Instantiate(parent);
  if (!root) return nullptr;
  auto* control = root->GetComponent<Control_CommandUI>();
  if (!control) return root;
  auto* button = root->AddComponent<Engine::UI::Button>();
  button->targetGraphic = control->bottomImage.Get();
  button->colors.highlightedColor = {kControlHoverLift, kControlHoverLift, kControlHoverLift, 1.f};
  Engine::Ref<Control_CommandUI> self(control);
  button->onClick.Subscribe([self] {
    if (Control_CommandUI* c = self.Get(); c && c->buttonInteractable()) c->OnFeatureTrigger();
  });
  return root;
}

// What the overlay's stall indicator shows while the player stalls.
GameObject* BuildOverlayStallLabel(Engine::Transform* parent) {
  GameObject* root = CreateUIObject("HUDStallLabel", parent);
  root->SetActive(false);
  auto* background = root->AddComponent<Engine::UI::Image>();
  background->color = kControlColor();
  background->raycastTarget = false;
  AddLabel(root->transform(), kOverlayControlFontSize, kControlTextColor())->text = kStallIndicatorText;
  root->SetActive(true);
  return root;
}

GameObject* BuildOverlayStall(Engine::Transform* parent) {
  GameObject* root = CreateUIObject("HUDStallIndicator", parent);
  root->SetActive(false);
  Rect(root)->sizeDelta = kStallSize;
  root->AddComponent<Control_VideoStallLoading>()->loadingIndicatorTemplate =
      Registered("HUDOverlayStallLabel", BuildOverlayStallLabel);
  root->SetActive(true);
  return root;
}

// The overlay takes the canvas forms of the command controls; the world bar takes the type-key
// table's mesh forms.
tsl::ordered_map<std::string, const Engine::Prefab*> ControlTemplates(bool world) {
  if (world) {
    const MIDefineObject& table = MIDefineObject::Default();
    return {
        {ControlElementConstant::MI_TYPE_COMMAND, table.GetElementTemplate(ControlElementConstant::MI_TYPE_COMMAND)},
        {ControlElementConstant::MI_TYPE_COMMAND_PLAYPAUSE,
         table.GetElementTemplate(ControlElementConstant::MI_TYPE_COMMAND_PLAYPAUSE)},
        {ControlElementConstant::MI_TYPE_STREAM_STALL, table.GetElementTemplate(ControlElementConstant::MI_TYPE_STREAM_STALL)},
    };
  }
  return {
      {ControlElementConstant::MI_TYPE_COMMAND,
       Registered("HUDOverlayControl_Command", [](Engine::Transform* p) { return BuildOverlayCommand(p, ElementTemplates::CommandUI()); })},
      {ControlElementConstant::MI_TYPE_COMMAND_PLAYPAUSE,
       Registered("HUDOverlayControl_Command_PlayPause",
                  [](Engine::Transform* p) { return BuildOverlayCommand(p, ElementTemplates::PlayPauseUI()); })},
      {ControlElementConstant::MI_TYPE_STREAM_STALL, Registered("HUDOverlayControl_Stream_Stall", BuildOverlayStall)},
  };
}

GameObject* BuildToast(Engine::Transform* parent, bool world) {
  GameObject* toast = CreateUIObject(world ? "UserMessageWorld" : "UserMessageOverlay", parent);
  toast->SetActive(false);
  const float width = world ? kWorldToastWidth : kOverlayToastWidth;
  if (world) MakeWorldCanvas(toast, {width, 120.f});
  else Rect(toast)->sizeDelta = {width, 120.f};
  auto* group = toast->AddComponent<Engine::CanvasGroup>();
  group->blocksRaycasts = false;
  GameObject* backgroundObject = CreateUIObject("Background", toast->transform());
  auto* background = backgroundObject->AddComponent<Engine::UI::Image>();
  background->color = kToastColor();
  background->raycastTarget = false;
  GameObject* textObject = CreateUIObject("Text", toast->transform());
  Rect(textObject)->sizeDelta = {width, 120.f};
  auto* text = textObject->AddComponent<Engine::UI::Text>();
  text->fontSize = world ? kWorldToastFontSize : kOverlayToastFontSize;
  text->color = kToastTextColor();
  text->raycastTarget = false;
  auto* controller = toast->AddComponent<UserMessageController_UI>();
  controller->canvasGroup = group;
  controller->textUI = text;
  controller->background = background;
  toast->SetActive(true);
  return toast;
}

const Engine::Prefab* ToastTemplate(bool world) {
  return Registered(world ? "UserMessage_World" : "UserMessage_Overlay",
                    [world](Engine::Transform* parent) { return BuildToast(parent, world); });
}

// A corner container: a row of controls whose pivot and alignment sit at the anchor.
RectTransform* Corner(const char* name, Engine::Transform* parent, Vector2 anchor, Engine::TextAnchor alignment) {
  GameObject* go = CreateUIObject(name, parent);
  RectTransform* rt = Rect(go);
  rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
  rt->sizeDelta = kCornerSize;
  rt->anchoredPosition = {(0.5f - anchor.x) * 2.f * kCornerMargin, (0.5f - anchor.y) * 2.f * kCornerMargin};
  auto* row = go->AddComponent<Engine::UI::HorizontalLayoutGroup>();
  row->childAlignment = alignment;
  row->spacing = kCornerSpacing;
  row->childForceExpandWidth = row->childForceExpandHeight = false;
  rt->ApplyLayout();
  return rt;
}

GameObject* EdgeBlocker(Engine::Transform* parent) {
  GameObject* go = CreateUIObject("EdgeRayBlocker", parent);
  Rect(go)->Stretch();
  auto* group = go->AddComponent<Engine::CanvasGroup>();
  group->blocksRaycasts = false;
  const std::pair<Vector2, Vector2> edges[] = {{{0.f, 0.f}, {kEdgeBlockerWidth, 1.f}},
                                               {{1.f - kEdgeBlockerWidth, 0.f}, {1.f, 1.f}},
                                               {{0.f, 0.f}, {1.f, kEdgeBlockerHeight}},
                                               {{0.f, 1.f - kEdgeBlockerHeight}, {1.f, 1.f}}};
  for (const auto& [min, max] : edges) {
    GameObject* edge = CreateUIObject("Edge", go->transform());
    RectTransform* rt = Rect(edge);
    rt->anchorMin = min;
    rt->anchorMax = max;
    rt->sizeDelta = {0.f, 0.f};
    edge->AddComponent<Engine::UI::Image>()->color = {0.f, 0.f, 0.f, 0.f};
  }
  return go;
}

UserHUDOverlayGroup* BuildOverlay(Engine::Transform* root) {
  GameObject* go = CreateUIObject("OverlayHUD", root);
  go->SetActive(false);
  go->AddComponent<Engine::Canvas>();
  go->AddComponent<Engine::UI::GraphicRaycaster>();
  go->AddComponent<OverlayMousePointer>();
  auto* overlay = go->AddComponent<UserHUDOverlayGroup>();
  overlay->parentCanvasGroup = go->AddComponent<Engine::CanvasGroup>();
  overlay->templateDefine = ControlTemplates(false);
  Engine::Transform* t = go->transform();
  using A = Engine::TextAnchor;
  overlay->topLeftRT = Corner("TopLeft", t, {0.f, 1.f}, A::UpperLeft);
  overlay->topCenterRT = Corner("TopCenter", t, {0.5f, 1.f}, A::UpperCenter);
  overlay->topRightRT = Corner("TopRight", t, {1.f, 1.f}, A::UpperRight);
  overlay->bottomLeftRT = Corner("BottomLeft", t, {0.f, 0.f}, A::LowerLeft);
  overlay->bottomCenterRT = Corner("BottomCenter", t, {0.5f, 0.f}, A::LowerCenter);
  overlay->centerRT = Corner("Center", t, {0.5f, 0.5f}, A::MiddleCenter);
  overlay->centerSmallRT = Corner("CenterSmall", t, {0.5f, 0.5f}, A::MiddleCenter);
  GameObject* toastContainer = CreateUIObject("UserMessageContainer", t);
  RectTransform* toastRect = Rect(toastContainer);
  toastRect->anchorMin = toastRect->anchorMax = {0.5f, 0.f};
  toastRect->anchoredPosition = {0.f, kOverlayToastBottom};
  overlay->userMessageContainer = toastContainer->transform();
  overlay->userMessageTemplate = ToastTemplate(false);

  // The overlay's own parts.
  GameObject* blocker = EdgeBlocker(t);
  GameObject* switchObject = CreateUIObject("SwitchVRButton", t);
  RectTransform* switchRect = Rect(switchObject);
  switchRect->anchorMin = switchRect->anchorMax = switchRect->pivot = {1.f, 0.f};
  switchRect->sizeDelta = kSwitchVRSize;
  switchRect->anchoredPosition = {-kCornerMargin, kCornerMargin};
  auto* switchImage = switchObject->AddComponent<Engine::UI::Image>();
  switchImage->color = kControlColor();
  auto* switchButton = switchObject->AddComponent<Engine::UI::Button>();
  switchButton->targetGraphic = switchImage;
  switchButton->colors.highlightedColor = {kControlHoverLift, kControlHoverLift, kControlHoverLift, 1.f};
  AddLabel(switchObject->transform(), kOverlayControlFontSize, kControlTextColor())->text = kSwitchVRLabel;
  // The overlay's parts are managed from the HUD root, which stays active while the overlay hides.
  auto* parts = root->gameObject()->AddComponent<PersistantOverlayUIManager>();
  parts->switchVRButton = switchButton;
  parts->edgeRayBlocker = blocker->GetComponent<Engine::CanvasGroup>();
  go->SetActive(true);
  return overlay;
}

UserHUDWorldGroup* BuildWorld(Engine::Transform* root) {
  GameObject* go = GameObject::Create("WorldHUD", root);
  go->SetActive(false);
  auto* follower = go->AddComponent<TransformFollower>();
  follower->trackRotation = true;
  follower->trackRotX = follower->trackRotZ = false;
  auto* world = go->AddComponent<UserHUDWorldGroup>();
  world->camFollower = follower;
  world->templateDefine = ControlTemplates(true);
  world->cellSize = kBarCellSize;
  world->cellGap = kBarCellGap;

  GameObject* container = GameObject::Create("BottomArea", go->transform());
  container->transform()->SetLocalPosition(kBarContainerPosition);
  world->bottomAreaContainer = container->transform();
  auto* driver = GameObject::Create("BottomAreaCurve", container->transform())->AddComponent<CurvedViewDriver>();
  driver->curveMode = CurvedViewDriver::CurveMode::Cylinder;
  world->bottomAreaCurvedView = driver;

  // The cursor panel: a box over the bar area that gives the top place to anything in it.
  GameObject* panel = GameObject::Create("BottomCursorPanel", go->transform());
  panel->transform()->SetLocalPosition(kBarContainerPosition + Vector3(0.f, 0.f, kCursorPanelBack));
  auto* panelBox = panel->AddComponent<Engine::BoxCollider>();
  panelBox->size = kCursorPanelSize;
  panelBox->isTrigger = true;
  auto* panelReaction = panel->AddComponent<RayInputReaction>();
  panelReaction->lowPriority = true;
  panelReaction->rayApprochDetection = false;
  world->bottomCursorPanel = panelBox;

  // The trigger: a plate at the bar's middle, just behind the controls.
  GameObject* triggerObject = CreateUIObject("BottomTrigger", go->transform());
  MakeWorldCanvas(triggerObject, kBarCellSize / kWorldCanvasUnit);
  triggerObject->transform()->SetLocalPosition(kBarContainerPosition + Vector3(0.f, 0.f, kTriggerDepth));
  auto* trigger = triggerObject->AddComponent<HUDRevealTrigger>();
  trigger->canvasUnit = kWorldCanvasUnit;
  trigger->canvasGroup = triggerObject->AddComponent<Engine::CanvasGroup>();
  trigger->background = triggerObject->AddComponent<Engine::UI::Image>();
  triggerObject->AddComponent<Engine::BoxCollider>()->isTrigger = true;
  trigger->reaction = triggerObject->AddComponent<RayInputReaction>();
  world->bottomTrigger = trigger;
  world->bottomFadeAnim = go->AddComponent<HUDWorldFadeAnimation>();

  // A ray entering the trigger reveals the bar; a ray leaving the bar area hides it.
  Engine::Ref<UserHUDWorldGroup> worldRef(world);
  trigger->reaction->onRayInEvent.Subscribe([worldRef] {
    if (UserHUDWorldGroup* w = worldRef.Get()) w->ShowBottomArea();
  });
  panelReaction->onRayOutEvent.Subscribe([worldRef] {
    if (UserHUDWorldGroup* w = worldRef.Get()) w->HideBottomArea();
  });

  GameObject* toastContainer = GameObject::Create("UserMessageContainer", go->transform());
  toastContainer->transform()->SetLocalPosition(kWorldToastPosition);
  world->userMessageContainer = toastContainer->transform();
  world->userMessageTemplate = ToastTemplate(true);
  go->SetActive(true);
  return world;
}

}  // namespace

UserHUDManager* UserHUDManager::CreateHUDObject() {
  GameObject* root = GameObject::Create("UserHUD");
  root->SetActive(false);
  auto* rootFollower = root->AddComponent<TransformFollower>();
  rootFollower->trackPosition = true;

  UserHUDOverlayGroup* overlay = BuildOverlay(root->transform());
  UserHUDWorldGroup* world = BuildWorld(root->transform());

  GameObject* dialogObject = GameObject::Create("WorldDialogs", root->transform());
  auto* dialogFollower = dialogObject->AddComponent<TransformFollower>();
  dialogFollower->trackRotation = true;
  dialogFollower->trackRotZ = false;
  auto* dialogs = dialogObject->AddComponent<PersistantWorldHUDManager>();
  dialogs->camFollower = dialogFollower;
  dialogs->dialogContainer = GameObject::Create("DialogContainer", dialogObject->transform())->transform();
  dialogs->dialogContainer->SetLocalPosition(kDialogContainerPosition);
  dialogs->simpleDialogTemplate = SimpleDialogMesh::DefaultTemplate();

  auto* manager = root->AddComponent<UserHUDManager>();
  manager->hudFollower = rootFollower;
  manager->overlayHUDGroup = overlay;
  manager->worldHUDGroup = world;
  manager->persistWorldHUDManager = dialogs;
  root->SetActive(true);
  return manager;
}

}  // namespace Orvanta
