/*
 * Creates a settings panel under its own transform and links two buttons to a switch animation
 * that shows and hides it. The panel is built once in OnCreate and reused, so opening and closing
 * only reload its controls and change scale, opacity and active state. OnCreate has to run before
 * OnStart, which hands the options to the finished panel. Each reference is checked before use, so
 * a missing button, panel or animation turns its step into a no-op.
 */
#include "screens/SimpleSettingElement.hpp"

#include "engine/Log.hpp"
#include "engine/ui/Widgets.hpp"
#include "ui/UserSettingPanel.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {

using Engine::GameObject;

// Looks at direct children only and stops at the first one with the name, giving null if that
// child lacks the component.
template <class T>
T* FindInChild(GameObject* panel, const char* name) {
  for (Engine::Transform* child : panel->transform()->children())
    if (child->gameObject()->name == name) return child->gameObject()->GetComponent<T>();
  return nullptr;
}

}  // namespace

void ContentBoxSwitchAnimation::SetContentBox(Engine::RectTransform* box) {
  contentBox_ = box;
  if (!box) {
    group_.Reset();
    return;
  }
  // Fading needs a canvas group, so one is added when the box has none.
  Engine::CanvasGroup* group = box->gameObject()->GetComponent<Engine::CanvasGroup>();
  group_ = group ? group : box->gameObject()->AddComponent<Engine::CanvasGroup>();
}

void ContentBoxSwitchAnimation::UpdateValue(float value) {
  if (Engine::RectTransform* box = contentBox_.Get()) {
    box->SetLocalScale({value, value, 1.f});
    // The box stays active during the closing fade and is switched off only when the value reaches
    // 0. Depth keeps a scale of 1 throughout.
    box->gameObject()->SetActive(value > 0.f);
  }
  if (Engine::CanvasGroup* group = group_.Get()) group->alpha = value;
}

const Engine::Prefab* SimpleSettingElement::DefaultPanelTemplate() { return UserSettingPanel::DefaultTemplate(); }

void SimpleSettingElement::OnCreate() {
  // The handlers capture a Ref, so a confirm that arrives after this element is gone does nothing.
  const Engine::Ref<SimpleSettingElement> self(this);
  if (RayInputReaction* open = openSettingButton.Get())
    openToken_ = open->onConfirmEvent.Subscribe([self] {
      if (SimpleSettingElement* element = self.Get()) element->ActivateContent();
    });
  GameObject* panel = settingPanelTemplate ? settingPanelTemplate->Instantiate(transform()) : nullptr;
  if (!panel) {
    Engine::Debug::LogError("SimpleSettingElement.Awake() no setting panel template");
    return;
  }
  panel->transform()->SetLocalPosition({0.f, 0.f, 0.f});
  panel->transform()->SetLocalScale({1.f, 1.f, 1.f});
  settingPanelInstance_ = panel;
  boxRectTransform_ = panel->transformAs<Engine::RectTransform>();
  if (ContentBoxSwitchAnimation* anim = contentSwitcher.Get()) {
    // The box must be set before the switch, since UpdateValue has nothing to scale or hide until
    // then. The panel thus starts out closed.
    anim->SetContentBox(boxRectTransform_.Get());
    anim->Switch(false, true);
  }
  closeButton_ = FindInChild<RayInputReaction>(panel, "Close");
  if (RayInputReaction* close = closeButton_.Get())
    closeToken_ = close->onConfirmEvent.Subscribe([self] {
      if (SimpleSettingElement* element = self.Get()) element->DeactivateContent();
    });
}

void SimpleSettingElement::OnStart() {
  // These options replace any that were set before the first frame; a caller wanting others must
  // set them afterwards.
  SettingPanelDataModel data;
  data.showOptionEnableController = true;
  data.showOptionEnableDownloadAll = true;
  data.showOptionEnableStreaming = true;
  SetSettingPanelData(data);
}

void SimpleSettingElement::SetSettingPanelData(const SettingPanelDataModel& newData) {
  // The copy is stored even when there is no panel, so settingPanelData() returns the last options
  // given.
  settingPanelData_ = newData;
  GameObject* panel = settingPanelInstance_.Get();
  if (UserSettingPanel* settings = panel ? panel->GetComponent<UserSettingPanel>() : nullptr)
    settings->SetSettingPanelData(newData);
}

void SimpleSettingElement::OnDestroy() {
  // A button that is already destroyed gives null here and needs no unsubscribing.
  if (RayInputReaction* open = openSettingButton.Get()) open->onConfirmEvent.Unsubscribe(openToken_);
  if (RayInputReaction* close = closeButton_.Get()) close->onConfirmEvent.Unsubscribe(closeToken_);
}

void SimpleSettingElement::ActivateContent() {
  GameObject* panel = settingPanelInstance_.Get();
  // Reloading comes before the switch so that the box opens with current values. The panel's
  // object may still be inactive at this point, because a closed box is switched off.
  if (UserSettingPanel* settings = panel ? panel->GetComponent<UserSettingPanel>() : nullptr) settings->ReloadContent();
  if (ContentBoxSwitchAnimation* anim = contentSwitcher.Get()) anim->Switch(true);
}

void SimpleSettingElement::DeactivateContent() {
  if (ContentBoxSwitchAnimation* anim = contentSwitcher.Get()) anim->Switch(false);
}

}  // namespace Orvanta
