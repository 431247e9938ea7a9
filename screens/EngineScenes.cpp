/*
 * Builds the engine scenes in code: RegisterAll ties each scene name to a builder, which the scene
 * manager can then run when that scene is loaded. A builder creates an inactive root, adds objects
 * and components, fills the references between them and activates the root last, so that scripts
 * do not start half wired. The two overrides are kept in static storage and applied when the
 * splash scene is built, so they have to be set before that. The helpers in the unnamed namespaces
 * create the recurring widgets, canvases, textures and the backdrop sphere.
 */
#include "screens/EngineScenes.hpp"

#include <array>
#include <cmath>

#include "core/APIUpdater.hpp"
#include "appstate/AppLogicCenter.hpp"
#include "screens/AppStartTest.hpp"
#include "screens/CheckVideoCompatScript.hpp"
#include "appstate/DataContainer.hpp"
#include "screens/DefaultSphereTextureSetter.hpp"
#include "screens/DeveloperTools.hpp"
#include "appstate/AppManager.hpp"
#include "appstate/TestSceneDataAsset.hpp"
#include "foundation/io/FileManager.hpp"
#include "foundation/util/PlatformSpec.hpp"
#include "screens/DownloadDialogScript.hpp"
#include "screens/HubGroupManager.hpp"
#include "screens/HubSelectorScript.hpp"
#include "screens/SimpleSettingElement.hpp"
#include "appstate/NavigationManager.hpp"
#include "screens/PrepareSceneDialogProcessor.hpp"
#include "screens/PrepareSceneScript.hpp"
#include "screens/PrepareStatusController.hpp"
#include "screens/RollingTextScript.hpp"
#include "screens/SplashScript.hpp"
#include "screens/StartScene.hpp"
#include "engine/Log.hpp"
#include "engine/Resources.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "engine/video/VideoClip.hpp"
#include "engine/video/VideoPlayer.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "foundation/mesh/DynamicUVSphere.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "appstate/MediaSceneScriptBase.hpp"
#include "scenes/EngineSceneScriptBase.hpp"
#include "scenes/ImageSceneScripts.hpp"
#include "scenes/RendererController.hpp"
#include "scenes/VideoSceneScripts.hpp"
#include "ui/UserHUDManager.hpp"
#include "xr/UserRigManager.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {

using Engine::GameObject;
using Engine::UI::CreateUIObject;
using Engine::UI::Text;
using Engine::Vector2;

// ---- Templates of the start-up screens (editor data) -------------------------------------------
// The user's head is at the origin and looks along +z. World canvases stand straight ahead; their
// units are kCanvasUnit metres each: the canvas is 3.15 m wide at 2.5 m (about 64 degrees of the
// view), the progress bar about 45 degrees. Positions are of each widget's centre, in canvas units from the
// canvas' centre, y up. Colours are the theme's (DefaultMediaAssetContainer).
using ThemeColor = Engine::Color (*)();
constexpr float kCanvasUnit = 0.0035f;          // metres per canvas unit
constexpr float kCanvasDistance = 2.5f;        // metres in front of the head
constexpr Vector2 kCanvasSize{900.f, 520.f};
constexpr float kBackdropRadius = 20.f;        // the sphere around the user
// 72 segments make 5 degrees each.
constexpr int kBackdropQuality = 72;           // segments per full turn
// The backdrop's colour: kBackdropHorizon at the horizon fading to kBackdropPole at the poles.
constexpr ThemeColor kBackdropHorizon = &DefaultMediaAssetContainer::colorDarkAccent;
// The theme colours are held as function pointers and called while a scene is being built, so
// nothing asks the theme for a colour during static initialisation.
constexpr ThemeColor kBackdropPole = &DefaultMediaAssetContainer::colorDarkShade;

