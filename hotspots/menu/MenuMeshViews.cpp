/*
 * Builds a world-space menu over several frames and takes it down again. LoadMenu shapes the
 * entries, opens a page for every six available scenes and fills it with pooled items, which the
 * page places by its grid helper. The menu lists the items for recycling while the page holds
 * their fade controllers for position and fade, so an item that leaves early has to be taken out
 * of both.
 */
#include "hotspots/menu/MenuMeshViews.hpp"

#include <algorithm>

#include "appstate/DataContainer.hpp"
#include "appstate/NavigationManager.hpp"
#include "appstate/SceneDataManagerBase.hpp"
#include "engine/Log.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "hotspots/menu/MenuUtility.hpp"

namespace Orvanta {

// ---- page

void MenuMeshPage::AddItem(MenuItemMeshView* item) {
  if (!item) return;
  MenuItemMeshFadeController* fade = item->GetComponent<MenuItemMeshFadeController>();
  if (!fade) return;
  // Made with the first item, so distances set on the page before then count.
  if (!gridHelper) gridHelper.emplace(1, distanceX, distanceY);
  menuFadeItemArray.emplace_back(fade);
  RefreshGrid();
}

void MenuMeshPage::RemoveItem(MenuItemMeshView* item) {
  if (!item) return;
  const MenuItemMeshFadeController* fade = item->GetComponent<MenuItemMeshFadeController>();
  // References to destroyed controllers go along with the wanted one, so the grid counts only what
  // is left.
  std::erase_if(menuFadeItemArray, [fade](const auto& ref) { return !ref || ref.Get() == fade; });
  if (gridHelper) RefreshGrid();
}

void MenuMeshPage::RefreshGrid() {
  const int count = itemCount();
  gridHelper->SetItemCount(count);
  // Three items give a row limit of 1, four give 0 and leave the split to the grid helper. Count
  // and limit go in before the positions are read.
  gridHelper->SetMaxRowColumn(count <= 3 ? 1 : 0, 0);
  RePositionElements();
}

void MenuMeshPage::RePositionElements() {
  if (!gridHelper) return;
  for (std::size_t i = 0; i < menuFadeItemArray.size(); ++i) {
    if (MenuItemMeshFadeController* fade = menuFadeItemArray[i].Get()) {
      const Engine::Vector2 p = gridHelper->GetPosition(static_cast<int>(i));
      fade->transform()->SetLocalPosition({p.x, p.y, 0.f});
    }
  }
}

void MenuMeshPage::SetFadeValue(float v) {
  // Kept as well as applied, because LoadMenu gives it to items added later.
  fadeValue = v;
  for (const auto& ref : menuFadeItemArray) {
    if (MenuItemMeshFadeController* fade = ref.Get()) fade->SetFade(v);
  }
}

// ---- menu view

Engine::Task MenuBoxMeshView::LoadMenu(SceneMenuDataModel menuModel) {
  const Engine::Ref<MenuBoxMeshView> self(this);
  menuDataModel = std::move(menuModel);
  Engine::Ref<MenuMeshPage> currentPage;
  int accepted = 0;
  co_await Engine::NextFrame();
  if (!self) co_return;
  std::vector<MenuElementItemDataModel> list = menuDataModel.richMenuArray;
  MenuUtility::ProcessMenuList(list, menuDataModel);
  for (const MenuElementItemDataModel& entry : list) {
    MenuBoxMeshView* view = self.Get();
    if (!view) co_return;
    // An entry without an available scene is skipped before it is counted, so it leaves no gap on
    // a page.
    const SceneDataPtr scene = MenuUtility::AvailableSceneOf(entry);
    if (!scene) continue;

    // A page opens at accepted = 0, 6, 12 and so on: seven scenes give pages of six and one.
    if (accepted % MenuMeshPage::kItemsPerPage == 0) {
      StandardPagingManager* pager = view->pagingManager.Get();
      Engine::GameObject* pageObject =
          view->menuItemPageTemplate ? view->menuItemPageTemplate->Instantiate(view->transform()) : nullptr;
      MenuMeshPage* page = pageObject ? pageObject->GetComponent<MenuMeshPage>() : nullptr;
      if (!pager || !page) {
        Engine::Debug::LogError("MenuBoxMeshView.LoadMenu(): the menu has no pager or page template.");
        co_return;
      }
      pager->AddPage(page);
      currentPage = page;
      co_await Engine::NextFrame();
      view = self.Get();
      if (!view) co_return;
    }
    MenuMeshPage* page = currentPage.Get();
    // The reference is empty if the page was destroyed during the wait, and the load ends.
    if (!page) co_return;
    ++accepted;
    auto* item = ZemkoLib::ObjectPoolSystem::RetrieveFromPooling<MenuItemMeshView>(
        view->menuItemTemplate, page->GetPageTransform(), {0, 0, 0}, true);
    if (!item) {
      Engine::Debug::LogError("MenuBoxMeshView.LoadMenu(): the menu item template gives no menu item.");
      co_return;
    }
    // The item is bound before InitializeStatus, which returns at once without a scene. The play
    // callback goes through self, so it does nothing once the menu is gone.
    item->SetView(entry, scene, [self](int id, bool streaming) {
      if (MenuBoxMeshView* v = self.Get()) v->MenuItem_PlayClicked(id, streaming);
    });
    item->recycleRequestEvent.SubscribeFor(self, [](MenuBoxMeshView* v, MenuItemViewBase* it) {
      v->OnItemRecycleRequest(it);
    });
    item->InitializeStatus();
    view->menuItemList.emplace_back(item);
    page->AddItem(item);
    // The item takes the page's fade (a waiting page is transparent).
    if (auto* fade = item->GetComponent<MenuItemMeshFadeController>()) fade->SetFade(page->fadeValue);
  }
}

void MenuBoxMeshView::UnloadMenu() {
  // Recycling clears the item's listeners, the menu's own subscription among them.
  const auto items = std::move(menuItemList);
  menuItemList.clear();
  // Items go before the pages: they were placed under the page transforms, and ClearPages destroys
  // the pages.
  for (const auto& ref : items) {
    if (MenuItemViewBase* item = ref.Get()) RecycleMenuItem(item);
  }
  if (StandardPagingManager* pager = pagingManager.Get()) pager->ClearPages();
}

void MenuBoxMeshView::RecycleMenuItem(MenuItemViewBase* item) {
  if (!item) return;
  item->ResetValue();
  // Otherwise the old listener would stay on the item when another menu draws it from the pool.
  item->recycleRequestEvent.Clear();
  ZemkoLib::ObjectPoolSystem::AddToPooling(menuItemTemplate, item->gameObject());
}

void MenuBoxMeshView::OnItemRecycleRequest(MenuItemViewBase* item) {
  const auto it = std::find_if(menuItemList.begin(), menuItemList.end(),
                               [item](const auto& ref) { return ref.Get() == item; });
  if (it == menuItemList.end()) return;  // not ours, or already given back
  menuItemList.erase(it);
  if (auto* meshItem = dynamic_cast<MenuItemMeshView*>(item)) {
    // Looked up while the item still stands under its page. That page closes the gap but takes
    // nothing from the next one: pages of six and one become five and one.
    if (MenuMeshPage* page = meshItem->gameObject()->GetComponentInParent<MenuMeshPage>()) page->RemoveItem(meshItem);
  }
  RecycleMenuItem(item);
}

void MenuBoxMeshView::MenuItem_PlayClicked(int sceneId, bool streaming) {
  NavigationManager::StartLoadScene(sceneId, streaming, 0, true, true, menuDataModel.endSceneCommandOverride);
}

}  // namespace Orvanta
