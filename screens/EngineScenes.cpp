#include "screens/EngineScenes.hpp"

#include <array>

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
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "appstate/MediaSceneScriptBase.hpp"
#include "scenes/EngineSceneScriptBase.hpp"
#include "scenes/ImageSceneScripts.hpp"
#include "scenes/RendererController.hpp"
#include "scenes/VideoSceneScripts.hpp"
#include "ui/UserHUDManager.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {

using Engine::GameObject;
using Engine::UI::CreateUIObject;
using Engine::UI::Text;

constexpr std::array kTestClipResources = {"videotest/videotest_4k.mp4", "videotest/videotest_3k.mp4",
                                           "videotest/videotest_1080p.mp4", "videotest/videotest_720p.mp4"};

std::optional<std::string>& ApiUrlOverride() {
  static std::optional<std::string> url;
  return url;
}

Engine::TexturePtr SolidTexture(const Engine::Color& color) {
  auto texture = std::make_shared<Engine::Texture2D>(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) texture->SetPixel(x, y, color);
  return texture;
}

GameObject* StretchedUIObject(const char* name, Engine::Transform* parent) {
  GameObject* go = CreateUIObject(name, parent);
  go->transformAs<Engine::RectTransform>()->Stretch();
  return go;
}

bool& ProjectLibraryOverride() {
  static bool on = false;
  return on;
}

}  // namespace

void EngineScenes::SetProjectLibraryMode(bool on) { ProjectLibraryOverride() = on; }

void EngineScenes::SetApiUrlOverride(std::optional<std::string> apiUrl) { ApiUrlOverride() = std::move(apiUrl); }

void EngineScenes::RegisterAll() {
  Engine::SceneManager::Register(NavigationManager::SCENE_SPLASH, BuildSplashScene);
  Engine::SceneManager::Register(NavigationManager::SCENE_PROJECT_LIBRARY, BuildProjectLibraryScene);
  Engine::SceneManager::Register(NavigationManager::SCENE_PREPARE, BuildPrepareScene);
  for (const char* name : {NavigationManager::SCENE_IMAGE, NavigationManager::SCENE_IMAGE_STEREO, NavigationManager::SCENE_VIDEO,
                           NavigationManager::SCENE_VIDEO_STEREO, NavigationManager::SCENE_NATIVE}) {
    Engine::SceneManager::Register(name, [engineSceneName = std::string(name)] { BuildMediaScene(engineSceneName); });
  }
}