// Splash: the product's name over a short bar, in the world (headsets) and on the screen overlay
// (phones; its rect is the device's screen, in pixels).
constexpr const char* kLogoText = "Orvanta";
constexpr int kLogoFontSize = 150;
constexpr Vector2 kLogoSize{800.f, 200.f};
constexpr Vector2 kLogoPosition{0.f, 30.f};
constexpr Vector2 kLogoBarSize{300.f, 10.f};
constexpr Vector2 kLogoBarPosition{0.f, -80.f};
// At 1.5 the 800 by 200 logo box becomes 1200 by 300 pixels, and the bar 450 by 15.
constexpr float kOverlayLogoScale = 1.5f;      // the overlay's logo and bar, relative to the world's
constexpr ThemeColor kLogoColor = &DefaultMediaAssetContainer::colorLightShade;
constexpr ThemeColor kLogoBarColor = &DefaultMediaAssetContainer::colorPrimary;
constexpr ThemeColor kOverlayBackground = &DefaultMediaAssetContainer::colorDarkShade;

// Prepare screen: the loading animation at the top, the rolling loading texts (or the error) in
// the middle, the download progress below them.
constexpr const char* kLoadingAnimationText = "...";
constexpr int kLoadingAnimationFontSize = 90;
constexpr Vector2 kLoadingAnimationSize{300.f, 100.f};
constexpr Vector2 kLoadingAnimationPosition{0.f, 170.f};
constexpr int kMessageFontSize = 52;           // rolling texts and the error
constexpr Vector2 kMessageSize{880.f, 160.f};
// The text box spans y from -50 to 110. The loading animation above it starts at 120 and the
// progress bar below it ends at -101, so the three do not overlap.
constexpr Vector2 kMessagePosition{0.f, 30.f};
constexpr Vector2 kProgressSize{600.f, 18.f};
constexpr Vector2 kProgressPosition{0.f, -110.f};
constexpr int kProgressFontSize = 40;
constexpr Vector2 kProgressTextSize{300.f, 60.f};
// The text is a child of the bar, so its centre lies at -110 - 50 = -160 on the canvas. With a
// height of 60 its top is at -130, 11 units below the bar's lower edge at -119.
constexpr Vector2 kProgressTextOffset{0.f, -50.f};  // from the bar's centre
// 8000 units are 28 m; at 2.5 m that covers about 160 degrees of the view.
constexpr Vector2 kFadeCoverSize{8000.f, 8000.f};   // covers the whole view at the canvas' distance
constexpr ThemeColor kLoadingAnimationColor = &DefaultMediaAssetContainer::colorPrimary;
constexpr ThemeColor kMessageColor = &DefaultMediaAssetContainer::colorLightShade;
constexpr ThemeColor kErrorColor = &DefaultMediaAssetContainer::colorFail;
constexpr ThemeColor kProgressTrackColor = &DefaultMediaAssetContainer::colorDarkShade;
constexpr ThemeColor kProgressFillColor = &DefaultMediaAssetContainer::colorPrimary;
constexpr ThemeColor kProgressTextColor = &DefaultMediaAssetContainer::colorLightAccent;

// Start scene, while the media scenes stand in: the backdrop and the opened scene's name.
constexpr int kSceneTitleFontSize = 90;
constexpr Vector2 kSceneTitleSize{880.f, 140.f};
constexpr Vector2 kSceneTitlePosition{0.f, 0.f};
constexpr ThemeColor kSceneTitleColor = &DefaultMediaAssetContainer::colorLightShade;
// ------------------------------------------------------------------------------------------------

constexpr std::array kTestClipResources = {"videotest/videotest_4k.mp4", "videotest/videotest_3k.mp4",
                                           "videotest/videotest_1080p.mp4", "videotest/videotest_720p.mp4"};

// Holds the command line's API address between SetApiUrlOverride and the building of the splash
// scene. It is empty until set, and then the address in the settings stays as it is.
std::optional<std::string>& ApiUrlOverride() {
  static std::optional<std::string> url;
  return url;
}

// A texture of one colour. All four texels are equal, so it looks the same however far it is
// stretched.
Engine::TexturePtr SolidTexture(const Engine::Color& color) {
  auto texture = std::make_shared<Engine::Texture2D>(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) texture->SetPixel(x, y, color);
  return texture;
}

// Fills its parent's rect and follows the parent's size, which suits a screen-wide background and
// the progress bar's fill.
GameObject* StretchedUIObject(const char* name, Engine::Transform* parent) {
  GameObject* go = CreateUIObject(name, parent);
  go->transformAs<Engine::RectTransform>()->Stretch();
  return go;
}

