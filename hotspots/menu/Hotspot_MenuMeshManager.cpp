/*
 * Loads a menu hotspot in stages. The items read in SetAdditionalData go to the cover cache in the
 * immediate step and to the menu view in the async step. The close button is made after the view
 * has loaded, because its height depends on the view's item count. Unload empties the view and
 * gives the button back.
 */
#include "hotspots/menu/Hotspot_MenuMeshManager.hpp"

#include "appstate/DataContainer.hpp"
#include "appstate/SceneDataManagerBase.hpp"
#include "content/AppFeatureOption.hpp"
#include "content/HotspotHelper.hpp"
#include "engine/Log.hpp"
#include "foundation/net/CacheManager.hpp"
#include "hotspots/menu/MenuMeshViews.hpp"
#include "hotspots/menu/MenuUtility.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"

namespace Orvanta {

float Hotspot_MenuMeshManager::CloseButtonY(int menuCount) {
  if (menuCount < 4) return -1.38f;
  if (menuCount <= 6) return -2.28f;
  return -3.08f;
}

void Hotspot_MenuMeshManager::SetAdditionalData(const AdditionalData& additionalData) {
  HotspotElementMeshBase::SetAdditionalData(additionalData);
  menuDataModel = MenuUtility::ReadMenuModel(additionalData, "Hotspot_MenuMeshManager");
  // Without a model the list is emptied, so items from earlier data are not kept.
  menuItemDataList = menuDataModel ? menuDataModel->richMenuArray : std::vector<MenuElementItemDataModel>{};
}

void Hotspot_MenuMeshManager::Load_Step_Immediate() {
  HotspotElementMeshBase::Load_Step_Immediate();
  MenuUtility::KeepCoversInMemory(menuItemDataList);
  if (HotspotMeshOnOffAnimation* sw = contentSwitcher.Get()) sw->AddLookAtUserTransform(pageSliderTransform.Get());
}

Engine::Task Hotspot_MenuMeshManager::Load_Step_Async() {
  // The element may be destroyed while the coroutine is suspended, so this reference is tested
  // after each co_await before any member is touched.
  const Engine::Ref<Hotspot_MenuMeshManager> self(this);
  co_await HotspotElementMeshBase::Load_Step_Async();
  if (!self) co_return;
  if (MenuBoxMeshView* view = menuView.Get()) co_await view->LoadMenu(menuDataModel.value_or(SceneMenuDataModel{}));
  if (!self) co_return;
  if (!(model() && model()->hideCloseButton)) {
    // A view with 5 items gives y = -2.28 and so z = -0.228; a missing view counts as 0 items and
    // gives y = -1.38.
    const float y = CloseButtonY(menuView ? menuView->menuCount() : 0);
    InteractiveMeshButton* button = HotspotHelper::Load_Step_Immediate_CloseButton(
        closeButtonTemplate, contentParent(), {0.f, y, y / 10.f}, {CLOSE_BUTTON_SIZE.x, CLOSE_BUTTON_SIZE.y, 1.f});
    if (button) {
      button->interactiveConfirmedEvent.SubscribeFor(self, [](Hotspot_MenuMeshManager* h) { h->OnFeatureClose(); });
      if (HotspotMeshOnOffAnimation* sw = contentSwitcher.Get()) sw->AddLookAtUserTransform(button->transform());
      closeButton = button;
    }
  }
  // If the content has not been activated by now, the closed state is applied once the menu and
  // button exist, so that it covers them too.
  if (!contentActivated()) ActivateContent(false, false);
}

void Hotspot_MenuMeshManager::Unload() {
  if (MenuBoxMeshView* view = menuView.Get()) view->UnloadMenu();
  HotspotElementMeshBase::Unload();
  if (InteractiveMeshButton* button = closeButton.Get()) {
    // The switcher has to drop the transform before the button is given up, or it would go on
    // turning an object this element no longer owns.
    if (HotspotMeshOnOffAnimation* sw = contentSwitcher.Get()) sw->RemoveLookAtUserTransform(button->transform());
    HotspotHelper::Unload_Universal(button, closeButtonTemplate, button->gameObject());
  }
  closeButton.Reset();
}

}  // namespace Orvanta
