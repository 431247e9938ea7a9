/*
 * Builds the mesh and canvas menus' object trees in code and wires each view component to its
 * parts. An accessor such as MeshItem hands its key and builder to ElementTemplates::Ensure, and
 * builders call other accessors for the templates they nest: a hotspot asks for its view or box,
 * which asks for pages, items and sliders, and a slider asks for its dot. Roots with many
 * references are switched off before their components are added and switched on as the last step,
 * so nothing starts up half wired. Install adds a provider that enters both hotspot templates in
 * the element table.
 */
#include "hotspots/menu/MenuTemplates.hpp"

#include <memory>

#include "engine/Mesh.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/text/TextMesh.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "foundation/mesh/RoundCornerQuad.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "hotspots/menu/MenuItemMeshFadeController.hpp"
#include "content/EnumName.hpp"
#include "content/HotspotData.hpp"
#include "hotspots/HotspotTemplates.hpp"
#include "hotspots/menu/Hotspot_MenuMeshManager.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Widgets.hpp"
#include "hotspots/menu/MenuItemMeshView.hpp"
#include "hotspots/menu/MenuItemUIView.hpp"
#include "hotspots/menu/MenuUIViews.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Layout.hpp"
#include "scenes/elements/MIDefineObject.hpp"
#include "hotspots/menu/MenuMeshViews.hpp"
#include "hotspots/menu/StandardPaging.hpp"
#include "scenes/RendererController.hpp"
#include "scenes/elements/ElementTemplates.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta::MenuTemplates {

