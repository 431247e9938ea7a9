// Navigation between media scenes: refusals, the back stack, the back key and its override, the
// quit question, restart, return to the library, app exit and the exhibition idle restart.
#include <gtest/gtest.h>

#include "appstate/AppManager.hpp"
#include "appstate/CommandExecuter.hpp"
#include "appstate/SceneDataManagerTest.hpp"
#include "screens/StartScene.hpp"
#include "foundation/net/CacheManager.hpp"
#include "test_startup_project.hpp"
#include "xr/UserRigManager.hpp"

namespace {

using namespace StartupTest;
using Orvanta::CommandType;
using Orvanta::MediaSourceType;
using Orvanta::NavigationManager;
using Orvanta::SceneStackStatus;

// One row of the test catalogue. The fixture turns each row into a scene and a medium of its own;
// `cached` decides whether the scene is downloaded into the catalogue before the test begins.
struct SceneShape {
  int sceneId;
  MediaSourceType type;
  bool cached;
  bool topBottomView = false;  // the scene asks for the top-bottom stereo view
};

// Scenes 1 (video), 2 (image), 3 (video shown top-bottom), 4 (audio), 5 (video, not cached).
const std::vector<SceneShape> kScenes = {{1, MediaSourceType::video, true},
                                         {2, MediaSourceType::image, true},
                                         {3, MediaSourceType::video, true, true},
                                         {4, MediaSourceType::audio, true},
                                         {5, MediaSourceType::video, false}};

// Gives each test a catalogue of five scenes and helpers that open them and wait. GoogleTest
// builds a new fixture object for each test, while navigation and app data are reached through
// instance() and lie outside the fixture's own members.
class Navigation : public ::testing::Test {
 protected:
  // The members env, log and catalogue are constructed before this body runs, so the device
  // environment is already there for the first call.
  Navigation() {
    // Frames take no real sleep by default, so the fixed Step() counts in the tests stay cheap.
    // StepUntil() raises the sleep only while it waits.
    env.host().SetRealSleepPerFrameMs(0);
    Orvanta::EngineScenes::RegisterAll();
    // The prepare screen itself is not under test here.
    Engine::SceneManager::Register(NavigationManager::SCENE_PREPARE, [] { Engine::GameObject::Create("PrepareStandIn"); });
    // Dialog() dereferences UserHUDManager::instance(), so the HUD has to exist before a test
    // looks for a dialog.
    Orvanta::UserHUDManager::CreateHUDObject();
    catalogue = Orvanta::SceneDataManagerTest::CreateInstance("navigation");
    Data().InitSceneDataManager(catalogue);

    Orvanta::ConvertedRootDataModel doc;
    doc.startSceneId = 1;
    for (const SceneShape& shape : kScenes) {
      // Media ids are shifted by 10 so that they never equal a scene id: scene 3 uses medium 13.
      // Code that mixed up the two ids would find nothing instead of passing by luck.
      const int mediaId = 10 + shape.sceneId;
      Orvanta::SceneDataModel scene(shape.sceneId, "Scene " + std::to_string(shape.sceneId));
      scene.version = 1;
      scene.mediaSourceId = mediaId;
      // Gives 10, 20, 30, 40 and 50 degrees. No two scenes share an orientation, so a change
      // between two different scenes has a turn that can be measured.
      scene.defaultOrientation = 10.f * shape.sceneId;
      scene.AddRequireResource(mediaId, Orvanta::MediaQualityType::raw);
      // Scene 3 has the same media type and stereo type as scene 1. This entry is the difference
      // that leads it to another engine scene.
      if (shape.topBottomView) scene.customData.insert_or_assign("NewViewParam", "3DTB");
      doc.sceneDataList.push_back(scene);
      Orvanta::MediaSourceData media(mediaId, shape.type, "m" + std::to_string(mediaId), Orvanta::MediaViewType::sphere,
                                     Orvanta::MediaStereoType::none);
      // The address points to the local machine, so opening a medium never depends on an outside
      // host.
      media.urls[Orvanta::MediaQualityType::raw] = "http://127.0.0.1:9/m" + std::to_string(mediaId);
      media.fileSizes[Orvanta::MediaQualityType::raw] = 1024;
      doc.mediaSourceDict.insert_or_assign(mediaId, media);
    }
    // The scenes are put in first because DownloadScene() below names them by id. Scene 5 is then
    // skipped and remains known but not cached.
    catalogue->SetNewSceneCollectionData(doc);
    for (const SceneShape& shape : kScenes)
      if (shape.cached) catalogue->DownloadScene(shape.sceneId, {}, {});
  }

