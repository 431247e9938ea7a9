/*
 * Presents one menu item in world space and routes its clicks to the handlers of the item. SetView
 * resets the old cover, passes the entry to MenuItemViewBase and fills the labels. SwitchStatus
 * then decides which groups are visible and, through SetActionLayout, which action buttons appear
 * and what they do. The cover is filled in by a callback, and SetDownloadProgress shares the size
 * label with RefreshSizeText, so the later call wins. Template references are tested before use,
 * so an unset one just leaves its part out.
 */
#include "hotspots/menu/MenuItemMeshView.hpp"

#include "appstate/DataContainer.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "engine/Format.hpp"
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
void SetText(const Engine::Ref<Engine::TextMesh>& label, const std::string& text) {
  if (Engine::TextMesh* t = label.Get()) t->text = text;
}
Engine::Vector3 LocalPosition(const Engine::Ref<Engine::GameObject>& go) {
  const Engine::GameObject* g = go.Get();
  return g ? g->transform()->localPosition() : Engine::Vector3(0);
}
// Copies a local position, so group and anchor need the same parent for the group to land on the
// anchor. A missing anchor puts the group at its parent's origin.
void PlaceAt(const Engine::Ref<Engine::GameObject>& group, const Engine::Ref<Engine::GameObject>& anchor) {
  if (Engine::GameObject* g = group.Get()) g->transform()->SetLocalPosition(LocalPosition(anchor));
}
}  // namespace

// Cancel and delete keep one action for the item's life, so they are subscribed once here. The
// left and right action buttons change meaning with the status and are wired in SetActionLayout.
void MenuItemMeshView::OnCreate() {
  SetText(cancelText, LocalizeReader::GetString("Cancel"));
  const Engine::Ref<MenuItemMeshView> self(this);
  if (RayInputReaction* cancel = cancelDownloadButton.Get())
    cancel->onConfirmEvent.SubscribeFor(self, [](MenuItemMeshView* v) { v->CancelDownloadSceneClicked(); });
  if (InteractiveMeshButton* del = deleteButton.Get())
    del->interactiveConfirmedEvent.SubscribeFor(self, [](MenuItemMeshView* v) { v->DeleteSceneClicked(); });
}

void MenuItemMeshView::SetView(const MenuElementItemDataModel& entry, SceneDataPtr scene, PlayAction playAction) {
  if (ZemkoLib::StreamerMeshImage* streamer = imageStreamer.Get()) {
    // An item view can be given a new entry, so the previous cover is dropped first; otherwise it
    // would stay visible until the new one arrives.
    streamer->ClearContent();
    // The cast gives both branches of the conditional one type. The item itself serves as context
    // when there is no MIManager.
    streamer->SetContext(MIManager::instance() ? static_cast<Engine::Component*>(MIManager::instance()) : this);
  }
  if (RendererController* cover = imageRenderController.Get()) {
    cover->ClearTexture();
    // The dark shade is a placeholder; it stays if no usable cover arrives.
    cover->SetColor(DefaultMediaAssetContainer::colorDarkShade());
  }
  MenuItemViewBase::SetView(entry, std::move(scene), std::move(playAction));
  SetText(titleText, entry.title);
  SetText(descriptionText, entry.subtitle);
  SwitchStatus(Status::NotPrepared);
  if (!systemShowDelete()) SetActive(deleteGroup, false);
}

void MenuItemMeshView::StartLoadItem_RetrieveCover(const MediaSourceUrlStruct& record) {
  RetrieveCover(this, imageStreamer.Get(), record, [](MenuItemMeshView* view) {
    ZemkoLib::StreamerMeshImage* streamer = view->imageStreamer.Get();
    const Engine::TexturePtr texture = streamer ? streamer->GetTexture() : nullptr;
    RendererController* cover = view->imageRenderController.Get();
    // The height test also guards the division below. On any failure the placeholder stays as it
    // is.
    if (!texture || !cover || texture->height() <= 0) return;
    const Engine::Vector2 scale = ZemkoLib::ZemkoLibUtility::ScaleContainerToTargetAspectRatio(
        kCoverAspect, static_cast<float>(texture->width()) / static_cast<float>(texture->height()),
        ZemkoLib::ScreenMatchMode::Expand);
    // White replaces the dark placeholder colour, so that the cover is not darkened by it.
    cover->SetColor(Engine::Color::white());
    cover->SetTexture(texture);
    cover->SetTextureScale(scale);
  });
}

