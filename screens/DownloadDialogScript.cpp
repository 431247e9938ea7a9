#include "screens/DownloadDialogScript.hpp"

#include "content/AppUtility.hpp"
#include "engine/Log.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "scenes/RendererController.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {

using Engine::UI::CreateUIObject;
using Engine::UI::Text;
using ZemkoLib::LocalizeReader;

constexpr const char* kTemplateKey = "DownloadDialog";

Text* AddText(const char* name, Engine::Transform* parent, float y) {
  Engine::GameObject* go = CreateUIObject(name, parent);
  go->transform()->SetLocalPosition({0.f, y, 0.f});
  return go->AddComponent<Text>();
}

std::pair<RayInputReaction*, Text*> AddButton(const char* name, Engine::Transform* parent, float x) {
  Engine::GameObject* go = CreateUIObject(name, parent);
  go->transform()->SetLocalPosition({x, -0.2f, 0.f});
  auto* reaction = go->AddComponent<RayInputReaction>();
  reaction->gazeDelayClickConfirm = true;
  return {reaction, AddText("Label", go->transform(), 0.f)};
}

Engine::GameObject* BuildDialog(Engine::Transform* parent) {
  Engine::GameObject* root = CreateUIObject(kTemplateKey, parent);
  root->SetActive(false);
  Engine::GameObject* panel = CreateUIObject("Panel", root->transform());
  auto* background = panel->AddComponent<RendererController>();
  Text* question = AddText("Question", panel->transform(), 0.1f);
  Text* size = AddText("Size", panel->transform(), 0.f);
  const auto [download, downloadLabel] = AddButton("Download", panel->transform(), 0.2f);
  const auto [stream, streamLabel] = AddButton("Stream", panel->transform(), -0.2f);

  auto* anim = root->AddComponent<DialogMeshOnOffAnim>();
  anim->targetTransform = panel->transform();
  anim->renderControllerGroup = {background};
  anim->textGroup = {question, size, downloadLabel, streamLabel};
  anim->buttonGroup = {download, stream};

  auto* dialog = root->AddComponent<DownloadDialogScript>();
  dialog->onOffAnim = anim;
  dialog->dialogBackground = background;
  dialog->mainQuestionText = question;
  dialog->fileSizeShowText = size;
  dialog->buttonDownload = download;
  dialog->buttonStream = stream;
  dialog->buttonDownloadText = downloadLabel;
  dialog->buttonStreamText = streamLabel;
  root->SetActive(true);
  return root;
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
  auto* dialog = dynamic_cast<DownloadDialogScript*>(CreateDialogBase(dialogTemplate, parent));
  if (!dialog) {
    Engine::Debug::LogError("DownloadDialogScript.CreateDialog() the template holds no DownloadDialogScript");
    return nullptr;
  }
  dialog->onClickAction = std::move(clickAction);
  dialog->enableStream = enableStream;
  if (auto* background = dialog->dialogBackground.Get()) background->SetColor(DefaultMediaAssetContainer::colorDarkShade());
  if (Text* question = dialog->mainQuestionText.Get())
    question->text = LocalizeReader::GetString(enableStream ? "PrepareScene_DownloadFile_Notify_WithStreaming"
                                                            : "PrepareScene_DownloadFile_Notify");
  dialog->SetFileSize(downloadFileSize);
  if (RayInputReaction* stream = dialog->buttonStream.Get()) stream->gameObject()->SetActive(enableStream);
  const Engine::Color primary = DefaultMediaAssetContainer::colorPrimary();
  if (Text* label = dialog->buttonDownloadText.Get()) {
    label->text = LocalizeReader::GetString(enableStream ? "Menu_Download" : "OK");
    label->color = {primary.r, primary.g, primary.b, label->color.a};
  }
  if (Text* label = dialog->buttonStreamText.Get()) {
    label->text = enableStream ? LocalizeReader::GetString("Menu_Streaming") : std::string();
    label->color = {primary.r, primary.g, primary.b, label->color.a};
  }
  return dialog;
}

void DownloadDialogScript::SetFileSize(float downloadFileSize) {
  calculatingTask_.Stop();
  Text* sizeText = fileSizeShowText.Get();
  const int megabytes = AppUtility::GetMBIntFromFloat(downloadFileSize);
  if (megabytes > 0) {
    downloadFileSizeStr = LocalizeReader::GetString("PrepareScene_DownloadFile_Size", megabytes);
    if (sizeText) sizeText->text = downloadFileSizeStr;
  } else {
    calculatingTask_ = StartTask(Calculating());
  }
}

Engine::Task DownloadDialogScript::Calculating() {
  for (int dots = 1;; dots = dots % 3 + 1) {
    if (Text* sizeText = fileSizeShowText.Get()) sizeText->text = downloadFileSizeStr + std::string(dots, '.');
    co_await Engine::WaitSeconds(0.5f);
  }
}

void DownloadDialogScript::OnCreate() {
  if (RayInputReaction* download = buttonDownload.Get()) downloadToken_ = download->onConfirmEvent.Subscribe([this] { Answer(true); });
  if (RayInputReaction* stream = buttonStream.Get()) streamToken_ = stream->onConfirmEvent.Subscribe([this] { Answer(false); });
}

void DownloadDialogScript::OnDestroy() {
  if (RayInputReaction* download = buttonDownload.Get()) download->onConfirmEvent.Unsubscribe(downloadToken_);
  if (RayInputReaction* stream = buttonStream.Get()) stream->onConfirmEvent.Unsubscribe(streamToken_);
}

void DownloadDialogScript::OnStart() {
  DialogBase::OnStart();
  downloadFileSizeStr = LocalizeReader::GetString("PrepareScene_DownloadFile_Size_Calculating");
  const Text* question = mainQuestionText.Get();
  Engine::Debug::LogFormat("DownloadDialogScript created, text={0}", question ? question->text : std::string());
}

void DownloadDialogScript::Answer(bool agree) {
  Engine::Debug::LogFormat("DownloadDialogScript answer clicked, agree={0}", agree);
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
