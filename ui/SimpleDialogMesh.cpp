#include "ui/SimpleDialogMesh.hpp"

#include "engine/Log.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "scenes/RendererController.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {

using Engine::UI::CreateUIObject;
using Engine::UI::Text;

constexpr const char* kTemplateKey = "SimpleDialogMesh";

struct Button {
  Engine::GameObject* group;
  RayInputReaction* reaction;
  Text* label;
};

Button MakeButton(const char* name, Engine::Transform* parent, float x) {
  Engine::GameObject* group = CreateUIObject(name, parent);
  group->transform()->SetLocalPosition({x, -0.15f, 0.f});
  auto* reaction = group->AddComponent<RayInputReaction>();
  reaction->gazeDelayClickConfirm = true;
  auto* label = CreateUIObject("Label", group->transform())->AddComponent<Text>();
  return {group, reaction, label};
}

// The dialog is built inactive so that its creation hooks see it complete.
Engine::GameObject* BuildDialog(Engine::Transform* parent) {
  Engine::GameObject* root = CreateUIObject(kTemplateKey, parent);
  root->SetActive(false);
  Engine::GameObject* panel = CreateUIObject("Panel", root->transform());
  auto* background = panel->AddComponent<RendererController>();
  auto* question = CreateUIObject("Question", panel->transform())->AddComponent<Text>();
  const Button ok = MakeButton("OK", panel->transform(), 0.2f);
  const Button cancel = MakeButton("Cancel", panel->transform(), -0.2f);

  auto* anim = root->AddComponent<DialogMeshOnOffAnim>();
  anim->targetTransform = panel->transform();
  anim->renderControllerGroup = {background};
  anim->textGroup = {question, ok.label, cancel.label};
  anim->buttonGroup = {ok.reaction, cancel.reaction};

  auto* dialog = root->AddComponent<SimpleDialogMesh>();
  dialog->onOffAnim = anim;
  dialog->dialogBackground = background;
  dialog->questionText = question;
  dialog->okGroup = ok.group;
  dialog->cancelGroup = cancel.group;
  dialog->okReaction = ok.reaction;
  dialog->cancelReaction = cancel.reaction;
  dialog->okText = ok.label;
  dialog->cancelText = cancel.label;
  root->SetActive(true);
  return root;
}

std::string OrLocalised(const std::string& text, const char* key) {
  return text.empty() ? ZemkoLib::LocalizeReader::GetString(key) : text;
}

}  // namespace

const Engine::Prefab* SimpleDialogMesh::DefaultTemplate() {
  // Templates belong to the engine runtime: register in the current one when it lacks it.
  const Engine::Prefab* prefab = Engine::Templates::Get(kTemplateKey);
  return prefab ? prefab : Engine::Templates::Register(kTemplateKey, BuildDialog);
}

SimpleDialogMesh* SimpleDialogMesh::CreateDialog(const Engine::Prefab* dialogTemplate, const std::string& newQuestion,
                                                 bool isTrueFalse, const std::string& okButtonStr,
                                                 const std::string& cancelButtonStr, ClickAction clickAction,
                                                 Engine::Transform* parent) {
  auto* dialog = dynamic_cast<SimpleDialogMesh*>(CreateDialogBase(dialogTemplate, parent));
  if (!dialog) {
    Engine::Debug::LogError("SimpleDialogMesh.CreateDialog() the template holds no SimpleDialogMesh");
    return nullptr;
  }
  dialog->onClickAction = std::move(clickAction);
  if (auto* text = dialog->questionText.Get()) text->text = newQuestion;
  if (auto* cancel = dialog->cancelGroup.Get()) cancel->SetActive(isTrueFalse);
  if (auto* background = dialog->dialogBackground.Get()) background->SetColor(DefaultMediaAssetContainer::colorDarkShade());
  const Engine::Color primary = DefaultMediaAssetContainer::colorPrimary();
  for (auto [label, text, key] : {std::tuple{dialog->okText.Get(), &okButtonStr, "OK"},
                                  std::tuple{dialog->cancelText.Get(), &cancelButtonStr, "Cancel"}}) {
    if (!label) continue;
    label->text = OrLocalised(*text, key);
    label->color = {primary.r, primary.g, primary.b, label->color.a};
  }
  return dialog;
}

std::string SimpleDialogMesh::GetText() const {
  const Text* text = questionText.Get();
  return text ? text->text : std::string();
}

void SimpleDialogMesh::OnCreate() {
  if (auto* ok = okReaction.Get()) okToken_ = ok->onConfirmEvent.Subscribe([this] { OKClicked(); });
  if (auto* cancel = cancelReaction.Get()) cancelToken_ = cancel->onConfirmEvent.Subscribe([this] { CancelClicked(); });
}

void SimpleDialogMesh::OnDestroy() {
  // The buttons may be destroyed first, together with their events.
  if (auto* ok = okReaction.Get()) ok->onConfirmEvent.Unsubscribe(okToken_);
  if (auto* cancel = cancelReaction.Get()) cancel->onConfirmEvent.Unsubscribe(cancelToken_);
}

void SimpleDialogMesh::OnStart() {
  DialogBase::OnStart();
  Engine::Debug::LogFormat("SimpleDialogMesh created, text={0}", GetText());
}

void SimpleDialogMesh::OnAnswerClicked(bool agree) {
  Engine::Debug::LogFormat("SimpleDialogMesh answer clicked, agree={0}", agree);
  // One answer per opening: the callback is taken before it runs.
  ClickAction action = std::move(onClickAction);
  onClickAction = nullptr;
  if (action) action(agree);
  CloseDialog();
}

void SimpleDialogMesh::ResetValue() {
  onClickAction = nullptr;
  DialogBase::ResetValue();
}

}  // namespace Orvanta
