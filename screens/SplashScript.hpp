#pragma once
// The splash of the first engine scene: waits for the start test, on the first splash of the
// process 2.5 s more, marks the app as started and opens the project library (multi-project mode)
// or the prepare screen.
#include "engine/Object.hpp"
#include "engine/Task.hpp"

namespace Orvanta {

class AppStartTest;

class SplashScript : public Engine::Component {
 public:
  static constexpr float FIRST_SPLASH_WAIT_SECONDS = 2.5f;

  // The splash of this process has waited its 2.5 s.
  static inline bool waited = false;

  Engine::Ref<AppStartTest> appStartTest;
  Engine::Ref<Engine::GameObject> overlayCanvasGO;

  void StartTheApp();
  // Shows the screen overlay only where the XR system shows a flat screen.
  void InitialSetSplashCanvas();
  void PreLaunchCall();

  void OnCreate() override;
  void OnStart() override;

 private:
  Engine::Task SplashSequence();
  void SetOverlayShown(bool shown);
};

}  // namespace Orvanta
