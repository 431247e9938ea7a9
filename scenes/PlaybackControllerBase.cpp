/*
 * Holds the state and command handling common to the players: scene commands and application focus
 * changes end in the virtual Play, Pause and SeekTo of the derived player. shouldPlaying decides
 * which way a toggle goes and whether playback resumes after a focus loss. OnCreate registers the
 * handlers and OnDestroy removes them, so an override of either must call the base version.
 */
#include "scenes/PlaybackControllerBase.hpp"

#include "appstate/AppManager.hpp"
#include "engine/Log.hpp"

namespace Orvanta {

void PlaybackControllerBase::OnCreate() {
  isLoop = false;
  isDataReady = false;
  hasError = false;
  previousFocus = true;
  totalDuration = 0;
  if (registerAppCommand) RegisterAppCommands();
}

void PlaybackControllerBase::OnDestroy() {
  if (registerAppCommand) UnregisterAppCommands();
}

void PlaybackControllerBase::RegisterAppCommands() {
  Engine::Ref<PlaybackControllerBase> self(this);
  focusToken_ = AppManager::onAppFocusEvent.SubscribeFor(self, [](PlaybackControllerBase* p, bool focused) {
    p->VideoFocusChanged(focused);
  });
  auto add = [&](CommandType type, void (*run)(PlaybackControllerBase*)) {
    // The handler holds a reference and checks it on each call, so a command that arrives after
    // the player is gone does nothing.
    commandTokens_.emplace_back(type, CommandExecuter::AddCommand(type, [self, run](const auto&) {
                                  if (auto* p = self.Get()) run(p);
                                }));
  };
  add(CommandType::playPause, [](PlaybackControllerBase* p) { p->SwitchPlayPause(); });
  add(CommandType::play, [](PlaybackControllerBase* p) { p->Play(-1); });
  add(CommandType::pause, [](PlaybackControllerBase* p) { p->Pause(); });
  add(CommandType::playContinue, [](PlaybackControllerBase* p) {
    // At the end the command is ignored, because Play(-1) on a finished clip can start it again
    // from 0, as PluginPlayerController does.
    if (!p->isEnd()) p->Play(-1);
  });
}

void PlaybackControllerBase::UnregisterAppCommands() {
  AppManager::onAppFocusEvent.Unsubscribe(focusToken_);
  focusToken_ = 0;
  for (auto& [type, token] : commandTokens_) CommandExecuter::RemoveCommand(type, token);
  commandTokens_.clear();
}

// Only stores the request; a derived Load calls this first and then opens the medium.
void PlaybackControllerBase::Load(const std::string& url, bool autoPlay, bool loop) {
  isAutoPlay = autoPlay;
  uri = url;
  isLoop = loop;
}

void PlaybackControllerBase::PlayerEnd() {
  OnEnd();
  if (isLoop) Play(-1);
}

void PlaybackControllerBase::SwitchPlayPause() {
  if (shouldPlaying)
    Pause();
  else
    Play(-1);
}

void PlaybackControllerBase::VideoFocusChanged(bool isFocused) {
  // A repeated notice must not pass: a second loss would find shouldPlaying already cleared by
  // Pause and overwrite wasVideoPlaying with false.
  if (isFocused == previousFocus) return;
  if (!isFocused) {
    wasVideoPosition = static_cast<float>(currentTime());
    // Read before Pause, which clears the intent.
    wasVideoPlaying = shouldPlaying;
    if (shouldPlaying) Pause();
  } else {
    // The seek comes first and Play(-1) names no new position, so a clip interrupted at 12500 ms
    // resumes there. A clip that was paused is only repositioned.
    SeekTo(static_cast<int>(wasVideoPosition));
    if (wasVideoPlaying) Play(-1);
  }
  previousFocus = isFocused;
  Engine::Debug::Log(Engine::Format("PlaybackControllerBase.VideoFocusChanged(): Call, isFocused={0} wasVideoPlaying={1}",
                                    isFocused, wasVideoPlaying));
}

}  // namespace Orvanta
