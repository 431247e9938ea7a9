#pragma once
// The build's feature flags and defaults. Constants are fixed; switches are plain values that the
// start-up (and tests) may change; computed switches are evaluated on every read.
#include <string_view>

#include "content/MediaQualityType.hpp"
#include "engine/Application.hpp"

namespace Orvanta {

struct AppFeatureOption {
  struct DefaultBehaviourOptions {
    static constexpr int DEFAULT_CAMERA_FOV_HORIZONTAL = 100;       // degrees
    static constexpr int DEFAULT_INPUT_GAZE_DELAYCLICK_MS = 2000;
    static constexpr int DEFAULT_EXHIBITION_RESET_TIMER_MS = 5000;
    static constexpr int DEFAULT_VIDEOHOTSPOT_SKIP_TIME_MS = 5000;
    static constexpr MediaQualityType DEFAULT_STREAMING_QUALITY = MediaQualityType::resFullHD;
    static constexpr float DOWNLOAD_STREAMING_LIMIT = 50.0f;        // MB above which downloads ask first
    static constexpr float CAMERA_POINTER_DISTANCE = 5.0f;          // metres

    static inline bool NOSLEEP = true;
    static inline bool HOTSPOT_EXTRA_FIELD = true;
    static inline bool ENABLE_ERROR_REPORT = true;
    static inline bool DISABLE_VRVIEW_ON_LOWPHONE = false;
    static inline bool ALWAYS_CLEAR_CACHE = false;
    static inline bool AUTOHIDE_CAMERA_POINTER_IN_STEREO_CONTENT = true;
    static inline bool AUTOHIDE_EYEGAZE_POINTER = true;
    static inline bool ENABLE_CAMERA_GAZE_VISUALPOINT = true;
    // Replaced by the build setting's enableSpeechRecognition once the start test exists.
    static inline bool ENABLE_VOICE_RECOGNITION = true;

    // Menus keep their cover images in the memory cache (not on Apple mobile devices).
    static bool KEEP_CACHE_MENU_GRAPHIC() {
      return Engine::Application::platform() != Engine::RuntimePlatform::IPhonePlayer;
    }
    // Side-loaded files and their import map are deleted once used (not in the editor).
    static bool DELETE_SOURCE_ON_IMPORT() { return !Engine::Application::isEditor(); }
  };

  struct LogOptions {
    static constexpr std::string_view FILENAME_ENABLELOG = "EnableLog.txt";

    static inline bool DISABLE_LOG_ONDEMAND = false;
    static inline bool DISABLE_OBJECTINFO = false;
    static inline bool ROOT_API_CONTENT = false;
    static inline bool SAVEDATA_CONTENT_LOAD = false;
    static inline bool SAVEDATA_CONTENT_SAVE = false;
    static inline bool MEDIASOURCE_SELECTION_WARNING = false;
    static inline bool SCENE_DELETE_DETAIL = false;
  };

  struct ExperimentFeatureOptions {
    static constexpr std::string_view KEY_ALTERNATEVIEWPARAM = "NewViewParam";
    static constexpr std::string_view KEY_NATIVESCENE_OBJNAME = "MainObjName";
    static constexpr std::string_view KEY_NATIVESCENE_INSPOS = "InstantiatePosition";

    static inline bool SHOW_SETTING_IN_LIBRARY = true;
    static inline bool MODIFY_HOTSPOT_DYNAMICPPU = true;
  };

  struct ProgramTestFeatureOptions {
    static inline bool ENABLE_ERROR_REPORT_INEDITOR = true;
    static inline bool USE_TEST_MOCKUP_API = false;
    static inline bool FORCE_WATERMARK = false;
    static inline bool FORCE_EXHIBITION = false;
  };
};

}  // namespace Orvanta