// Off by default. The splash builder acts on true alone, so leaving it off does not switch off a
// multi-project mode the settings already have.
bool& ProjectLibraryOverride() {
  static bool on = false;
  return on;
}

// A UI object of a fixed size whose centre sits at position from its parent's centre.
GameObject* PlacedUIObject(const char* name, Engine::Transform* parent, Vector2 size, Vector2 position) {
  // The anchors stay as CreateUIObject leaves them. Size and position mean what they say only
  // while both anchors meet at the parent's centre; with anchors apart, sizeDelta would be added
  // to the parent's size.
  GameObject* go = CreateUIObject(name, parent);
  auto* rect = go->transformAs<Engine::RectTransform>();
  rect->sizeDelta = size;
  rect->anchoredPosition = position;
  return go;
}

// The content may be left out for texts that are filled in later, such as the progress and the
// error; the returned component is what gets wired to their controller.
Text* AddText(GameObject* go, int fontSize, const Engine::Color& color, std::string content = {}) {
  auto* text = go->AddComponent<Text>();
  text->fontSize = fontSize;
  text->color = color;
  text->text = std::move(content);
  return text;
}

// A plain rectangle of one colour. The component is returned so that a caller can adjust it
// further, as the splash overlay does with raycastTarget.
Engine::UI::Image* AddPlainImage(GameObject* go, const Engine::Color& color) {
  auto* image = go->AddComponent<Engine::UI::Image>();
  image->color = color;
  return image;
}

// A world canvas of kCanvasSize, kCanvasDistance straight ahead of the head.
GameObject* CreateWorldCanvas(const char* name, Engine::Transform* parent) {
  GameObject* go = CreateUIObject(name, parent);
  go->AddComponent<Engine::Canvas>()->SetRenderMode(Engine::RenderMode::WorldSpace);
  auto* rect = go->transformAs<Engine::RectTransform>();
  // Centred on its position (a canvas created active starts as a screen canvas, pivot at a corner).
  rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
  rect->sizeDelta = kCanvasSize;
  // The scale turns the 900 by 520 units into 3.15 m by 1.82 m.
  rect->SetLocalScale({kCanvasUnit, kCanvasUnit, kCanvasUnit});
  // The position is local to the parent, so the canvas stands ahead of the user as long as the
  // scene root stays unmoved at the origin, which is how the builders here leave it.
  rect->SetLocalPosition({0.f, 0.f, kCanvasDistance});
  return go;
}

// Brighter at the horizon, darker towards the poles (v runs from the south pole to the north).
Engine::TexturePtr BackdropTexture() {
  constexpr int kHeight = 64;
  // Two equal columns are enough, because the colour depends on the latitude alone.
  auto texture = std::make_shared<Engine::Texture2D>(2, kHeight);
  const Engine::Color horizon = kBackdropHorizon(), pole = kBackdropPole();
  for (int y = 0; y < kHeight; ++y) {
    // The row's centre is mapped to degrees: row 0 gives 0.5 / 64 * 180 - 90, about -88.6, row 31
    // about -1.4 and row 63 about 88.6.
    const float latitude = ((static_cast<float>(y) + 0.5f) / kHeight * 180.f - 90.f) * Engine::Math::Deg2Rad;
    const float c = std::cos(latitude);
    // The squared cosine is the share of the horizon colour: nearly 1 beside the horizon, one half
    // at 45 degrees and nearly 0 in the first and last rows.
    const Engine::Color color = Engine::Color::Lerp(pole, horizon, c * c);
    for (int x = 0; x < 2; ++x) texture->SetPixel(x, y, color);
  }
  texture->wrapMode = Engine::TextureWrapMode::Clamp;
  texture->MarkChanged();
  return texture;
}

