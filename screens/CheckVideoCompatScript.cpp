/*
 * Decides the highest video quality for this device and stores it in the user settings. OnStart
 * takes a stored or preset quality if there is one, and otherwise launches TestVideoCompat, which
 * plays the clips one by one through PlayClip. Player events and the log watcher report failures
 * through the shared videoPlayErrorMark, which PlayClip polls. OnFrame limits the total time, and
 * both the normal end and the timeout go through FinishTest. A testStartTime_ of zero or more
 * marks a running test.
 */
#include "screens/CheckVideoCompatScript.hpp"

#include <fmt/format.h>

#include "content/EnumName.hpp"
#include "appstate/AppManager.hpp"
#include "appstate/DataContainer.hpp"
#include "engine/Application.hpp"
#include "engine/DateTime.hpp"
#include "engine/Time.hpp"
#include "foundation/util/PlatformSpec.hpp"
#include "xr/VRSystemManager.hpp"

namespace Orvanta {

namespace {

constexpr int kSmallScreenLimit = 1299;

// The local clock time as "HH.mm.ss.fff".
std::string ClockTime() {
  const Engine::DateTime now = Engine::DateTime::Now();
  return fmt::format("{:02}.{:02}.{:02}.{:03}", now.Hour(), now.Minute(), now.Second(), now.Millisecond());
}

// A smaller enum value stands for a higher quality, hence the reversed comparison.
bool IsHigherThan(MediaQualityType quality, MediaQualityType reference) {
  return static_cast<int>(quality) < static_cast<int>(reference);
}

// Dereferences the user settings without a test, so they must exist before this component starts.
UserSettingData& UserSettings() { return *DataContainer::instance().userSettingData; }

}  // namespace

void CheckVideoCompatScript::OnCreate() {
  errorCode_ = 0;
  videoTestFinished = false;
  videoTestSuccess = false;
  videoPlayErrorMark = false;
  // The map keeps insertion order, so this list decides the order of the test, best quality first.
  // Clips are matched by position: with two clips given, Full HD and HD are filed with a null
  // clip.
  constexpr MediaQualityType order[] = {MediaQualityType::res4k, MediaQualityType::res3k, MediaQualityType::resFullHD,
                                        MediaQualityType::resHD};
  testVideoFileDict_.clear();
  for (std::size_t i = 0; i < std::size(order); ++i)
    testVideoFileDict_.insert_or_assign(order[i], i < testClips.size() ? testClips[i] : nullptr);
  // The device's texture limit is the largest picture its player shows.
  Engine::VideoPlayer::SetMaxVideoSize(Engine::Application::profile().maxTextureSize);
  if (Engine::VideoPlayer* videoPlayer = player.Get()) {
    playerErrorToken_ = videoPlayer->errorReceived.Subscribe([this](const std::string& message) { OnPlayerError(message); });
    frameDroppedToken_ = videoPlayer->frameDropped.Subscribe([this] { OnFrameDropped(); });
  }
}

// In the settings raw means that nothing has been decided yet. forceTestCompat writes it back
// first, so the test runs even on a device with a stored result.
void CheckVideoCompatScript::OnStart() {
  if (forceTestCompat) SetMaxVideoType(MediaQualityType::raw);
  if (UserSettings().maxVideoType() == MediaQualityType::raw) {
    Engine::Debug::Log("UserSettingData.data.maxVideoType is not set. Try to decide media source type.");
    const MediaQualityType decided = forceTestCompat ? MediaQualityType::raw : PreDecideCap();
    Engine::Debug::LogFormat("CheckVideoCompatScript detectFreeType= {0}", EnumName(decided));
    if (decided == MediaQualityType::raw) {
      // Set before the task starts, because OnFrame and OnDestroy read it as the sign of a running
      // test. The return leaves videoTestFinished false until FinishTest.
      testStartTime_ = Engine::Time::unscaledTimeAsDouble();
      testTask_ = StartTask(TestVideoCompat());
      return;
    }
    SetMaxVideoType(decided);
  }
  videoTestFinished = true;
  videoTestSuccess = true;
}

void CheckVideoCompatScript::OnFrame() {
  if (testStartTime_ < 0 || Engine::Time::unscaledTimeAsDouble() - testStartTime_ <= TEST_TIMEOUT_SECONDS) return;
  Engine::Debug::LogErrorFormat("CheckVideoCompatScript test did not end within {0} s, the test counts as failed.",
                                TEST_TIMEOUT_SECONDS);
  // The task is stopped before FinishTest runs, or it would go on to the next clip and finish the
  // test a second time.
  testTask_.Stop();
  if (Engine::VideoPlayer* videoPlayer = player.Get()) videoPlayer->Stop();
  FinishTest();
}

void CheckVideoCompatScript::OnDestroy() {
  // The player may go first, together with its events.
  if (Engine::VideoPlayer* videoPlayer = player.Get()) {
    videoPlayer->errorReceived.Unsubscribe(playerErrorToken_);
    videoPlayer->frameDropped.Unsubscribe(frameDroppedToken_);
  }
  StopLogWatcher();
  // Needed only when the component goes in the middle of a test; FinishTest has already released
  // the sleep lock otherwise.
  if (testStartTime_ >= 0) AppManager::SetPreventSleep(false, SLEEP_KEY);
}

// The first match wins: the device override, then the editor setting, then the high-quality
// headset. raw means that no rule applies and the clips must decide.
MediaQualityType CheckVideoCompatScript::PreDecideCap() const {
  if (debugDeviceQuality) return forceDeviceQualityType;
  if (ZemkoLib::PlatformSpec::IsEditor() && forceEditorQuality) return forceEditorQualityType;
  if (VRSystemManager::isHighQuality()) return MediaQualityType::res4k;
  return MediaQualityType::raw;
}

// Only iPhonePlayer is limited, by memory: up to 600 MB gives Full HD, 601 to 1200 MB gives 3K,
// more gives no limit. With 1024 MB the 4K clip is skipped and the 3K clip is the first one tried.
MediaQualityType CheckVideoCompatScript::GetMaxAvailableQuality() {
  if (Engine::Application::platform() != Engine::RuntimePlatform::IPhonePlayer) return MediaQualityType::raw;
  const int memoryMB = Engine::Application::profile().systemMemoryMB;
  if (memoryMB <= 600) return MediaQualityType::resFullHD;
  if (memoryMB <= 1200) return MediaQualityType::res3k;
  return MediaQualityType::raw;
}

// Both sides must be within the limit. On a 1280 by 720 mobile screen a result of res4k becomes
// resFullHD, while resHD stays because it is not higher; at 1920 by 1080 nothing is capped.
MediaQualityType CheckVideoCompatScript::PostDecideCap(MediaQualityType decideResult) {
  const Engine::DeviceProfile& device = Engine::Application::profile();
  if (ZemkoLib::PlatformSpec::IsMobilePlatform() && device.screenWidth <= kSmallScreenLimit &&
      device.screenHeight <= kSmallScreenLimit && IsHigherThan(decideResult, MediaQualityType::resFullHD)) {
    Engine::Debug::Log("CheckVideoCompatScript.PostDecideCap() Screen Resolution is around 720p, max video cap will set to 1080p.");
    return MediaQualityType::resFullHD;
  }
  return decideResult;
}

void CheckVideoCompatScript::SetMaxVideoType(MediaQualityType sourceType) {
  UserSettingData& settings = UserSettings();
  settings.SetMaxVideoType(sourceType);
  // Compares with the value just stored, so the maximum has to be written first. The streaming
  // quality is only ever lowered here.
  if (IsHigherThan(settings.streamingQuality(), settings.maxVideoType())) settings.SetStreamingQuality(settings.maxVideoType());
}

void CheckVideoCompatScript::SetVideoQuality(MediaQualityType result) {
  Engine::Debug::LogFormat("CheckVideoCompatScript.VideoTestSuccess() {0} compatibility test Finished, time={1}",
                           EnumName(result), ClockTime());
  const MediaQualityType finalResult = PostDecideCap(result);
  Engine::Debug::LogFormat("CheckVideoCompatScript.VideoTestSuccess() Final Result: {0}, will use this.", EnumName(finalResult));
  SetMaxVideoType(finalResult);
  if (Engine::VideoPlayer* videoPlayer = player.Get()) videoPlayer->clip = nullptr;
}

Engine::Task CheckVideoCompatScript::TestVideoCompat() {
  AppManager::SetPreventSleep(true, SLEEP_KEY);
  co_await Engine::WaitSeconds(0.5f);
  Engine::Debug::LogFormat("CheckVideoCompatScript Test video compability starts! time={0}", ClockTime());
  // Subscribed before the first clip, so that an "unsupported" line logged while a clip is being
  // prepared counts too.
  logWatcherToken_ = Engine::Debug::logMessageReceived().Subscribe(
      [this](const std::string& text, const std::string&, Engine::LogType type) { OnAppLog(text, type); });

  for (const auto& [quality, clip] : testVideoFileDict_) {
    Engine::Debug::LogFormat("CheckVideoCompatScript Check {0} compatibility, time={1}", EnumName(quality), ClockTime());
    if (IsHigherThan(quality, GetMaxAvailableQuality())) {
      Engine::Debug::LogError("CheckVideoCompatScript video max GetMaxAvailableQuality doesn't meet. Continue to next.");
      continue;
    }
    if (!clip) Engine::Debug::LogError("CheckVideoCompatScript video clip is null!!!!!");
    co_await PlayClip(clip);
    // A failed clip only moves the loop on, after a stop and a short pause for the player.
    // errorCode_ keeps its code even if a later clip passes; videoTestSuccess tells whether one
    // did.
    if (videoPlayErrorMark) {
      if (Engine::VideoPlayer* videoPlayer = player.Get()) videoPlayer->Stop();
      co_await Engine::NextFrame();
      co_await Engine::WaitSeconds(0.2f);
      continue;
    }
    videoTestSuccess = true;
    SetVideoQuality(quality);
    break;
  }
  co_await Engine::WaitFrames(2);
  FinishTest();
}

// Prepares and plays one clip and leaves the outcome in videoPlayErrorMark: false after it returns
// means the clip passed.
Engine::Task CheckVideoCompatScript::PlayClip(Engine::VideoClipPtr clip) {
  Engine::VideoPlayer* videoPlayer = player.Get();
  if (!videoPlayer) {
    videoPlayErrorMark = true;
    co_return;
  }
  videoPlayer->source = Engine::VideoSource::VideoClip;
  co_await Engine::WaitSeconds(0.1f);
  Engine::Debug::Log("CheckVideoCompatScript init next clip and Set Clip null");
  // The old clip is removed and the mark cleared before the new one is set. A failure reported
  // after this point counts against the new clip.
  videoPlayer->clip = nullptr;
  videoPlayErrorMark = false;
  frameDropCount = 0;
  co_await Engine::WaitSeconds(0.1f);

  Engine::Debug::Log("CheckVideoCompatScript Set Clip");
  videoPlayer->clip = clip;
  co_await Engine::NextFrame();
  co_await Engine::WaitSeconds(0.5f);

  Engine::Debug::Log("CheckVideoCompatScript ready to prepare");
  videoPlayer->Prepare();
  const double prepareStart = Engine::Time::unscaledTimeAsDouble();
  while (!videoPlayer->isPrepared() && !videoPlayErrorMark) {
    // Four clips that all run into this limit take about 44 s with the pauses, which stays below
    // the 60 s for the whole test.
    if (Engine::Time::unscaledTimeAsDouble() - prepareStart > PREPARE_TIMEOUT_SECONDS) {
      Engine::Debug::LogErrorFormat("CheckVideoCompatScript clip not prepared within {0} s. Continue to next.",
                                    PREPARE_TIMEOUT_SECONDS);
      videoPlayErrorMark = true;
      break;
    }
    co_await Engine::NextFrame();
  }
  co_await Engine::NextFrame();

  Engine::Debug::LogFormat("CheckVideoCompatScript ready to play, frameCount={0}, current errorMark={1}, resolution={2}",
                           videoPlayer->frameCount(), videoPlayErrorMark, videoPlayer->width());
  videoPlayer->Play();
  co_await Engine::NextFrame();

  // Watch the playback until the clip comes within a few frames of its end, fails or stalls.
  bool finished = videoPlayErrorMark;
  // Reaching the end margin does not end the loop at once: the next pass does, which leaves one
  // more frame for an error to show up.
  bool stopped = false;
  std::int64_t lastFrame = 0;
  int sameFrameCount = 0;
  while (!finished) {
    if (stopped) finished = true;
    const std::int64_t currentFrame = videoPlayer->frame();
    // With 300 frames, frame 293 is the first to count as the end, since 300 - 293 = 7. The cast
    // keeps the subtraction signed.
    if (static_cast<std::int64_t>(videoPlayer->frameCount()) - currentFrame <= END_FRAME_MARGIN) stopped = true;
    if (currentFrame == lastFrame) {
      // Counts passes, one per engine frame, in which the video frame stays the same; at 60 frames
      // per second 140 of them are about 2.3 s. lastFrame starts at 0, so waiting for the first
      // frame to move counts as well.
      if (++sameFrameCount >= STALL_FRAME_LIMIT) {
        videoPlayErrorMark = true;
        Engine::Debug::LogErrorFormat("CheckVideoCompatScript test Performance issue detected, frame stuck at={0}", lastFrame);
      }
    } else {
      sameFrameCount = 0;
    }
    lastFrame = currentFrame;
    if (videoPlayErrorMark) finished = true;
    // Set after the mark was tested, so a forced failure ends the loop on the next pass.
    if (forceTestFail) videoPlayErrorMark = true;
    co_await Engine::NextFrame();
  }
  Engine::Debug::LogFormat("CheckVideoCompatScript play finished. errorMark={0}", videoPlayErrorMark);
  co_await Engine::NextFrame();
}

// Closes the test after the last clip and after a timeout alike. A maximum still at raw shows that
// no clip passed.
void CheckVideoCompatScript::FinishTest() {
  if (UserSettings().maxVideoType() == MediaQualityType::raw) {
    videoTestSuccess = false;
    // A more specific code, 402 or 403, is kept.
    if (errorCode_ == 0) errorCode_ = ERROR_NO_CLIP_PLAYED;
    Engine::Debug::LogError(
        "CheckVideoCompatScript check video format error! can't decide which format is this. Will be using HD version.");
    // Storing resHD also means that the next start finds a decided value and does not repeat the
    // test.
    SetVideoQuality(MediaQualityType::resHD);
  }
  videoTestFinished = true;
  testStartTime_ = -1;
  AppManager::SetPreventSleep(false, SLEEP_KEY);
  StopLogWatcher();
}

void CheckVideoCompatScript::StopLogWatcher() {
  Engine::Debug::logMessageReceived().Unsubscribe(logWatcherToken_);
  logWatcherToken_ = 0;
}

void CheckVideoCompatScript::OnPlayerError(const std::string& message) {
  // The code is set before the line is logged, because the watcher may replace it with 402 while
  // that line is written.
  errorCode_ = ERROR_PLAYER;
  videoPlayErrorMark = true;
  // The line repeats the player's message, so the log watcher sees it too: a player error about an
  // unsupported format ends as 402.
  errorMsg_ = message;
  Engine::Debug::LogError("CheckVideoCompatScript test error received, \r\nerror: " + message);
}

// Counts and logs drops during playback only. A drop does not fail the clip; errors and the stall
// count do that.
void CheckVideoCompatScript::OnFrameDropped() {
  Engine::VideoPlayer* videoPlayer = player.Get();
  if (!videoPlayer || !videoPlayer->isPlaying()) return;
  Engine::Debug::LogWarningFormat("CheckVideoCompatScript test Frame Dropped, current frame={0}, current count={1}",
                                  videoPlayer->frame(), frameDropCount);
  ++frameDropCount;
}

void CheckVideoCompatScript::OnAppLog(const std::string& text, Engine::LogType type) {
  // The match is case-sensitive. The flag stops a loop: the text logged again below contains
  // "unsupported" itself and would otherwise call this handler over and over.
  if (writingOwnLog_ || text.find("unsupported") == std::string::npos) return;
  writingOwnLog_ = true;
  Engine::Debug::LogFormat("CheckVideoCompatScript.AppLogMonitor Log detected, type={0}", Engine::LogTypeName(type));
  Engine::Debug::Log(text);
  writingOwnLog_ = false;
  errorCode_ = ERROR_UNSUPPORTED_LOGGED;
  videoPlayErrorMark = true;
}

}  // namespace Orvanta
