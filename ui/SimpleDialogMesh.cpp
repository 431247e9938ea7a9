/*
 * Builds the question dialog in code and takes it from creation to a single answer. BuildDialog
 * makes the objects for the registered template, and CreateDialog fills an instance with text,
 * colours and the callback. Clicks reach OnAnswerClicked through the subscriptions made in
 * OnCreate; it hands over the answer and then closes the dialog.
 */
#include "ui/SimpleDialogMesh.hpp"

#include "appstate/DefaultMediaAssetContainer.hpp"
#include "engine/Log.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "ui/DialogParts.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {

using Engine::UI::Text;

constexpr const char* kTemplateKey = "SimpleDialogMesh";
// The question fills the upper part of the panel; OK on the right, Cancel on the left.
constexpr Engine::Vector2 kQuestionPosition{0.f, 50.f};
constexpr Engine::Vector2 kQuestionTextSize{640.f, 200.f};
constexpr int kQuestionFontSize = 38;
// The buttons mirror each other about the centre. When Cancel is hidden, CreateDialog leaves OK in
// this place.
constexpr Engine::Vector2 kOkPosition{150.f, -110.f};
constexpr Engine::Vector2 kCancelPosition{-150.f, -110.f};

Engine::GameObject* BuildDialog(Engine::Transform* parent) {
  const DialogParts::Panel panel = DialogParts::MakePanel(kTemplateKey, parent, DialogParts::QuestionSize());
  Text* question = DialogParts::AddText(panel, "Question", kQuestionPosition, kQuestionTextSize, kQuestionFontSize);
  const DialogParts::Button ok = DialogParts::AddButton(panel, "OK", kOkPosition);
  const DialogParts::Button cancel = DialogParts::AddButton(panel, "Cancel", kCancelPosition);
  auto* anim = DialogParts::AddOnOffAnim(panel, {&ok, &cancel});

  auto* dialog = panel.root->AddComponent<SimpleDialogMesh>();
  dialog->onOffAnim = anim;
  dialog->dialogBackground = panel.background;
  dialog->questionText = question;
  dialog->okGroup = ok.group;
  dialog->cancelGroup = cancel.group;
  dialog->okReaction = ok.reaction;
  dialog->cancelReaction = cancel.reaction;
  dialog->okText = ok.label;
  dialog->cancelText = cancel.label;
  // Activation comes after the references are wired: OnCreate skips a reaction that is still null,
  // and that button would then never answer.
  panel.root->SetActive(true);
  return panel.root;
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
  // The cast covers both a failed creation and a template of another kind. The click action is
  // then dropped uncalled, and the null result lets AskSimpleDialog report the failure.
  auto* dialog = dynamic_cast<SimpleDialogMesh*>(CreateDialogBase(dialogTemplate, parent));
  if (!dialog) {
    Engine::Debug::LogError("SimpleDialogMesh.CreateDialog() the template holds no SimpleDialogMesh");
    return nullptr;
  }
  dialog->onClickAction = std::move(clickAction);
  if (auto* text = dialog->questionText.Get()) text->text = newQuestion;
  // Set in both cases, so the result does not depend on the state the group arrives in.
  if (auto* cancel = dialog->cancelGroup.Get()) cancel->SetActive(isTrueFalse);
  if (auto* background = dialog->dialogBackground.Get()) background->color = DefaultMediaAssetContainer::colorDarkShade();
  const Engine::Color primary = DefaultMediaAssetContainer::colorPrimary();
  // Each row pairs a label with the caller's text and the localisation key used when that text is
  // empty. The strings go in as pointers, so they are not copied.
  for (auto [label, text, key] : {std::tuple{dialog->okText.Get(), &okButtonStr, "OK"},
                                  std::tuple{dialog->cancelText.Get(), &cancelButtonStr, "Cancel"}}) {
    if (!label) continue;
    label->text = OrLocalised(*text, key);
    // Only red, green and blue come from the primary colour; the label keeps its own alpha.
    label->color = {primary.r, primary.g, primary.b, label->color.a};
  }
  return dialog;
}

// Reads the label itself, so this is the text on display, and it is what the HUD manager compares
// to spot a repeated question.
std::string SimpleDialogMesh::GetText() const {
  const Text* text = questionText.Get();
  return text ? text->text : std::string();
}

void SimpleDialogMesh::OnCreate() {
  // The handlers capture this; the tokens are kept so that OnDestroy can take them off again.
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

// The dialog is marked as answered before the callback runs, so a click raised from within it
// stops at the first check. The callback may also open another dialog: PushNewDialog then hides
// and stacks this one, and the close below still applies to it.
void SimpleDialogMesh::OnAnswerClicked(bool agree) {
  if (closed() || answered()) return;
  Engine::Debug::LogFormat("SimpleDialogMesh answer clicked, agree={0}", agree);
  MarkAnswered();
  // One answer per opening: the callback is taken before it runs.
  ClickAction action = std::move(onClickAction);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly.
  onClickAction = nullptr;
  if (action) action(agree);
  CloseDialog();
}

void SimpleDialogMesh::ResetValue() {
  // Lets go of whatever the callback captured, and a late click finds nothing to call.
  onClickAction = nullptr;
  DialogBase::ResetValue();
}

}  // namespace Orvanta