// The sphere around the user, seen from inside, drawn with the texture shader; returns its renderer.
Engine::MeshRenderer* AddBackdropSphere(GameObject* go, Engine::TexturePtr texture) {
  go->AddComponent<Engine::MeshFilter>();
  auto* generator = go->AddComponent<ZemkoLib::DynamicUVSphere>();
  generator->radius = kBackdropRadius;
  generator->quality = kBackdropQuality;
  // Called after radius and quality are set, since the mesh is generated from them.
  generator->UpdateMesh();
  auto material = std::make_shared<Engine::Material>("Unlit/Texture");
  material->name = "Backdrop";
  // The background queue is drawn before the ordinary ones, so the rest of the scene appears over
  // the sphere.
  material->renderQueue = Engine::RenderQueue::Background;
  // With a null texture the material is left without a main texture; the prepare scene relies on
  // this and leaves the choice to its texture setter.
  if (texture) material->SetTexture("_MainTex", std::move(texture));
  auto* renderer = go->AddComponent<Engine::MeshRenderer>();
  renderer->sharedMaterial = std::move(material);
  return renderer;
}

// The logo (the name over a bar) under parent, scaled by scale.
void AddLogo(Engine::Transform* parent, float scale) {
  // The scale is applied to sizes, offsets and font size, not to the transform, so the text gets a
  // larger font instead of being enlarged. The font size is cut to a whole number: 150 * 1.5 gives
  // 225.
  GameObject* logo = PlacedUIObject("Logo", parent, kLogoSize * scale, kLogoPosition * scale);
  Text* text = AddText(logo, static_cast<int>(static_cast<float>(kLogoFontSize) * scale), kLogoColor(), kLogoText);
  // Lets a name wider than its box run past the edges on one line instead of wrapping.
  text->horizontalOverflow = Engine::HorizontalWrapMode::Overflow;
  AddPlainImage(PlacedUIObject("LogoBar", parent, kLogoBarSize * scale, kLogoBarPosition * scale), kLogoBarColor());
}

}  // namespace

// This just stores the flag. It takes effect the next time the splash scene is built, so a call
// after that does not change the running settings.
void EngineScenes::SetProjectLibraryMode(bool on) { ProjectLibraryOverride() = on; }

// Stored for the splash builder in the same way; passing an empty optional removes an earlier
// override.
void EngineScenes::SetApiUrlOverride(std::optional<std::string> apiUrl) { ApiUrlOverride() = std::move(apiUrl); }

// Has to run before one of these scenes is loaded by name. The five media scenes share a single
// builder, which picks the script from the name.
void EngineScenes::RegisterAll() {
  Engine::SceneManager::Register(NavigationManager::SCENE_SPLASH, BuildSplashScene);
  Engine::SceneManager::Register(NavigationManager::SCENE_PROJECT_LIBRARY, BuildProjectLibraryScene);
  Engine::SceneManager::Register(NavigationManager::SCENE_PREPARE, BuildPrepareScene);
  for (const char* name : {NavigationManager::SCENE_IMAGE, NavigationManager::SCENE_IMAGE_STEREO, NavigationManager::SCENE_VIDEO,
                           NavigationManager::SCENE_VIDEO_STEREO, NavigationManager::SCENE_NATIVE}) {
    // The builder is registered without arguments, so each closure carries its own copy of the
    // scene name. A reference to the loop variable would dangle once the loop ends.
    Engine::SceneManager::Register(name, [engineSceneName = std::string(name)] { BuildMediaScene(engineSceneName); });
  }
}