namespace {

using Engine::Vector2;
using Engine::Vector3;

// ---- Mesh menu item (metres; the item faces a viewer looking along +z)
constexpr Vector2 kItemCoverSize{3.2f, 1.8f};      // 16:9, the cover fills the item
constexpr Vector2 kItemCoverCorner{0.08f, 0.08f};
constexpr Vector2 kItemTextBandSize{3.2f, 0.62f};  // dark band under the texts
// Puts the band flush with the cover's lower edge: -0.59 - 0.62 / 2 = -0.90, which is half the
// cover's 1.8 m height. Its top edge is then at -0.28. A change to the band or cover height needs
// a new value here.
constexpr float kItemTextBandY = -0.59f;
constexpr float kItemTextBandAlpha = 0.75f;
// Leaves 0.1 m to the cover's left edge at -1.6. The right-anchored size text ends at +1.5, which
// gives the same margin on the other side.
constexpr float kItemTextLeftX = -1.5f;
constexpr float kItemTitleY = -0.45f;
constexpr int kItemTitleFontSize = 48;
constexpr float kItemDescriptionY = -0.72f;
constexpr int kItemDescriptionFontSize = 32;
// With this scale the 48 px title is about 0.24 m tall and the 32 px description about 0.16 m, so
// both lines fit inside the 0.62 m band.
constexpr float kItemCharacterSize = 0.005f;        // metres per font pixel
// Smaller z is nearer to the viewer. The item's parts step forward from the cover at 0 through the
// band at -0.01 and texts at -0.02 to the buttons at -0.03.
constexpr Vector3 kItemSizeTextPos{1.5f, -0.72f, -0.02f};
constexpr Vector2 kActionButtonSize{1.3f, 0.36f};
// Half the button's 0.36 m height, so the short sides become full half circles. Keep the two
// values in step.
constexpr Vector2 kActionButtonCorner{0.18f, 0.18f};
constexpr int kActionFontSize = 36;
constexpr Vector3 kActionCenterPos{0.f, 0.15f, -0.03f};
// Left and right buttons are 1.3 m wide and centred 0.75 m out, so they span 0.10 to 1.40 m on
// each side and leave a 0.2 m gap between them.
constexpr Vector3 kActionLeftPos{-0.75f, 0.15f, -0.03f};
constexpr Vector3 kActionRightPos{0.75f, 0.15f, -0.03f};
constexpr Vector3 kLoadingPos{0.f, 0.15f, -0.03f};
constexpr int kLoadingFontSize = 64;
constexpr Vector2 kProgressTrackSize{2.4f, 0.08f};
constexpr Vector2 kProgressCorner{0.04f, 0.04f};
constexpr Vector3 kProgressPos{0.f, -0.1f, -0.03f};
constexpr Vector3 kPercentTextPos{0.f, 0.05f, -0.03f};
constexpr Vector3 kCancelButtonPos{0.f, 0.45f, -0.03f};
// The 0.36 m button reaches 1.35 + 0.18 = 1.53 and 0.65 + 0.18 = 0.83, which keeps it 0.07 m
// inside the cover's right and top edges.
constexpr Vector3 kDeletePos{1.35f, 0.65f, -0.03f};
constexpr Vector2 kDeleteSize{0.36f, 0.36f};
constexpr float kButtonDepth = 0.02f;
// Drawing order of the item's see-through parts, back to front (transparent parts are not sorted
// by depth among themselves).
constexpr int kOrderCover = 0, kOrderBand = 1, kOrderText = 2, kOrderButton = 3, kOrderButtonText = 4;
const Engine::Color kButtonColor{1.f, 1.f, 1.f, 0.9f};
// Used for labels of mesh and canvas buttons alike, as the track and fill colours below serve both
// progress bars. A change here shows in both menu families.
const Engine::Color kButtonTextColor{0.1f, 0.1f, 0.1f, 1.f};
const Engine::Color kTrackColor{1.f, 1.f, 1.f, 0.35f};
const Engine::Color kFillColor{1.f, 1.f, 1.f, 1.f};

// ---- Canvas menu item (canvas pixels)
constexpr Vector2 kUIItemSize{320.f, 180.f};
constexpr Vector2 kUIButtonSize{120.f, 36.f};
constexpr Vector2 kUIActionPos{0.f, 10.f};
// At 120 px wide, the pair spans -130 to -10 and 10 to 130, so 20 px stay free between the stream
// and download buttons.
constexpr Vector2 kUIStreamPos{-70.f, 10.f};
constexpr Vector2 kUIDownloadPos{70.f, 10.f};
constexpr Vector2 kUIDeletePos{140.f, 70.f};
constexpr Vector2 kUIDeleteSize{32.f, 32.f};
constexpr int kUITitleFontSize = 22;
constexpr int kUITextFontSize = 16;
const Engine::Color kUIBackground{0.1f, 0.1f, 0.1f, 1.f};
const Engine::Color kUIButtonColor{1.f, 1.f, 1.f, 0.9f};

// ---- Canvas menu box, pages and slider (canvas pixels)
constexpr Vector2 kUIBoxStartSize{1000.f, 562.f};
// Holds exactly three columns and two rows of cells: 3 * 300 + 2 * 12 = 924 and 2 * 168 + 12 =
// 348. Recompute it when the cell, the spacing or the column count changes.
constexpr Vector2 kUIPageSize{924.f, 348.f};
constexpr Vector2 kUIPageCell{300.f, 168.f};
constexpr Vector2 kUIPageSpacing{12.f, 12.f};
// Must exceed the 924 px page width, or a waiting page would overlap the shown one. At 1000 px a
// gap of 76 px remains between them.
constexpr float kUIPageSlide = 1000.f;               // waiting pages stand this far left and right
constexpr float kUIPagePosDeadZone = 1.f;            // one canvas pixel
constexpr Vector3 kUISliderPosition{0.f, -220.f, 0.f};
constexpr Vector2 kUISliderSize{300.f, 40.f};
constexpr Vector2 kUISliderButtonSize{40.f, 40.f};
constexpr Vector2 kUIDotSize{14.f, 14.f};
constexpr Vector2 kUICloseSize{48.f, 48.f};
const Engine::Color kUIBoxBackground{0.f, 0.f, 0.f, 0.75f};

// ---- Mesh menu view, pages and slider (metres)
constexpr float kPageSlideDistance = 3.0f;          // waiting pages stand this far left and right
constexpr float kPagePosDeadZone = 0.005f;          // a page within 5 mm of its place snaps there
constexpr float kSliderY = -2.28f;                  // below two rows of items: 1.8 + 0.16 + 0.64 / 2
constexpr float kSliderZ = -0.05f;
constexpr float kSliderHeight = 0.64f;
// Half of kSliderHeight, which turns the bar's ends into half circles.
constexpr Vector2 kSliderCorner{0.32f, 0.32f};
const Engine::Color kSliderBackground{0.f, 0.f, 0.f, 0.6f};
constexpr float kSliderButtonSize = 0.5f;
constexpr int kSliderArrowFontSize = 120;
constexpr float kDotSize = 0.14f;

// Plain pointers into one freshly built object, so a builder can wire the mesh generator or the
// renderer controller into a view without looking the components up again.
struct Quad {
  Engine::GameObject* go;
  ZemkoLib::RoundCornerQuad* quad;
  RendererController* rc;
};

// Assembles filter, renderer, optional collider, mesh generator and colour controller on one new
// object. The collider takes its size from the arguments once, so a later change of quadSize
// doesn't resize it.
Quad MakeQuad(const char* name, Engine::Transform* parent, Vector3 pos, Vector2 size, Vector2 corner,
              const Engine::Color& color, int order, const char* shader = "Unlit/Color", bool collider = false) {
  Engine::GameObject* go = Engine::GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(pos);
  go->AddComponent<Engine::MeshFilter>();
  // Only the shader name goes into the material request. What differs from quad to quad, the tint
  // and the drawing order, is set on the object's own RendererController below.
  go->AddComponent<Engine::MeshRenderer>()->sharedMaterial = ElementTemplates::SharedTransparentMaterial(shader);
  if (collider) go->AddComponent<Engine::BoxCollider>()->size = {size.x, size.y, kButtonDepth};
  auto* quad = go->AddComponent<ZemkoLib::RoundCornerQuad>();
  quad->quadSize = size;
  quad->cornerSize = corner;
  // The mesh is generated from the size and corner values set just above. Code that changes them
  // later has to call UpdateMesh again, as the text band does.
  quad->UpdateMesh();
  auto* rc = go->AddComponent<RendererController>();
  rc->sortingOrder = order;
  rc->SetColor(color);
  return {go, quad, rc};
}

// Leaves the text itself empty for the caller or the view to fill. The anchor decides which way a
// string grows from pos: MiddleLeft keeps its left end fixed, MiddleRight its right end.
Engine::TextMesh* MakeText(const char* name, Engine::Transform* parent, Vector3 pos, int fontSize, int order,
                           Engine::TextAnchor anchor = Engine::TextAnchor::MiddleCenter,
                           Engine::Color color = Engine::Color::white()) {
  Engine::GameObject* go = Engine::GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(pos);
  auto* label = go->AddComponent<Engine::TextMesh>();
  label->fontSize = fontSize;
  label->characterSize = kItemCharacterSize;
  label->anchor = anchor;
  label->color = color;
  auto* renderer = go->AddComponent<Engine::MeshRenderer>();
  // Text draws with the label's own material, and its order is set straight on the MeshRenderer.
  // It has no RendererController, which is why the fade controller is given texts in a list of
  // their own.
  renderer->sharedMaterial = label->material();
  renderer->sortingOrder = order;
  return label;
}

// A mesh button's background and icon drawn from the given order up.
void DrawAbove(InteractiveMeshButton& button, int order) {
  // References that yield null are skipped, so a button without a background or without icons
  // passes through unharmed. UpdateRenderer follows each change of order.
  if (RendererController* background = button.background.Get()) {
    background->sortingOrder = order;
    background->UpdateRenderer();
  }
  // Icons go one step above the background. Called with kOrderButton, the background draws at 3
  // and the icons at 4, level with button labels.
  for (const auto& ref : button.textureHolders) {
    if (RendererController* holder = ref.Get()) {
      holder->sortingOrder = order + 1;
      holder->UpdateRenderer();
    }
  }
}

// The group is the button's own object. Its label is a child, so switching the group off hides
// both.
struct ActionButton {
  Engine::GameObject* group;
  RayInputReaction* reaction;
  Engine::TextMesh* label;
  RendererController* rc;
};

ActionButton MakeActionButton(const char* name, Engine::Transform* parent, Vector3 pos, Vector2 size) {
  const Quad q = MakeQuad(name, parent, pos, size, kActionButtonCorner, kButtonColor, kOrderButton, "Unlit/Color", true);
  auto* reaction = q.go->AddComponent<RayInputReaction>();
  auto* label = MakeText("Label", q.go->transform(), {0, 0, -0.01f}, kActionFontSize, kOrderButtonText,
                         Engine::TextAnchor::MiddleCenter,
                         kButtonTextColor);
  return {q.go, reaction, label, q.rc};
}

// An empty object, used in two ways: as a group that shows or hides its children together, and as
// a marker whose position is read.
Engine::GameObject* MakeAnchor(const char* name, Engine::Transform* parent, Vector3 pos) {
  Engine::GameObject* go = Engine::GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(pos);
  return go;
}

// Adds the view and the fade controller first, then creates the parts and stores each one in the
// view as it goes. The fade lists are filled at the end, once all the parts they name exist.
Engine::GameObject* BuildMeshItem(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create(kMeshItemKey, parent);
  root->SetActive(false);  // creation hooks run once the item is complete
  Engine::Transform* t = root->transform();
  auto* view = root->AddComponent<MenuItemMeshView>();
  auto* fade = root->AddComponent<MenuItemMeshFadeController>();

  const Quad cover = MakeQuad("Cover", t, {0, 0, 0}, kItemCoverSize, kItemCoverCorner, Engine::Color::white(), kOrderCover,
                              "Unlit/Texture", true);
  const Quad band = MakeQuad("TextBand", t, {0, kItemTextBandY, -0.01f}, kItemTextBandSize, {0, 0},
                             {0, 0, 0, kItemTextBandAlpha}, kOrderBand);
  // Only the lower corners are rounded, by the cover's own corner size, because the band shares
  // the cover's lower edge while its top runs straight across the picture. MakeQuad has already
  // built the mesh with corner size zero, so the second UpdateMesh is needed for these settings to
  // show.
  band.quad->cutUL = band.quad->cutUR = false;
  band.quad->cornerSize = kItemCoverCorner;
  band.quad->UpdateMesh();
  view->imageRenderController = cover.rc;
  // Sits on the cover's object, so the streamer and the renderer controller stored above belong to
  // the same quad.
  view->imageStreamer = cover.go->AddComponent<ZemkoLib::StreamerMeshImage>();
  view->titleText = MakeText("Title", t, {kItemTextLeftX, kItemTitleY, -0.02f}, kItemTitleFontSize, kOrderText,
                             Engine::TextAnchor::MiddleLeft);
  view->descriptionText = MakeText("Description", t, {kItemTextLeftX, kItemDescriptionY, -0.02f},
                                   kItemDescriptionFontSize, kOrderText, Engine::TextAnchor::MiddleLeft);

  // Groups stand at the item's origin, so their children's positions can be given in item
  // coordinates.
  Engine::GameObject* sizeGroup = MakeAnchor("SizeGroup", t, {0, 0, 0});
  view->sizeGroup = sizeGroup;
  view->sizeText = MakeText("Size", sizeGroup->transform(), kItemSizeTextPos, kItemDescriptionFontSize, kOrderText,
                            Engine::TextAnchor::MiddleRight);

  Engine::GameObject* loading = MakeAnchor("LoadingGroup", t, {0, 0, 0});
  view->loadingGroup = loading;
  // The view gets only the group. The text is kept in a local variable because the fade list below
  // needs it.
  Engine::TextMesh* loadingText = MakeText("Busy", loading->transform(), kLoadingPos, kLoadingFontSize, kOrderText);
  loadingText->text = "...";

  // The outer two markers repeat the places where the buttons are built just below. The centre
  // marker has no button of its own here.
  view->centerPosGO = MakeAnchor("CenterPos", t, kActionCenterPos);
  view->leftPosGO = MakeAnchor("LeftPos", t, kActionLeftPos);
  view->rightPosGO = MakeAnchor("RightPos", t, kActionRightPos);
  const ActionButton left = MakeActionButton("ActionLeft", t, kActionLeftPos, kActionButtonSize);
  const ActionButton right = MakeActionButton("ActionRight", t, kActionRightPos, kActionButtonSize);
  view->actionGroupLeft = left.group;
  view->actionButtonLeft = left.reaction;
  view->actionTextLeft = left.label;
  view->actionGroupRight = right.group;
  view->actionButtonRight = right.reaction;
  view->actionTextRight = right.label;

  Engine::GameObject* downloading = MakeAnchor("DownloadingGroup", t, {0, 0, 0});
  view->downloadingGroup = downloading;
  const Quad track = MakeQuad("ProgressBottom", downloading->transform(), kProgressPos, kProgressTrackSize,
                              kProgressCorner, kTrackColor, kOrderButton);
  // Starts with zero width, which stands for no progress, on the same centre as the track. It lies
  // 5 mm nearer to the viewer and one drawing order higher, so it covers the track as it grows.
  const Quad fill = MakeQuad("ProgressTop", downloading->transform(), kProgressPos + Vector3(0, 0, -0.005f),
                             {0, kProgressTrackSize.y}, kProgressCorner, kFillColor, kOrderButtonText);
  view->progressBarBottom = track.quad;
  view->progressBarTop = fill.quad;
  view->percentText = MakeText("Percent", downloading->transform(), kPercentTextPos, kActionFontSize, kOrderText);
  const ActionButton cancel = MakeActionButton("Cancel", downloading->transform(), kCancelButtonPos, kActionButtonSize);
  view->cancelDownloadButton = cancel.reaction;
  view->cancelText = cancel.label;

  Engine::GameObject* deleteGroup = MakeAnchor("DeleteGroup", t, kDeletePos);
  view->deleteGroup = deleteGroup;
  // Comes from the object pool with its own look and drawing order, so size, icon, colour and
  // order are all set again here.
  auto* del = ZemkoLib::ObjectPoolSystem::RetrieveFromPooling<InteractiveMeshButton>(
      ElementTemplates::MeshButton(), deleteGroup->transform(), {0, 0, 0}, true);
  del->SetSize(kDeleteSize);
  del->SetTexture(DefaultMediaAssetContainer::textureClose());
  del->SetBackgroundColor(DefaultMediaAssetContainer::colorDarkShade());
  DrawAbove(*del, kOrderButton);
  view->deleteButton = del;

  // The four lists name the parts the fade controller works on: eight texts, seven quads, the
  // pooled delete button and three ray inputs. A part added to the item must be entered here too,
  // or the controller isn't told of it.
  fade->textArray = {view->titleText, view->descriptionText, view->sizeText, loadingText, left.label, right.label,
                     view->percentText, cancel.label};
  fade->meshRendererCtrlArray = {cover.rc, band.rc, left.rc, right.rc, track.rc, fill.rc, cancel.rc};
  fade->allMeshButton = {del};
  fade->allRayInput = {left.reaction, right.reaction, cancel.reaction};
  root->SetActive(true);
  return root;
}

// The page's own transform serves as pageHolder, so there is no extra child between the page and
// what it holds.
Engine::GameObject* BuildMeshPage(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create(kMeshPageKey, parent);
  auto* page = root->AddComponent<MenuMeshPage>();
  page->pageHolder = root->transform();
  return root;
}

// Corners of half the dot's size, 0.07 m, turn the square into a circle. The band order draws it
// above the slider background, which uses the cover order.
Engine::GameObject* BuildMeshDot(Engine::Transform* parent) {
  const Quad dot = MakeQuad(kMeshDotKey, parent, {0, 0, -0.01f}, {kDotSize, kDotSize},
                            {kDotSize / 2.f, kDotSize / 2.f}, Engine::Color::white(), kOrderBand);
  return dot.go;
}

// Restyles a pooled text button. Both arrows start at the slider's centre with x at 0, and nothing
// in this builder moves them apart.
InteractiveTextMeshButton* MakeArrowButton(const char* name, const char* arrow, Engine::Transform* parent) {
  auto* button = ZemkoLib::ObjectPoolSystem::RetrieveFromPooling<InteractiveTextMeshButton>(
      ElementTemplates::TextMeshButton(), parent, {0, 0, -0.02f}, true);
  button->gameObject()->name = name;
  button->SetSize({kSliderButtonSize, kSliderButtonSize});
  button->SetText(arrow);
  if (Engine::TextMesh* text = button->buttonText.Get()) {
    text->fontSize = kSliderArrowFontSize;
    if (auto* renderer = text->GetComponent<Engine::MeshRenderer>()) renderer->sortingOrder = kOrderButtonText;
  }
  // A corner of half the 0.5 m size makes the button round. The mesh has to be rebuilt after the
  // corner changes, and the renderer updated after the order changes.
  if (ZemkoLib::RoundCornerQuad* quad = button->bottomQuad.Get()) {
    quad->cornerSize = {kSliderButtonSize / 2.f, kSliderButtonSize / 2.f};
    quad->UpdateMesh();
    if (auto* rc = quad->GetComponent<RendererController>()) {
      rc->sortingOrder = kOrderButton;
      rc->UpdateRenderer();
    }
  }
  return button;
}

// Joins three things: the item and page templates the view uses, three anchors for the pages, and
// a slider with its background, dots and arrows. The pager holds the anchors and the slider, and
// the view holds the pager.
Engine::GameObject* BuildMeshMenuView(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create(kMeshMenuViewKey, parent);
  root->SetActive(false);
  auto* view = root->AddComponent<MenuBoxMeshView>();
  view->menuItemTemplate = MeshItem();
  view->menuItemPageTemplate = MeshPage();

  Engine::GameObject* pagerObject = Engine::GameObject::Create("Pager", root->transform());
  // All three anchors are children of the pager, so moving the pager moves the shown place and
  // both waiting places together.
  Engine::Transform* shown = MakeAnchor("PageShown", pagerObject->transform(), {0, 0, 0})->transform();
  Engine::Transform* left = MakeAnchor("PageLeft", pagerObject->transform(), {-kPageSlideDistance, 0, 0})->transform();
  Engine::Transform* right = MakeAnchor("PageRight", pagerObject->transform(), {kPageSlideDistance, 0, 0})->transform();

  // BuildMenuMeshHotspot finds this object by its name. If it is renamed in only one place, the
  // hotspot's pageSliderTransform stays unset without any error.
  Engine::GameObject* sliderObject = Engine::GameObject::Create("PagingSlider", root->transform());
  sliderObject->transform()->SetLocalPosition({0, kSliderY, kSliderZ});
  auto* slider = sliderObject->AddComponent<StandardPagingSlider>();
  // Drawn lowest in the slider: background 0, dots 1, arrow backgrounds 3 and arrow texts 4.
  const Quad background = MakeQuad("Background", sliderObject->transform(), {0, 0, 0}, {1.f, kSliderHeight},
                                   kSliderCorner, kSliderBackground, kOrderCover);
  slider->indicatorBackground = background.quad;
  slider->indicatorPointParent = MakeAnchor("Dots", sliderObject->transform(), {0, 0, -0.01f})->transform();
  slider->indicatorPointTemplate = MeshDot();
  slider->previousButton = MakeArrowButton("Previous", "<", sliderObject->transform());
  slider->nextButton = MakeArrowButton("Next", ">", sliderObject->transform());

  auto* pager = pagerObject->AddComponent<StandardPagingManager>();
  pager->parent = shown;
  pager->sourceLeft = left;
  pager->sourceRight = right;
  pager->pagePosDeadZone = kPagePosDeadZone;
  pager->slider = slider;
  view->pagingManager = pager;
  root->SetActive(true);
  return root;
}

// Places a live instance of the menu view inside the hotspot, so the template already contains its
// pager and slider. The canvas hotspot differs: it stores only a reference to its box template.
Engine::GameObject* BuildMenuMeshHotspot(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create(kMenuMeshHotspotKey, parent);
  root->SetActive(false);
  auto* hotspot = root->AddComponent<Hotspot_MenuMeshManager>();
  // Has to stay ahead of the next step, which reads contentArea as the parent for the menu view.
  HotspotTemplates::SetUpMeshHotspot(root, *hotspot, true);
  Engine::GameObject* viewObject = MeshMenuView()->Instantiate(hotspot->contentArea.Get());
  auto* view = viewObject->GetComponent<MenuBoxMeshView>();
  hotspot->menuView = view;
  if (Engine::Transform* slider = viewObject->transform()->Find("PagingSlider")) hotspot->pageSliderTransform = slider;
  hotspot->closeButtonTemplate = ElementTemplates::MeshButton();
  root->SetActive(true);
  return root;
}

// Positions are anchoredPosition values in canvas pixels, relative to the parent's anchors, not
// world or local transform positions.
Engine::GameObject* UIObject(const char* name, Engine::Transform* parent, Vector2 pos, Vector2 size) {
  Engine::GameObject* go = Engine::UI::CreateUIObject(name, parent);
  auto* rect = go->transformAs<Engine::RectTransform>();
  rect->anchoredPosition = pos;
  rect->SetSizeDelta(size);
  return go;
}

Engine::UI::Text* UIText(const char* name, Engine::Transform* parent, Vector2 pos, Vector2 size, int fontSize,
                         Engine::TextAnchor alignment = Engine::TextAnchor::MiddleLeft) {
  auto* text = UIObject(name, parent, pos, size)->AddComponent<Engine::UI::Text>();
  text->fontSize = fontSize;
  text->alignment = alignment;
  return text;
}

struct UIButton {
  Engine::GameObject* go;
  Engine::UI::Button* button;
  Engine::UI::Text* label;
};

// The label gets the full size of the button and is centred, so long texts have the whole width.
// The button's targetGraphic is the background image, not the label.
UIButton MakeUIButton(const char* name, Engine::Transform* parent, Vector2 pos, Vector2 size, const std::string& text) {
  Engine::GameObject* go = UIObject(name, parent, pos, size);
  auto* background = go->AddComponent<Engine::UI::Image>();
  background->color = kUIButtonColor;
  auto* button = go->AddComponent<Engine::UI::Button>();
  button->targetGraphic = background;
  auto* label = UIText("Label", go->transform(), {0, 0}, size, kUITextFontSize, Engine::TextAnchor::MiddleCenter);
  label->color = kButtonTextColor;
  label->text = text;
  return {go, button, label};
}

// Gives each state of the item its own group: loading, play ready, download ready and downloading.
// File size and delete have groups too, so the view can switch each part without touching single
// widgets.
Engine::GameObject* BuildUIItem(Engine::Transform* parent) {
  Engine::GameObject* root = UIObject(kUIItemKey, parent, {0, 0}, kUIItemSize);
  root->SetActive(false);
  Engine::Transform* t = root->transform();
  auto* view = root->AddComponent<MenuMediaItemUIView>();
  Engine::GameObject* cover = UIObject("Background", t, {0, 0}, kUIItemSize);
  auto* image = cover->AddComponent<Engine::UI::RawImage>();
  image->color = kUIBackground;
  auto* streamer = cover->AddComponent<ZemkoLib::StreamerUIRawImage>();
  streamer->targetImage = image;
  streamer->scaleType = ZemkoLib::StreamerUIRawImage::ScaleType::None;
  streamer->defaultColor = kUIBackground;
  view->backgroundImage = image;
  view->backgroundImageStreamer = streamer;
  // Both lines are 300 px wide, which leaves 10 px on either side of the 320 px item. The title
  // covers y -64 to -36 and the description -84 to -64, so they meet without overlapping.
  view->titleText = UIText("Title", t, {0, -50}, {300, 28}, kUITitleFontSize);
  view->descriptionText = UIText("Description", t, {0, -74}, {300, 20}, kUITextFontSize);

  Engine::GameObject* loading = UIObject("LoadingGroup", t, kUIActionPos, kUIButtonSize);
  UIText("Busy", loading->transform(), {0, 0}, kUIButtonSize, kUITitleFontSize, Engine::TextAnchor::MiddleCenter)->text = "...";
  view->loadingGroup = loading;

  Engine::GameObject* sizeGroup = UIObject("FileSizeGroup", t, {0, 0}, kUIItemSize);
  view->fileSizeGroup = sizeGroup;
  // The two size texts share one line: the total spans x 70 to 150 and the downloaded size 10 to
  // 70. Both are right-aligned, so growing numbers extend to the left.
  view->totalDataSizeText = UIText("TotalSize", sizeGroup->transform(), {110, -74}, {80, 20}, kUITextFontSize,
                                   Engine::TextAnchor::MiddleRight);
  view->downloadedDataSizeText = UIText("DownloadedSize", sizeGroup->transform(), {40, -74}, {60, 20}, kUITextFontSize,
                                        Engine::TextAnchor::MiddleRight);

  Engine::GameObject* playReady = UIObject("PlayReadyGroup", t, {0, 0}, kUIItemSize);
  view->playReadyGroup = playReady;
  // Button captions are looked up while the template is built. The template therefore stores the
  // resolved string, not the key.
  view->playButton = MakeUIButton("Play", playReady->transform(), kUIActionPos, kUIButtonSize,
                                  ZemkoLib::LocalizeReader::GetString("Menu_Play")).button;

  Engine::GameObject* downloadReady = UIObject("DownloadReadyGroup", t, {0, 0}, kUIItemSize);
  view->downloadReadyGroup = downloadReady;
  const UIButton download = MakeUIButton("Download", downloadReady->transform(), kUIDownloadPos, kUIButtonSize,
                                         ZemkoLib::LocalizeReader::GetString("Menu_Download"));
  // Object, button and label are stored separately, so the view can hide the button, listen to it
  // or change its caption independently.
  view->downloadButtonGO = download.go;
  view->downloadButton = download.button;
  view->downloadButtonText = download.label;
  const UIButton stream = MakeUIButton("Stream", downloadReady->transform(), kUIStreamPos, kUIButtonSize,
                                       ZemkoLib::LocalizeReader::GetString("Menu_Streaming"));
  view->streamingButtonGO = stream.go;
  view->streamingButton = stream.button;

  Engine::GameObject* downloading = UIObject("DownloadingGroup", t, {0, 0}, kUIItemSize);
  view->downloadingGroup = downloading;
  Engine::GameObject* track = UIObject("ProgressTrack", downloading->transform(), {0, -20}, {240, 8});
  track->AddComponent<Engine::UI::Image>()->color = kTrackColor;
  Engine::GameObject* fill = UIObject("ProgressFill", track->transform(), {0, 0}, {0, 0});
  auto* fillRect = fill->transformAs<Engine::RectTransform>();
  // The anchors pin the bar to the track's left edge over its full height, and with a zero size
  // delta its width equals the anchor span. Raising anchorMax.x to 0.5 would make it 120 px of the
  // 240 px track.
  fillRect->anchorMin = {0, 0};
  fillRect->anchorMax = {0, 1};
  fillRect->SetSizeDelta({0, 0});
  fill->AddComponent<Engine::UI::Image>()->color = kFillColor;
  view->progressBarPercent = fillRect;
  view->percentText = UIText("Percent", downloading->transform(), {0, 0}, {100, 24}, kUITextFontSize,
                             Engine::TextAnchor::MiddleCenter);
  // Sits above the percent text and the bar: the button covers y 22 to 58, the text -12 to 12 and
  // the track -24 to -16.
  view->cancalLoadButton = MakeUIButton("Cancel", downloading->transform(), {0, 40}, kUIButtonSize,
                                        ZemkoLib::LocalizeReader::GetString("Cancel")).button;

  Engine::GameObject* deleteGroup = UIObject("DeleteGroup", t, kUIDeletePos, kUIDeleteSize);
  view->deleteGroup = deleteGroup;
  view->deleteButton = MakeUIButton("Delete", deleteGroup->transform(), {0, 0}, kUIDeleteSize, "X").button;
  root->SetActive(true);
  return root;
}

// Lets a grid place the items, so they need no positions of their own. The CanvasGroup is handed
// to the page so that the whole page can be faded through one component.
Engine::GameObject* BuildUIPage(Engine::Transform* parent) {
  Engine::GameObject* root = UIObject(kUIPageKey, parent, {0, 20}, kUIPageSize);
  auto* group = root->AddComponent<Engine::CanvasGroup>();
  auto* grid = root->AddComponent<Engine::UI::GridLayoutGroup>();
  grid->cellSize = kUIPageCell;
  grid->spacing = kUIPageSpacing;
  grid->constraint = Engine::UI::GridLayoutGroup::Constraint::FixedColumnCount;
  // Six items fill the page's two rows. A seventh would start a third row, which the 348 px height
  // has no room for.
  grid->constraintCount = 3;
  grid->childAlignment = Engine::TextAnchor::MiddleCenter;
  auto* page = root->AddComponent<UIPageItem>();
  page->rectTransform = root->transformAs<Engine::RectTransform>();
  page->canvasGroup = group;
  return root;
}

Engine::GameObject* BuildUIDot(Engine::Transform* parent) {
  Engine::GameObject* root = UIObject(kUIDotKey, parent, {0, 0}, kUIDotSize);
  root->AddComponent<Engine::UI::Image>();
  return root;
}

Engine::GameObject* BuildUISlider(Engine::Transform* parent) {
  Engine::GameObject* root = UIObject(kUISliderKey, parent, {0, 0}, kUISliderSize);
  root->SetActive(false);
  auto* slider = root->AddComponent<UIPagingSlider>();
  // The arrows' centres lie at (300 - 40) / 2 = 130 px on either side, so their outer edges meet
  // the slider's ends at 150.
  slider->previousButton = MakeUIButton("Previous", root->transform(), {-(kUISliderSize.x - kUISliderButtonSize.x) / 2, 0},
                                        kUISliderButtonSize, "<").button;
  slider->nextButton = MakeUIButton("Next", root->transform(), {(kUISliderSize.x - kUISliderButtonSize.x) / 2, 0},
                                    kUISliderButtonSize, ">").button;
  // Takes the 220 px left between the arrows. Dots are 14 px wide with 14 px gaps, so n dots need
  // 28n - 14: eight take 210 px and fit, nine take 238 px and don't.
  Engine::GameObject* dots = UIObject("Indicators", root->transform(), {0, 0}, {kUISliderSize.x - 2 * kUISliderButtonSize.x, kUIDotSize.y});
  auto* row = dots->AddComponent<Engine::UI::HorizontalLayoutGroup>();
  row->spacing = kUIDotSize.x;
  row->childAlignment = Engine::TextAnchor::MiddleCenter;
  // Without forced expansion the dots stay together in the middle at their fixed spacing instead
  // of spreading over the strip.
  row->childForceExpandWidth = row->childForceExpandHeight = false;
  slider->pageIndicatorGroup = dots->transformAs<Engine::RectTransform>();
  slider->pageIndicatorTemplate = UIDot();
  root->SetActive(true);
  return root;
}

// Creates the background, the pager anchors and the close button itself. Pages, items and the
// slider are handed to the box view only as templates.
Engine::GameObject* BuildUIBox(Engine::Transform* parent) {
  Engine::GameObject* root = UIObject(kUIBoxKey, parent, {0, 0}, kUIBoxStartSize);
  root->SetActive(false);
  root->AddComponent<Engine::UI::Image>()->color = kUIBoxBackground;
  root->AddComponent<Engine::CanvasGroup>();
  auto* box = root->AddComponent<MenuBoxUIView>();
  box->boxRectTransform = root->transformAs<Engine::RectTransform>();
  Engine::GameObject* pagerObject = UIObject("Pager", root->transform(), {0, 0}, kUIBoxStartSize);
  auto* pager = pagerObject->AddComponent<UIPagingManager>();
  pager->parent = UIObject("PageShown", pagerObject->transform(), {0, 20}, {0, 0})->transformAs<Engine::RectTransform>();
  pager->sourceLeft = UIObject("PageLeft", pagerObject->transform(), {-kUIPageSlide, 20}, {0, 0})->transformAs<Engine::RectTransform>();
  pager->sourceRight = UIObject("PageRight", pagerObject->transform(), {kUIPageSlide, 20}, {0, 0})->transformAs<Engine::RectTransform>();
  pager->pagePosDeadZone = kUIPagePosDeadZone;
  box->contentPagingManager = pager;
  box->contentPageTemplate = UIPage();
  box->contentPagingSliderTemplate = UISlider();
  box->sliderRelativePosition = kUISliderPosition;
  box->sceneItemTemplate = UIItem();
  // The centre is one button size in from the starting box's right and top edges: 500 - 48 = 452
  // and 281 - 48 = 233. That leaves 24 px between the button's edge and the box's edge.
  Engine::GameObject* close = UIObject("CloseButton", root->transform(),
                                       {kUIBoxStartSize.x / 2 - kUICloseSize.x, kUIBoxStartSize.y / 2 - kUICloseSize.y}, kUICloseSize);
  auto* closeGraphic = close->AddComponent<Engine::UI::Image>();
  // Unlike the other canvas buttons, which use UI::Button, this one reacts through
  // RayInputReaction, so it gets a collider matching its graphic.
  close->AddComponent<Engine::BoxCollider>()->size = {kUICloseSize.x, kUICloseSize.y, 1.f};
  auto* closeReaction = close->AddComponent<RayInputReaction>();
  closeReaction->gazeDelayClickConfirm = true;
  box->closeObject = close;
  box->closeButtonGraphic = closeGraphic;
  box->closeButton = closeReaction;
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildMenuUIHotspot(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create(kMenuUIHotspotKey, parent);
  root->SetActive(false);
  auto* hotspot = root->AddComponent<Hotspot_MenuUIManager>();
  HotspotTemplates::SetUpCanvasHotspot(root, *hotspot, false);
  hotspot->contentSwitcher = root->AddComponent<MenuOnOffAnim>();
  hotspot->menuBoxUITemplate = UIBox();
  root->SetActive(true);
  return root;
}

}  // namespace

// Passes the builder uncalled, so Ensure decides when it runs. Each key belongs to one builder,
// which also names its root object with it. Requests between builders run one way, from hotspot
// down to dot; a builder that asked for a template above it would recurse.
const Engine::Prefab* MeshItem() { return ElementTemplates::Ensure(kMeshItemKey, BuildMeshItem); }

const Engine::Prefab* UIItem() { return ElementTemplates::Ensure(kUIItemKey, BuildUIItem); }
const Engine::Prefab* UIPage() { return ElementTemplates::Ensure(kUIPageKey, BuildUIPage); }
const Engine::Prefab* UIDot() { return ElementTemplates::Ensure(kUIDotKey, BuildUIDot); }
const Engine::Prefab* UISlider() { return ElementTemplates::Ensure(kUISliderKey, BuildUISlider); }
const Engine::Prefab* UIBox() { return ElementTemplates::Ensure(kUIBoxKey, BuildUIBox); }
const Engine::Prefab* MenuUIHotspot() { return ElementTemplates::Ensure(kMenuUIHotspotKey, BuildMenuUIHotspot); }
const Engine::Prefab* MeshPage() { return ElementTemplates::Ensure(kMeshPageKey, BuildMeshPage); }
const Engine::Prefab* MeshDot() { return ElementTemplates::Ensure(kMeshDotKey, BuildMeshDot); }
const Engine::Prefab* MeshMenuView() { return ElementTemplates::Ensure(kMeshMenuViewKey, BuildMeshMenuView); }
const Engine::Prefab* MenuMeshHotspot() { return ElementTemplates::Ensure(kMenuMeshHotspotKey, BuildMenuMeshHotspot); }

void Install() {
  // The static's initializer runs once even when Install is called repeatedly or from several
  // threads, so the provider is added a single time.
  static const bool installed = [] {
    // The accessors are called inside the provider, so the hotspot templates are requested when a
    // table is being filled, not when Install runs.
    MIDefineObject::AddTemplateProvider([](MIDefineObject& table) {
      table.SetElementTemplate(EnumName(HotspotType::menu), MenuMeshHotspot());
      // The mesh hotspot is entered twice, under the menu type's name and under its own key, so
      // either name leads to the same template. The canvas hotspot can be reached only by its key.
      table.SetElementTemplate(kMenuMeshHotspotKey, MenuMeshHotspot());
      table.SetElementTemplate(kMenuUIHotspotKey, MenuUIHotspot());
    });
    return true;
  }();
  (void)installed;
}

}  // namespace Orvanta::MenuTemplates
