/*
 * Builds the object trees behind the hotspot content views: text, image and web-link boxes on
 * canvases or as world meshes, the control strip and the text field. A getter at the end hands its
 * key and its builder to ElementTemplates::Ensure; the builder makes the objects, adds the view
 * component and fills its references. Builders with references to fill keep the root inactive
 * meanwhile and switch it on last, so that a view does not come alive half wired. The canvas boxes
 * share MakeCanvasFrame and the rounded panels share AddPanel, so a change in either reaches
 * several templates.
 */
#include "hotspots/ContentBoxTemplates.hpp"

#include "engine/physics/Collider.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/text/TextMesh.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "engine/render/Primitives.hpp"
#include "hotspots/ControlSlideBehaviour.hpp"
#include "hotspots/ImageBoxes.hpp"
#include "hotspots/WeblinkBoxes.hpp"
#include "hotspots/MeshView.hpp"
#include "hotspots/TextBoxes.hpp"
#include "hotspots/TextInputController.hpp"
#include "scenes/RendererController.hpp"
#include "scenes/elements/ElementTemplates.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {

// ---- Layout values (editor data) -------------------------------------------------------------
// Hotspot canvases: one canvas pixel is 5 mm in the world (a 600 px box is 3 m wide at 6 m).
constexpr float kCanvasMetresPerPixel = 0.005f;
// Text meshes are rasterised at this size; their characterSize makes the world height.
constexpr int kMeshFontSize = 48;
// Mesh text box: title and content line heights (m), corner radius, the panel's start size.
constexpr float kMeshTitleLineHeight = 0.22f;
constexpr float kMeshContentLineHeight = 0.13f;
constexpr float kMeshPanelCorner = 0.12f;
// Keeps the 16:9 rule of the mesh boxes: 1.6 x 9 / 16 = 0.9. Change both numbers together.
constexpr Engine::Vector2 kMeshPanelStartSize{1.6f, 0.9f};
constexpr float kMeshTextDepth = -0.01f;  // texts stand this far in front of their panel
// Canvas text boxes: font sizes (px), padding (px), the title row's height (px).
constexpr int kCanvasTitleFontSize = 36;
constexpr int kCanvasContentFontSize = 26;
constexpr float kCanvasPadding = 24.f;
constexpr float kCanvasTitleHeight = 56.f;
// The height is what BoxHeight16x9 gives for whole pixels: 600 x 9 / 16 = 337.5, cut to 337.
constexpr Engine::Vector2 kCanvasBoxStartSize{600.f, 337.f};
// Used for the picture, for its ray target and for the room the title row leaves free, so the
// three stay in step.
constexpr Engine::Vector2 kCanvasCloseButtonSize{48.f, 48.f};
// Colours of a reset canvas box: a dark see-through panel with white text.
constexpr Engine::Color kCanvasBackground{0.1f, 0.1f, 0.12f, 0.9f};
constexpr Engine::Color kCanvasText{1.f, 1.f, 1.f, 1.f};
// Image boxes: the colour shown until the picture arrives.
constexpr Engine::Color kImagePlaceholderColor{0.15f, 0.15f, 0.17f, 0.9f};
// Web-link box: the title, the open button's size (px), text and colour; the mesh container's
// buttons stand this far left and right of its centre (m).
constexpr const char* kWeblinkTitle = "Web link";
constexpr Engine::Vector2 kWeblinkOpenButtonSize{220.f, 64.f};
constexpr const char* kWeblinkOpenText = "Open";
constexpr Engine::Color kWeblinkOpenButtonColor{0.2f, 0.45f, 0.9f, 1.f};
constexpr float kWeblinkButtonGap = 0.25f;
// Control strip: its start width and colour.
constexpr float kControlStripStartWidth = 1.92f;
constexpr Engine::Color kControlStripColor{0.12f, 0.12f, 0.14f, 0.85f};
// Text field: width (m), text line height (m), focus frame colour.
constexpr float kTextFieldWidth = 2.4f;
constexpr float kTextFieldLineHeight = 0.14f;
constexpr Engine::Color kTextFieldPlaceholderColor{1.f, 1.f, 1.f, 0.45f};
constexpr Engine::Color kTextFieldBackground{0.08f, 0.08f, 0.1f, 0.85f};
constexpr Engine::Color kTextFieldFocus{0.25f, 0.55f, 1.f, 0.9f};
// -----------------------------------------------------------------------------------------------

