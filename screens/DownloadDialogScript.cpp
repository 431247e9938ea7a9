/*
 * Asks the user about a download, or just announces it, and passes the answer to a callback.
 * BuildDialog assembles the widgets and stores them in the component's references; DefaultTemplate
 * registers that builder, and CreateDialog instantiates a template and fills in texts, colours and
 * size. SetFileSize either shows a number or runs Calculating, a task that animates dots until it
 * is stopped. Clicks reach Answer through subscriptions made in OnCreate and dropped in OnDestroy.
 */
#include "screens/DownloadDialogScript.hpp"

#include "content/AppUtility.hpp"
#include "engine/Log.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "ui/DialogParts.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {

using Engine::UI::CreateUIObject;
using Engine::UI::Text;
using ZemkoLib::LocalizeReader;

// Passed to the panel and also used as the registry key: DefaultTemplate has to look up and
// register under the same string, or it would register again on each call.
constexpr const char* kTemplateKey = "DownloadDialog";

// The question over the size still to download; Download on the right, Stream on the left.
constexpr Engine::Vector2 kQuestionPosition{0.f, 70.f};
constexpr Engine::Vector2 kQuestionTextSize{640.f, 150.f};
constexpr int kQuestionFontSize = 36;
constexpr Engine::Vector2 kSizePosition{0.f, -25.f};
constexpr Engine::Vector2 kSizeTextSize{640.f, 50.f};
constexpr int kSizeFontSize = 28;
constexpr Engine::Vector2 kDownloadPosition{150.f, -110.f};
constexpr Engine::Vector2 kStreamPosition{-150.f, -110.f};

Engine::GameObject* BuildDialog(Engine::Transform* parent) {
  const DialogParts::Panel panel = DialogParts::MakePanel(kTemplateKey, parent, DialogParts::QuestionSize());
  Text* question = DialogParts::AddText(panel, "Question", kQuestionPosition, kQuestionTextSize, kQuestionFontSize);
  Text* size = DialogParts::AddText(panel, "Size", kSizePosition, kSizeTextSize, kSizeFontSize);
  const DialogParts::Button download = DialogParts::AddButton(panel, "Download", kDownloadPosition);
  const DialogParts::Button stream = DialogParts::AddButton(panel, "Stream", kStreamPosition);
  auto* anim = DialogParts::AddOnOffAnim(panel, {&download, &stream});

  // OnCreate subscribes through buttonDownload and buttonStream and silently skips an empty one,
  // so both have to be assigned before it runs.
  auto* dialog = panel.root->AddComponent<DownloadDialogScript>();
  dialog->onOffAnim = anim;
  dialog->dialogBackground = panel.background;
  dialog->mainQuestionText = question;
  dialog->fileSizeShowText = size;
  dialog->buttonDownload = download.reaction;
  dialog->buttonStream = stream.reaction;
  dialog->buttonDownloadText = download.label;
  dialog->buttonStreamText = stream.label;
  panel.root->SetActive(true);
  return panel.root;
}

}  // namespace

const Engine::Prefab* DownloadDialogScript::DefaultTemplate() {
  // Templates belong to the engine runtime: register in the current one when it lacks it.
  const Engine::Prefab* prefab = Engine::Templates::Get(kTemplateKey);
  return prefab ? prefab : Engine::Templates::Register(kTemplateKey, BuildDialog);
}

