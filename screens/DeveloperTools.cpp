/*
 * Builds developer screens in code and runs checks without the normal app flow. A root document
 * comes from a web address or a file, and both ways end in the same ApiV5TestScript methods, so
 * RunRootDocumentCheck can read findings and models alike and turn them into an exit code.
 * StartSceneTest prepares a single scene from a test asset and keeps that asset in a slot for the
 * scene it opens.
 */
#include "screens/DeveloperTools.hpp"

#include "appstate/DataContainer.hpp"
#include "appstate/NavigationManager.hpp"
#include "appstate/SceneDataManagerTest.hpp"
#include "content/UserSettingData.hpp"
#include "content/RootDocumentConverter.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Loop.hpp"
#include "engine/SceneManager.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/io/FileManager.hpp"
#include "screens/ApiV5TestScript.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {

using Engine::GameObject;
using Engine::UI::CreateUIObject;

// The static lives inside the function, so it is created on first use and does not depend on the
// order in which globals are set up.
std::optional<TestSceneDataAsset>& SceneTestAssetSlot() {
  static std::optional<TestSceneDataAsset> asset;
  return asset;
}

bool IsWebAddress(const std::string& text) { return text.starts_with("http://") || text.starts_with("https://"); }

}  // namespace

void FeatureTester::OnCreate() {
  const GameObject* go = test1GO.Get();
  const Engine::Component* component = test1Component.Get();
  Engine::Debug::LogFormat("FeatureTester: test1GO instance id={0}", go ? std::to_string(go->GetInstanceID()) : "none");
  Engine::Debug::LogFormat("FeatureTester: test1Component instance id={0}",
                           component ? std::to_string(component->GetInstanceID()) : "none");
  Engine::Debug::LogFormat("FeatureTester: test1Component.gameObject instance id={0}",
                           component ? std::to_string(component->gameObject()->GetInstanceID()) : "none");
}

ApiV5TestScript* DeveloperTools::CreateRootDocumentChecker(const std::string& address) {
  GameObject* root = CreateUIObject("ApiV5Test");
  // The object stays inactive while it is wired. ApiV5TestScript subscribes to startButton in its
  // creation step, so the references must be set before the activation below.
  root->SetActive(false);
  auto* input = CreateUIObject("ApiInput", root->transform())->AddComponent<Engine::UI::Text>();
  input->text = address;
  GameObject* start = CreateUIObject("Start", root->transform());
  auto* startReaction = start->AddComponent<RayInputReaction>();
  auto* response = CreateUIObject("Response", root->transform())->AddComponent<Engine::UI::Text>();
  auto* findings = CreateUIObject("Findings", root->transform())->AddComponent<Engine::UI::Text>();
  auto* checker = root->AddComponent<ApiV5TestScript>();
  checker->apiInput = input;
  checker->startButton = startReaction;
  checker->apiResponseOutput = response;
  checker->apiDeserializeOutput = findings;
  root->SetActive(true);
  return checker;
}

// Does for a text at hand what StartTest does for an address: clears both models, then reports
// through the error or the answer method. onTestFinished is raised either way.
void DeveloperTools::CheckRootDocumentText(ApiV5TestScript& checker, const std::string& text) {
  checker.apiRootModel.reset();
  checker.convertedRootModel.reset();
  RootDocumentError error;
  const auto result = RootDocumentConverter::ConvertText(text, MediaQualityType::res4k, &error);
  if (!result) {
    checker.OutputInternetError(RootDocumentError::ERROR_ID, "", error.TechnicalMessage(), "");
    return;
  }
  checker.CommunicationResponse(text, result->root, result->data);
}

// Returns 0 when the document passed, 1 when there are findings, and 2 when the file could not be
// read, no answer came or no model was stored.
int DeveloperTools::RunRootDocumentCheck(const std::string& addressOrFile, std::FILE* out) {
  ApiV5TestScript* checker = CreateRootDocumentChecker(addressOrFile);
  const Engine::Ref<ApiV5TestScript> ref(checker);
  bool finished = false;
  checker->onTestFinished.Subscribe([&finished] {
    finished = true;
    Engine::Application::Quit();
  });
  if (IsWebAddress(addressOrFile)) {
    checker->StartTest();
    // The request may end before StartTest returns; the loop is then not entered. Otherwise it
    // runs until the handler quits it or 90 seconds have passed.
    if (!finished) Engine::Loop::Run({.maxSeconds = 90});
  } else {
    const std::string text = ZemkoLib::FileManager::LoadFileText(addressOrFile);
    if (text.empty()) {
      std::fprintf(out, "cannot read %s\n", addressOrFile.c_str());
      return 2;
    }
    CheckRootDocumentText(*checker, text);
  }
  // Looked up again through the Ref, since the checker may have gone while the loop ran.
  ApiV5TestScript* done = ref.Get();
  if (!finished || !done) {
    std::fprintf(out, "no answer from %s\n", addressOrFile.c_str());
    return 2;
  }
  const std::string findings = done->findings();
  std::fputs(findings.c_str(), out);
  // No model means that the fetch or the conversion failed. The text printed above is then the
  // error message, not a list of findings.
  if (!done->apiRootModel) return 2;
  // The praise must stand at the very start of the text to count as a pass.
  return findings.find(ApiV5TestScript::LOOKS_GOOD) == 0 ? 0 : 1;
}

const std::optional<TestSceneDataAsset>& DeveloperTools::sceneTestAsset() { return SceneTestAssetSlot(); }

void DeveloperTools::SetSceneTestAsset(std::optional<TestSceneDataAsset> asset) { SceneTestAssetSlot() = std::move(asset); }

// The scene data manager is replaced before the asset is tested, so a false result still leaves
// the new one in place.
bool DeveloperTools::StartSceneTest(const TestSceneDataAsset& asset) {
  DataContainer& data = DataContainer::instance();
  data.InitSceneDataManager(SceneDataManagerTest::CreateInstance("SceneTest"));
  if (!asset.InitTestProcess()) return false;
  if (!asset.GetSceneDataModel()) return false;
  const std::string engineScene = NavigationManager::EngineSceneFor(asset.mainSourceData.CreateMediaSourceData());
  if (engineScene.empty()) {
    Engine::Debug::LogError("DeveloperTools.StartSceneTest(): no media scene shows the main medium's type");
    return false;
  }
  // Stored only after all tests have passed, and before the scene is loaded, so that the opened
  // scene can already read it.
  SetSceneTestAsset(asset);
  Engine::Debug::LogFormat("DeveloperTools.StartSceneTest(): opening {0} in {1}", asset.sceneDataPath, engineScene);
  Engine::SceneManager::LoadScene(engineScene);
  return true;
}

}  // namespace Orvanta
