#pragma once
// The developer tools of the desktop player, outside the normal flow of the app:
// - the root-document checker (ApiV5TestScript) on an address or a local file,
// - the scene test mode: one media scene on a local scene file and local media, with the in-memory
//   test catalogue and without the application object,
// - the feature tester, a scratch component that logs object identities.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "appstate/TestSceneDataAsset.hpp"
#include "engine/Object.hpp"

namespace Orvanta {

class ApiV5TestScript;

class FeatureTester : public Engine::Component {
 public:
  Engine::Ref<Engine::GameObject> test1GO;
  Engine::Ref<Engine::Component> test1Component;  // an interactive button

  void OnCreate() override;
};

class DeveloperTools {
 public:
  static constexpr const char* SCENE_ROOT_CHECK = "DevRootDocumentCheck";

  // Builds the checker screen (its address field, raw answer and findings areas) under a new object.
  static ApiV5TestScript* CreateRootDocumentChecker(const std::string& address);
  // Checks a local root document file at once: its raw text and findings go to the checker.
  static void CheckRootDocumentText(ApiV5TestScript& checker, const std::string& text);
  // Checks a root document from an http(s) address or a local file, runs the frames a fetch needs,
  // and writes the findings to out. 0 when the document was read and nothing was found, 1 for
  // findings, 2 when it could not be read.
  static int RunRootDocumentCheck(const std::string& addressOrFile, std::FILE* out);

  // The scene test mode: the description the media scenes take their scene and medium from.
  static const std::optional<TestSceneDataAsset>& sceneTestAsset();
  static void SetSceneTestAsset(std::optional<TestSceneDataAsset> asset);
  // Installs the in-memory catalogue, prepares the test data and loads the engine scene that shows
  // the main medium. False, with a log line, when the description cannot be used.
  static bool StartSceneTest(const TestSceneDataAsset& asset);
};

}  // namespace Orvanta
