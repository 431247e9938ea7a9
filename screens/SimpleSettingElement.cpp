#include "screens/SimpleSettingElement.hpp"

#include "engine/Log.hpp"
#include "engine/ui/Widgets.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {

using Engine::GameObject;
using Engine::UI::CreateUIObject;

// Layout of the stand-in panel, in canvas units.
constexpr const char* kPanelTemplateKey = "UserSettingPanel";
constexpr Engine::Vector2 kPanelSize{420.f, 300.f};
constexpr Engine::Vector2 kCloseSize{120.f, 40.f};

GameObject* BuildPanel(Engine::Transform* parent) {
  GameObject* root = CreateUIObject(kPanelTemplateKey, parent);
  root->transformAs<Engine::RectTransform>()->SetSizeDelta(kPanelSize);
  root->AddComponent<Engine::UI::RawImage>()->color = Engine::Color(0.1f, 0.1f, 0.12f, 0.9f);
  auto* title = CreateUIObject("Title", root->transform())->AddComponent<Engine::UI::Text>();
  title->text = "Settings";
  auto* options = CreateUIObject("Options", root->transform())->AddComponent<Engine::UI::Text>();
  options->rectTransform()->SetSizeDelta({kPanelSize.x, kPanelSize.y / 2.f});
  GameObject* close = CreateUIObject("Close", root->transform());
  auto* closeRect = close->transformAs<Engine::RectTransform>();
  closeRect->SetSizeDelta(kCloseSize);
  closeRect->SetAnchoredPosition({0.f, -(kPanelSize.y - kCloseSize.y) / 2.f});
  close->AddComponent<RayInputReaction>()->gazeDelayClickConfirm = true;
  CreateUIObject("Label", close->transform())->AddComponent<Engine::UI::Text>()->text = "Close";
  return root;
}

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
  Engine::CanvasGroup* group = box->gameObject()->GetComponent<Engine::CanvasGroup>();
  group_ = group ? group : box->gameObject()->AddComponent<Engine::CanvasGroup>();
}

void ContentBoxSwitchAnimation::UpdateValue(float value) {
  if (Engine::RectTransform* box = contentBox_.Get()) {
    box->SetLocalScale({value, value, 1.f});
    box->gameObject()->SetActive(value > 0.f);
  }
  if (Engine::CanvasGroup* group = group_.Get()) group->alpha = value;
}

const Engine::Prefab* SimpleSettingElement::DefaultPanelTemplate() {
  const Engine::Prefab* prefab = Engine::Templates::Get(kPanelTemplateKey);
  return prefab ? prefab : Engine::Templates::Register(kPanelTemplateKey, BuildPanel);
}

void SimpleSettingElement::OnCreate() {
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
  SettingPanelDataModel data;
  data.showOptionEnableController = true;
  data.showOptionEnableDownloadAll = true;
  data.showOptionEnableStreaming = true;
  SetSettingPanelData(data);
}

void SimpleSettingElement::SetSettingPanelData(const SettingPanelDataModel& newData) {
  settingPanelData_ = newData;
  GameObject* panel = settingPanelInstance_.Get();
  Engine::UI::Text* options = panel ? FindInChild<Engine::UI::Text>(panel, "Options") : nullptr;
  if (!options) return;
  options->text.clear();
  const std::pair<bool, const char*> lines[] = {
      {newData.showOptionEnableController, "Controller"},   {newData.showOptionEnableDownloadAll, "Download all media"},
      {newData.showOptionEnableAnalytic, "Analytics"},      {newData.showOptionEnableStreaming, "Streaming"},
      {newData.showButtonDataPolicy, "Data policy"},        {newData.showButtonCookieNotice, "Cookie notice"},
      {newData.showButtonImprint, "Imprint"}};
  for (const auto& [shown, line] : lines)
    if (shown) options->text += std::string(options->text.empty() ? "" : "\n") + line;
}

void SimpleSettingElement::OnDestroy() {
  if (RayInputReaction* open = openSettingButton.Get()) open->onConfirmEvent.Unsubscribe(openToken_);
  if (RayInputReaction* close = closeButton_.Get()) close->onConfirmEvent.Unsubscribe(closeToken_);
}

void SimpleSettingElement::ActivateContent() {
  if (ContentBoxSwitchAnimation* anim = contentSwitcher.Get()) anim->Switch(true);
}

void SimpleSettingElement::DeactivateContent() {
  if (ContentBoxSwitchAnimation* anim = contentSwitcher.Get()) anim->Switch(false);
}

}  // namespace Orvanta