  static Orvanta::DataContainer& Data() { return Orvanta::DataContainer::instance(); }
  static NavigationManager& Nav() { return NavigationManager::instance(); }
  // Returns 0 when there is no current scene, when it is not open, or when it has no scene data.
  // No catalogue scene has id 0, so 0 can stand for "nothing open", also in the middle of a
  // change.
  static int OpenedSceneId() {
    const Orvanta::MediaSceneScriptBase* scene = Orvanta::MediaSceneScriptBase::currentScene();
    return scene && scene->isOpened() && scene->usedScene() ? scene->usedScene()->id : 0;
  }
  // The scenes' players open their media on the decoding thread: waits give it real time.
  bool StepUntil(const std::function<bool()>& cond, int frames = 3000) {
    // With 1 ms per frame the default 3000 frames leave about three seconds of real time for the
    // decoding thread.
    env.host().SetRealSleepPerFrameMs(1);
    // The result is kept in a variable so that the sleep goes back to 0 whether the condition held
    // or the frames ran out.
    bool held = env.host().StepUntil(cond, frames);
    env.host().SetRealSleepPerFrameMs(0);
    return held;
  }
  // Requests the scene from position 0 and waits until it is open. A refused request is not
  // reported at once: the wait runs through all its frames and returns false, so callers wrap this
  // in ASSERT_TRUE.
  bool Open(int sceneId, bool stream = false) {
    NavigationManager::StartLoadScene(sceneId, stream, 0, true, true, std::nullopt);
    return StepUntil([sceneId] { return OpenedSceneId() == sceneId; });
  }
  // Returns null for no dialog, for a dialog of another type and for one that is already closed.
  // The dynamic_cast passes a null pointer through, so the three cases need no separate checks.
  static Orvanta::SimpleDialogMesh* Dialog() {
    auto* dialogs = Orvanta::UserHUDManager::instance()->persistWorldHUDManager.Get();
    auto* dialog = dynamic_cast<Orvanta::SimpleDialogMesh*>(dialogs->currentDialog());
    return dialog && !dialog->closed() ? dialog : nullptr;
  }

