#pragma once
// The hotspot kind "menu" in the world-space family: its content is a rich menu of other scenes
// (MenuBoxMeshView) with a close button below it, built while the element loads.
#include <optional>
#include <vector>

#include "content/ContentModels.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/RectTransform.hpp"
#include "hotspots/HotspotFamilies.hpp"

namespace Orvanta {

class MenuBoxMeshView;

class Hotspot_MenuMeshManager : public HotspotElementMeshBase {
 public:
  static constexpr float ITEM_HEIGHT = 1.8f;
  static constexpr float ITEM_PADDING_Y = 0.16f;
  static constexpr float PAGING_SLIDER_HEIGHT = 0.64f;

  Engine::Ref<MenuBoxMeshView> menuView;
  Engine::TransformRef<> pageSliderTransform;
  const Engine::Prefab* closeButtonTemplate = nullptr;
  std::optional<SceneMenuDataModel> menuDataModel;
  std::vector<MenuElementItemDataModel> menuItemDataList;
  Engine::Ref<InteractiveMeshButton> closeButton;

  // The close button's height for a menu of menuCount items: 1.38, 2.28 or 3.08 below the centre.
  static float CloseButtonY(int menuCount);

  // Takes "MenuModel"; without it the menu stays empty (logged).
  void SetAdditionalData(const AdditionalData& additionalData) override;
  void Load_Step_Immediate() override;
  Engine::Task Load_Step_Async() override;
  void Unload() override;
};

}  // namespace Orvanta
