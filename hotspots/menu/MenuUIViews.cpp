/*
 * Builds the canvas menu a hotspot opens, fills it with pages of items and turns a click on an
 * item into a scene load. The hotspot reads the menu model, takes a box from the object pool, adds
 * the slider and shapes the entry list; its async step then lets the box fill itself over several
 * frames. A click goes from the item through the box's event to the hotspot, which starts the
 * scene. Unloading takes it all apart again.
 */
#include "hotspots/menu/MenuUIViews.hpp"

#include <algorithm>

#include "appstate/DataContainer.hpp"
#include "appstate/NavigationManager.hpp"
#include "appstate/SceneDataManagerBase.hpp"
#include "content/AppFeatureOption.hpp"
#include "content/HotspotHelper.hpp"
#include "engine/Log.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "foundation/util/MethodExtend.hpp"
#include "hotspots/menu/MenuUtility.hpp"

namespace Orvanta {

// ---- menu box

void MenuBoxUIView::ResetValue() {
  BaseBoxUIView::ResetValue();
  menuItemPlayClickEvent.Clear();
}

void MenuBoxUIView::LoadPaging() {
  UIPagingManager* pager = contentPagingManager.Get();
  if (!pager || !contentPagingSliderTemplate) return;
  Engine::GameObject* sliderObject = contentPagingSliderTemplate->Instantiate(pager->transform());
  sliderObject->transform()->SetLocalPosition(sliderRelativePosition);
  auto* slider = sliderObject->GetComponent<UIPagingSlider>();
  pagingSlider = slider;
  // Assigned before SetupSlider(), which reads the pager's slider field to bind the buttons; while
  // there are no pages the slider stays hidden.
  pager->slider = slider;
  pager->SetupSlider();
}

void MenuBoxUIView::UnloadPaging() {
  if (UIPagingManager* pager = contentPagingManager.Get()) {
    pager->ClearPages();
    pager->slider.Reset();
  }
  if (UIPagingSlider* slider = pagingSlider.Get()) Engine::Object::Destroy(slider->gameObject());
  pagingSlider.Reset();
}

// Fills the box across frames, so the box and page refs are checked again after a wait, as either
// may have been destroyed meanwhile. accepted counts only the entries whose scene can be offered,
// so skipped ones leave no gaps: 13 accepted entries open pages at counts 0, 6 and 12, holding 6,
// 6 and 1 items.
Engine::Task MenuBoxUIView::LoadMenu(std::vector<MenuElementItemDataModel> list) {
  const Engine::Ref<MenuBoxUIView> self(this);
  Engine::Ref<UIPageItem> currentPage;
  int accepted = 0;
  co_await Engine::NextFrame();
  for (const MenuElementItemDataModel& entry : list) {
    MenuBoxUIView* box = self.Get();
    if (!box) co_return;
    const SceneDataPtr scene = MenuUtility::AvailableSceneOf(entry);
    if (!scene) continue;
    if (accepted % kItemsPerPage == 0) {
      UIPagingManager* pager = box->contentPagingManager.Get();
      Engine::GameObject* pageObject =
          box->contentPageTemplate ? box->contentPageTemplate->Instantiate(box->transform()) : nullptr;
      UIPageItem* page = pageObject ? pageObject->GetComponent<UIPageItem>() : nullptr;
      if (!pager || !page) {
        Engine::Debug::LogError("MenuBoxUIView.LoadMenu(): the menu box has no pager or page template.");
        co_return;
      }
      pager->AddPage(page);
      currentPage = page;
      co_await Engine::NextFrame();
      box = self.Get();
      if (!box) co_return;
    }
    UIPageItem* page = currentPage.Get();
    if (!page) co_return;
    ++accepted;
    auto* item = ZemkoLib::ObjectPoolSystem::RetrieveFromPooling<MenuMediaItemUIView>(
        box->sceneItemTemplate, page->GetPageTransform(), {0, 0, 0}, true);
    if (!item) {
      Engine::Debug::LogError("MenuBoxUIView.LoadMenu(): the item template gives no menu item.");
      co_return;
    }
    item->SetView(entry, scene, [self](int id, bool streaming) {
      if (MenuBoxUIView* b = self.Get()) b->MenuVideoItem_PlayClicked(id, streaming);
    });
    item->recycleRequestEvent.SubscribeFor(self, [](MenuBoxUIView* b, MenuItemViewBase* it) { b->OnItemRecycleRequest(it); });
    item->InitializeStatus();
    box->menuItemList.emplace_back(item);
  }
}

void MenuBoxUIView::UnloadMenu() {
  // The list is emptied before the loop, so a recycle request raised during it finds nothing to
  // erase and cannot disturb the iteration or pool an item twice.
  const auto items = std::move(menuItemList);
  menuItemList.clear();
  for (const auto& ref : items) {
    if (MenuMediaItemUIView* item = ref.Get()) RecycleMenuItem(item);
  }
}

void MenuBoxUIView::RecycleMenuItem(MenuMediaItemUIView* item) {
  if (!item) return;
  item->ResetValue();
  // A pooled item may serve another box next, so this box's subscription must not travel with it.
  item->recycleRequestEvent.Clear();
  ZemkoLib::ObjectPoolSystem::AddToPooling(sceneItemTemplate, item->gameObject());
}

void MenuBoxUIView::OnItemRecycleRequest(MenuItemViewBase* item) {
  const auto it = std::find_if(menuItemList.begin(), menuItemList.end(), [item](const auto& ref) { return ref.Get() == item; });
  if (it == menuItemList.end()) return;
  // The pointer is read before erase() invalidates the iterator; once off the list, the item is
  // not recycled again by UnloadMenu().
  MenuMediaItemUIView* view = it->Get();
  menuItemList.erase(it);
  RecycleMenuItem(view);
}

void MenuBoxUIView::MenuVideoItem_PlayClicked(int sceneId, bool streaming) { menuItemPlayClickEvent.Raise(sceneId, streaming); }

// ---- content switch

void MenuOnOffAnim::UpdateValue(float value) {
  if (Engine::RectTransform* icon = iconTransform.Get()) {
    // The output range is the input range reversed: at offValue() the icon has scale onValue(),
    // and at onValue() it has scale offValue().
    const float s = ZemkoLib::MethodExtend::Mapping(value, offValue(), onValue(), onValue(), offValue());
    icon->SetLocalScale({s, s, s});
  }
  if (Engine::CanvasGroup* group = contentBoxCanvasGroup.Get()) group->alpha = value;
}

// ---- hotspot

void Hotspot_MenuUIManager::SetAdditionalData(const AdditionalData& additionalData) {
  HotspotElementUIBase::SetAdditionalData(additionalData);
  menuDataModel = MenuUtility::ReadMenuModel(additionalData, "Hotspot_MenuUIManager");
  // A copy, so hiding, shuffling and cutting the list later leaves the model's own array
  // untouched.
  menuItemDataList = menuDataModel ? menuDataModel->richMenuArray : std::vector<MenuElementItemDataModel>{};
}

void Hotspot_MenuUIManager::Load_Step_Immediate() {
  HotspotElementUIBase::Load_Step_Immediate();
  auto* box = ZemkoLib::ObjectPoolSystem::RetrieveFromPooling<MenuBoxUIView>(menuBoxUITemplate, parentContainer.Get(),
                                                                            {0, 0, 0}, true);
  if (!box) return;
  // A pooled box can still carry listeners from an earlier use; the reset has to come before the
  // subscriptions below, as it clears the play event.
  box->ResetValue();
  box->transform()->SetLocalPosition({0, 0, 0});
  menuBoxUI = box;
  const HotspotData* m = model() ? &*model() : nullptr;
  box->SetBoxSize(HotspotHelper::CalculateUISize(m ? m->contentSize : 0));
  if (m && m->colorTheme == HotspotColorTheme::Dark) box->SetCloseButtonColor(Engine::Color::black());
  if (m && m->colorTheme == HotspotColorTheme::Light) box->SetCloseButtonColor(Engine::Color::white());
  const Engine::Ref<Hotspot_MenuUIManager> self(this);
  box->CloseRequestEvent.SubscribeFor(self, [](Hotspot_MenuUIManager* h) { h->OnFeatureClose(); });
  box->SetShowCloseButton(!(m && m->hideCloseButton));
  if (HotspotOnOffAnimation* sw = contentSwitcher.Get()) {
    sw->SetContentBox(box->boxRectTransform ? box->boxRectTransform.Get() : box->gameObject()->transformAs<Engine::RectTransform>());
    if (auto* anim = dynamic_cast<MenuOnOffAnim*>(sw)) anim->SetContentBoxCanvasGroup(box->GetComponent<Engine::CanvasGroup>());
  }
  box->LoadPaging();
  if (menuDataModel) MenuUtility::ProcessMenuList(menuItemDataList, *menuDataModel);
  // Done after the shaping, so the covers passed on are those of the entries still listed.
  MenuUtility::KeepCoversInMemory(menuItemDataList);
  box->menuItemPlayClickEvent.SubscribeFor(self, [](Hotspot_MenuUIManager* h, int id, bool streaming) {
    h->MenuVideoItem_PlayClicked(id, streaming);
  });
}

Engine::Task Hotspot_MenuUIManager::Load_Step_Async() {
  const Engine::Ref<Hotspot_MenuUIManager> self(this);
  co_await HotspotElementUIBase::Load_Step_Async();
  if (!self) co_return;
  if (MenuBoxUIView* box = menuBoxUI.Get()) co_await box->LoadMenu(menuItemDataList);
  if (!self) co_return;
  // Content shown while the items were loading stays shown; otherwise the filled box is hidden
  // now.
  if (!contentActivated()) ActivateContent(false, false);
}

// Showing activates the box before the switch starts; hiding starts the switch first and leaves
// the box active until HideBoxAfterSwitchTask() is done. A hotspot inactive in the hierarchy
// cannot run that task, so its box is hidden at once.
void Hotspot_MenuUIManager::ActivateContent(bool show, bool immediate) {
  if (hideTask_.IsRunning()) hideTask_.Stop();
  if (show) {
    if (MenuBoxUIView* box = menuBoxUI.Get()) box->gameObject()->SetActive(true);
    HotspotElementUIBase::ActivateContent(show, immediate);
    return;
  }
  HotspotElementUIBase::ActivateContent(show, immediate);
  if (gameObject()->activeInHierarchy()) {
    hideTask_ = StartTask(HideBoxAfterSwitchTask());
  } else if (MenuBoxUIView* box = menuBoxUI.Get()) {
    box->gameObject()->SetActive(false);
  }
}

Engine::Task Hotspot_MenuUIManager::HideBoxAfterSwitchTask() {
  const Engine::Ref<Hotspot_MenuUIManager> self(this);
  if (!contentSwitcher) co_return;  // without a switch the box stays
  // One frame lets the switch begin; tested too early, isDoingAnim() could still be false and the
  // box would vanish before its fade. If the hotspot or the switch goes away, the test turns false
  // and the wait ends.
  co_await Engine::NextFrame();
  const auto switching = [self] {
    HotspotOnOffAnimation* sw = self ? self->contentSwitcher.Get() : nullptr;
    return sw && sw->isDoingAnim();
  };
  co_await Engine::WaitWhile(switching);
  co_await Engine::NextFrame();
  if (!self) co_return;
  if (MenuBoxUIView* box = self->menuBoxUI.Get()) box->gameObject()->SetActive(false);
}

void Hotspot_MenuUIManager::MenuVideoItem_PlayClicked(int sceneId, bool streaming) {
  NavigationManager::StartLoadScene(sceneId, streaming, 0, true, true,
                                    menuDataModel ? menuDataModel->endSceneCommandOverride : std::nullopt);
}

// UnloadMenu() must run before UnloadPaging(): the items sit under the page transforms and would
// be destroyed with the pages instead of returning to the pool.
void Hotspot_MenuUIManager::Unload() {
  if (MenuBoxUIView* box = menuBoxUI.Get()) {
    box->UnloadMenu();
    box->UnloadPaging();
    HotspotHelper::Unload_Universal(box, menuBoxUITemplate, box->gameObject());
  }
  menuBoxUI.Reset();
  HotspotElementUIBase::Unload();
}

}  // namespace Orvanta
