/*
 * Holds the visible parts of a menu item and the overrides through which MenuItemViewBase updates
 * them. The base supplies entry, status, file size and progress; this class turns them into texts,
 * visible groups and button actions. SetActionLayout is the one place where the action buttons
 * change.
 */
#pragma once
// The world-space menu item: text-mesh labels, ray-target action buttons, a cover quad, a
// progress bar of two rounded quads and a delete button. Every reference is set by the item's
// template (MenuTemplates.cpp).
#include <functional>
#include <string>

#include "engine/Object.hpp"
#include "engine/text/TextMesh.hpp"
#include "foundation/mesh/RoundCornerQuad.hpp"
#include "foundation/net/ContentStreamers.hpp"
#include "hotspots/menu/MenuItemViewBase.hpp"
#include "scenes/RendererController.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

class MenuItemMeshView : public MenuItemViewBase {
 public:
  // The half layout shows both buttons side by side; the two single layouts place their one button
  // in the centre.
  enum class ActionLayout : std::int32_t { none = 0, half = 1, leftOnly = 2, rightOnly = 3 };

  Engine::Ref<Engine::TextMesh> titleText, descriptionText;
  Engine::Ref<ZemkoLib::StreamerMeshImage> imageStreamer;
  Engine::Ref<RendererController> imageRenderController;
  Engine::Ref<Engine::GameObject> loadingGroup, downloadingGroup, deleteGroup, sizeGroup;
  // Markers for the action groups: only their local positions are read, so they should share a
  // parent with actionGroupLeft and actionGroupRight.
  Engine::Ref<Engine::GameObject> centerPosGO, leftPosGO, rightPosGO;
  Engine::Ref<Engine::GameObject> actionGroupLeft, actionGroupRight;
  Engine::Ref<RayInputReaction> actionButtonLeft, actionButtonRight;
  Engine::Ref<Engine::TextMesh> actionTextLeft, actionTextRight;
  Engine::Ref<Engine::TextMesh> sizeText;
  // The bottom quad's width stands for 100 percent and is only read; the top quad is resized and
  // moved to show progress.
  Engine::Ref<ZemkoLib::RoundCornerQuad> progressBarBottom, progressBarTop;
  Engine::Ref<Engine::TextMesh> percentText;
  Engine::Ref<RayInputReaction> cancelDownloadButton;
  Engine::Ref<Engine::TextMesh> cancelText;
  Engine::Ref<InteractiveMeshButton> deleteButton;

  void OnCreate() override;
  void SetView(const MenuElementItemDataModel& entry, SceneDataPtr scene, PlayAction playAction) override;
  // Text and action of a side that the layout hides are ignored. An empty action leaves its button
  // visible but without effect.
  void SetActionLayout(ActionLayout layout, const std::string& leftText, const std::string& rightText,
                       std::function<void()> leftAction, std::function<void()> rightAction);
  ActionLayout actionLayout() const { return actionLayout_; }

  // Width over height of the area the cover texture is scaled for, so it should agree with the
  // shape of the cover quad in the template.
  static constexpr float kCoverAspect = 16.f / 9.f;

 protected:
  void StartLoadItem_RetrieveCover(const MediaSourceUrlStruct& record) override;
  void SwitchStatus(MenuMediaItemStatus status) override;
  void DownloadScene_Start() override;

 public:
  void SetFullFileSize(float sizeMB) override;
  void SetDownloadProgress(int percent) override;

 private:
  void RefreshSizeText();
  ActionLayout actionLayout_ = ActionLayout::none;
  // Kept as a member so that its storage can be reused across frequent progress updates.
  std::string progressTextStringBuilder_;
};

}  // namespace Orvanta