void EngineScenes::BuildSplashScene() {
  StartScene::CreateApplicationObject();
  if (const auto& url = ApiUrlOverride()) {
    const DataContainer& data = DataContainer::instance();
    if (data.appSettingSelf) {
      data.appSettingSelf->apiUrl = *url;
      Engine::Debug::LogFormat("EngineScenes: API base URL set from the command line: {0}", *url);
    }
  }
  if (ProjectLibraryOverride()) {
    const DataContainer& data = DataContainer::instance();
    if (data.appSettingSelf) {
      data.appSettingSelf->enableMultiHub = true;
      Engine::Debug::Log("EngineScenes: multi-project mode set from the command line");
    }
  }
  UserHUDManager::CreateHUDObject();

  GameObject* root = GameObject::Create("Splash");
  root->SetActive(false);
  GameObject* overlay = CreateUIObject("SplashOverlay", root->transform());
  overlay->AddComponent<Engine::Canvas>();
  CreateUIObject("Logo", overlay->transform())->AddComponent<Text>()->text = "Orvanta";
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
constexpr float kLibraryDistance = 2.f;
constexpr Engine::Vector2 kLibraryCanvasSize{1000.f, 700.f};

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
  auto* code = PlacedText("DeviceCode", canvas, {0.f, 250.f}, {600.f, 40.f}, 24, "-");
  auto* below = PlacedText("BelowText", canvas, {0.f, 205.f}, {900.f, 40.f}, 22);
  auto* error = PlacedText("OfflineNotice", canvas, {0.f, -260.f}, {900.f, 40.f}, 20);
  error->color = Engine::Color(1.f, 0.55f, 0.4f);
  error->gameObject()->SetActive(false);
  auto* loading = PlacedText("Loading", canvas, {0.f, 0.f}, {200.f, 40.f}, 24, "...");

  GameObject* list = CreateUIObject("ProjectList", canvas);
  list->transformAs<Engine::RectTransform>()->SetSizeDelta({900.f, 380.f});
  auto* tip = PlacedText("EmptyListTip", list->transform(), {0.f, 0.f}, {800.f, 60.f}, 22);
  auto* manager = list->AddComponent<HubGroupManager>();
  manager->parent = list;
  manager->entryTemplate = HubGroupManager::DefaultEntryTemplate();
  manager->tipGO = tip->gameObject();
  manager->tipText = tip;
  manager->defaultHubEntryTexture = SolidTexture(DefaultMediaAssetContainer::colorDarkShade());

  auto* refresh = PlacedButton("Refresh", canvas, {-380.f, -310.f}, "Refresh");

  GameObject* settingObject = CreateUIObject("Settings", canvas);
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
  rolling->textComponent = rollingObject->AddComponent<Text>();
  rollingObject->transformAs<Engine::RectTransform>()->SetAnchoredPosition({0.f, -210.f});

  auto* screen = root->AddComponent<HubSelectorScript>();
  screen->manager = manager;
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

void EngineScenes::BuildPrepareScene() {
  GameObject* root = GameObject::Create("PrepareScene");
  root->SetActive(false);

  GameObject* sphere = GameObject::Create("Sphere", root->transform());
  auto* sphereRenderer = sphere->AddComponent<RendererController>();
  auto* textureSetter = sphere->AddComponent<DefaultSphereTextureSetter>();
  textureSetter->meshRenderer = sphereRenderer;

  GameObject* canvasObject = CreateUIObject("PrepareCanvas", root->transform());
  canvasObject->AddComponent<Engine::Canvas>()->SetRenderMode(Engine::RenderMode::WorldSpace);
  canvasObject->transform()->SetLocalPosition({0.f, 0.f, 2.f});
  auto* controller = canvasObject->AddComponent<PrepareStatusController>();

  GameObject* loadingAnim = CreateUIObject("LoadingAnimation", canvasObject->transform());
  loadingAnim->AddComponent<Text>()->text = "...";
  controller->loadingAnimGOGroup = {loadingAnim};

  GameObject* rollingArea = CreateUIObject("RollingTextArea", canvasObject->transform());
  GameObject* rollingTextObject = CreateUIObject("RollingText", rollingArea->transform());
  rollingTextObject->AddComponent<Engine::CanvasGroup>();
  auto* rollingText = rollingTextObject->AddComponent<RollingTextScript>();
  rollingText->textComponent = rollingTextObject->AddComponent<Text>();
  controller->rollingTextArea = {rollingArea};
  controller->rollingTexts = {rollingText};

  GameObject* progress = CreateUIObject("Progress", canvasObject->transform());
  auto* bar = progress->AddComponent<Engine::UI::ProgressBar>();
  bar->fillRect = StretchedUIObject("Fill", progress->transform())->transformAs<Engine::RectTransform>();
  auto* progressText = CreateUIObject("ProgressText", progress->transform())->AddComponent<Text>();
  controller->progressObj = {progress};
  controller->progressIndicator = {bar};
  controller->progressText = {progressText};

  GameObject* errorArea = CreateUIObject("ErrorArea", canvasObject->transform());
  controller->errorAreaObject = {errorArea};
  controller->errorText = {errorArea->AddComponent<Text>()};

  GameObject* fadeCover = StretchedUIObject("FadeCover", canvasObject->transform());
  fadeCover->AddComponent<CustomRawImage>()->color = Engine::Color::black();
  auto* fadeGroup = fadeCover->AddComponent<Engine::CanvasGroup>();
  auto* fade = canvasObject->AddComponent<PrepareScreenFade>();
  fade->fadeGroup = fadeGroup;

  GameObject* videoTestObject = GameObject::Create("VideoTest", root->transform());
  auto* videoPlayer = videoTestObject->AddComponent<Engine::VideoPlayer>();
  auto* videoTest = videoTestObject->AddComponent<CheckVideoCompatScript>();
  videoTest->player = videoPlayer;
  for (const char* resource : kTestClipResources) {
    const auto file = Engine::Resources::Resolve(resource);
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
  screen->splashTexture = SolidTexture(DefaultMediaAssetContainer::colorDarkShade());
  screen->sceneOpenCloseAnim = fade;
  screen->downloadDialogTemplate = DownloadDialogScript::DefaultTemplate();
  screen->dialogProcessor = dialogProcessor;
  root->SetActive(true);
}

void EngineScenes::BuildMediaScene(const std::string& engineSceneName) {
  GameObject* root = GameObject::Create("MediaScene");
  root->SetActive(false);
  MediaSceneScript* script = nullptr;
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
    if (std::optional<SceneDataModel> scene = asset.GetSceneDataModel()) {
      TestSceneData test;
      test.scene = std::make_shared<SceneDataModel>(std::move(*scene));
      test.mainSource = asset.mainSourceData.CreateMediaSourceData();
      test.mediaUrl = asset.GetMediaSourceUrl();
      test.startPosMS = asset.startPosMS;
      test.autoPlay = asset.autoPlay;
      script->sceneTestData = std::move(test);
      script->singleSceneDebug = true;
    }
  }
  root->SetActive(true);
}

}  // namespace Orvanta
