#pragma once
// What the player tells its user on the console while it starts: the screens it passes, the
// prepare screen's stage and download progress (a bar on a terminal, plain lines otherwise), the
// dialogs it shows and the start scene it opened.
#include <cstdio>
#include <string>

#include "engine/Event.hpp"

namespace OrvantaPlayer {

class StartupProgress {
 public:
  explicit StartupProgress(std::FILE* out);
  ~StartupProgress();
  StartupProgress(const StartupProgress&) = delete;
  StartupProgress& operator=(const StartupProgress&) = delete;

 private:
  void OnSceneChanged(const std::string& sceneName);
  void OnFrame();
  void ShowPrepareStage();
  void ShowDialog();
  void AnswerDownloadQuestionFromTerminal();
  void ShowOpenedScene();
  void ShowProgress(const std::string& label, float fraction);
  void Line(const std::string& text);

  std::FILE* out_;
  bool terminal_;
  bool barShown_ = false;
  std::string stage_;
  int lastPercent_ = -1;
  int lastPercentStep_ = -1;
  std::string lastDialog_;
  bool questionPrompted_ = false;
  int openedSceneId_ = 0;
  bool startSceneOpened_ = false;
  Engine::EventToken sceneToken_ = 0;
  Engine::EventToken frameToken_ = 0;
};

}  // namespace OrvantaPlayer
