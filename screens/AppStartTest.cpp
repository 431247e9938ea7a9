/*
 * Reads the build setting, measures the free storage and then decides whether the app may start.
 * OnCreate loads the setting and resets the flags before OnStart launches the StartTest task,
 * whose result is appCanStart; it turns true only while errorCount is 0.
 */
#include "screens/AppStartTest.hpp"

#include "content/AppFeatureOption.hpp"
#include "appstate/AppManager.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/json/Json.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "ui/UserHUDManager.hpp"

namespace Orvanta {

void AppStartTest::OnCreate() {
  appCanStart = false;
  showWarning = false;
  warningAnswered = true;
  Engine::Json::ReadError error;
  if (!settingTextAsset) {
    Engine::Debug::LogError("AppStartTest.Awake(): settingTextAsset not exist, using an empty build setting.");
  } else if (!Engine::Json::Parse(*settingTextAsset, setting, &error)) {
    // A failed parse may leave the setting partly filled, so it is replaced by a fresh one and the
    // defaults apply as a whole.
    Engine::Debug::LogErrorFormat("AppStartTest.Awake(): settingTextAsset unreadable, using an empty build setting. Error={0}",
                                  error.ToString());
    setting = CompileSettingModel();
  }
  AppFeatureOption::DefaultBehaviourOptions::ENABLE_VOICE_RECOGNITION = setting.enableSpeechRecognition;
}

void AppStartTest::OnStart() { StartTask(StartTest()); }

Engine::Task AppStartTest::StartTest() {
  const int freeMB = AppManager::GetAvailableStorageSpaceMB();
  if (freeMB <= MINIMAL_STORAGE_MB) {
    ++errorCount;
    Engine::Debug::LogErrorFormat("AppStartTest.StartTest(): only {0} MB of free storage, more than {1} MB are needed. The app can't start.",
                                  freeMB, MINIMAL_STORAGE_MB);
    if (UserHUDManager* hud = UserHUDManager::instance()) {
      // Either answer quits, since the callback ignores its argument. Without a HUD no dialog
      // appears, but the counted error still keeps appCanStart false.
      hud->ShowSimpleDialog(ZemkoLib::LocalizeReader::GetString("Error_Storage_Minimal_NotEnough"), false,
                            [](bool) { Engine::Application::Quit(); }, "", "");
    }
  }
  while (!warningAnswered) co_await Engine::NextFrame();
  if (errorCount == 0) appCanStart = true;
}

}  // namespace Orvanta