DownloadDialogScript* DownloadDialogScript::CreateDialog(const Engine::Prefab* dialogTemplate, bool enableStream,
                                                         float downloadFileSize, ClickAction clickAction,
                                                         Engine::Transform* parent) {
  // The cast gives null for a missing base dialog as well as for a dialog of another type, so one
  // check covers both. Callers have to expect a null result.
  auto* dialog = dynamic_cast<DownloadDialogScript*>(CreateDialogBase(dialogTemplate, parent));
  if (!dialog) {
    Engine::Debug::LogError("DownloadDialogScript.CreateDialog() the template holds no DownloadDialogScript");
    return nullptr;
  }
  dialog->onClickAction = std::move(clickAction);
  dialog->enableStream = enableStream;
  if (auto* background = dialog->dialogBackground.Get()) background->color = DefaultMediaAssetContainer::colorDarkShade();
  if (Text* question = dialog->mainQuestionText.Get())
    question->text = LocalizeReader::GetString(enableStream ? "PrepareScene_DownloadFile_Notify_WithStreaming"
                                                            : "PrepareScene_DownloadFile_Notify");
  dialog->SetFileSize(downloadFileSize);
  // Without streaming the whole button object goes inactive. The notice keeps the download button,
  // labelled OK below, and that button still answers true.
  if (RayInputReaction* stream = dialog->buttonStream.Get()) stream->gameObject()->SetActive(enableStream);
  const Engine::Color primary = DefaultMediaAssetContainer::colorPrimary();
  if (Text* label = dialog->buttonDownloadText.Get()) {
    label->text = LocalizeReader::GetString(enableStream ? "Menu_Download" : "OK");
    // Red, green and blue come from the theme, while the label keeps its own alpha.
    label->color = {primary.r, primary.g, primary.b, label->color.a};
  }
  if (Text* label = dialog->buttonStreamText.Get()) {
    label->text = enableStream ? LocalizeReader::GetString("Menu_Streaming") : std::string();
    label->color = {primary.r, primary.g, primary.b, label->color.a};
  }
  return dialog;
}

void DownloadDialogScript::SetFileSize(float downloadFileSize) {
  // Stopped in both cases: a loop still running would write its dots over a new size within half a
  // second, and a second unknown size would start another loop beside the first.
  calculatingTask_.Stop();
  Text* sizeText = fileSizeShowText.Get();
  const int megabytes = AppUtility::GetMBIntFromFloat(downloadFileSize);
  // A result of 0 is treated as not yet known, just like a negative one.
  if (megabytes > 0) {
    downloadFileSizeStr = LocalizeReader::GetString("PrepareScene_DownloadFile_Size", megabytes);
    if (sizeText) sizeText->text = downloadFileSizeStr;
  } else {
    calculatingTask_ = StartTask(Calculating());
  }
}

Engine::Task DownloadDialogScript::Calculating() {
  // The count runs 1, 2, 3 and back to 1, since 3 % 3 + 1 is 1. The loop has no exit of its own
  // and ends when calculatingTask_ is stopped. The prefix is read on each pass, so a change to it
  // shows at the next step.
  for (int dots = 1;; dots = dots % 3 + 1) {
    if (Text* sizeText = fileSizeShowText.Get()) sizeText->text = downloadFileSizeStr + std::string(dots, '.');
    co_await Engine::WaitSeconds(0.5f);
  }
}

void DownloadDialogScript::OnCreate() {
  if (RayInputReaction* download = buttonDownload.Get()) downloadToken_ = download->onConfirmEvent.Subscribe([this] { Answer(true); });
  if (RayInputReaction* stream = buttonStream.Get()) streamToken_ = stream->onConfirmEvent.Subscribe([this] { Answer(false); });
}

// The handlers capture this, so they must not outlive the component.
void DownloadDialogScript::OnDestroy() {
  if (RayInputReaction* download = buttonDownload.Get()) download->onConfirmEvent.Unsubscribe(downloadToken_);
  if (RayInputReaction* stream = buttonStream.Get()) stream->onConfirmEvent.Unsubscribe(streamToken_);
}

void DownloadDialogScript::OnStart() {
  DialogBase::OnStart();
  // Sets the prefix for the dots and leaves the label alone, so a size that SetFileSize has
  // already written there stays.
  downloadFileSizeStr = LocalizeReader::GetString("PrepareScene_DownloadFile_Size_Calculating");
  const Text* question = mainQuestionText.Get();
  Engine::Debug::LogFormat("DownloadDialogScript created, text={0}", question ? question->text : std::string());
}

void DownloadDialogScript::Answer(bool agree) {
  // A second click, or one after closing, ends here, so the callback gets at most one answer.
  if (closed() || answered()) return;
  MarkAnswered();
  Engine::Debug::LogFormat("DownloadDialogScript answer clicked, agree={0}", agree);
  // The callback moves to a local, which keeps it alive even if it resets this dialog while
  // running. The explicit null is needed because a moved-from std::function has unspecified
  // content.
  ClickAction action = std::move(onClickAction);
  onClickAction = nullptr;
  if (action) action(agree);
  CloseDialog();
}

void DownloadDialogScript::ResetValue() {
  onClickAction = nullptr;
  calculatingTask_.Stop();
  DialogBase::ResetValue();
}

}  // namespace Orvanta