// The order matters: the application object comes first, then the overrides go into the settings,
// and the splash root is activated at the very end, so its scripts find the changed values.
void EngineScenes::BuildSplashScene() {
  StartScene::CreateApplicationObject();
  if (const auto& url = ApiUrlOverride()) {
    const DataContainer& data = DataContainer::instance();
    // Without a settings object the override is skipped and nothing is logged.
    if (data.appSettingSelf) {
      data.appSettingSelf->apiUrl = *url;
      Engine::Debug::LogFormat("EngineScenes: API base URL set from the command line: {0}", *url);
    }
  }
  if (ProjectLibraryOverride()) {
    const DataContainer& data = DataContainer::instance();
    if (data.appSettingSelf) {
      // The flag is only ever raised here; the value from the settings stands when the override is
      // off.
      data.appSettingSelf->enableMultiHub = true;
      Engine::Debug::Log("EngineScenes: multi-project mode set from the command line");
    }
  }
  UserHUDManager::CreateHUDObject();
  UserRigManager::CreateRigObject();

  GameObject* root = GameObject::Create("Splash");
  root->SetActive(false);
  AddBackdropSphere(GameObject::Create("SplashSphere", root->transform()), BackdropTexture());
  AddLogo(CreateWorldCanvas("SplashCanvas", root->transform())->transform(), 1.f);
  // Phones show the splash on the screen as well: over everything, the logo in the screen's centre.
  GameObject* overlay = CreateUIObject("SplashOverlay", root->transform());
  // No render mode is set, unlike on the world canvas, so this one stays a screen canvas.
  overlay->AddComponent<Engine::Canvas>()->sortingOrder = 100;
  // Added before the logo so that it lies behind it. It covers the screen, so it is taken out of
  // raycasts to keep it from catching pointer input.
  AddPlainImage(StretchedUIObject("Background", overlay->transform()), kOverlayBackground())->raycastTarget = false;
  AddLogo(overlay->transform(), kOverlayLogoScale);
  // The start test gets the text of the compile setting resource when it is constructed, and the
  // splash script then gets a reference to the test.
  auto* startTest = root->AddComponent<AppStartTest>(Engine::Resources::LoadText(StartScene::COMPILE_SETTING_RESOURCE));
  auto* splash = root->AddComponent<SplashScript>();
  splash->appStartTest = startTest;
  splash->overlayCanvasGO = overlay;
  root->SetActive(true);
}

namespace {

// Layout of the project library, in canvas units (the canvas is 1 m in front of the user, 1000
// units wide).
constexpr float kLibraryCanvasScale = 0.001f;
// At a scale of 0.001 the canvas is 1 m wide and 0.7 m high; seen from 2 m, its width takes up
// about 28 degrees of the view.
constexpr float kLibraryDistance = 2.f;
constexpr Engine::Vector2 kLibraryCanvasSize{1000.f, 700.f};

// Makes a text object in one call. Texts created without initial content are left blank for the
// screen's scripts, which receive the returned component.
Text* PlacedText(const char* name, Engine::Transform* parent, Engine::Vector2 position, Engine::Vector2 size,
                 int fontSize, const std::string& initial = {}) {
  GameObject* go = CreateUIObject(name, parent);
  auto* rect = go->transformAs<Engine::RectTransform>();
  rect->SetSizeDelta(size);
  rect->SetAnchoredPosition(position);
  auto* text = go->AddComponent<Text>();
  text->fontSize = fontSize;
  text->text = initial;
  return text;
}

// A coloured box of 140 by 44 units with a label of the same size on top. The returned reaction is
// what the screen scripts need to hear a click. At x = 380 such a button reaches to 450, inside
// the canvas' half width of 500.
RayInputReaction* PlacedButton(const char* name, Engine::Transform* parent, Engine::Vector2 position,
                               const std::string& label) {
  GameObject* go = CreateUIObject(name, parent);
  auto* rect = go->transformAs<Engine::RectTransform>();
  rect->SetSizeDelta({140.f, 44.f});
  rect->SetAnchoredPosition(position);
  go->AddComponent<CustomRawImage>()->color = DefaultMediaAssetContainer::colorPrimary();
  auto* reaction = go->AddComponent<RayInputReaction>();
  reaction->gazeDelayClickConfirm = true;
  PlacedText("Label", go->transform(), {0.f, 0.f}, {140.f, 44.f}, 18, label);
  return reaction;
}

}  // namespace

