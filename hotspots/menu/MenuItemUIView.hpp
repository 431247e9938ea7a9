#pragma once
// The canvas menu item: UI texts, a raw image for the cover, groups switched by the status and UI
// buttons for play, download or update, streaming, cancel and delete. References are set by the
// item's template (MenuTemplates.cpp); the delete group, the streaming and the download button
// objects may be absent.
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/net/ContentStreamers.hpp"
#include "hotspots/menu/MenuItemViewBase.hpp"

namespace Orvanta {

class MenuMediaItemUIView : public MenuItemViewBase {
 public:
  Engine::Ref<Engine::UI::Text> titleText, descriptionText;
  Engine::Ref<Engine::UI::RawImage> backgroundImage;
  Engine::Ref<ZemkoLib::StreamerUIRawImage> backgroundImageStreamer;
  Engine::Ref<Engine::GameObject> deleteGroup;
  Engine::Ref<Engine::UI::Button> deleteButton;
  Engine::Ref<Engine::GameObject> fileSizeGroup, playReadyGroup, downloadReadyGroup, downloadingGroup, loadingGroup;
  Engine::Ref<Engine::GameObject> downloadButtonGO;
  Engine::Ref<Engine::UI::Button> downloadButton;
  Engine::Ref<Engine::UI::Text> downloadButtonText;
  Engine::Ref<Engine::GameObject> streamingButtonGO;
  Engine::Ref<Engine::UI::Button> streamingButton;
  Engine::Ref<Engine::UI::Text> totalDataSizeText;
  Engine::TransformRef<Engine::RectTransform> progressBarPercent;
  Engine::Ref<Engine::UI::Text> percentText;
  Engine::Ref<Engine::UI::Button> cancalLoadButton;
  Engine::Ref<Engine::UI::Text> downloadedDataSizeText;
  Engine::Ref<Engine::UI::Button> playButton;

  void OnCreate() override;
  void SetView(const MenuElementItemDataModel& entry, SceneDataPtr scene, PlayAction playAction) override;
  // The play button rests for the cool-down, then the play request goes out.
  void OnPlayButtonClicked() override;

  void SetFullFileSize(float sizeMB) override;
  void SetDownloadProgress(int percent) override;

 protected:
  void StartLoadItem_RetrieveCover(const MediaSourceUrlStruct& record) override;
  void SwitchStatus(MenuMediaItemStatus status) override;
  void DownloadScene_Start() override;

 private:
  Engine::Task DisableActionButtonForShortTime();
};

}  // namespace Orvanta
