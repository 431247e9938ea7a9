/*
 * Builds the link, settings and 3D-model hotspot objects in code and registers them as element
 * templates. Each accessor hands ElementTemplates::Ensure a key and a builder. The builder makes
 * an inactive root, adds the hotspot component, lets HotspotTemplates set up the mesh or canvas
 * parts, fills the fields special to that kind and then activates the root. Install adds one
 * provider that enters the finished prefabs in a MIDefineObject table, four of them under type
 * keys and all six under their own keys.
 */
#include "hotspots/SettingTextOverlay.hpp"
#include "hotspots/links/LinkTemplates.hpp"

#include "content/EnumName.hpp"
#include "content/HotspotData.hpp"
#include "content/ThreeDimConstant.hpp"
#include "hotspots/ContentBoxTemplates.hpp"
#include "hotspots/HotspotTemplates.hpp"
#include "hotspots/links/LinkHotspots.hpp"
#include "hotspots/links/SettingsHotspot.hpp"
#include "ui/UserSettingPanel.hpp"
#include "scenes/elements/ElementTemplates.hpp"
#include "scenes/elements/MIDefineObject.hpp"

namespace Orvanta::LinkTemplates {

namespace {

// ---- Layout values (editor data) -------------------------------------------------------------
// The web-link panel's grid: the open button one step right, the close button one step left, the
// captions one step below them.
constexpr Engine::Vector2 kWebLinkCellSize{1.0f, 0.7f};
constexpr Engine::Vector2 kWebLinkCellGap{0.2f, 0.0f};
// -----------------------------------------------------------------------------------------------

template <class Kind>
Kind* MakeRoot(const char* name, Engine::Transform* parent, Engine::GameObject*& root) {
  // The root is switched off before the component is added, so the builders can set the hotspot's
  // fields while it is still inactive. The caller gets the root through the reference and has to
  // activate it at the end.
  root = Engine::GameObject::Create(name, parent);
  root->SetActive(false);
  return root->AddComponent<Kind>();
}

template <class Kind>
Engine::GameObject* BuildMesh(const char* name, Engine::Transform* parent, bool withSwitcher) {
  Engine::GameObject* root = nullptr;
  auto* hotspot = MakeRoot<Kind>(name, parent, root);
  HotspotTemplates::SetUpMeshHotspot(root, *hotspot, withSwitcher);
  // The condition is resolved at compile time, so the other kinds need not have these members for
  // the template to compile.
  if constexpr (std::is_same_v<Kind, Hotspot_WebLinkPanel>) {
    hotspot->buttonTemplate = ElementTemplates::MeshButton();
    hotspot->layoutCellSize = kWebLinkCellSize;
    hotspot->layoutCellGap = kWebLinkCellGap;
  }
  if constexpr (std::is_same_v<Kind, Hotspot_ThreeDObject>) {
    hotspot->meshViewTemplate = ContentBoxTemplates::MeshView();
    hotspot->closeButtonTemplate = ElementTemplates::MeshButton();
  }
  // Activation comes last, after every template field is set, so the component never becomes
  // active half configured.
  root->SetActive(true);
  return root;
}

template <class Kind>
Engine::GameObject* BuildCanvas(const char* name, Engine::Transform* parent, bool withSwitcher) {
  Engine::GameObject* root = nullptr;
  auto* hotspot = MakeRoot<Kind>(name, parent, root);
  HotspotTemplates::SetUpCanvasHotspot(root, *hotspot, withSwitcher);
  if constexpr (std::is_same_v<Kind, Hotspot_WebLinkBoxUI>) hotspot->weblinkBoxUITemplate = ContentBoxTemplates::WeblinkBoxUIView();
  if constexpr (std::is_same_v<Kind, Hotspot_SettingBoxUI>) hotspot->settingPanelTemplate = UserSettingPanel::DefaultTemplate();
  root->SetActive(true);
  return root;
}

}  // namespace

const Engine::Prefab* SceneLinkMesh() {
  // The lambda needs no capture because the key is a namespace constant. Both scene-link kinds
  // pass false and are set up without a content switcher; the other four pass true.
  return ElementTemplates::Ensure(kSceneLinkMesh, [](Engine::Transform* p) {
    return BuildMesh<Hotspot_SceneLinkMarkMesh>(kSceneLinkMesh, p, false);
  });
}
const Engine::Prefab* SceneLinkUI() {
  return ElementTemplates::Ensure(kSceneLinkUI, [](Engine::Transform* p) {
    return BuildCanvas<Hotspot_SceneLinkMarkUI>(kSceneLinkUI, p, false);
  });
}
const Engine::Prefab* WebLinkPanel() {
  return ElementTemplates::Ensure(kWebLinkPanel, [](Engine::Transform* p) {
    return BuildMesh<Hotspot_WebLinkPanel>(kWebLinkPanel, p, true);
  });
}
const Engine::Prefab* WebLinkBoxUI() {
  return ElementTemplates::Ensure(kWebLinkBoxUI, [](Engine::Transform* p) {
    return BuildCanvas<Hotspot_WebLinkBoxUI>(kWebLinkBoxUI, p, true);
  });
}
const Engine::Prefab* ThreeDObject() {
  return ElementTemplates::Ensure(kThreeDObject, [](Engine::Transform* p) {
    return BuildMesh<Hotspot_ThreeDObject>(kThreeDObject, p, true);
  });
}

const Engine::Prefab* SettingBoxUI() {
  return ElementTemplates::Ensure(kSettingBoxUI, [](Engine::Transform* p) {
    SettingTextOverlay::Install();  // the panel's legal texts open in the scrolling text box
    return BuildCanvas<Hotspot_SettingBoxUI>(kSettingBoxUI, p, true);
  });
}

void Install() {
  // The initialiser of a function-local static runs once, even with concurrent callers, so
  // repeated calls to Install cannot add the provider twice.
  static const bool installed = [] {
    // The accessors are called inside the provider, so Install itself requests no prefab; that
    // happens when a table runs the provider.
    MIDefineObject::AddTemplateProvider([](MIDefineObject& table) {
      table.SetElementTemplate(EnumName(HotspotType::mediaLink), SceneLinkMesh());
      table.SetElementTemplate(EnumName(HotspotType::externalLink), WebLinkPanel());
      table.SetElementTemplate(EnumName(HotspotType::settings), SettingBoxUI());
      table.SetElementTemplate(ThreeDimConstant::KEY_HSType_ThreeDBox, ThreeDObject());
      // This loop is what puts SceneLinkUI and WebLinkBoxUI in the table, since no type key above
      // refers to them. Each prefab is dereferenced for its key, so no accessor may return null.
      for (const Engine::Prefab* prefab :
           {SceneLinkMesh(), SceneLinkUI(), WebLinkPanel(), WebLinkBoxUI(), ThreeDObject(), SettingBoxUI()})
        table.SetElementTemplate(prefab->key(), prefab);
    });
    return true;
  }();
  (void)installed;
}

}  // namespace Orvanta::LinkTemplates
