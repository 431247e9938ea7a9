#pragma once
// The canvas rich menu: the menu box (pages of up to six canvas items turned by the canvas pager,
// its slider made on each load), the "menu" hotspot of the canvas family and its content switch,
// which fades the box in place.
#include <optional>
#include <vector>

#include "content/ContentModels.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "hotspots/ContentBoxBase.hpp"
#include "hotspots/HotspotFamilies.hpp"
#include "hotspots/menu/MenuItemUIView.hpp"
#include "hotspots/menu/UIPaging.hpp"

namespace Orvanta {

class MenuBoxUIView : public BaseBoxUIView {
 public:
  static constexpr int kItemsPerPage = 6;

  const Engine::Prefab* contentPageTemplate = nullptr;         // UIPageItem
  Engine::Ref<UIPagingManager> contentPagingManager;
  const Engine::Prefab* contentPagingSliderTemplate = nullptr;  // UIPagingSlider
  Engine::Vector3 sliderRelativePosition{0, 0, 0};
  const Engine::Prefab* sceneItemTemplate = nullptr;           // MenuMediaItemUIView
  Engine::Ref<UIPagingSlider> pagingSlider;
  std::vector<Engine::Ref<MenuMediaItemUIView>> menuItemList;
  Engine::Event<int, bool> menuItemPlayClickEvent;  // (sceneId, streaming)

  // The box's reset, and every play listener dropped.
  void ResetValue() override;
  // The slider made from its template and wired to the pager.
  void LoadPaging();
  // The pages destroyed, then the slider.
  void UnloadPaging();
  // Pages and items for the available entries of the list (already shaped).
  Engine::Task LoadMenu(std::vector<MenuElementItemDataModel> list);
  void UnloadMenu();
  void RecycleMenuItem(MenuMediaItemUIView* item);
  void MenuVideoItem_PlayClicked(int sceneId, bool streaming);
  int menuCount() const { return static_cast<int>(menuItemList.size()); }

 private:
  void OnItemRecycleRequest(MenuItemViewBase* item);
};

class MenuOnOffAnim : public HotspotOnOffAnimation {
 public:
  Engine::Ref<Engine::CanvasGroup> contentBoxCanvasGroup;
  void SetContentBoxCanvasGroup(Engine::CanvasGroup* group) { contentBoxCanvasGroup = group; }

 protected:
  // The icon shrinks as the box fades in; the box is not scaled.
  void UpdateValue(float value) override;
};

class Hotspot_MenuUIManager : public HotspotElementUIBase {
 public:
  const Engine::Prefab* menuBoxUITemplate = nullptr;
  Engine::Ref<MenuBoxUIView> menuBoxUI;
  std::optional<SceneMenuDataModel> menuDataModel;
  std::vector<MenuElementItemDataModel> menuItemDataList;

  void SetAdditionalData(const AdditionalData& additionalData) override;
  void Load_Step_Immediate() override;
  Engine::Task Load_Step_Async() override;
  void Unload() override;
  // Hiding keeps the box until the content switch has finished, and one frame more.
  void ActivateContent(bool show, bool immediate) override;
  void MenuVideoItem_PlayClicked(int sceneId, bool streaming);

 private:
  Engine::Task HideBoxAfterSwitchTask();
  Engine::TaskHandle hideTask_;  // a later show stops it, so it never hides a box shown again
};

}  // namespace Orvanta