void MenuItemMeshView::SwitchStatus(MenuMediaItemStatus status) {
  MenuItemViewBase::SwitchStatus(status);
  const Engine::Ref<MenuItemMeshView> self(this);
  // Wraps a method as a button action that holds a reference instead of a bare pointer, so a click
  // after the view is gone does nothing.
  auto call = [self](void (MenuItemMeshView::*method)()) {
    return [self, method] {
      if (MenuItemMeshView* v = self.Get()) (v->*method)();
    };
  };
  const bool showDelete = systemShowDelete();
  // Which of the delete, downloading, loading and size groups each status shows.
  auto groups = [this](bool del, bool downloading, bool loading, bool size) {
    SetActive(deleteGroup, del);
    SetActive(downloadingGroup, downloading);
    SetActive(loadingGroup, loading);
    SetActive(sizeGroup, size);
  };
  switch (status) {
    case Status::NotPrepared:
    case Status::NotValid:
      // Both statuses offer no action; they differ only in the loading group, which shows while
      // the item is still being prepared.
      groups(false, false, status == Status::NotPrepared, false);
      SetActionLayout(ActionLayout::none, {}, {}, {}, {});
      break;
    case Status::NotDownloaded:
      groups(false, false, false, true);
      RefreshSizeText();
      // With streaming on, both buttons appear. With it off, only Download shows, centred, and the
      // streaming text and action passed here are ignored.
      SetActionLayout(DataContainer::instance().enableStreaming() ? ActionLayout::half : ActionLayout::rightOnly,
                      LocalizeReader::GetString("Menu_Streaming"), LocalizeReader::GetString("Menu_Download"),
                      call(&MenuItemMeshView::OnStreamingButtonClicked),
                      call(&MenuItemMeshView::OnDownloadButtonClicked));
      break;
    case Status::Downloading:
      groups(false, true, true, true);
      SetActionLayout(ActionLayout::none, {}, {}, {}, {});
      break;
    case Status::Downloaded:
      groups(showDelete, false, false, false);
      SetActionLayout(ActionLayout::leftOnly, LocalizeReader::GetString("Menu_Play"), {},
                      call(&MenuItemMeshView::OnPlayButtonClicked), {});
      break;
    // The item stays playable while an update is on offer; the update button runs the same handler
    // as a first download.
    case Status::NeedUpdate:
      groups(showDelete, false, false, false);
      SetActionLayout(ActionLayout::half, LocalizeReader::GetString("Menu_Play"),
                      LocalizeReader::GetString("Menu_Update"), call(&MenuItemMeshView::OnPlayButtonClicked),
                      call(&MenuItemMeshView::OnDownloadButtonClicked));
      break;
  }
}

void MenuItemMeshView::SetActionLayout(ActionLayout layout, const std::string& leftText, const std::string& rightText,
                                       std::function<void()> leftAction, std::function<void()> rightAction) {
  actionLayout_ = layout;
  // The early return leaves old subscriptions on the hidden buttons; the next visible layout
  // clears them.
  if (layout == ActionLayout::none) {
    SetActive(actionGroupLeft, false);
    SetActive(actionGroupRight, false);
    return;
  }
  RayInputReaction* left = actionButtonLeft.Get();
  RayInputReaction* right = actionButtonRight.Get();
  // This method runs again on status changes, so without clearing, one click would also run the
  // actions of earlier statuses. Clearing drops every subscriber, so other code must not rely on
  // its own subscription to these two events.
  if (left) left->onConfirmEvent.Clear();
  if (right) right->onConfirmEvent.Clear();
  const bool showLeft = layout != ActionLayout::rightOnly;
  const bool showRight = layout == ActionLayout::half || layout == ActionLayout::rightOnly;
  SetActive(actionGroupLeft, showLeft);
  SetActive(actionGroupRight, showRight);
  // The same groups serve the paired and the single layouts, so their position has to be set each
  // time: side anchors for two buttons, the centre anchor for one.
  if (layout == ActionLayout::half) {
    PlaceAt(actionGroupLeft, leftPosGO);
    PlaceAt(actionGroupRight, rightPosGO);
  } else if (layout == ActionLayout::leftOnly) {
    PlaceAt(actionGroupLeft, centerPosGO);
  } else {
    PlaceAt(actionGroupRight, centerPosGO);
  }
  if (showLeft) {
    SetText(actionTextLeft, leftText);
    if (left && leftAction) left->onConfirmEvent.Subscribe(std::move(leftAction));
  }
  if (showRight) {
    SetText(actionTextRight, rightText);
    if (right && rightAction) right->onConfirmEvent.Subscribe(std::move(rightAction));
  }
}

void MenuItemMeshView::RefreshSizeText() {
  // A total of zero or less counts as unknown and gives a blank label instead of "0 MB".
  SetText(sizeText, totalFileSizeMB_ <= 0 ? std::string() : std::to_string(totalFileSizeMB_) + " MB");
}

void MenuItemMeshView::SetFullFileSize(float sizeMB) {
  MenuItemViewBase::SetFullFileSize(sizeMB);
  RefreshSizeText();
}

void MenuItemMeshView::DownloadScene_Start() {
  MenuItemViewBase::DownloadScene_Start();
  // Removes the plain size text, so that it is not taken for progress before the first report.
  SetText(sizeText, {});
}

void MenuItemMeshView::SetDownloadProgress(int percent) {
  SetText(percentText, std::to_string(percent) + "%");
  if (ZemkoLib::RoundCornerQuad* bottom = progressBarBottom.Get()) {
    if (ZemkoLib::RoundCornerQuad* top = progressBarTop.Get()) {
      // Keeps the left edges of both bars together as the top one grows. With W = 2 and 25
      // percent, w is 0.5 and x is -0.75, so the top bar spans -1 to -0.5. This relies on quads
      // centred on their origin and a bottom bar centred at x = 0. The percentage is not clamped
      // here, so callers should pass 0 to 100.
      const float W = bottom->quadSize.x;
      const float w = W * 0.01f * static_cast<float>(percent);
      Engine::Transform* t = top->transform();
      const Engine::Vector3 p = t->localPosition();
      t->SetLocalPosition({-(W * 0.5f - w * 0.5f), p.y, p.z});
      top->quadSize = {w, top->quadSize.y};
      top->UpdateMesh();
    }
  }
  // Without a known total only the percentage and the bar show progress.
  if (totalFileSizeMB_ <= 0) {
    SetText(sizeText, {});
    return;
  }
  progressTextStringBuilder_.clear();
  // The cast cuts off the fraction: 33 percent of 50 MB is 16.5 and shows as 16.
  progressTextStringBuilder_ +=
      Engine::Format("{0} / {1} MB", static_cast<int>(percent / 100.f * totalFileSizeMB_), totalFileSizeMB_);
  SetText(sizeText, progressTextStringBuilder_);
}

}  // namespace Orvanta
