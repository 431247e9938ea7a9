/*
 * Drives a canvas menu item by turning the binding, status, size and progress kept in
 * MenuItemViewBase into texts, active groups and button states. OnCreate wires the buttons; each
 * SetView then rebinds the item and starts from the loading look. SwitchStatus, SetFullFileSize
 * and DownloadScene_Start run the base step first, so the shared values are stored before the
 * widgets are filled from them. References are tested before use, so a template may leave parts
 * out.
 */
#include "hotspots/menu/MenuItemUIView.hpp"

#include "appstate/DataContainer.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"
#include "scenes/elements/MIManager.hpp"

namespace Orvanta {

using Status = MenuItemViewBase::MenuMediaItemStatus;
using ZemkoLib::LocalizeReader;

namespace {
void SetActive(const Engine::Ref<Engine::GameObject>& go, bool active) {
  if (Engine::GameObject* g = go.Get()) g->SetActive(active);
}
void SetText(const Engine::Ref<Engine::UI::Text>& label, const std::string& text) {
  if (Engine::UI::Text* t = label.Get()) t->text = text;
}
}  // namespace

void MenuMediaItemUIView::OnCreate() {
  const Engine::Ref<MenuMediaItemUIView> self(this);
  // Ties a click on the button to a method of this item. Methods inherited from the base fit too,
  // so a download click reaches the DownloadScene_Start override through the base's
  // OnDownloadButtonClicked.
  auto wire = [&self](const Engine::Ref<Engine::UI::Button>& button, void (MenuMediaItemUIView::*method)()) {
    if (Engine::UI::Button* b = button.Get())
      b->onClick.SubscribeFor(self, [method](MenuMediaItemUIView* v) { (v->*method)(); });
  };
  wire(playButton, &MenuMediaItemUIView::OnPlayButtonClicked);
  wire(downloadButton, &MenuMediaItemUIView::OnDownloadButtonClicked);
  wire(streamingButton, &MenuMediaItemUIView::OnStreamingButtonClicked);
  wire(cancalLoadButton, &MenuMediaItemUIView::CancelDownloadSceneClicked);
  wire(deleteButton, &MenuMediaItemUIView::DeleteSceneClicked);
  // Where deleting is not offered the group is destroyed for good; the emptied reference then
  // turns SetActive on it into a no-op in later status changes.
  if (!systemShowDelete() && deleteGroup) {
    Engine::Object::Destroy(deleteGroup.Get());
    deleteGroup.Reset();
  }
}

void MenuMediaItemUIView::SetView(const MenuElementItemDataModel& entry, SceneDataPtr scene, PlayAction playAction) {
  // The streamer is emptied and given its context before the base SetView, because that call
  // already starts the cover load when the item is active.
  if (ZemkoLib::StreamerUIRawImage* streamer = backgroundImageStreamer.Get()) {
    streamer->ClearContent();
    streamer->SetContext(MIManager::instance() ? static_cast<Engine::Component*>(MIManager::instance()) : this);
  }
  MenuItemViewBase::SetView(entry, std::move(scene), std::move(playAction));
  SetText(titleText, entry.title);
  SetText(descriptionText, entry.subtitle);
  // The base SetView leaves the status alone, so a reused item is put back to the loading look
  // here until InitializeStatus decides.
  SwitchStatus(Status::NotPrepared);
  if (Engine::UI::Button* play = playButton.Get()) play->SetInteractable(true);
  SetActive(streamingButtonGO, DataContainer::instance().enableStreaming());
  SetActive(downloadButtonGO, true);
}

void MenuMediaItemUIView::StartLoadItem_RetrieveCover(const MediaSourceUrlStruct& record) {
  RetrieveCover(this, backgroundImageStreamer.Get(), record, [](MenuMediaItemUIView* view) {
    Engine::UI::RawImage* image = view->backgroundImage.Get();
    Engine::RectTransform* rect = image ? image->rectTransform() : nullptr;
    // Both heights are divisors below, so a missing or flat picture or rectangle leaves uvRect as
    // it is.
    if (!image || !rect || !image->texture || image->texture->height() <= 0 || rect->rect().height <= 0) return;
    // The rectangle's width over its height (centre pivot): the container the cover fills.
    const float container = rect->rect().width / rect->rect().height;
    const float target = static_cast<float>(image->texture->width()) / static_cast<float>(image->texture->height());
    // A scale of (2, 1) gives w = 0.5 and h = 1, so uvRect becomes (0.25, 0, 0.5, 1), the middle
    // half of the picture's width.
    const Engine::Vector2 scale =
        ZemkoLib::ZemkoLibUtility::ScaleContainerToTargetAspectRatio(container, target, ZemkoLib::ScreenMatchMode::Expand);
    // The cover fills the rectangle: the centre 1/scale of the picture shows.
    const float w = scale.x > 0 ? 1.f / scale.x : 1.f, h = scale.y > 0 ? 1.f / scale.y : 1.f;
    image->uvRect = {(1.f - w) / 2.f, (1.f - h) / 2.f, w, h};
    image->SetVerticesDirty();
  });
}

void MenuMediaItemUIView::SwitchStatus(MenuMediaItemStatus status) {
  MenuItemViewBase::SwitchStatus(status);
  // fileSize, playReady, downloadReady, downloading, loading, downloaded-size text, delete.
  auto groups = [this](bool size, bool playReady, bool downloadReady, bool downloading, bool loading, bool sizeText,
                       bool del) {
    SetActive(fileSizeGroup, size);
    SetActive(playReadyGroup, playReady);
    SetActive(downloadReadyGroup, downloadReady);
    SetActive(downloadingGroup, downloading);
    SetActive(loadingGroup, loading);
    if (Engine::UI::Text* t = downloadedDataSizeText.Get()) t->SetEnabled(sizeText);
    SetActive(deleteGroup, del);
  };
  switch (status) {
    case Status::NotPrepared: groups(false, false, false, false, true, false, false); break;
    case Status::NotValid: groups(false, false, false, false, false, false, false); break;
    case Status::NotDownloaded:
      groups(true, false, true, false, false, false, false);
      // One button serves download and update; only these two states show its group, so only they
      // set its label.
      SetText(downloadButtonText, LocalizeReader::GetString("Menu_Download"));
      break;
    case Status::Downloading: groups(true, false, false, true, true, true, false); break;
    case Status::Downloaded: groups(false, true, false, false, false, false, true); break;
    case Status::NeedUpdate:
      groups(true, false, true, false, false, false, true);
      SetText(downloadButtonText, LocalizeReader::GetString("Menu_Update"));
      break;
  }
}

void MenuMediaItemUIView::OnPlayButtonClicked() {
  StartTask(DisableActionButtonForShortTime());
  CallPlay(false);
}

Engine::Task MenuMediaItemUIView::DisableActionButtonForShortTime() {
  // The coroutine holds its own reference to the button, so it touches nothing of the item after
  // the wait and skips a button destroyed meanwhile.
  const Engine::Ref<Engine::UI::Button> button = playButton;
  if (Engine::UI::Button* b = button.Get()) b->SetInteractable(false);
  co_await Engine::WaitFrames(PLAY_COOLDOWN_FRAMES);
  if (Engine::UI::Button* b = button.Get()) b->SetInteractable(true);
}

void MenuMediaItemUIView::DownloadScene_Start() {
  MenuItemViewBase::DownloadScene_Start();
  SetText(downloadedDataSizeText, "0 / ");
}

void MenuMediaItemUIView::SetFullFileSize(float sizeMB) {
  MenuItemViewBase::SetFullFileSize(sizeMB);
  // Shows the rounded total the base has just stored, not sizeMB; zero or the -1 of a failed query
  // leaves the text unchanged.
  if (sizeMB > 0) SetText(totalDataSizeText, std::to_string(totalFileSizeMB_) + " MB");
}

void MenuMediaItemUIView::SetDownloadProgress(int percent) {
  SetText(percentText, std::to_string(percent) + "%");
  if (Engine::RectTransform* bar = progressBarPercent.Get()) bar->anchorMax = {percent / 100.f, 1.f};
  // The downloaded amount is worked out from the percentage: 50 percent of 25 MB is 12.5, cut to
  // "12 / ".
  SetText(downloadedDataSizeText,
          std::to_string(static_cast<int>(percent / 100.f * static_cast<float>(totalFileSizeMB_))) + " / ");
}

}  // namespace Orvanta
