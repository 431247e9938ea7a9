/*
 * Drives the splash as one coroutine that OnStart launches and that ends by loading the next
 * scene. Its steps are spread over frames: the overlay is set first, the navigation manager is
 * called a frame later, and the scene change comes only after the start test and the delay. The
 * static flag "waited" outlives the component, so a later splash in the same process skips the
 * delay.
 */
#include "screens/SplashScript.hpp"

#include "screens/AppStartTest.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/NavigationManager.hpp"
#include "engine/SceneManager.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "xr/VRSystemManager.hpp"

namespace Orvanta {

void SplashScript::OnCreate() {
  // The first text asked for loads the localisation tables.
  ZemkoLib::LocalizeReader::GetString("Language_Name");
}

void SplashScript::OnStart() { StartTask(SplashSequence()); }

Engine::Task SplashScript::SplashSequence() {
  InitialSetSplashCanvas();
  co_await Engine::NextFrame();
  PreLaunchCall();
  // The reference is tested again after each wait, because the object can go away while the
  // coroutine is suspended.
  if (const Engine::Ref<AppStartTest> test = appStartTest; test) {
    co_await Engine::NextFrame();
    if (test && test->showWarning) {
      co_await Engine::WaitSeconds(1.f);
      SetOverlayShown(false);
    }
    const auto canStart = [test] { return test && test->appCanStart; };
    co_await Engine::WaitUntil(canStart);
  }
  co_await Engine::NextFrame();
  if (!waited) {
    co_await Engine::WaitSeconds(FIRST_SPLASH_WAIT_SECONDS);
    waited = true;
  }
  // Must precede StartTheApp, so the start is marked before another scene begins to load.
  DataContainer::instance().SetAppStart();
  co_await Engine::NextFrame();
  StartTheApp();
}

void SplashScript::StartTheApp() {
  if (DataContainer::instance().enableProjectLibrary()) {
    Engine::SceneManager::LoadScene(NavigationManager::SCENE_PROJECT_LIBRARY);
  } else {
    Engine::SceneManager::LoadSceneAsync(NavigationManager::SCENE_PREPARE);
  }
}

void SplashScript::InitialSetSplashCanvas() {
  // Systems without a case keep the overlay. GoogleVR keeps it only with a Cardboard device, while
  // Oculus, OpenVR and PicoVR hide it.
  bool shown = true;
  switch (VRSystemManager::xrSystem()) {
    case XRSystemType::GoogleVR: shown = VRSystemManager::xrHeadDevice() == XRHeadDeviceType::Cardboard; break;
    case XRSystemType::Oculus:
    case XRSystemType::OpenVR:
    case XRSystemType::PicoVR: shown = false; break;
    default: break;
  }
  SetOverlayShown(shown);
}

void SplashScript::SetOverlayShown(bool shown) {
  if (Engine::GameObject* overlay = overlayCanvasGO.Get()) overlay->SetActive(shown);
}

void SplashScript::PreLaunchCall() { NavigationManager::CallForInstance(); }

}  // namespace Orvanta
