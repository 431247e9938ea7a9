/*
 * Runs a video scene from loading through playback to closing, with helpers that carry the
 * player's picture to the mesh and its sound to an audio source. OnCreate supplies a player and
 * these helpers; LoadSceneMedia then issues the load and starts two tasks, one waiting for the
 * player and one preparing the spatial track. They and IsLoadFinished share loadIssued_,
 * openTimedOut_ and the player's error flag, so a failed load also counts as finished.
 * LoadSceneFinish_Extra then either starts playback and sizes the mesh or shuts the mesh down. The
 * stereo variant adds the frame layout after the normal load.
 */
#include "scenes/VideoSceneScripts.hpp"

#include <algorithm>
#include <cctype>

#include "appstate/DataContainer.hpp"
#include "appstate/SceneDataManagerBase.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "scenes/PluginPlayerController.hpp"
#include "scenes/PluginStereoMaterialSetter.hpp"

namespace Orvanta {

using Engine::Debug;

namespace {
// Streams come from server data: only http and https addresses are opened from there.
bool IsNetworkAddress(const std::string& url) {
  std::string head = url.substr(0, 8);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}
}  // namespace

// ---- frame and sound of the player ----

void PlayerMeshApplier::OnLateFrame() {
  auto* p = player.Get();
  auto* r = targetRenderer.Get();
  // The renderer is assigned in LoadMediaMesh, so until then, and until the player has a Y plane,
  // the material is left as it is.
  if (!p || !r || !r->sharedMaterial || !p->planes().y) return;
  r->sharedMaterial->shader = "Unlit/VideoYUV";
  p->planes().ApplyTo(*r->sharedMaterial);
}

Engine::AudioSource* PlayerAudioOutput::Source() {
  // Cached after the first call; a source already on the object is reused, and its settings are
  // changed to plain 2D sound.
  if (auto* s = source_.Get()) return s;
  auto* s = GetComponent<Engine::AudioSource>();
  if (!s) s = gameObject()->AddComponent<Engine::AudioSource>();
  s->playOnAwake = false;
  s->spatialBlend = 0.f;
  source_ = s;
  return s;
}

void PlayerAudioOutput::OnFrame() {
  auto* p = player.Get();
  if (!p) return;
  Engine::AudioStreamPtr stream = p->audioStream();
  if (!stream) return;
  Follow(*Source(), stream, p->isPlaying());
}

// Brings the source in line with the player by comparing the two on each frame, and acts only
// where they differ. A paused source is resumed and not started anew, so the sound goes on from
// where it stopped.
void PlayerAudioOutput::Follow(Engine::AudioSource& s, const Engine::AudioStreamPtr& stream, bool playing) {
  if (s.stream() != stream) s.SetStream(stream);
  if (playing && !s.isPlaying()) {
    if (s.isPaused())
      s.UnPause();
    else
      s.Play();
  } else if (!playing && s.isPlaying()) {
    s.Pause();
  }
}

void PlayerAudioOutput::OnDestroy() {
  if (auto* s = source_.Get()) s->Stop();
}

// ---- video scene ----

PlaybackControllerBase* VideoSceneScriptBase::GetCurrentPlayer() {
  // The cast gives null both when no scene is current and when the current one is not a video
  // scene.
  auto* scene = dynamic_cast<VideoSceneScriptBase*>(currentScene());
  return scene ? scene->player.Get() : nullptr;
}

void VideoSceneScriptBase::OnCreate() {
  MediaSceneScript::OnCreate();
  // The video scenes' templates carry the plug-in back-end unless another player was given.
  if (!player) {
    PlaybackControllerBase* existing = GetComponent<PlaybackControllerBase>();
    player = existing ? existing : gameObject()->AddComponent<PluginPlayerController>();
  }
  if (!meshApplier) {
    auto* applier = gameObject()->AddComponent<PlayerMeshApplier>();
    applier->player = player;
    meshApplier = applier;
  }
  if (!GetComponent<PlayerAudioOutput>()) gameObject()->AddComponent<PlayerAudioOutput>()->player = player;
  Engine::Ref<VideoSceneScriptBase> self(this);
  // The token is kept so that OnDestroy can unsubscribe from a player that may outlive this
  // script.
  if (auto* p = player.Get())
    endToken_ = p->onEndEvent.SubscribeFor(self, [](VideoSceneScriptBase* s) { s->VideoPlaysToEnd(); });
}

void VideoSceneScriptBase::OnDestroy() {
  if (auto* p = player.Get()) p->onEndEvent.Unsubscribe(endToken_);
  MediaSceneScript::OnDestroy();
}

// Gives the local path, or the address of a streamed medium. A streamed address that is not http
// or https yields an empty string, which RefreshMediaInfo reports as error 521.
std::string VideoSceneScriptBase::videoPath() const {
  if (!isMediaStreaming()) return mediaFileLocalPath;
  if (mediaFileUrl.url.empty() || IsNetworkAddress(mediaFileUrl.url)) return mediaFileUrl.url;
  Debug::LogError("VideoSceneScriptBase: a streamed medium must be an http or https address, url=" + mediaFileUrl.url);
  return {};
}

// A load that was never issued counts as failed. Without this, a scene that has no media would
// keep IsLoadFinished waiting for a player that never becomes ready.
bool VideoSceneScriptBase::playerFailed() const {
  auto* p = player.Get();
  return !p || p->hasError || openTimedOut_ || !loadIssued_;
}

void VideoSceneScriptBase::RefreshMediaInfo() {
  MediaSceneScript::RefreshMediaInfo();
  // In a single-scene debug run with test data, the values set by CreateTestEnvironment are kept
  // instead of the app's selection.
  if (!singleSceneDebug || !sceneTestData) {
    const DataContainer& data = DataContainer::instance();
    startPos = data.selectedSceneStartPosition;
    autoPlay = data.selectedSceneAutoPlay;
  }
  const std::string path = videoPath();
  if (usedScene_)
    Debug::LogFormat("VideoSceneScriptBase RefreshMediaInfo, video={0}\r\nSeekPos={1} loop={2} autoPlay={3}", path, startPos,
                     usedScene_->loop, autoPlay);
  else
    Debug::LogError("VideoSceneScriptBase usedmedia is null?! Nothing will be loaded");
  if (path.empty() && ErrorCallback)
    ErrorCallback(521, ZemkoLib::LocalizeReader::GetString("Error_Video_NotPlayable"),
                  Engine::Format("VideoSceneScriptBase media file format wrong! sceneid={0} path={1} \r\n url={2}",
                                 usedScene_ ? usedScene_->id : -1, path, mediaFileUrl.ToString()),
                  "");
}

void VideoSceneScriptBase::CreateTestEnvironment() {
  if (!sceneTestData) return;
  MediaSceneScript::CreateTestEnvironment();
  startPos = sceneTestData->startPosMS;
  autoPlay = sceneTestData->autoPlay;
}

void VideoSceneScriptBase::LoadMediaMesh() {
  MediaSceneScript::LoadMediaMesh();
  // Comes after the base call, which loads the mesh, so that its main renderer can be handed to
  // the frame applier.
  if (auto* mesh = meshController.Get(); mesh && meshApplier) meshApplier->targetRenderer = mesh->GetMainRenderer();
  viewAngle = ReadViewAngle();
}

void VideoSceneScriptBase::LoadSceneMedia() {
  PlaybackControllerBase* p = player.Get();
  if (usedScene_ && p) {
    // Set before the tasks start, because their wait conditions treat a load not yet issued as a
    // failure and would end at once.
    loadIssued_ = true;
    p->Load(videoPath(), false, usedScene_->loop);
    p->SetAudioVolume(usedScene_->audioVolume);
    // The task's parameter shares ownership of the loading scope, so the scope lives at least as
    // long as the task and not just for this call.
    StartTask(LoadMainMedia_Async(std::make_shared<LoadingScope>(this)));
  }
  StartTask(CreateSpatialAudioObject());
}

Engine::Task VideoSceneScriptBase::LoadMainMedia_Async(std::shared_ptr<LoadingScope> loading) {
  co_await Engine::NextFrame();
  co_await Engine::NextFrame();
  // Taken once, in real time, and shared by both waits below: the seek gets what is left of the
  // timeout, not a new one.
  const double deadline = Engine::Time::realtimeSinceStartup() + openTimeoutSeconds;
  // True when the wait should end: the player is gone, failed, ready or out of time. The timeout
  // is recorded in openTimedOut_, which playerFailed and the spatial audio task read as well.
  auto readyOrFailed = [this, deadline] {
    auto* p = player.Get();
    if (!p || p->hasError || p->isPlayReady()) return true;
    if (Engine::Time::realtimeSinceStartup() >= deadline) {
      openTimedOut_ = true;
      Debug::LogError("VideoSceneScriptBase: the player was neither ready nor failed in time");
      return true;
    }
    return false;
  };
  co_await Engine::WaitUntil(readyOrFailed);
  if (playerFailed()) {
    co_await Engine::NextFrame();
  } else {
    // Positions up to 5 ms are treated as the beginning and need no seek. The second wait covers a
    // player that is not ready again while it seeks.
    if (startPos > 5) player->SeekTo(startPos);
    co_await Engine::WaitUntil(readyOrFailed);
    co_await Engine::NextFrame();
  }
  // Tested again, since the wait after the seek can also end in an error or a timeout. The timeout
  // text is used only when the player left no message of its own.
  if (playerFailed() && ErrorCallback) {
    auto* p = player.Get();
    std::string error = p ? p->errorMessage : std::string();
    if (openTimedOut_ && error.empty()) error = "the player was neither ready nor failed in time";
    ErrorCallback(522, MediaErrorUserMessage(mediaFileUrl, "Error_Video_NotPlayable"),
                  "VideoSceneScriptBase Error on player! sceneid=" + std::to_string(usedScene_ ? usedScene_->id : -1) +
                      " media file path=" + videoPath() + "\r\n error=" + error,
                  "");
  }
  co_await Engine::NextFrame();
}

void VideoSceneScriptBase::RefreshCurrentMedia() {
  if (autoPlay)
    if (auto* p = player.Get()) p->Play(startPos);
}

void VideoSceneScriptBase::LoadMediaInteraction_InitManager() {
  if (auto* manager = mediaInteractiveManager.Get())
    manager->InitProcessor(MediaInteractionManagerBase::ProcessorType::simpleTimer, player.Get());
}

bool VideoSceneScriptBase::IsLoadFinished() const {
  auto* p = player.Get();
  // Failure ends the loading too, so the scene can go on to LoadSceneFinish_Extra, where the
  // failed case is handled.
  return MediaSceneScript::IsLoadFinished() && (playerFailed() || (p && p->isPlayReady()));
}

namespace {
// Once the player shows a frame, the mesh gets its size and the view angle.
Engine::Task FeedMeshParameters(Engine::Ref<VideoSceneScriptBase> scene) {
  // Holds a Ref and not a pointer, as the scene may be destroyed during a wait. The wait also ends
  // when the scene is gone or is no longer meant to be open, so the task does not linger.
  const auto playingOrGone = [scene] {
    auto* s = scene.Get();
    return !s || !s->targetOpen() || (s->player.Get() && s->player->isPlaying());
  };
  co_await Engine::WaitUntil(playingOrGone);
  co_await Engine::NextFrame();
  while (auto* s = scene.Get()) {
    auto* p = s->player.Get();
    if (!p || !s->targetOpen()) co_return;
    // Playing does not yet mean a frame exists, so the loop retries once per frame until the
    // texture has a width. The mesh then gets its size, for example 3840 by 1920, a single time.
    if (p->GetCurrentTexture() && p->textureWidth() > 0) {
      if (auto* mesh = s->meshController.Get())
        mesh->SetMediaMeshParameter({static_cast<float>(p->textureWidth()), static_cast<float>(p->textureHeight())},
                                    s->viewAngle);
      co_return;
    }
    co_await Engine::NextFrame();
  }
}
}  // namespace

Engine::Task VideoSceneScriptBase::LoadSceneFinish_Extra() {
  if (playerFailed()) {
    // Nothing can be shown, so the mesh is closed and the interaction elements are removed;
    // playback is not attempted.
    if (auto* mesh = meshController.Get()) mesh->SetMediaOpen(false);
    if (auto* manager = mediaInteractiveManager.Get()) manager->ClearMIElements();
    co_return;
  }
  Debug::LogFormat("VideoSceneScriptBase.LoadSceneFinish_Extra(): Ready to play video! sceneid={0} duration={1}\r\n filepath={2}",
                   usedScene_ ? usedScene_->id : -1, player->totalDuration, videoPath());
  // A negative position plays on from where the player is, which keeps the seek to startPos made
  // during loading.
  if (autoPlay) player->Play(-1);
  co_await Engine::NextFrame();
  if (!autoPlay) {
    // Without autoplay the scene counts as opened now, so navigation works before the user
    // presses play; the mesh parameters follow once playback has started.
    StartTask(FeedMeshParameters(Engine::Ref<VideoSceneScriptBase>(this)));
    co_return;
  }
  co_await FeedMeshParameters(Engine::Ref<VideoSceneScriptBase>(this));
}

void VideoSceneScriptBase::CloseCurrentScene(bool immediate) {
  // Silenced before the base class closes the scene, so no sound runs on while it does. The
  // spatial track has an audio source of its own and is turned down separately.
  if (auto* p = player.Get()) {
    p->SetAudioVolume(0);
    p->SetMute(true);
  }
  if (auto* f = spatialAudioFollower.Get()) f->SetVolume(0);
  MediaSceneScript::CloseCurrentScene(immediate);
}

Engine::Task VideoSceneScriptBase::CreateSpatialAudioObject() {
  auto readyOrFailed = [this] {
    auto* p = player.Get();
    return !p || p->hasError || openTimedOut_ || !loadIssued_ || p->isPlayReady();
  };
  PlaybackControllerBase* p = player.Get();
  if (!p) co_return;
  // No separate track is used without a scene, with source id 0 or when streaming. The player then
  // keeps its own sound, and a follower from an earlier load is switched off but kept for reuse.
  if (!usedScene_ || usedScene_->mediaAudioSourceId == 0 || isMediaStreaming()) {
    p->SetMute(false);
    if (auto* f = spatialAudioFollower.Get()) f->gameObject()->SetActive(false);
    co_await Engine::NextFrame();
    co_await Engine::WaitUntil(readyOrFailed);
    co_return;
  }
  // Muted so that the video's own sound is not heard on top of the spatial track.
  p->SetMute(true);
  SpatialAudioFollowController* follower = spatialAudioFollower.Get();
  if (!follower) {
    follower = Engine::GameObject::Create("SpatialAudioFollower")->AddComponent<SpatialAudioFollowController>();
    spatialAudioFollower = follower;
  } else {
    follower->gameObject()->SetActive(true);
  }
  // Without a catalogue the path stays empty; the result of opening it decides below whether the
  // mute is lifted.
  const auto& catalogue = DataContainer::instance().sceneDataManager();
  std::string path = catalogue ? catalogue->GetMediaSourceMainFilePath(usedScene_->mediaAudioSourceId, MediaQualityType::raw, false)
                               : std::string();
  follower->Initialize(path, p);
  // Without its spatial track the video keeps its own sound.
  if (!follower->opened) p->SetMute(false);
  co_await Engine::NextFrame();
  co_await Engine::WaitUntil(readyOrFailed);
}

// ---- stereo ----

void StereoVideoSceneScript::LoadMediaMesh() { VideoSceneScriptBase::LoadMediaMesh(); }

void StereoVideoSceneScript::LoadSceneMedia() {
  // Issues the load first; the stereo layout is then given to both the player and the material
  // setter. Top-bottom is the fallback when no media source is set.
  VideoSceneScriptBase::LoadSceneMedia();
  MediaStereoType type = MediaStereoType::topBottom;
  if (usedMediaSource)
    type = usedMediaSource->stereoType;
  else
    Debug::LogError("StereoVideoSceneScript.InitStereoScene(): usedMedia is null, it's not set???");
  if (auto* p = player.Get()) p->SetStereoContent(true, type);
  auto* setter = GetComponent<PluginStereoMaterialSetter>();
  if (!setter) setter = gameObject()->AddComponent<PluginStereoMaterialSetter>();
  // The renderer is passed on before SetupStereo is called, and it exists only once LoadMediaMesh
  // has created the mesh.
  if (auto* mesh = meshController.Get()) setter->SetMeshRenderer(mesh->GetMainRenderer());
  setter->SetupStereo(type);
}

}  // namespace Orvanta
