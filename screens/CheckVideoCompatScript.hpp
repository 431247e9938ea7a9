#pragma once
// The device video test of the prepare screen: finds the highest video quality the device plays
// and stores it in the user settings (maxVideoType), once per installation. High-quality headsets
// get res4k at once; other devices play four short clips from 4K down with the engine's video
// player and keep the first that plays to its end without an error, an "unsupported" log line or
// 140 frames without progress. No clip playing gives resHD and the error 401 (402 an unsupported
// format was logged, 403 the player reported an error), which the prepare screen reports.
//
// A clip that does not become prepared within PREPARE_TIMEOUT_SECONDS fails, and the whole test
// ends as failed after TEST_TIMEOUT_SECONDS, so a broken player never holds up the start.
//
// The screen sets the player and the clips before the object becomes active (its creation step
// files the clips by quality).
#include <cstdint>
#include <string>
#include <vector>

#include <tsl/ordered_map.h>

#include "content/MediaQualityType.hpp"
#include "engine/Event.hpp"
#include "engine/Log.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/video/VideoPlayer.hpp"

namespace Orvanta {

class CheckVideoCompatScript : public Engine::Component {
 public:
  static constexpr const char* SLEEP_KEY = "CheckVideoCompatScript";
  static constexpr int STALL_FRAME_LIMIT = 140;
  static constexpr int END_FRAME_MARGIN = 7;
  static constexpr double PREPARE_TIMEOUT_SECONDS = 10.0;
  static constexpr double TEST_TIMEOUT_SECONDS = 60.0;
  static constexpr int ERROR_NO_CLIP_PLAYED = 401;
  static constexpr int ERROR_UNSUPPORTED_LOGGED = 402;
  static constexpr int ERROR_PLAYER = 403;

  Engine::Ref<Engine::VideoPlayer> player;
  // The 4K, 3K, 1080p and 720p clips, in this order (a missing one is tried all the same).
  std::vector<Engine::VideoClipPtr> testClips;
  bool forceTestCompat = false;
  bool forceTestFail = false;
  bool debugDeviceQuality = false;
  MediaQualityType forceDeviceQualityType = MediaQualityType::resFullHD;
  bool forceEditorQuality = true;
  MediaQualityType forceEditorQualityType = MediaQualityType::resFullHD;

  bool videoTestFinished = false;
  bool videoTestSuccess = false;
  bool videoPlayErrorMark = false;
  int frameDropCount = 0;

  // The last test error of the process: 401, 402 or 403, with the player's message for 403.
  static int errorCode() { return errorCode_; }
  static const std::string& errorMsg() { return errorMsg_; }

  // Stores a quality as maxVideoType and lowers the streaming quality to it when that is higher.
  static void SetMaxVideoType(MediaQualityType sourceType);
  MediaQualityType PreDecideCap() const;
  // On a screen of at most 1299 by 1299 pixels nothing above 1080p is kept.
  static MediaQualityType PostDecideCap(MediaQualityType decideResult);
  // The highest quality the platform may try at all; raw: no limit.
  static MediaQualityType GetMaxAvailableQuality();
  void SetVideoQuality(MediaQualityType result);

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  Engine::Task TestVideoCompat();
  Engine::Task PlayClip(Engine::VideoClipPtr clip);
  void FinishTest();
  void OnPlayerError(const std::string& message);
  void OnFrameDropped();
  void OnAppLog(const std::string& text, Engine::LogType type);
  void StopLogWatcher();

  tsl::ordered_map<MediaQualityType, Engine::VideoClipPtr> testVideoFileDict_;
  Engine::EventToken playerErrorToken_ = 0;
  Engine::EventToken frameDroppedToken_ = 0;
  Engine::EventToken logWatcherToken_ = 0;
  bool writingOwnLog_ = false;
  Engine::TaskHandle testTask_;
  double testStartTime_ = -1;  // unscaled seconds; negative while no test runs

  inline static int errorCode_ = 0;
  inline static std::string errorMsg_;
};

}  // namespace Orvanta
