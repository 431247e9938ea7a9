/*
 * Reports start-up progress as text by watching engine state from outside. The constructor
 * subscribes to scene changes and to the event before each frame. The frame handler then polls the
 * prepare screen, the current dialog, the terminal's input and the opened scene, and prints only
 * when something differs from what the members remember. Finished messages go through Line, which
 * first ends a progress bar that is still being drawn, so text and bar do not mix. Everything
 * after the constructor happens inside engine callbacks, so the object has to exist before the
 * first scene is loaded.
 */
#include "StartupProgress.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>

#include <fmt/format.h>

#include "screens/CheckVideoCompatScript.hpp"
#include "screens/DownloadDialogScript.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/NavigationManager.hpp"
#include "screens/PrepareSceneScript.hpp"
#include "screens/PrepareStatusController.hpp"
#include "engine/Format.hpp"
#include "engine/Loop.hpp"
#include "engine/SceneManager.hpp"
#include "appstate/MediaSceneScriptBase.hpp"
#include "ui/UserHUDManager.hpp"

namespace OrvantaPlayer {

namespace {
// Width of the bar in characters between the brackets. ShowProgress splits it into filled and
// blank cells.
constexpr int kBarWidth = 30;
}

// Whether the output is a terminal is decided once here and picks between a redrawn bar and plain
// lines for the whole life of the object.
StartupProgress::StartupProgress(std::FILE* out) : out_(out), terminal_(::isatty(::fileno(out)) == 1) {
  // Both handlers capture this, so the object must stay at one address until the destructor has
  // removed them.
  sceneToken_ = Engine::SceneManager::activeSceneChanged().Subscribe(
      [this](const std::string&, const std::string& sceneName) { OnSceneChanged(sceneName); });
  frameToken_ = Engine::Loop::beforeFrame().Subscribe([this] { OnFrame(); });
}

StartupProgress::~StartupProgress() {
  Engine::SceneManager::activeSceneChanged().Unsubscribe(sceneToken_);
  Engine::Loop::beforeFrame().Unsubscribe(frameToken_);
  // A bar is drawn without a line end, so whatever is printed next would otherwise continue on its
  // line.
  if (barShown_) std::fputc('\n', out_);
}

void StartupProgress::OnSceneChanged(const std::string& sceneName) {
  using Orvanta::NavigationManager;
  if (sceneName == NavigationManager::SCENE_SPLASH) Line("Starting: splash screen and start checks");
  else if (sceneName == NavigationManager::SCENE_PREPARE) Line("Preparing the project");
  else if (sceneName == NavigationManager::SCENE_PROJECT_LIBRARY) Line("Project library");
  else Line("Opening media scene " + sceneName);
}

// Runs before each frame. The dialog is handled before the question, so text printed by ShowDialog
// stands above the hint that says which keys answer it.
void StartupProgress::OnFrame() {
  ShowPrepareStage();
  ShowDialog();
  AnswerDownloadQuestionFromTerminal();
  ShowOpenedScene();
}

// On a terminal the download-or-stream question can also be answered with a key: "d" and Enter
// downloads, "s" and Enter streams. Reading never waits.
void StartupProgress::AnswerDownloadQuestionFromTerminal() {
  if (::isatty(STDIN_FILENO) != 1) return;
  const Orvanta::UserHUDManager* hud = Orvanta::UserHUDManager::instance();
  const Orvanta::PersistantWorldHUDManager* dialogs = hud ? hud->persistWorldHUDManager.Get() : nullptr;
  auto* question = dialogs ? dynamic_cast<Orvanta::DownloadDialogScript*>(dialogs->currentDialog()) : nullptr;
  // Forgetting the prompt when no question is open lets the next question show its hint again.
  if (!question || question->closed()) {
    questionPrompted_ = false;
    return;
  }
  if (!questionPrompted_) {
    questionPrompted_ = true;
    Line(question->enableStream ? "Answer: type d (download) or s (stream) and Enter" : "Answer: type d (download) and Enter");
  }
  // A timeout of 0 makes poll return at once. Without this test the read below could block and
  // hold up the frame loop.
  pollfd in{STDIN_FILENO, POLLIN, 0};
  if (::poll(&in, 1, 0) != 1 || !(in.revents & POLLIN)) return;
  char buffer[64];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  for (ssize_t i = 0; i < n; ++i) {
    // The first character that is a valid answer decides, and the rest of the buffer is dropped.
    // Other characters are skipped, as is "s" while streaming is not on offer: "xd" downloads.
    const char c = buffer[i];
    if (c == 'd' || c == 'D') {
      question->Answer(true);
      return;
    }
    if ((c == 's' || c == 'S') && question->enableStream) {
      question->Answer(false);
      return;
    }
  }
}

// Derives one stage name from the screen's flags and prints it when it differs from the last one.
// The tests run in the order of the start-up, so the first unfinished step names the stage.
void StartupProgress::ShowPrepareStage() {
  const Orvanta::PrepareSceneScript* screen = Orvanta::PrepareSceneScript::current();
  if (!screen) return;
  const Orvanta::CheckVideoCompatScript* videoTest = screen->videoTestScript.Get();
  // Downloading means that the first screen is being cached and the question was answered with
  // something other than streaming.
  const bool downloading = screen->cachingFirstScreen && screen->dialogAnswered && !screen->dialogAnswerStreaming;
  std::string stage;
  if (videoTest && !videoTest->videoTestFinished) stage = "Checking which video quality this device plays";
  else if (!screen->dataLoaded) stage = "Loading the project data";
  else if (screen->cachingFirstScreen && !screen->dialogAnswered) stage = "Waiting for the answer to the download question";
  else if (downloading) stage = "Downloading";
  else if (stage_ == "Downloading") stage = "Download finished";
  else if (stage_ != "Download finished") stage = screen->dataLoadSuccess ? "Project data loaded" : "Going on with the content on the device";
  if (downloading) {
    const Orvanta::PrepareStatusController* controller = screen->prepareController.Get();
    const float fraction = controller ? controller->percentFloat : 0.f;
    const float megabytes = screen->totalFileSize;
    // Sizes below 1 MB are shown in kB, rounded to the nearest: 0.5 MB gives 512 kB.
    const std::string size = megabytes < 1.f ? fmt::format("{} kB", static_cast<int>(megabytes * 1024.f + 0.5f))
                                             : fmt::format("{:.1f} MB", megabytes);
    ShowProgress(fmt::format("Downloading {} ({})", screen->downloadAllMedia ? "every scene" : "the start scene", size),
                 fraction);
  }
  if (stage.empty() || stage == stage_) return;
  stage_ = stage;
  // While downloading, the progress output already tells the stage. An extra line here would break
  // the bar.
  if (!downloading) Line(stage);
}

// On a terminal the bar is redrawn when the whole percent changes or another line has ended the
// bar. Elsewhere a line appears only when the tens step changes, so 41 to 49 percent add nothing
// after 40.
void StartupProgress::ShowProgress(const std::string& label, float fraction) {
  fraction = std::clamp(fraction, 0.f, 1.f);
  const int percent = static_cast<int>(fraction * 100.f);
  if (barShown_ && percent == lastPercent_) return;
  lastPercent_ = percent;
  if (terminal_) {
    // The fraction is already clamped to 0 to 1, so filled lies between 0 and the width and the
    // blank count cannot go negative. A fraction of 0.5 gives 15 filled and 15 blank cells.
    const int filled = static_cast<int>(fraction * kBarWidth);
    // The carriage return moves back to the start of the line, so each drawing overwrites the
    // last. Without a line end the output may sit in the buffer, hence the flush.
    std::fprintf(out_, "\r%s [%s%s] %3d%%", label.c_str(), std::string(filled, '#').c_str(),
                 std::string(kBarWidth - filled, ' ').c_str(), percent);
    std::fflush(out_);
    barShown_ = true;
  } else if (percent / 10 != lastPercentStep_) {
    lastPercentStep_ = percent / 10;
    Line(Engine::Format("{0}: {1}%", label, percent));
  }
}

void StartupProgress::ShowDialog() {
  const Orvanta::UserHUDManager* hud = Orvanta::UserHUDManager::instance();
  const Orvanta::PersistantWorldHUDManager* dialogs = hud ? hud->persistWorldHUDManager.Get() : nullptr;
  const auto* dialog = dialogs ? dynamic_cast<const Orvanta::SimpleDialogMesh*>(dialogs->currentDialog()) : nullptr;
  // A closed or absent dialog counts as empty text. That clears the remembered text, so a later
  // dialog with the same words is printed again.
  const std::string text = dialog && !dialog->closed() ? dialog->GetText() : std::string();
  if (text == lastDialog_) return;
  lastDialog_ = text;
  if (!text.empty()) Line("Dialog: " + text);
}

void StartupProgress::ShowOpenedScene() {
  const Orvanta::MediaSceneScriptBase* scene = Orvanta::MediaSceneScriptBase::currentScene();
  // The id of the last reported scene keeps this from printing on every frame. Going to another
  // scene and back is reported again, because the id changed in between.
  if (!scene || !scene->isOpened() || !scene->usedScene() || scene->usedScene()->id == openedSceneId_) return;
  openedSceneId_ = scene->usedScene()->id;
  const Orvanta::DataContainer& data = Orvanta::DataContainer::instance();
  // Streaming is tested first, so the offline flag matters only for scenes that are not streamed.
  const std::string how = data.selectedSceneStreaming ? "streamed" : (data.offlineMode ? "from the cache, offline" : "from the cache");
  Line(Engine::Format("{0} scene {1} \"{2}\" in {3} ({4})", startSceneOpened_ ? "Opened" : "Opened start", openedSceneId_,
                      scene->usedScene()->name, Engine::SceneManager::activeSceneName(), how));
  startSceneOpened_ = true;
}

// Clearing barShown_ also makes the next ShowProgress draw the bar anew below this line, even at
// an unchanged percent.
void StartupProgress::Line(const std::string& text) {
  if (barShown_) {
    std::fputc('\n', out_);
    barShown_ = false;
  }
  std::fprintf(out_, "%s\n", text.c_str());
  std::fflush(out_);
}

}  // namespace OrvantaPlayer
