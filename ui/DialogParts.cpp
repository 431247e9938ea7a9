#include "ui/DialogParts.hpp"

#include "appstate/DefaultMediaAssetContainer.hpp"
#include "engine/ui/RectTransform.hpp"
#include "ui/DialogBase.hpp"
#include "xr/input/RayInputReaction.hpp"
#include "xr/ui/UIWrappers.hpp"

namespace Orvanta::DialogParts {

namespace {

// ---- Templates of the world dialogs (editor data) ----------------------------------------------
// A dialog stands at its container (2 m ahead of the head, see UserHUDManager) as a world canvas of
// kCanvasUnit metres per unit: a question dialog is 2.1 m x 1.05 m, about 55 degrees of the view.
// Positions are of each widget's centre from the panel's centre, y up. Buttons take the rays through
// the trigger box of the UI ray wrapper over their rectangle.
using ThemeColor = Engine::Color (*)();
constexpr float kCanvasUnit = 0.003f;
constexpr Engine::Vector2 kQuestionSize{700.f, 350.f};
constexpr Engine::Vector2 kButtonSize{220.f, 70.f};
constexpr int kButtonFontSize = 34;
constexpr float kButtonHoverLift = 1.25f;     // the button's colour is brightened by this while a ray rests on it
constexpr int kDialogSortingOrder = 20;       // dialogs draw over the scene's world canvases
constexpr ThemeColor kBackgroundColor = &DefaultMediaAssetContainer::colorDarkShade;
constexpr ThemeColor kButtonColor = &DefaultMediaAssetContainer::colorDarkAccent;
constexpr ThemeColor kTextColor = &DefaultMediaAssetContainer::colorLightShade;
// ------------------------------------------------------------------------------------------------

Engine::RectTransform* Rect(Engine::GameObject* go) { return go->transformAs<Engine::RectTransform>(); }


}  // namespace

Engine::Vector2 QuestionSize() { return kQuestionSize; }

Panel MakePanel(const char* name, Engine::Transform* parent, Engine::Vector2 size) {
  Panel out;
  out.root = Engine::UI::CreateUIObject(name, parent);
  out.root->SetActive(false);
  out.canvas = out.root->AddComponent<Engine::Canvas>();
  out.canvas->SetRenderMode(Engine::RenderMode::WorldSpace);
  out.canvas->sortingOrder = kDialogSortingOrder;
  out.canvasGroup = out.root->AddComponent<Engine::CanvasGroup>();
  Engine::RectTransform* rootRect = Rect(out.root);
  rootRect->anchorMin = rootRect->anchorMax = rootRect->pivot = {0.5f, 0.5f};
  rootRect->sizeDelta = size;
  rootRect->SetLocalScale({kCanvasUnit, kCanvasUnit, kCanvasUnit});

  Engine::GameObject* panel = Engine::UI::CreateUIObject("Panel", out.root->transform());
  Rect(panel)->sizeDelta = size;
  out.panel = panel->transform();
  out.background = panel->AddComponent<Engine::UI::Image>();
  out.background->color = kBackgroundColor();
  return out;
}

Engine::UI::Text* AddText(const Panel& panel, const char* name, Engine::Vector2 position, Engine::Vector2 size,
                          int fontSize) {
  Engine::GameObject* go = Engine::UI::CreateUIObject(name, panel.panel);
  Rect(go)->sizeDelta = size;
  Rect(go)->anchoredPosition = position;
  auto* text = go->AddComponent<Engine::UI::Text>();
  text->fontSize = fontSize;
  text->color = kTextColor();
  text->raycastTarget = false;
  return text;
}

Button AddButton(const Panel& panel, const char* name, Engine::Vector2 position) {
  Button out;
  out.group = Engine::UI::CreateUIObject(name, panel.panel);
  Rect(out.group)->sizeDelta = kButtonSize;
  Rect(out.group)->anchoredPosition = position;
  out.background = out.group->AddComponent<Engine::UI::Image>();
  out.background->color = kButtonColor();
  // The widget tints its background while a ray (or the mouse) rests on it or presses it; the ray
  // wrapper adds the trigger box over the rectangle and the ray target beside it.
  out.button = out.group->AddComponent<Engine::UI::Button>();
  out.button->targetGraphic = out.background;
  out.button->colors.highlightedColor = {kButtonHoverLift, kButtonHoverLift, kButtonHoverLift, 1.f};
  UIRayTargets::Attach(out.group);
  out.collider = out.group->GetComponent<Engine::BoxCollider>();
  out.reaction = out.group->GetComponent<RayInputReaction>();
  out.reaction->gazeDelayClickConfirm = true;
  Engine::GameObject* labelObject = Engine::UI::CreateUIObject("Label", out.group->transform());
  Rect(labelObject)->Stretch();
  out.label = labelObject->AddComponent<Engine::UI::Text>();
  out.label->fontSize = kButtonFontSize;
  out.label->raycastTarget = false;
  return out;
}

DialogMeshOnOffAnim* AddOnOffAnim(const Panel& panel, std::initializer_list<const Button*> buttons) {
  auto* anim = panel.root->AddComponent<DialogMeshOnOffAnim>();
  anim->targetTransform = panel.panel;
  anim->canvasGroup = panel.canvasGroup;
  for (const Button* button : buttons) anim->colliderGroup.push_back(button->collider);
  return anim;
}

}  // namespace Orvanta::DialogParts