// The theme's close picture as a sprite (none without the theme).
Engine::SpritePtr CloseSprite() {
  // A null sprite is simply passed on to the close graphic; the button and its ray target are made
  // all the same.
  Engine::TexturePtr texture = DefaultMediaAssetContainer::textureClose();
  return texture ? Engine::Sprite::Create(texture, {0.5f, 0.5f}) : nullptr;
}

// Dividing the wanted line height by the raster size keeps the world height independent of
// kMeshFontSize: 0.22 / 48 gives a characterSize of about 0.0046. Another kMeshFontSize thus
// changes how finely the glyphs are drawn, not how large the text is.
Engine::TextMesh* AddMeshText(const char* name, Engine::Transform* parent, float lineHeight) {
  Engine::GameObject* go = Engine::GameObject::Create(name, parent);
  go->transform()->SetLocalPosition({0, 0, kMeshTextDepth});
  auto* text = go->AddComponent<Engine::TextMesh>();
  text->fontSize = kMeshFontSize;
  text->characterSize = lineHeight / static_cast<float>(kMeshFontSize);
  // With this anchor the object's position is the text's top left corner, and the text grows right
  // and down. The text field overrides it.
  text->anchor = Engine::TextAnchor::UpperLeft;
  // The renderer has to draw with the text's own material; the shared panel materials carry no
  // glyphs.
  go->AddComponent<Engine::MeshRenderer>()->sharedMaterial = text->material();
  return text;
}

// A rounded panel on the object: mesh, renderer with the shared see-through colour material, and
// the renderer controller that colours it.
ZemkoLib::RoundCornerQuad* AddPanel(Engine::GameObject* go, Engine::Vector2 size, float corner) {
  go->AddComponent<Engine::MeshFilter>();
  // The material is shared between panels, so a colour has to go through the RendererController.
  // Written into the material it would tint the other panels too.
  go->AddComponent<Engine::MeshRenderer>()->sharedMaterial = ElementTemplates::SharedTransparentMaterial("Unlit/Color");
  auto* quad = go->AddComponent<ZemkoLib::RoundCornerQuad>();
  // Here the fields are only set. Code that changes them later follows up with UpdateMesh, as
  // ControlSlideBehaviour does.
  quad->quadSize = size;
  quad->cornerSize = {corner, corner};
  go->AddComponent<RendererController>();
  return quad;
}

Engine::UI::Text* AddCanvasText(const char* name, Engine::Transform* parent, int fontSize) {
  auto* text = Engine::UI::CreateUIObject(name, parent)->AddComponent<Engine::UI::Text>();
  text->fontSize = fontSize;
  text->color = kCanvasText;
  text->alignment = Engine::TextAnchor::UpperLeft;
  // Texts are no targets for canvas raycasts, so a label does not get in the way of the button it
  // lies on.
  text->raycastTarget = false;
  return text;
}

// Only for components on canvas objects: the object must have a RectTransform for the result to be
// usable.
Engine::RectTransform* Rect(Engine::Component* c) { return c->gameObject()->transformAs<Engine::RectTransform>(); }

