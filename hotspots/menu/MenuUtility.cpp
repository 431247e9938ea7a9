/*
 * Decides which entries a menu shows and in what order, and whether an entry's scene can be
 * offered. A hotspot reads its model first, then shapes its own copy of the entries; availability
 * is checked apart from that, entry by entry as the items are made. Watch counts, scenes and cover
 * sources come from the catalogue held by the shared DataContainer, and each use copes with its
 * absence.
 */
#include "hotspots/menu/MenuUtility.hpp"

#include "appstate/DataContainer.hpp"
#include "appstate/SceneDataManagerBase.hpp"
#include "content/AppFeatureOption.hpp"
#include "content/HotspotData.hpp"
#include "engine/Log.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"

namespace Orvanta {

std::string MenuUtility::ListText(const std::vector<MenuElementItemDataModel>& list) {
  std::string text;
  for (const auto& entry : list) {
    if (!text.empty()) text += ", ";
    text += entry.ToString();
  }
  return text;
}

// The order of the steps matters: watched scenes go first so they take no place, and the shuffle
// precedes the cut so a random menu picks from all that remain. With 10 entries, 3 of them
// watched, and a maximum of 5, 7 are shuffled and the first 5 stay.
void MenuUtility::ProcessMenuList(std::vector<MenuElementItemDataModel>& menuItemDataList,
                                  const SceneMenuDataModel& menuDataModel) {
  if (menuDataModel.richMenuArray.empty()) return;
  Engine::Debug::LogFormat("MenuUtility.SortMenuItem(): start sorting menu list. menu entry at this point: {0}",
                           ListText(menuItemDataList));
  if (menuDataModel.menuHideWatched) {
    const auto& catalogue = DataContainer::instance().sceneDataManager();
    std::erase_if(menuItemDataList, [&](const MenuElementItemDataModel& entry) {
      if (!catalogue) return false;
      const auto scene = catalogue->GetSceneData(entry.targetSceneEntry.targetSceneId, false);
      // An entry whose scene is not in the catalogue stays in the list; AvailableSceneOf() decides
      // on it later.
      return scene && scene->watchCount > 0;
    });
    Engine::Debug::LogFormat("MenuUtility.SortMenuItem(): hide watched scene enabled. menu entry remains:{0}",
                             ListText(menuItemDataList));
  }
  if (menuDataModel.isMenuRandom && menuItemDataList.size() > 1) {
    Engine::Debug::Log("MenuUtility.SortMenuItem(): randomize menu enabled.");
    ZemkoLib::ZemkoLibUtility::RandomizeList(menuItemDataList);
  }
  // A maximum of 0 or less means no limit; without the first test, 0 would empty the list.
  if (menuDataModel.menuMaxEntry > 0 && static_cast<std::size_t>(menuDataModel.menuMaxEntry) < menuItemDataList.size()) {
    menuItemDataList = std::vector<MenuElementItemDataModel>(
        menuItemDataList.begin(), menuItemDataList.begin() + menuDataModel.menuMaxEntry);
    Engine::Debug::LogFormat("MenuUtility.SortMenuItem(): menu limit count enabled. menu entry remains:{0}",
                             ListText(menuItemDataList));
  }
}

bool MenuUtility::IsMenuItemAvailable(const SceneDataModel* scene) {
  if (!scene) return false;
  DataContainer& data = DataContainer::instance();
  const auto& catalogue = data.sceneDataManager();
  // Without a catalogue, or for a scene that is not downloaded, only the offline flag decides.
  if (catalogue && catalogue->IsScenePlayable(*scene, false) && scene->userDownloaded) return true;
  return !data.offlineMode;
}

std::shared_ptr<SceneDataModel> MenuUtility::AvailableSceneOf(const MenuElementItemDataModel& entry) {
  const auto& catalogue = DataContainer::instance().sceneDataManager();
  if (!catalogue) return nullptr;
  const bool offline = DataContainer::instance().offlineMode;
  const int sceneId = entry.targetSceneEntry.targetSceneId;
  SceneDataPtr scene = catalogue->GetSceneData(sceneId, !offline);
  // Offline, the first call already passed false, so only an online miss is worth a second lookup.
  if (!scene && !offline) scene = catalogue->GetSceneData(sceneId, false);
  return IsMenuItemAvailable(scene.get()) ? scene : nullptr;
}

std::optional<SceneMenuDataModel> MenuUtility::ReadMenuModel(const AdditionalData& additionalData, const char* who) {
  auto model = MediaInteractionDataModel::GetDataObjFromAdditionalData<SceneMenuDataModel>(
      additionalData, HotspotConstant::PARAM_HOTSPOT_MENU);
  if (!model)
    Engine::Debug::LogErrorFormat("{0}.SetAdditionalData(): no {1} in the element's data; the menu stays empty.", who,
                                  HotspotConstant::PARAM_HOTSPOT_MENU);
  return model;
}

void MenuUtility::KeepCoversInMemory(const std::vector<MenuElementItemDataModel>& entries) {
  if (!AppFeatureOption::DefaultBehaviourOptions::KEEP_CACHE_MENU_GRAPHIC()) return;
  const auto& catalogue = DataContainer::instance().sceneDataManager();
  if (!catalogue) return;
  std::vector<ZemkoLib::CacheKey> covers;
  for (const auto& entry : entries)
    covers.emplace_back(catalogue->GetMediaSourceMainUrl(entry.coverImageMediaId, MediaQualityType::thumb));
  // An empty entry list still leads to this call, with no keys.
  ZemkoLib::CacheManager::SetKeepMemoryCache(covers);
}

}  // namespace Orvanta
