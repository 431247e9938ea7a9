// The developer tools: the root-document checker's findings and answer-length rule, the scene test
// mode on local files, and the feature tester.
#include <gtest/gtest.h>

#include <string>

#include "appstate/AppManager.hpp"
#include "appstate/MediaSceneScriptBase.hpp"
#include "appstate/SceneDataManagerTest.hpp"
#include "appstate/TestSceneDataAsset.hpp"
#include "screens/ApiV5TestScript.hpp"
#include "screens/DeveloperTools.hpp"
#include "test_startup_project.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace {

using namespace StartupTest;
using Orvanta::ApiV5TestScript;
using Orvanta::DeveloperTools;
using Orvanta::NavigationManager;

// A root document whose parts a case replaces.
struct DocParts {
  // Pasted into the JSON as it stands, so it must be a valid JSON value. The scene helpers below
  // write only scene 1, which makes any other number a missing start scene.
  std::string startScene = "1";
  std::string scenes;  // empty: one good video scene
  // Medium 10 is complete, 11 is an image with only a raw file, and 12 has no raw file. The last
  // two give findings only when a scene uses them as its main medium, so the default document
  // stays good.
  std::string media = R"({"mediaId": 10, "name": "v.mp4", "mime": "video/mp4", "vrType": "360",
      "urls": {"raw": "https://h/v.mp4", "HD": "https://h/hd.mp4", "fullHD": "https://h/fhd.mp4", "4k": "https://h/4k.mp4"}},
    {"mediaId": 11, "name": "i.jpg", "mime": "image/jpeg", "vrType": "360", "urls": {"raw": "https://h/i.jpg"}},
    {"mediaId": 12, "name": "n.mp4", "mime": "video/mp4", "vrType": "360", "urls": {"HD": "https://h/n.mp4"}})";
};

// Builds a complete scene around one main medium. The extra text follows the closing brace, so it
// lands in the scene list after this scene and would need its own leading comma.
std::string Scene(const std::string& extra, int contentMedia = 10) {
  return R"({"sceneId": 1, "title": "S", "lastUpdate": "2024-12-20T18:30:00Z", "contentMedia": )" +
         std::to_string(contentMedia) + R"(, "yaw": 0, "meta": {}, "hotspots": [], "controls": []})" + extra;
}

// Assembles the document by joining text, without checking it. Empty scenes mean the good default
// scene, the word "none" means an empty list, and anything else goes into the list unchanged.
std::string Document(const DocParts& parts) {
  const std::string scenes = parts.scenes.empty() ? Scene("") : parts.scenes;
  return R"({"updated": 1, "settings": {"startScene": )" + parts.startScene + R"(}, "media": [)" + parts.media +
         R"(], "scenes": [)" + (parts.scenes == "none" ? std::string() : scenes) + "]}";
}

// Supplies only the scene's fixed fields. The body must bring contentMedia, meta, hotspots and
// controls itself, without a trailing comma, or the document will not parse as intended.
std::string WithScene(const std::string& body) {
  return R"({"sceneId": 1, "title": "S", "lastUpdate": "2024-12-20T18:30:00Z", "yaw": 0, )" + body + "}";
}

struct FindingCase {
  // Becomes the end of the generated test's name, so it must be unique and hold only letters and
  // digits.
  const char* name;
  DocParts parts;
  const char* finding;  // one line the findings must hold
};

class RootDocumentChecker : public ::testing::Test {
 protected:
  // The address is empty because these cases hand the document's text straight to the checker and
  // fetch nothing. The body runs after env and log are constructed, so both exist before the
  // checker does.
  RootDocumentChecker() { checker = DeveloperTools::CreateRootDocumentChecker(""); }
  DeviceEnvironment env;
  LogCapture log;
  ApiV5TestScript* checker = nullptr;
};

class RootDocumentFindings : public RootDocumentChecker, public ::testing::WithParamInterface<FindingCase> {};

TEST_P(RootDocumentFindings, ReportsTheBrokenPart) {
  DeveloperTools::CheckRootDocumentText(*checker, Document(GetParam().parts));
  // The document must still parse: the finding has to come from checking the model, not from a
  // failed read.
  ASSERT_TRUE(checker->apiRootModel) << checker->findings();
  // The line ending is part of the search, so a finding that ends in "scene id=1" is not matched
  // by one that ends in "scene id=10".
  EXPECT_NE(checker->findings().find(std::string(GetParam().finding) + "\r\n"), std::string::npos) << checker->findings();
  EXPECT_EQ(checker->findings().find(ApiV5TestScript::LOOKS_GOOD), std::string::npos);
  // The test button's pass reports the same.
  const std::string first = checker->findings();
  // Checks the stored model again without new text. Equal findings show that a second pass does
  // not add the same lines twice.
  checker->TestRootJsonObj();
  EXPECT_EQ(checker->findings(), first);
}