// Stretches rt over its parent with the insets left, bottom, right, top.
void Inset(Engine::RectTransform* rt, float left, float bottom, float right, float top) {
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->pivot = {0.5f, 0.5f};
  // With the anchors on the parent's corners, sizeDelta is what is added to the parent's size,
  // hence the minus signs, and the position shifts the centre by half the difference of opposite
  // insets. Example: left 24 and right 96 in a parent 600 px wide give a sizeDelta.x of -120 and
  // an x of -36, so the width is 480, from 24 to 504.
  rt->sizeDelta = {-(left + right), -(bottom + top)};
  rt->anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

// The canvas box's frame: the sized rectangle with its background and a close button in its upper
// right corner.
struct CanvasBoxFrame {
  Engine::GameObject* root;
  Engine::UI::Image* background;
  Engine::GameObject* close;
  Engine::UI::Image* closeGraphic;
  RayInputReaction* closeReaction;
};

// A ray target over a canvas rectangle of the given size (canvas units).
RayInputReaction* AddCanvasHitArea(Engine::GameObject* go, Engine::Vector2 size) {
  // The collider gets plain numbers and has no link to the rectangle, so code that resizes the
  // rectangle has to resize the collider as well.
  go->AddComponent<Engine::BoxCollider>()->size = {size.x, size.y, 1.f};
  auto* reaction = go->AddComponent<RayInputReaction>();
  reaction->gazeDelayClickConfirm = true;
  return reaction;
}

// Returns with the root still inactive: the caller adds its view, fills the references and
// activates the root. The close button is made before the caller's content, so the caller also has
// to move it to the end of the siblings.
CanvasBoxFrame MakeCanvasFrame(const char* name, Engine::Transform* parent) {
  Engine::GameObject* root = Engine::UI::CreateUIObject(name, parent);
  root->SetActive(false);
  auto* rt = root->transformAs<Engine::RectTransform>();
  rt->sizeDelta = kCanvasBoxStartSize;
  auto* background = root->AddComponent<Engine::UI::Image>();
  background->color = kCanvasBackground;
  Engine::GameObject* close = Engine::UI::CreateUIObject("CloseButton", root->transform());
  auto* closeRect = close->transformAs<Engine::RectTransform>();
  // Anchor and pivot put the button's centre exactly on the box's corner. It follows that corner
  // when the box is resized, and 24 of its 48 px stick out at the top and at the right.
  closeRect->anchorMin = closeRect->anchorMax = {1, 1};
  closeRect->pivot = {0.5f, 0.5f};
  closeRect->sizeDelta = kCanvasCloseButtonSize;
  auto* closeGraphic = close->AddComponent<Engine::UI::Image>();
  closeGraphic->sprite = CloseSprite();
  RayInputReaction* closeReaction = AddCanvasHitArea(close, kCanvasCloseButtonSize);
  return {root, background, close, closeGraphic, closeReaction};
}

Engine::GameObject* BuildTextBoxMeshPanel(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("TextBoxMeshPanel", parent);
  root->SetActive(false);
  auto* quad = AddPanel(root, kMeshPanelStartSize, kMeshPanelCorner);
  auto* box = root->AddComponent<TextBoxMeshPanel>();
  box->bottomPanel = quad;
  // This is the controller that AddPanel left on the root, so the background is coloured through
  // it and not through a separate object.
  box->textBackground = root->GetComponent<RendererController>();
  box->titleText = AddMeshText("Title", root->transform(), kMeshTitleLineHeight);
  // The content text hangs under a rectangle of its own, so the content area can be placed and
  // sized apart from the title. CreateWith asks for the RectTransform explicitly, since this box
  // has no canvas objects.
  Engine::GameObject* content = Engine::GameObject::CreateWith<Engine::RectTransform>("ContentRect", root->transform());
  box->contentRectTransform = content->transformAs<Engine::RectTransform>();
  box->contentText = AddMeshText("Content", content->transform(), kMeshContentLineHeight);
  // Sized only once the panel, both texts and the content rectangle are wired. The size equals the
  // quad's start size, so box and panel agree from the start.
  box->SetBoxSize(kMeshPanelStartSize.x, kMeshPanelStartSize.y);
  root->SetActive(true);
  return root;
}

// The title row: along the top edge, as wide as the box less the close button.
Engine::UI::Text* AddTitleRow(Engine::Transform* parent) {
  Engine::UI::Text* title = AddCanvasText("Title", parent, kCanvasTitleFontSize);
  Engine::RectTransform* rt = Rect(title);
  // Only the horizontal part of this inset survives; the lines below replace the vertical part, so
  // bottom and top are passed as 0. The right inset is 24 x 2 + 48 = 96 px.
  Inset(rt, kCanvasPadding, 0, kCanvasPadding * 2 + kCanvasCloseButtonSize.x, 0);
  // With both anchors on the top edge, sizeDelta.y is the height itself and no longer a difference
  // to the parent. The row runs from 24 to 80 px below the top, while its width still follows the
  // box.
  rt->anchorMin = {0, 1};
  rt->pivot = {0.5f, 1};
  rt->sizeDelta = {rt->sizeDelta.x, kCanvasTitleHeight};
  rt->anchoredPosition = {rt->anchoredPosition.x, -kCanvasPadding};
  return title;
}

// The area below the title row.
void InsetBelowTitle(Engine::RectTransform* rt) {
  // The top inset is 24 x 1.5 + 56 = 92 px and the title row ends at 80, so 12 px stay free
  // between them. In a 600 x 337 box this leaves an area of 552 x 221 px.
  Inset(rt, kCanvasPadding, kCanvasPadding, kCanvasPadding, kCanvasPadding * 1.5f + kCanvasTitleHeight);
}

// A canvas text box of type Box in the frame, with its title row.
template <class Box>
Box* AddCanvasTextBox(const CanvasBoxFrame& frame) {
  // Box can be a view that has the members set below. The content is left to the caller, since the
  // two text views hold it in different members.
  auto* box = frame.root->AddComponent<Box>();
  box->boxRectTransform = frame.root->transformAs<Engine::RectTransform>();
  box->textBackground = frame.background;
  box->closeObject = frame.close;
  box->closeButtonGraphic = frame.closeGraphic;
  box->closeButton = frame.closeReaction;
  box->titleText = AddTitleRow(frame.root->transform());
  return box;
}

Engine::GameObject* BuildTextBoxUIView(Engine::Transform* parent) {
  CanvasBoxFrame frame = MakeCanvasFrame("TextBoxUIView", parent);
  auto* box = AddCanvasTextBox<TextBoxUIView>(frame);
  box->contentText = AddCanvasText("Content", frame.root->transform(), kCanvasContentFontSize);
  InsetBelowTitle(Rect(box->contentText.Get()));
  // Siblings are drawn in order, so the close button, which was made first, goes last to lie on
  // top of the title and the content. A child added after this line would be drawn over it.
  frame.close->transform()->SetAsLastSibling();
  frame.root->SetActive(true);
  return frame.root;
}

Engine::GameObject* BuildTextBoxScrollUIView(Engine::Transform* parent) {
  CanvasBoxFrame frame = MakeCanvasFrame("TextBoxScrollUIView", parent);
  auto* box = AddCanvasTextBox<TextBoxScrollUIView>(frame);
  // The viewport clips the lines; contentParent hangs from its top edge.
  Engine::GameObject* viewport = Engine::UI::CreateUIObject("Viewport", frame.root->transform());
  InsetBelowTitle(viewport->transformAs<Engine::RectTransform>());
  // The mask cuts off what the children draw outside the viewport, so lines scrolled past an edge
  // do not run over the title row or out of the box.
  viewport->AddComponent<Engine::UI::RectMask2D>();
  box->viewport = viewport->transformAs<Engine::RectTransform>();
  box->scrollArea = AddCanvasHitArea(viewport, kCanvasBoxStartSize);
  box->scrollArea->gazeDelayClickConfirm = false;  // it scrolls, it takes no clicks
  Engine::GameObject* content = Engine::UI::CreateUIObject("Content", viewport->transform());
  auto* contentRect = content->transformAs<Engine::RectTransform>();
  // Both anchors and the pivot sit on the viewport's top edge: the width follows the viewport, and
  // a height given later grows downwards. Raising the anchored y moves the lines up.
  contentRect->anchorMin = {0, 1};
  contentRect->anchorMax = {1, 1};
  contentRect->pivot = {0.5f, 1};
  contentRect->sizeDelta = {0, 0};
  box->contentParent = contentRect;
  // No rectangle is set for this text, unlike the content of TextBoxUIView, so the code that uses
  // it has to place it.
  box->contentTextInitInstance = AddCanvasText("ContentLine", content->transform(), kCanvasContentFontSize);
  frame.close->transform()->SetAsLastSibling();
  frame.root->SetActive(true);
  return frame.root;
}

Engine::GameObject* BuildImageBoxMeshPanel(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("ImageBoxMeshPanel", parent);
  root->SetActive(false);
  auto* quad = AddPanel(root, kMeshPanelStartSize, kMeshPanelCorner);
  Engine::MeshRenderer* renderer = root->GetComponent<Engine::MeshRenderer>();
  // Replaces the colour material that AddPanel set, since this panel shows a picture. The rounded
  // mesh stays as it is.
  renderer->sharedMaterial = ElementTemplates::SharedTransparentMaterial("Unlit/Texture");
  Engine::Object::Destroy(root->GetComponent<RendererController>());  // the streamer owns the block
  auto* streamer = root->AddComponent<ZemkoLib::StreamerMeshImage>();
  streamer->targetRenderer = renderer;
  streamer->defaultColor = kImagePlaceholderColor;
  auto* box = root->AddComponent<ImageBoxMeshPanel>();
  box->bottomPanel = quad;
  box->meshRenderer = renderer;
  box->imageStreamer = streamer;
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildImageBoxMeshSimple(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("ImageBoxMeshSimple", parent);
  root->SetActive(false);
  Engine::GameObject* picture = Engine::GameObject::Create("Picture", root->transform());
  // A quad of 1 x 1, so the scale given to the Picture object is directly the picture's width and
  // height within the root.
  picture->AddComponent<Engine::MeshFilter>()->sharedMesh = Engine::Primitives::CreateQuad(1.f, 1.f);
  auto* renderer = picture->AddComponent<Engine::MeshRenderer>();
  renderer->sharedMaterial = ElementTemplates::SharedTransparentMaterial("Unlit/Texture");
  auto* streamer = picture->AddComponent<ZemkoLib::StreamerMeshImage>();
  streamer->targetRenderer = renderer;
  streamer->defaultColor = kImagePlaceholderColor;
  auto* box = root->AddComponent<ImageBoxMeshSimple>();
  box->container = picture->transform();
  box->meshRenderer = renderer;
  box->imageStreamer = streamer;
  // Sized last, when container and renderer are in place. Only the width is given here.
  box->SetSize(kMeshPanelStartSize.x);
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildImageBoxUIView(Engine::Transform* parent) {
  CanvasBoxFrame frame = MakeCanvasFrame("ImageBoxUIView", parent);
  // Background and picture both start fully transparent, so the template itself shows nothing but
  // the close button. The view gets no reference to the background.
  frame.background->color = Engine::Color::clear();
  Engine::GameObject* picture = Engine::UI::CreateUIObject("Picture", frame.root->transform());
  // Stretched over the frame, the picture takes on the box's size, so resizing the box is enough.
  picture->transformAs<Engine::RectTransform>()->Stretch();
  auto* raw = picture->AddComponent<Engine::UI::RawImage>();
  raw->color = Engine::Color::clear();
  raw->raycastTarget = false;
  auto* streamer = picture->AddComponent<ZemkoLib::StreamerUIRawImage>();
  streamer->targetImage = raw;
  streamer->scaleType = ZemkoLib::StreamerUIRawImage::ScaleType::None;
  auto* box = frame.root->AddComponent<ImageBoxUIView>();
  box->boxRectTransform = frame.root->transformAs<Engine::RectTransform>();
  box->closeObject = frame.close;
  box->closeButtonGraphic = frame.closeGraphic;
  box->closeButton = frame.closeReaction;
  box->image = raw;
  box->imageStreamer = streamer;
  frame.close->transform()->SetAsLastSibling();
  frame.root->SetActive(true);
  return frame.root;
}

Engine::GameObject* BuildWeblinkBoxUIView(Engine::Transform* parent) {
  CanvasBoxFrame frame = MakeCanvasFrame("WeblinkBoxUIView", parent);
  auto* subCanvas = frame.root->AddComponent<Engine::Canvas>();
  subCanvas->SetRenderMode(Engine::RenderMode::WorldSpace);
  auto* box = frame.root->AddComponent<WeblinkBoxUIView>();
  box->boxRectTransform = frame.root->transformAs<Engine::RectTransform>();
  box->closeObject = frame.close;
  box->closeButtonGraphic = frame.closeGraphic;
  box->closeButton = frame.closeReaction;
  box->subCanvas = subCanvas;
  // The title is fixed text: it is written here once and the view gets no reference to it.
  AddTitleRow(frame.root->transform())->text = kWeblinkTitle;
  box->addressText = AddCanvasText("Address", frame.root->transform(), kCanvasContentFontSize);
  // The address fills the whole area below the title, down to 24 px above the bottom, and so
  // shares the lowest strip with the button. Its lines start at the top, and the button, made
  // later, is drawn over them.
  InsetBelowTitle(Rect(box->addressText.Get()));
  Engine::GameObject* open = Engine::UI::CreateUIObject("OpenLinkButton", frame.root->transform());
  auto* openRect = open->transformAs<Engine::RectTransform>();
  // Anchor and pivot are both at the middle of the bottom edge, so the button stays centred and 24
  // px above that edge at any box size.
  openRect->anchorMin = openRect->anchorMax = {0.5f, 0};
  openRect->pivot = {0.5f, 0};
  openRect->sizeDelta = kWeblinkOpenButtonSize;
  openRect->anchoredPosition = {0, kCanvasPadding};
  open->AddComponent<Engine::UI::Image>()->color = kWeblinkOpenButtonColor;
  auto* openLabel = AddCanvasText("Label", open->transform(), kCanvasContentFontSize);
  // Overrides the upper left alignment of AddCanvasText; together with the Stretch below it
  // centres the label in the button.
  openLabel->alignment = Engine::TextAnchor::MiddleCenter;
  openLabel->text = kWeblinkOpenText;
  Rect(openLabel)->Stretch();
  box->openLinkButton = AddCanvasHitArea(open, kWeblinkOpenButtonSize);
  frame.close->transform()->SetAsLastSibling();
  frame.root->SetActive(true);
  return frame.root;
}

Engine::GameObject* BuildWeblinkContainerView(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("WeblinkContainerView", parent);
  root->SetActive(false);
  Engine::GameObject* back = Engine::GameObject::Create("PositionBack", root->transform());
  // The two places lie 0.25 m to either side of the centre, so they are 0.5 m apart.
  back->transform()->SetLocalPosition({-kWeblinkButtonGap, 0, 0});
  Engine::GameObject* open = Engine::GameObject::Create("PositionOpen", root->transform());
  open->transform()->SetLocalPosition({kWeblinkButtonGap, 0, 0});
  auto* view = root->AddComponent<WeblinkContainerView>();
  // The view is handed another template and two empty places; no button is made in this builder.
  view->buttonTemplate = ElementTemplates::TextMeshButton();
  view->positionBack = back->transform();
  view->positionOpen = open->transform();
  root->SetActive(true);
  return root;
}

// No inactive phase is needed here, since the component is given no references.
Engine::GameObject* BuildMeshView(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("MeshView", parent);
  root->AddComponent<MeshView>();
  return root;
}

Engine::GameObject* BuildControlSlide(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("ControlSlide", parent);
  root->SetActive(false);
  auto* strip = root->AddComponent<ControlSlideBehaviour>();
  // The strip component is added before the panel, because its panelHeight sets the panel's size:
  // 1.92 x 0.64 m with corners of 0.32 m, half the height, which makes the ends half circles. The
  // start width lasts until RefreshElements lays out a row that is not empty.
  strip->panelQuad = AddPanel(root, {kControlStripStartWidth, strip->panelHeight}, strip->panelHeight * 0.5f);
  strip->panelRenderController = root->GetComponent<RendererController>();
  strip->SetPanelHeight(strip->panelHeight);
  // Has to come after panelRenderController is set, as SetPanelColor does nothing without it.
  strip->SetPanelColor(kControlStripColor);
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildTextInputField(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("TextInputField", parent);
  root->SetActive(false);
  // Twice the line height, 0.28 m, so the single line takes the middle half of the field.
  const float height = kTextFieldLineHeight * 2.f;
  AddPanel(root, {kTextFieldWidth, height}, height * 0.25f)->AutoApplyColliderSize = true;
  root->GetComponent<RendererController>()->SetColor(kTextFieldBackground);
  root->AddComponent<Engine::BoxCollider>()->size = {kTextFieldWidth, height, 0.02f};
  auto* reaction = root->AddComponent<RayInputReaction>();
  Engine::GameObject* focus = Engine::GameObject::Create("FocusIndicator", root->transform());
  // Positive z is away from the viewer: the frame stands 5 mm behind the field. It is 6 cm larger
  // in both directions, so it shows as a rim of 3 cm around the field.
  focus->transform()->SetLocalPosition({0, 0, 0.005f});
  AddPanel(focus, {kTextFieldWidth + 0.06f, height + 0.06f}, height * 0.3f);
  focus->GetComponent<RendererController>()->SetColor(kTextFieldFocus);
  auto* field = root->AddComponent<TextMeshInputField>();
  // The text starts 10 cm inside the left edge: -1.2 + 0.1 = -1.1.
  const float left = -kTextFieldWidth * 0.5f + 0.1f;
  field->textComponent = AddMeshText("Text", root->transform(), kTextFieldLineHeight);
  field->placeholder = AddMeshText("Placeholder", root->transform(), kTextFieldLineHeight);
  // Text and placeholder get the same anchor and place, so one appears exactly where the other
  // stood. The middle left anchor centres the line on the field's height at y 0.
  for (Engine::TextMesh* t : {field->textComponent.Get(), field->placeholder.Get()}) {
    t->anchor = Engine::TextAnchor::MiddleLeft;
    t->transform()->SetLocalPosition({left, 0, kMeshTextDepth});
  }
  field->placeholder->color = kTextFieldPlaceholderColor;
  // Added last, since it ties together the field, the ray target and the focus frame, which must
  // exist by then.
  auto* controller = root->AddComponent<TextInputController>();
  controller->inputField = field;
  controller->rayInputReaction = reaction;
  controller->focusIndicator = focus;
  controller->placeHolderText = field->placeholder.Get();
  root->SetActive(true);
  return root;
}

}  // namespace

float ContentBoxTemplates::CanvasMetresPerPixel() { return kCanvasMetresPerPixel; }

// The getters below only pair a key with its builder. The builders are free functions outside the
// struct, because within it a name such as TextBoxMeshPanel means the getter and hides the view
// class.
const Engine::Prefab* ContentBoxTemplates::TextBoxMeshPanel() {
  return ElementTemplates::Ensure(kTextBoxMeshPanel, BuildTextBoxMeshPanel);
}
const Engine::Prefab* ContentBoxTemplates::TextBoxUIView() {
  return ElementTemplates::Ensure(kTextBoxUIView, BuildTextBoxUIView);
}
const Engine::Prefab* ContentBoxTemplates::TextBoxScrollUIView() {
  return ElementTemplates::Ensure(kTextBoxScrollUIView, BuildTextBoxScrollUIView);
}
const Engine::Prefab* ContentBoxTemplates::ImageBoxMeshPanel() {
  return ElementTemplates::Ensure(kImageBoxMeshPanel, BuildImageBoxMeshPanel);
}
const Engine::Prefab* ContentBoxTemplates::ImageBoxMeshSimple() {
  return ElementTemplates::Ensure(kImageBoxMeshSimple, BuildImageBoxMeshSimple);
}
const Engine::Prefab* ContentBoxTemplates::ImageBoxUIView() {
  return ElementTemplates::Ensure(kImageBoxUIView, BuildImageBoxUIView);
}
const Engine::Prefab* ContentBoxTemplates::WeblinkBoxUIView() {
  return ElementTemplates::Ensure(kWeblinkBoxUIView, BuildWeblinkBoxUIView);
}
const Engine::Prefab* ContentBoxTemplates::WeblinkContainerView() {
  // The class is found here although this getter has the same name, because a name before :: is
  // looked up among types and namespaces only.
  return ElementTemplates::Ensure(WeblinkContainerView::RECYCLE_KEY, BuildWeblinkContainerView);
}
const Engine::Prefab* ContentBoxTemplates::MeshView() { return ElementTemplates::Ensure(kMeshView, BuildMeshView); }
const Engine::Prefab* ContentBoxTemplates::ControlSlide() {
  return ElementTemplates::Ensure(kControlSlide, BuildControlSlide);
}
const Engine::Prefab* ContentBoxTemplates::TextInputField() {
  return ElementTemplates::Ensure(kTextInputField, BuildTextInputField);
}

}  // namespace Orvanta
