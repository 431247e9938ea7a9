#pragma once
// Shapes a menu's entry list before its items are made (hide watched scenes, random order, maximum
// count) and decides whether an entry's scene can be offered at all.
#include <vector>

#include "content/ContentModels.hpp"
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

  // The entries' target ids, comma separated, for the log.
  static std::string ListText(const std::vector<MenuElementItemDataModel>& list);
};

}  // namespace Orvanta
