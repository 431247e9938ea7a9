#pragma once
// Hotspot kinds whose content is an action or a hosted panel rather than a media box:
//
//   "mediaLink"    -> Hotspot_SceneLinkMarkMesh / Hotspot_SceneLinkMarkUI: opens another scene
//   "externalLink" -> Hotspot_WebLinkPanel / Hotspot_WebLinkBoxUI: offers a web address
//   "settings"     -> Hotspot_SettingBoxUI (SettingsHotspot.hpp): the user-settings panel
//   "ThreeDBox"    -> Hotspot_ThreeDObject: a 3D model
//
// A scene link has no open state: activating it starts the scene change (with the hotspot's
// "onActivate" actions in the mesh variant) and takes no part in the one-open-content rule.
#include <optional>
#include <string>

#include "content/ContentModels.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/Texture.hpp"
#include "engine/ui/RectTransform.hpp"
#include "hotspots/HotspotFamilies.hpp"

namespace Orvanta {

class InteractiveMeshButton;
class LabelTextMesh;
class MeshView;
class WeblinkBoxUIView;

// The shared part of both scene-link variants.
struct SceneLinkSteps {
  // Logs the jump and asks navigation for the target with the current streaming choice. True when
  // navigation takes it; false (nothing changes) without the application object, for a target it
  // does not know or cannot open now, or while the open scene is still opening.
  static bool JumpToScene(const TargetSceneEntryModel& entry);
};

class Hotspot_SceneLinkMarkMesh : public HotspotElementMeshBase {
 public:
  // The marker cannot be clicked when the target scene is missing (it still shows).
  void Load_Step_Immediate() override;
  // Opening jumps and runs the "onActivate" actions, once, only when the jump was taken.
  void ActivateContent(bool show, bool immediate) override;
};

class Hotspot_SceneLinkMarkUI : public HotspotElementUIBase {
 public:
  void ActivateContent(bool show, bool immediate) override;
};

class Hotspot_WebLinkPanel : public HotspotElementMeshBase {
 public:
  Engine::TexturePtr webLinkTexture;
  const Engine::Prefab* buttonTemplate = nullptr;
  // The layout grid: cell (x, y) lies x steps right of and y steps above the origin.
  Engine::Vector2 layoutCellSize{1.f, 0.7f};
  Engine::Vector2 layoutCellGap{0.2f, 0.f};
  Engine::Ref<InteractiveMeshButton> linkButton;
  Engine::Ref<LabelTextMesh> linkButtonLabel;
  Engine::Ref<InteractiveMeshButton> closeButton;
  Engine::Ref<LabelTextMesh> closeButtonLabel;
  std::string targetUrl;

  void Load_Step_Immediate() override;
  void Unload() override;
  // Every analytics line carries the label, a blank and the address.
  void FireAnalyticEvent(const std::string& action, std::int64_t value) override;
  // Opens the address in the system browser (http and https only), logs "Visit", closes.
  void OpenWebLink();
  Engine::Vector3 CellPosition(int x, int y) const;

 private:
  void Load_Step_Immediate_WebLinkButton(Engine::Transform* parent);
  void Load_Step_Immediate_WebLinkLabel(Engine::Transform* parent);
  void Load_Step_Immediate_CloseButton(Engine::Transform* parent);
  void Load_Step_Immediate_CloseButtonLabel(Engine::Transform* parent);
  LabelTextMesh* MakeLabel(Engine::Transform* parent, Engine::Vector3 position, const std::string& text);
};

class Hotspot_WebLinkBoxUI : public HotspotElementUIBase {
 public:
  const Engine::Prefab* weblinkBoxUITemplate = nullptr;
  Engine::Ref<WeblinkBoxUIView> weblinkBoxUI;

  void Load_Step_Immediate() override;
  void Unload() override;
  // Dims the scene's medium while the box is open.
  void ActivateContent(bool show, bool immediate) override;
  void FireAnalyticEvent(const std::string& action, std::int64_t value) override;
  void WeblinkOpened();
};

class Hotspot_ThreeDObject : public HotspotElementMeshBase {
 public:
  static constexpr Engine::Vector3 CLOSE_BUTTON_POSITION{0.f, -1.48f, 0.f};
  // A model not shown by then (real seconds) ends the load with an error.
  static constexpr float MODEL_LOAD_TIMEOUT_SECONDS = 120.f;

  const Engine::Prefab* meshViewTemplate = nullptr;
  const Engine::Prefab* closeButtonTemplate = nullptr;
  std::optional<MeshContentModel> targetModelData;
  Engine::Ref<MeshView> meshView;
  Engine::Ref<InteractiveMeshButton> closeButton;

  void SetAdditionalData(const AdditionalData& additionalData) override;
  void Load_Step_Immediate() override;
  // Ends when the model is shown or its load failed (logged), never waits for ever.
  Engine::Task Load_Step_Async() override;
  void Unload() override;
};

}  // namespace Orvanta