  // Declared first, so it is destroyed last: the log capture and this fixture's hold on the
  // catalogue go while the environment still exists.
  DeviceEnvironment env;
  LogCapture log;
  std::shared_ptr<Orvanta::SceneDataManagerTest> catalogue;
};

// `useStream` is what the request asks for; `offline` and `userStreaming` are the conditions it
// meets.
struct RefusalCase {
  const char* name;
  int sceneId;
  bool useStream;
  bool offline;
  bool userStreaming;
  const char* expectedLog;
};

class Refusals : public Navigation, public ::testing::WithParamInterface<RefusalCase> {};

// Scene 1 is opened before the conditions are set, so they act on the second request alone and
// there is an open scene that a refusal must leave untouched.
TEST_P(Refusals, AreLoggedAndChangeNothing) {
  const RefusalCase& c = GetParam();
  ASSERT_TRUE(Open(1));
  Data().offlineMode = c.offline;
  Data().userSettingData->SetEnableStreaming(c.userStreaming);
  NavigationManager::StartLoadScene(c.sceneId, c.useStream, 0, true, true, std::nullopt);
  // Thirty frames give a request that was wrongly accepted the time to close scene 1; checking
  // straight after the call could miss that.
  env.host().Step(30);
  EXPECT_TRUE(log.Has(c.expectedLog));
  EXPECT_EQ(OpenedSceneId(), 1);
  EXPECT_EQ(Data().selectedSceneId, 1);
  // An accepted request would have pushed scene 1 here, as BackStackReturnsToTheSceneLeft shows.
  // The empty stack proves that the refusal comes before the push.
  EXPECT_TRUE(Nav().backStack().empty());
}

// The three rows for scene 5 each miss exactly one condition for streaming: the request does not
// ask for it, the app is offline, or the user has switched it off. With all three met the scene
// opens, see StreamingOpensAnUncachedSceneWhenAllowed.
INSTANTIATE_TEST_SUITE_P(
    Requests, Refusals,
    ::testing::Values(
        RefusalCase{"UnknownScene", 99, false, false, false, "NavigationManager.StartLoadMedia() sceneId doesn't exist! id=99"},
        RefusalCase{"AudioMedium", 4, false, false, false, "NavigationManager.StartLoadMedia(): no suitable scene. newMainSource.sourceType=audio"},
        RefusalCase{"NotCached", 5, false, false, true, "NavigationManager.StartLoadScene(): newScene is not yet completely cached. id=5"},
        RefusalCase{"StreamingAskedOffline", 5, true, true, true, "NavigationManager.StartLoadScene(): newScene is not yet completely cached. id=5"},
        RefusalCase{"StreamingSwitchedOffByUser", 5, true, false, false, "NavigationManager.StartLoadScene(): newScene is not yet completely cached. id=5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Navigation, OpeningTurnsTheUserByTheChangeOfDefaultOrientationAndARestartResetsIt) {
  Engine::GameObject* rigObject = Engine::GameObject::Create("UserRig");
  // The rig has to survive the engine scene changes below, because rigObject is still read after
  // them.
  Engine::DontDestroyOnLoad(rigObject);
  rigObject->AddComponent<Orvanta::UserRigManager>();
  ASSERT_TRUE(Open(1));  // from no scene: its own 10 degrees
  // The turns add up: 10 - 0 = 10 for the first scene, then 20 - 10 = 10 for the second, which
  // gives the 20 degrees expected next.
  ASSERT_TRUE(Open(2));  // 20 - 10
  EXPECT_NEAR(rigObject->transform()->localEulerAngles().y, 20.f, 1e-3f);
  Orvanta::CommandExecuter::ExecuteCommand(CommandType::reStart, std::nullopt);
  ASSERT_TRUE(StepUntil([] { return Engine::SceneManager::activeSceneName() == NavigationManager::SCENE_PREPARE; }));
  EXPECT_NEAR(rigObject->transform()->localEulerAngles().y, 0.f, 1e-3f);
}

// The second request has to fall between the start of the closing and the opening of scene 2. The
// 30 frames at the end show that it was dropped and not kept for later.
TEST_F(Navigation, RequestWhileTheSceneIsClosingIsRefused) {
  ASSERT_TRUE(Open(1));
  NavigationManager::StartLoadScene(2, false, 0, true, true, std::nullopt);
  env.host().Step(2);  // scene 1 is closing
  NavigationManager::StartLoadScene(3, false, 0, true, true, std::nullopt);
  EXPECT_TRUE(log.Has("NavigationManager.StartLoadMedia() Current Scene not yet loaded. Cancel load new scene. "));
  ASSERT_TRUE(StepUntil([] { return OpenedSceneId() == 2; }));
  env.host().Step(30);
  EXPECT_EQ(OpenedSceneId(), 2);
}

TEST_F(Navigation, StreamingOpensAnUncachedSceneWhenAllowed) {
  Data().userSettingData->SetEnableStreaming(true);
  ASSERT_TRUE(Open(5, true));
  EXPECT_TRUE(Data().selectedSceneStreaming);
  // Asks without starting anything. Scene 5 is open as a stream at this point and still counts as
  // uncached, so the same question without streaming is answered with no. Scene 4 is cached and is
  // refused for its medium.
  EXPECT_TRUE(NavigationManager::CanStartLoadScene(5, true));
  EXPECT_FALSE(NavigationManager::CanStartLoadScene(5, false));
  EXPECT_FALSE(NavigationManager::CanStartLoadScene(4, false)) << "audio";
}

TEST_F(Navigation, MediumChoosesTheEngineScene) {
  ASSERT_TRUE(Open(1));
  EXPECT_EQ(Engine::SceneManager::activeSceneName(), NavigationManager::SCENE_VIDEO);
  ASSERT_TRUE(Open(2));
  EXPECT_EQ(Engine::SceneManager::activeSceneName(), NavigationManager::SCENE_IMAGE);
  ASSERT_TRUE(Open(3));
  EXPECT_EQ(Engine::SceneManager::activeSceneName(), NavigationManager::SCENE_VIDEO_STEREO) << "custom view 3DTB";
}

// A scene is pushed when it is left for another one. Opening 5 pushes {1, false} and opening 2
// pushes {5, true}; going back takes {5, true} off, opens it and does not push scene 2, so {1,
// false} remains.
TEST_F(Navigation, BackStackReturnsToTheSceneLeft) {
  ASSERT_TRUE(Open(1));
  EXPECT_TRUE(Nav().backStack().empty()) << "nothing was selected before";
  Data().userSettingData->SetEnableStreaming(true);
  ASSERT_TRUE(Open(5, true));
  ASSERT_TRUE(Open(2));
  EXPECT_EQ(Nav().backStack(), (std::vector<SceneStackStatus>{{1, false}, {5, true}}));

  NavigationManager::DoBackClick();
  ASSERT_TRUE(StepUntil([] { return OpenedSceneId() == 5; }));
  EXPECT_TRUE(Data().selectedSceneStreaming) << "reopened with its streaming flag";
  EXPECT_EQ(Nav().backStack(), (std::vector<SceneStackStatus>{{1, false}})) << "a pop pushes nothing";
  // Each opening counts as one viewing, and scene 5 was opened twice: by the request and by the
  // way back.
  EXPECT_EQ(catalogue->GetSceneData(5, false)->watchCount, 2);
}

// A request for the scene already open keeps the script object, takes over the new start position
// of 1500, pushes nothing and does not count as another viewing.
TEST_F(Navigation, SameSceneIsRefreshedInPlace) {
  ASSERT_TRUE(Open(1));
  const Orvanta::MediaSceneScriptBase* script = Orvanta::MediaSceneScriptBase::currentScene();
  NavigationManager::StartLoadScene(1, false, 1500, true, true, std::nullopt);
  env.host().Step(5);
  EXPECT_EQ(Orvanta::MediaSceneScriptBase::currentScene(), script) << "no engine scene change";
  EXPECT_TRUE(log.Has("MediaSceneScriptBase.RefreshCurrentScene() Start refresh current Scene."));
  EXPECT_EQ(Orvanta::DataContainer::instance().selectedSceneStartPosition, 1500);
  EXPECT_TRUE(Nav().backStack().empty());
  EXPECT_EQ(catalogue->GetSceneData(1, false)->watchCount, 1);
}

TEST_F(Navigation, BackOverrideRunsOnceInsteadOfTheBackStep) {
  ASSERT_TRUE(Open(1));
  ASSERT_TRUE(Open(2));
  int overrides = 0;
  NavigationManager::SetOverrideBackAction({"test", [&] { ++overrides; }});
  // An override is removed by its name. "other" does not match "test", so the override set above
  // stays in force.
  NavigationManager::UnsetOverrideBackAction({"other", {}});
  NavigationManager::DoBackClick();
  env.host().Step(10);
  // The override was used up by this press and took the place of the back step: scene 2 is still
  // open and the stack keeps its one entry. The next press therefore goes back to scene 1.
  EXPECT_EQ(overrides, 1);
  EXPECT_EQ(OpenedSceneId(), 2);
  EXPECT_EQ(Nav().backStack().size(), 1u);

  NavigationManager::DoBackClick();
  ASSERT_TRUE(StepUntil([] { return OpenedSceneId() == 1; }));
  EXPECT_EQ(overrides, 1);

  // The callback holds a reference to the local counter, so no override may outlive the test. This
  // one is removed by its name alone; the callback passed for the removal is empty.
  NavigationManager::SetOverrideBackAction({"test", [&] { ++overrides; }});
  NavigationManager::UnsetOverrideBackAction({"test", {}});
  EXPECT_FALSE(NavigationManager::HasOverrideBackAction());
}

TEST_F(Navigation, StereoViewSwitchSetsAndRemovesItsOverride) {
  // The instance is created first so that it is listening when the event is raised.
  NavigationManager::CallForInstance();
  Orvanta::VRSystemManager::onBackOverrideRequested().Raise(true);
  EXPECT_TRUE(NavigationManager::HasOverrideBackAction());
  Orvanta::VRSystemManager::onBackOverrideRequested().Raise(false);
  EXPECT_FALSE(NavigationManager::HasOverrideBackAction());
}

// Only one scene was opened, so there is nothing to go back to and the back key leads to the
// question. Comparing the dialog pointers shows that the second press neither replaced nor closed
// it.
TEST_F(Navigation, EmptyStackAsksWhetherToQuitOnce) {
  ASSERT_TRUE(Open(1));
  NavigationManager::DoBackClick();
  env.host().Step(2);
  Orvanta::SimpleDialogMesh* question = Dialog();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->GetText(), ZemkoLib::LocalizeReader::GetString("App_Quit_Notify"));
  NavigationManager::DoBackClick();
  env.host().Step(2);
  EXPECT_EQ(Dialog(), question) << "a second back press does nothing";
  question->CancelClicked();
  EXPECT_FALSE(Engine::Application::isQuitting());
  // Cancelling has to clear this flag, because the next back press must ask again.
  EXPECT_FALSE(Nav().exitDialogShowed());
  NavigationManager::DoBackClick();
  env.host().Step(60);
  ASSERT_NE(Dialog(), nullptr);
  Dialog()->OKClicked();
  EXPECT_TRUE(Engine::Application::isQuitting());
}

TEST_F(Navigation, QuitQuestionClosedByASceneChangeIsAskedAgainAtTheNextBack) {
  ASSERT_TRUE(Open(1));
  NavigationManager::DoBackClick();
  env.host().Step(2);
  ASSERT_NE(Dialog(), nullptr);
  // An empty scene is enough here: the change itself has to close the dialog, without either
  // button being clicked.
  Engine::SceneManager::Register("QuitQuestionElsewhere", [] {});
  Engine::SceneManager::LoadScene("QuitQuestionElsewhere");
  env.host().Step(2);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_FALSE(Engine::Application::isQuitting());
  EXPECT_FALSE(Nav().exitDialogShowed()) << "the closed question counts as not confirmed";
  NavigationManager::DoBackClick();
  env.host().Step(2);
  EXPECT_NE(Dialog(), nullptr);
}

TEST_F(Navigation, BackInTheSplashQuitsAtOnce) {
  Engine::SceneManager::Register(NavigationManager::SCENE_SPLASH, [] {});
  Engine::SceneManager::LoadScene(NavigationManager::SCENE_SPLASH);
  env.host().Step(1);
  NavigationManager::DoBackClick();
  // No frame is stepped after the back press, so the quit has to happen inside DoBackClick()
  // itself.
  EXPECT_TRUE(Engine::Application::isQuitting());
  EXPECT_EQ(Dialog(), nullptr);
}

// The same steps as in EmptyStackAsksWhetherToQuitOnce, but with enableMultiHub set the library
// takes the place of the quit question and the selection goes back to 0.
TEST_F(Navigation, EmptyStackInMultiProjectModeReturnsToTheLibrary) {
  Data().appSettingSelf = std::make_shared<Orvanta::AppSettingModel>();
  Data().appSettingSelf->enableMultiHub = true;
  ASSERT_TRUE(Open(1));
  NavigationManager::DoBackClick();
  ASSERT_TRUE(StepUntil([] { return Engine::SceneManager::activeSceneName() == NavigationManager::SCENE_PROJECT_LIBRARY; }));
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(Data().selectedSceneId, 0);
}

// State that a restart, a return to the library and the app exit clear.
class RunTimeState : public Navigation {
 protected:
  // Puts something into each store that ExpectCleared() looks at, so that an empty store
  // afterwards means it was cleared. ASSERT_* needs a void function and leaves only this one: the
  // calling test goes on after a failure here.
  void Fill() {
    ASSERT_TRUE(Open(1));
    ASSERT_TRUE(Open(2));
    ASSERT_EQ(Nav().backStack().size(), 1u);
    Orvanta::AppLogicCenter::AddKey("visited", "1", false);
    // Set after both scenes are open. The restart must turn it back to false while the return to
    // the library must leave it true, so the two tests can tell these ways apart.
    Data().offlineMode = true;
    Data().AddUserMessage("first");
    Data().AddUserMessage("second");
    Orvanta::UserHUDManager* hud = Orvanta::UserHUDManager::instance();
    hud->SetNewElementDataDict({Orvanta::UserHUDManager::GetReturnToLibraryButtonModel()});
    hud->InitializeElements();
    parkedTemplate = Engine::Templates::Register("ParkedThing", [](Engine::Transform* parent) {
      return Engine::GameObject::Create("ParkedThing", parent);
    });
    // Parks one object straight away, so this template's count is 1 before the clearing and has to
    // be 0 after it.
    ZemkoLib::ObjectPoolSystem::AddToPooling(parkedTemplate, parkedTemplate->Instantiate());
  }

  // parkedHudElements: the HUD's two controls (overlay and world) are parked again when the HUD is
  // cleared after the pools; a closing scene clears the HUD before that.
  void ExpectCleared(int parkedHudElements) {
    EXPECT_EQ(ZemkoLib::ObjectPoolSystem::ParkedCount(parkedTemplate), 0);
    EXPECT_EQ(ZemkoLib::ObjectPoolSystem::ParkedCount(Engine::Templates::Get("HUDOverlayControl_Command")) +
                  ZemkoLib::ObjectPoolSystem::ParkedCount(Engine::Templates::Get("MI_Control_CommandMesh")),
              parkedHudElements);
    EXPECT_TRUE(Orvanta::UserHUDManager::instance()->dynamicEleDataList().empty());
    EXPECT_FALSE(Orvanta::AppLogicCenter::IsKeyExist("visited"));
    EXPECT_EQ(Data().selectedSceneId, 0);
    EXPECT_TRUE(Data().appToUserMessage.empty());
    EXPECT_TRUE(Nav().backStack().empty());
  }

  // Set by Fill(), which has to run before ExpectCleared() uses it.
  const Engine::Prefab* parkedTemplate = nullptr;
};

TEST_F(RunTimeState, RestartClearsEverythingAndPreparesAgainOnline) {
  Fill();
  Orvanta::CommandExecuter::ExecuteCommand(CommandType::reStart, std::nullopt);
  ASSERT_TRUE(StepUntil([] { return Engine::SceneManager::activeSceneName() == NavigationManager::SCENE_PREPARE; }));
  ExpectCleared(0);
  EXPECT_FALSE(Data().offlineMode);
  EXPECT_EQ(Orvanta::MediaSceneScriptBase::currentScene(), nullptr);
}

TEST_F(RunTimeState, ReturnToLibraryClearsEverythingAndKeepsTheMode) {
  // The library screen itself switches to online mode: a stand-in shows what navigation leaves.
  Engine::SceneManager::Register(NavigationManager::SCENE_PROJECT_LIBRARY, [] { Engine::GameObject::Create("LibraryStandIn"); });
  Data().appSettingSelf = std::make_shared<Orvanta::AppSettingModel>();
  Data().appSettingSelf->enableMultiHub = true;
  Fill();
  Orvanta::CommandExecuter::ExecuteCommand(CommandType::backToLibrary, std::nullopt);
  ASSERT_TRUE(StepUntil([] { return Engine::SceneManager::activeSceneName() == NavigationManager::SCENE_PROJECT_LIBRARY; }));
  ExpectCleared(0);
  EXPECT_TRUE(Data().offlineMode);
}

// No frames are stepped, so all the clearing has to be done when AppExitCalled() returns. No scene
// change has cleared the HUD beforehand, which is why two parked controls are expected here and
// none in the other two tests.
TEST_F(RunTimeState, AppExitClearsEverything) {
  Fill();
  NavigationManager::AppExitCalled();
  ExpectCleared(2);
}

TEST_F(Navigation, CommandsJumpToTheirTargets) {
  ASSERT_TRUE(Open(2));
  Orvanta::SceneCommandParameterModel toThree;
  toThree.targetSceneEntry.targetSceneId = 3;
  Orvanta::CommandExecuter::ExecuteCommand(CommandType::forward, toThree);
  ASSERT_TRUE(StepUntil([] { return OpenedSceneId() == 3; }));
  Orvanta::CommandExecuter::ExecuteCommand(CommandType::previous, std::nullopt);
  env.host().Step(10);
  EXPECT_EQ(OpenedSceneId(), 3) << "a jump without a target does nothing";
  // The start scene is 1, from startSceneId in the fixture's document. Leaving scene 3 for it
  // pushes 3, so the back command below returns to 3 and not to 2, where the test began.
  Orvanta::CommandExecuter::ExecuteCommand(CommandType::home, std::nullopt);
  ASSERT_TRUE(StepUntil([] { return OpenedSceneId() == 1; })) << "home opens the start scene";
  Orvanta::CommandExecuter::ExecuteCommand(CommandType::back, std::nullopt);
  ASSERT_TRUE(StepUntil([] { return OpenedSceneId() == 3; }));
}

class ExhibitionRestart : public Navigation {
 protected:
  ExhibitionRestart() {
    // Has to come first: the next lines dereference the app and hub settings, and LoseFocusFor()
    // needs the AppManager instance.
    Orvanta::StartScene::CreateApplicationObject();
    Data().appSettingSelf->exhibitionMode = true;
    // The limit of 5000 ms lies between the 4 and 6 seconds that the tests use.
    Data().hubSetting->appResetTimerMS = 5000;
    Data().SetAppStart();
    NavigationManager::CallForInstance();
  }
  // Steps no frames itself, so a check right after it sees what the returning focus did in its own
  // call.
  void LoseFocusFor(double seconds) {
    Orvanta::AppManager* app = Orvanta::AppManager::instance();
    app->FireAppFocusChangeEvent(false);
    env.host().AdvanceRealTime(seconds);
    app->FireAppFocusChangeEvent(true);
  }
};

TEST_F(ExhibitionRestart, LongFocusLossClosesTheSceneAndRestarts) {
  ASSERT_TRUE(Open(1));
  LoseFocusFor(6);
  // 6000 ms is over the limit of 5000. The scene stops counting as open within the focus event,
  // while the prepare screen needs further frames.
  EXPECT_EQ(OpenedSceneId(), 0) << "closed at once";
  ASSERT_TRUE(StepUntil([] { return Engine::SceneManager::activeSceneName() == NavigationManager::SCENE_PREPARE; }));
}

TEST_F(ExhibitionRestart, ShortFocusLossOrThePrepareScreenKeepsEverything) {
  ASSERT_TRUE(Open(1));
  LoseFocusFor(4);
  env.host().Step(30);
  EXPECT_EQ(OpenedSceneId(), 1);

  Engine::SceneManager::LoadScene(NavigationManager::SCENE_PREPARE);
  env.host().Step(2);
  // Sixty seconds is far over the limit, so only the active prepare screen can hold back the
  // restart.
  LoseFocusFor(60);
  env.host().Step(30);
  EXPECT_EQ(Engine::SceneManager::activeSceneName(), NavigationManager::SCENE_PREPARE);
  // A restart would end in this same scene, so the active name alone could not reveal it. The
  // count of loads can: a second one would mean a restart.
  EXPECT_EQ(log.Count("SceneManager: scene 10Prepare loaded"), 1) << "no restart from the prepare screen";
}

}  // namespace
