#pragma once
// The world-space rich menu's view: pages of up to six scene items laid out on a grid, turned by
// the pager, built from a menu record and given back to the pools on unload.
#include <optional>
#include <vector>

#include "content/ContentModels.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "hotspots/menu/GridHelper.hpp"
#include "hotspots/menu/MenuItemMeshFadeController.hpp"
#include "hotspots/menu/MenuItemMeshView.hpp"
#include "hotspots/menu/PagingBase.hpp"
#include "hotspots/menu/StandardPaging.hpp"

namespace Orvanta {

class MenuMeshPage : public PagingItemBase {
 public:
  static constexpr int kItemsPerPage = 6;

  Engine::TransformRef<> pageHolder;
  float distanceX = 3.36f;
  float distanceY = 1.96f;
  std::vector<Engine::Ref<MenuItemMeshFadeController>> menuFadeItemArray;
  std::optional<GridHelper> gridHelper;
  float fadeValue = 0.f;

  MenuMeshPage() { menuFadeItemArray.reserve(kItemsPerPage); }

  // Appends the item's fade controller; up to three items stand in one row.
  void AddItem(MenuItemMeshView* item);
  // Takes the item's fade controller out and lays the rest out again.
  void RemoveItem(MenuItemMeshView* item);
  void RePositionElements();
  void ClearItem() { menuFadeItemArray.clear(); }
  int itemCount() const { return static_cast<int>(menuFadeItemArray.size()); }

  Engine::Transform* GetPageTransform() override { return pageHolder.Get(); }
  void SetFadeValue(float v) override;
  float GetFadeValue() override { return fadeValue; }

 private:
  void RefreshGrid();
};

class MenuBoxMeshView : public Engine::Component {
 public:
  const Engine::Prefab* menuItemTemplate = nullptr;      // MenuItemMeshView
  const Engine::Prefab* menuItemPageTemplate = nullptr;  // MenuMeshPage
  Engine::Ref<StandardPagingManager> pagingManager;
  std::vector<Engine::Ref<MenuItemViewBase>> menuItemList;
  SceneMenuDataModel menuDataModel;

  int menuCount() const { return static_cast<int>(menuItemList.size()); }

  // Builds the pages and items of the menu's available entries (shaped by its settings).
  Engine::Task LoadMenu(SceneMenuDataModel menuModel);
  // Every listed item back to the pool, then the pages destroyed.
  void UnloadMenu();
  // The item reset and parked in the pool.
  void RecycleMenuItem(MenuItemViewBase* item);
  // Opens the scene at 0 ms with the back stack, autoplay and the menu's end-command override.
  void MenuItem_PlayClicked(int sceneId, bool streaming);

 private:
  // An item asked to leave (its scene was deleted offline): out of the list and its page, parked.
  void OnItemRecycleRequest(MenuItemViewBase* item);
};

}  // namespace Orvanta