// Lays out the texts, the project list, the two buttons and the rolling text first, then hands
// them to HubSelectorScript in one block at the end. A new widget that the script needs has to be
// wired there, before the root is activated.
void EngineScenes::BuildProjectLibraryScene() {
  GameObject* root = GameObject::Create("ProjectLibrary");
  root->SetActive(false);

  GameObject* canvasObject = CreateUIObject("LibraryCanvas", root->transform());
  canvasObject->AddComponent<Engine::Canvas>()->SetRenderMode(Engine::RenderMode::WorldSpace);
  auto* canvasRect = canvasObject->transformAs<Engine::RectTransform>();
  canvasRect->SetSizeDelta(kLibraryCanvasSize);
  canvasObject->transform()->SetLocalPosition({0.f, 0.f, kLibraryDistance});
  canvasObject->transform()->SetLocalScale({kLibraryCanvasScale, kLibraryCanvasScale, kLibraryCanvasScale});
  Engine::Transform* canvas = canvasObject->transform();

  auto* above = PlacedText("AboveText", canvas, {0.f, 300.f}, {900.f, 50.f}, 30);
  // Shows a dash until a device code is written into it.
  auto* code = PlacedText("DeviceCode", canvas, {0.f, 250.f}, {600.f, 40.f}, 24, "-");
  auto* below = PlacedText("BelowText", canvas, {0.f, 205.f}, {900.f, 40.f}, 22);
  auto* error = PlacedText("OfflineNotice", canvas, {0.f, -260.f}, {900.f, 40.f}, 20);
  error->color = Engine::Color(1.f, 0.55f, 0.4f);
  // The notice starts hidden; its object has to be activated as well as given a text before it can
  // be seen.
  error->gameObject()->SetActive(false);
  auto* loading = PlacedText("Loading", canvas, {0.f, 0.f}, {200.f, 40.f}, 24, "...");

  GameObject* list = CreateUIObject("ProjectList", canvas);
  list->transformAs<Engine::RectTransform>()->SetSizeDelta({900.f, 380.f});
  // The tip sits inside the list object. The manager gets both its object and its text, so it can
  // switch the tip as well as word it.
  auto* tip = PlacedText("EmptyListTip", list->transform(), {0.f, 0.f}, {800.f, 60.f}, 22);
  auto* manager = list->AddComponent<HubGroupManager>();
  manager->parent = list;
  manager->entryTemplate = HubGroupManager::DefaultEntryTemplate();
  manager->tipGO = tip->gameObject();
  manager->tipText = tip;
  // A plain dark picture for entries, made here so that no image file is needed.
  manager->defaultHubEntryTexture = SolidTexture(DefaultMediaAssetContainer::colorDarkShade());

  auto* refresh = PlacedButton("Refresh", canvas, {-380.f, -310.f}, "Refresh");

  GameObject* settingObject = CreateUIObject("Settings", canvas);
  // Kept inactive while the settings element is wired. Activating it again further down just sets
  // its own flag, because the root above it is still inactive; it comes alive together with the
  // root.
  settingObject->SetActive(false);
  settingObject->transformAs<Engine::RectTransform>()->SetAnchoredPosition({380.f, -310.f});
  auto* openSetting = PlacedButton("OpenSettings", settingObject->transform(), {0.f, 0.f}, "Settings");
  auto* setting = settingObject->AddComponent<SimpleSettingElement>();
  setting->settingPanelTemplate = SimpleSettingElement::DefaultPanelTemplate();
  setting->openSettingButton = openSetting;
  setting->contentSwitcher = settingObject->AddComponent<ContentBoxSwitchAnimation>();
  settingObject->SetActive(true);

  GameObject* rollingObject = CreateUIObject("RollingText", canvas);
  rollingObject->AddComponent<Engine::CanvasGroup>();
  auto* rolling = rollingObject->AddComponent<RollingTextScript>();
  // The text component is created after the script that uses it, which works because the root is
  // still inactive and the reference is set before anything starts.
  rolling->textComponent = rollingObject->AddComponent<Text>();
  rollingObject->transformAs<Engine::RectTransform>()->SetAnchoredPosition({0.f, -210.f});

  auto* screen = root->AddComponent<HubSelectorScript>();
  screen->manager = manager;
  // The screen script takes a group of code texts; this layout supplies one.
  screen->codeText = {code};
  screen->refreshButton = refresh;
  screen->settingObject = settingObject;
  screen->rollingText = rolling;
  screen->aboveText = above;
  screen->belowText = below;
  screen->errorText = error;
  screen->loadingObj = loading->gameObject();
  root->SetActive(true);
}