// Each case replaces a single part and leaves the others at their defaults, so the expected line
// can be traced to that part. For example, StartSceneMissing asks for scene 7 while the list still
// holds only scene 1.
INSTANTIATE_TEST_SUITE_P(
    Findings, RootDocumentFindings,
    ::testing::Values(
        FindingCase{"NoScene", {.scenes = "none"}, "Scene is empty!"},
        FindingCase{"StartSceneMissing", {.startScene = "7"}, "start media not found,  startMedia=7"},
        FindingCase{"ControlJumpMissing",
                    {.scenes = WithScene(R"("contentMedia": 10, "meta": {}, "hotspots": [],
                        "controls": [{"type": "forward", "attr": {"targetMediaId": 9}}])")},
                    "controls jump targetMediaId not found, attr.targetMediaId=9 scene id=1"},
        FindingCase{"EndJumpMissing",
                    {.scenes = WithScene(R"("contentMedia": 10, "meta": {"endAction": "8"}, "hotspots": [], "controls": [])")},
                    "controls jump targetMediaId not found, attr.targetMediaId=8 scene id=1"},
        FindingCase{"WebLinkNoUrl",
                    {.scenes = WithScene(R"("contentMedia": 10, "meta": {}, "controls": [], "hotspots": [
                        {"type": "externalLink", "marker": {"label": "W", "posLon": 0, "posLat": 90, "posDis": 6},
                         "attributes": {"url": "0"}}])")},
                    "hotspots attributes url not valid, attributes.url=0, type=externalLink, scene id=1"},
        FindingCase{"SceneLinkMissing",
                    {.scenes = WithScene(R"("contentMedia": 10, "meta": {}, "controls": [], "hotspots": [
                        {"type": "mediaLink", "marker": {"label": "L", "posLon": 0, "posLat": 90, "posDis": 6},
                         "attributes": {"targetMediaId": 5}}])")},
                    "hotspots attributes targetMediaId not found, attributes.targetMediaId=5, type=mediaLink, scene id=1"},
        FindingCase{"MainMediumZero", {.scenes = Scene("", 0)}, "media source is 0!!!, scene id=1"},
        FindingCase{"MainMediumMissing", {.scenes = Scene("", 99)}, "media source not found, target media Id=99"},
        FindingCase{"ImageHasNoTranscodes", {.scenes = Scene("", 11)},
                    "media source video transcoding not work!!!, media source id=11"},
        FindingCase{"NoRawFile", {.scenes = Scene("", 12)}, "media source raw not valid, media source id=12"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RootDocumentChecker, GoodDocumentLooksGoodOnlyOnce) {
  DeveloperTools::CheckRootDocumentText(*checker, Document({}));
  EXPECT_EQ(checker->findings(), std::string(ApiV5TestScript::LOOKS_GOOD) + "\r\n");
  // A second good answer without clearing keeps the text and writes no second line.
  checker->apiDeserializeOutput->text += "a note\r\n";
  DeveloperTools::CheckRootDocumentText(*checker, Document({}));
  EXPECT_EQ(checker->findings(), std::string(ApiV5TestScript::LOOKS_GOOD) + "\r\na note\r\n");
}

TEST_F(RootDocumentChecker, UnreadableDocumentIsNoGoodNews) {
  DeveloperTools::CheckRootDocumentText(*checker, "{ not json");
  EXPECT_FALSE(checker->apiRootModel);
  // rfind with position 0 tests for a prefix. The text after "msg=" is left open, as it depends on
  // the parser's message.
  EXPECT_EQ(checker->findings().rfind("Internet or Server failed \r\n msg=", 0), 0u) << checker->findings();
  EXPECT_EQ(checker->findings().find(ApiV5TestScript::LOOKS_GOOD), std::string::npos);
}

TEST_F(RootDocumentChecker, AnswersLongerThan15100CharactersAreNotShown) {
  // Takes both sides of the limit: 15100 characters are still shown, 15101 are replaced by the
  // notice.
  for (const std::size_t length : {std::size_t{15100}, std::size_t{15101}}) {
    std::string doc = Document({});
    // Pads inside the closing brace so the document stays valid JSON. The key, quotes and
    // separators take 11 characters, hence the subtraction. The unpadded document must be at least
    // 11 characters shorter than the target, or the unsigned count wraps round.
    doc.insert(doc.size() - 1, ", \"pad\": \"" + std::string(length - doc.size() - 11, 'x') + "\"");
    ASSERT_EQ(doc.size(), length);
    DeveloperTools::CheckRootDocumentText(*checker, doc);
    if (length == 15100) {
      EXPECT_EQ(checker->apiResponseOutput->text, doc);
    } else {
      EXPECT_EQ(checker->apiResponseOutput->text, ApiV5TestScript::RESPONSE_TOO_LONG);
    }
  }
}

class RootDocumentCheckOverHttp : public StartupFixture {};

TEST_F(RootDocumentCheckOverHttp, FetchesTheTypedAddressAndShowsFailures) {
  ApiV5TestScript* checker = DeveloperTools::CreateRootDocumentChecker(server().Url("/api/v5/media"));
  int finished = 0;
  // Counts both runs of this test, which is why the waits look for 1 and then 2. The handler holds
  // a reference to the local counter.
  checker->onTestFinished.Subscribe([&] { ++finished; });
  // Goes through the button's confirm event, so the wiring from button to fetch is tested too; the
  // second run calls StartTest() directly.
  checker->startButton->onConfirmEvent.Raise();
  ASSERT_TRUE(StepUntil([&] { return finished == 1; }));
  ASSERT_TRUE(checker->apiRootModel);
  // The small project's start scene has only a full-HD file: no raw file.
  EXPECT_NE(checker->findings().find("media source raw not valid, media source id=10"), std::string::npos)
      << checker->findings();
  EXPECT_NE(checker->apiResponseOutput->text.find("\"scenes\""), std::string::npos);

  // Injected only after the first fetch has finished, so it is the second one that meets the
  // error.
  server().InjectFault("/api/v5/media", Orvanta::Tools::Fault::Status(500));
  checker->StartTest();
  // Checked before any further frame runs: the model must be gone as soon as StartTest() returns,
  // not when the answer arrives.
  EXPECT_FALSE(checker->apiRootModel) << "a new fetch forgets the last model";
  // A failed fetch must raise the finished event too, otherwise this wait would run out.
  ASSERT_TRUE(StepUntil([&] { return finished == 2; }));
  EXPECT_EQ(checker->findings().rfind("Internet or Server failed \r\n msg=", 0), 0u) << checker->findings();
}

// ---- Scene test mode -------------------------------------------------------------------------------

class SceneTestMode : public ::testing::Test {
 protected:
  SceneTestMode() {
    Orvanta::EngineScenes::RegisterAll();
    // The scene's mediaSourceId 5 matches the id of the main medium in the description below; the
    // two must change together.
    WriteText(env.dir.path / "test" / "scene.json",
              R"({"id": 4, "name": "Local scene", "mediaSourceId": 5, "sceneLogicVariable": {"seen": "0"}})");
    // Not a real JPEG. The tests ask whether the scene opens, not what it shows.
    WriteText(env.dir.path / "test" / "media" / "garden.jpg", "image bytes");
  }
  // Writes the description beside scene.json and returns its path. Each call overwrites the same
  // file, so a test loads one description before writing the next.
  std::string WriteDescription(const std::string& uri, const std::string& type = "image") {
    const fs::path file = env.dir.path / "test" / "scene-test.json";
    // customDataKey and customDataValue are parallel lists paired by position: here xAngle gets
    // 180, which the first test reads back from the view parameters.
    WriteText(file, R"({"sceneDataPath": "scene.json", "autoPlay": true, "startPosMS": 0,
        "mainSourceData": {"id": 5, "sourceType": ")" + type + R"(", "viewType": "sphere", "stereoType": "none",
                           "uri": ")" + uri + R"(", "customDataKey": ["xAngle"], "customDataValue": ["180"]},
        "sourceDataCollection": [{"id": 6, "sourceType": "audio", "uri": "media/other.ogg"}]})");
    return file.string();
  }
  // Clears the asset that StartSceneTest() works from, so that scene test mode does not carry over
  // into later tests. This runs while env is still alive.
  ~SceneTestMode() override { DeveloperTools::SetSceneTestAsset(std::nullopt); }

  DeviceEnvironment env;
  LogCapture log;
};

TEST_F(SceneTestMode, OpensTheLocalSceneWithItsLocalMediumWithoutTheApplicationObject) {
  const auto asset = Orvanta::TestSceneDataAsset::LoadFromFile(WriteDescription("media/garden.jpg"));
  ASSERT_TRUE(asset);
  ASSERT_TRUE(DeveloperTools::StartSceneTest(*asset));
  env.host().SetRealSleepPerFrameMs(1);  // the picture is read by the network thread in real time
  ASSERT_TRUE(env.host().StepUntil([] {
    // There may be no current scene during the first frames, so the pointer is tested before it is
    // used.
    const auto* scene = Orvanta::MediaSceneScriptBase::currentScene();
    return scene && scene->isOpened();
  }, 600));
  EXPECT_TRUE(Orvanta::AppManager::IsSceneTestMode());
  // The description's source type, "image", decides which engine scene is opened.
  EXPECT_EQ(Engine::SceneManager::activeSceneName(), NavigationManager::SCENE_IMAGE);
  EXPECT_EQ(Orvanta::MediaSceneScriptBase::currentScene()->usedScene()->id, 4);
  EXPECT_TRUE(Orvanta::AppLogicCenter::IsKeyExist("seen"));
  EXPECT_TRUE(log.Has("DataContainer.InitSceneDataManager() This action should not be performed."));

  // The catalogue holds both media; the main one as a local file record.
  const auto& catalogue = Orvanta::DataContainer::instance().sceneDataManager();
  ASSERT_TRUE(catalogue);
  // Medium 5 is the main one and 6 comes from the collection. The fixture never writes other.ogg,
  // so entries are counted from the description and not from files found.
  EXPECT_EQ(catalogue->mediaSourceDict().size(), 2u);
  const Orvanta::MediaSourceUrlStruct media = asset->GetMediaSourceUrl();
  // The relative uri is resolved against the folder of the description file, not the working
  // directory.
  EXPECT_EQ(media.url, "file://" + (env.dir.path / "test/media/garden.jpg").string());
  const Orvanta::MediaSourceData main = asset->mainSourceData.CreateMediaSourceData();
  ASSERT_TRUE(main.viewParameter);
  EXPECT_EQ(main.viewParameter->at("xAngle"), "180");
}

TEST_F(SceneTestMode, MissingFilesAreReportedAndOpenNothing) {
  EXPECT_FALSE(Orvanta::TestSceneDataAsset::LoadFromFile((env.dir.path / "absent.json").string()));
  const auto asset = Orvanta::TestSceneDataAsset::LoadFromFile(WriteDescription("media/absent.jpg"));
  ASSERT_TRUE(asset);
  // Starting succeeds although the medium is absent: the missing file only comes to light while
  // the scene loads, and is then reported in the log.
  ASSERT_TRUE(DeveloperTools::StartSceneTest(*asset));
  env.host().SetRealSleepPerFrameMs(1);  // long enough for every failed load to end
  // A fixed number of frames, because the test expects nothing to open and so has no event to wait
  // for.
  env.host().Step(200);
  const auto* scene = Orvanta::MediaSceneScriptBase::currentScene();
  EXPECT_FALSE(scene && scene->isOpened());
  EXPECT_TRUE(log.Has("MediaSceneScript.CreateTestEnvironment(): the medium"));

  // The file itself exists this time; only the source type is changed, so the refusal comes from
  // the type and is returned at once.
  const auto audioOnly = Orvanta::TestSceneDataAsset::LoadFromFile(WriteDescription("media/garden.jpg", "audio"));
  ASSERT_TRUE(audioOnly);
  EXPECT_FALSE(DeveloperTools::StartSceneTest(*audioOnly)) << "no media scene shows an audio file";
}

TEST(FeatureTester, LogsTheThreeInstanceIds) {
  DeviceEnvironment env;
  LogCapture log;
  Engine::GameObject* target = Engine::GameObject::Create("Target");
  Engine::GameObject* buttonObject = Engine::GameObject::Create("Button");
  auto* button = buttonObject->AddComponent<Orvanta::RayInputReaction>();
  Engine::GameObject* host = Engine::GameObject::Create("Tester");
  // Kept inactive while the tester is added and its fields are filled in. On an active object it
  // could run before test1GO and test1Component are set.
  host->SetActive(false);
  auto* tester = host->AddComponent<Orvanta::FeatureTester>();
  tester->test1GO = target;
  tester->test1Component = button;
  // Activation alone must produce the three log lines, as no frame is stepped before they are
  // checked.
  host->SetActive(true);
  EXPECT_TRUE(log.Has("FeatureTester: test1GO instance id=" + std::to_string(target->GetInstanceID())));
  EXPECT_TRUE(log.Has("FeatureTester: test1Component instance id=" + std::to_string(button->GetInstanceID())));
  EXPECT_TRUE(log.Has("FeatureTester: test1Component.gameObject instance id=" + std::to_string(buttonObject->GetInstanceID())));
}

}  // namespace
