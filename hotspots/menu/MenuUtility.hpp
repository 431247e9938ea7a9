#pragma once
// Shapes a menu's entry list before its items are made (hide watched scenes, random order, maximum
// count) and decides whether an entry's scene can be offered at all.
#include <memory>
#include <optional>
#include <vector>

#include "content/ContentModels.hpp"
#include "content/MediaInteractionDataModel.hpp"
#include "content/SceneDataModel.hpp"

namespace Orvanta {

class MenuUtility {
 public:
  // Shapes menuItemDataList (the menu's entries in array order) by the menu's settings, in place;
  // a maximum count replaces the list with its first entries. Nothing for a menu without entries.
  static void ProcessMenuList(std::vector<MenuElementItemDataModel>& menuItemDataList,
                              const SceneMenuDataModel& menuDataModel);
  // Never for no scene; a playable, user-downloaded scene always; any other only while online.
  static bool IsMenuItemAvailable(const SceneDataModel* scene);

  // The entry's scene when a menu may offer it now (the newest version while online), else null.
  static std::shared_ptr<SceneDataModel> AvailableSceneOf(const MenuElementItemDataModel& entry);
  // A menu hotspot's "MenuModel"; none (logged for the hotspot named who) without it.
  static std::optional<SceneMenuDataModel> ReadMenuModel(const AdditionalData& additionalData, const char* who);
  // Keeps the entries' cover pictures in the memory cache where the platform allows it.
  static void KeepCoversInMemory(const std::vector<MenuElementItemDataModel>& entries);

  // The entries' target ids, comma separated, for the log.
  static std::string ListText(const std::vector<MenuElementItemDataModel>& list);
};

}  // namespace Orvanta