// Builds the screen shown before a medium opens: backdrop sphere, status canvas, fade cover, video
// test and API updater. PrepareStatusController receives the widgets, while PrepareSceneScript
// receives the controller and the other helpers, so the screen script works on the canvas through
// the controller.
void EngineScenes::BuildPrepareScene() {
  GameObject* root = GameObject::Create("PrepareScene");
  root->SetActive(false);

  GameObject* sphere = GameObject::Create("Sphere", root->transform());
  AddBackdropSphere(sphere, nullptr);  // the texture setter gives the texture
  // Added after the sphere's mesh renderer, and given to the texture setter as its way to that
  // renderer.
  auto* sphereRenderer = sphere->AddComponent<RendererController>();
  auto* textureSetter = sphere->AddComponent<DefaultSphereTextureSetter>();
  textureSetter->meshRenderer = sphereRenderer;

  GameObject* canvasObject = CreateWorldCanvas("PrepareCanvas", root->transform());
  auto* controller = canvasObject->AddComponent<PrepareStatusController>();
  Engine::Transform* canvas = canvasObject->transform();

  GameObject* loadingAnim = PlacedUIObject("LoadingAnimation", canvas, kLoadingAnimationSize, kLoadingAnimationPosition);
  AddText(loadingAnim, kLoadingAnimationFontSize, kLoadingAnimationColor(), kLoadingAnimationText);
  // The controller's fields hold groups, so that several widgets can show the same state; each
  // group here has a single member.
  controller->loadingAnimGOGroup = {loadingAnim};

  // The area is a fixed frame and the text a child of the same size, so the text can move while
  // the area stays in place and can be hidden as a whole.
  GameObject* rollingArea = PlacedUIObject("RollingTextArea", canvas, kMessageSize, kMessagePosition);
  // The rolling text slides in from the right and out to the left: its pivot moves over its width.
  GameObject* rollingTextObject = PlacedUIObject("RollingText", rollingArea->transform(), kMessageSize, {0.f, 0.f});
  rollingTextObject->AddComponent<Engine::CanvasGroup>();
  auto* rollingText = rollingTextObject->AddComponent<RollingTextScript>();
  rollingText->textComponent = AddText(rollingTextObject, kMessageFontSize, kMessageColor());
  controller->rollingTextArea = {rollingArea};
  controller->rollingTexts = {rollingText};

  GameObject* progress = PlacedUIObject("Progress", canvas, kProgressSize, kProgressPosition);
  AddPlainImage(progress, kProgressTrackColor());
  auto* bar = progress->AddComponent<Engine::UI::ProgressBar>();
  GameObject* fill = StretchedUIObject("Fill", progress->transform());
  AddPlainImage(fill, kProgressFillColor());
  bar->fillRect = fill->transformAs<Engine::RectTransform>();
  // The fill rect is assigned first, so that the value 0 has something to act on and the bar
  // starts empty.
  bar->SetValue(0.f);
  // As a child of the progress object, the text is shown and hidden together with the bar.
  GameObject* progressTextObject = PlacedUIObject("ProgressText", progress->transform(), kProgressTextSize, kProgressTextOffset);
  auto* progressText = AddText(progressTextObject, kProgressFontSize, kProgressTextColor());
  controller->progressObj = {progress};
  controller->progressIndicator = {bar};
  controller->progressText = {progressText};

  // Takes the same place and size as the rolling texts, so the two would overlap if both were
  // shown. They are separate objects, so that the controller can switch between them.
  GameObject* errorArea = PlacedUIObject("ErrorArea", canvas, kMessageSize, kMessagePosition);
  controller->errorAreaObject = {errorArea};
  controller->errorText = {AddText(errorArea, kMessageFontSize, kErrorColor())};

  // Created after the other widgets of the canvas so that it lies over them.
  GameObject* fadeCover = PlacedUIObject("FadeCover", canvas, kFadeCoverSize, {0.f, 0.f});
  auto* cover = fadeCover->AddComponent<CustomRawImage>();
  cover->color = Engine::Color::black();
  cover->raycastTarget = false;
  auto* fadeGroup = fadeCover->AddComponent<Engine::CanvasGroup>();
  // Together with raycastTarget being off, this keeps the cover from swallowing input meant for
  // what lies behind it, even while it is transparent.
  fadeGroup->blocksRaycasts = false;
  auto* fade = canvasObject->AddComponent<PrepareScreenFade>();
  fade->fadeGroup = fadeGroup;

  GameObject* videoTestObject = GameObject::Create("VideoTest", root->transform());
  auto* videoPlayer = videoTestObject->AddComponent<Engine::VideoPlayer>();
  auto* videoTest = videoTestObject->AddComponent<CheckVideoCompatScript>();
  videoTest->player = videoPlayer;
  for (const char* resource : kTestClipResources) {
    const auto file = Engine::Resources::Resolve(resource);
    // A clip that cannot be resolved is added as null instead of being left out, so the list keeps
    // four entries and each index still matches its resource, from 4k down to 720p.
    videoTest->testClips.push_back(file ? Engine::VideoClip::FromFile(file->string()) : nullptr);
  }

  auto* updater = GameObject::Create("APIUpdater", root->transform())->AddComponent<APIUpdater>();
  auto* dialogProcessor = root->AddComponent<PrepareSceneDialogProcessor>();
  auto* screen = root->AddComponent<PrepareSceneScript>();
  screen->apiUpdater = updater;
  screen->videoTestScript = videoTest;
  screen->prepareController = controller;
  screen->textureSetter = textureSetter;
  screen->multiHubSphereTexture = SolidTexture(DefaultMediaAssetContainer::colorPrimary());
  // The same gradient as on the splash sphere, made anew for this scene.
  screen->splashTexture = BackdropTexture();
  screen->sceneOpenCloseAnim = fade;
  // Registers the dialog's template if the current engine runtime does not have it yet, so it is
  // ready before the screen has to ask.
  screen->downloadDialogTemplate = DownloadDialogScript::DefaultTemplate();
  screen->dialogProcessor = dialogProcessor;
  root->SetActive(true);
}

// Creates the one script that fits the scene name, together with its opening and closing
// animation. All five media scenes are therefore the same small object tree with a different
// script on the root.
void EngineScenes::BuildMediaScene(const std::string& engineSceneName) {
  GameObject* root = GameObject::Create("MediaScene");
  root->SetActive(false);
  MediaSceneScript* script = nullptr;
  // The names are compared by content. A name that matches none of the four image and video
  // scenes, such as SCENE_NATIVE, gets the base script, so script is never null after this chain.
  if (engineSceneName == NavigationManager::SCENE_IMAGE)
    script = root->AddComponent<Image2DSceneScript>();
  else if (engineSceneName == NavigationManager::SCENE_IMAGE_STEREO)
    script = root->AddComponent<Image3DSceneScript>();
  else if (engineSceneName == NavigationManager::SCENE_VIDEO)
    script = root->AddComponent<MonoVideoSceneScript>();
  else if (engineSceneName == NavigationManager::SCENE_VIDEO_STEREO)
    script = root->AddComponent<StereoVideoSceneScript>();
  else
    script = root->AddComponent<EngineSceneScriptBase>();
  script->sceneOpenCloseAnim = root->AddComponent<MediaSceneOnOffAnim>();
  // The scene test mode: the scene and medium of the developer's test description, on local files.
  if (AppManager::IsSceneTestMode() && DeveloperTools::sceneTestAsset()) {
    const TestSceneDataAsset& asset = *DeveloperTools::sceneTestAsset();
    // If the description yields no scene, the test data and the single scene flag are both left
    // unset and the script starts as it does outside the test mode.
    if (std::optional<SceneDataModel> scene = asset.GetSceneDataModel()) {
      TestSceneData test;
      // The model is moved out of the local optional into shared ownership; asset itself is left
      // unchanged, so the scene can be built from it again.
      test.scene = std::make_shared<SceneDataModel>(std::move(*scene));
      test.mainSource = asset.mainSourceData.CreateMediaSourceData();
      test.mediaUrl = asset.GetMediaSourceUrl();
      test.startPosMS = asset.startPosMS;
      test.autoPlay = asset.autoPlay;
      script->sceneTestData = std::move(test);
      script->singleSceneDebug = true;
    }
  }
  // Activated after the test data is in place, so that the script finds it when it starts.
  root->SetActive(true);
}

}  // namespace Orvanta
