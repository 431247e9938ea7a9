#pragma once
// The records of a hotspot: what every hotspot kind reads (HotspotData) and a quiz's question and
// answers (HotspotData_Quiz).
#include "content/ContentModels.hpp"
#include "content/OrderedContainers.hpp"
#include "engine/Math.hpp"
#include "engine/json/Json.hpp"

#include <optional>
#include <string>
#include <vector>

namespace Orvanta {

// The kind of a hotspot; its value name is also the element type key of the hotspot's element.
enum class HotspotType { unspecified, mediaLink, textBox, imageBox, videoBox, audio, externalLink, quiz, menu, settings };
ORV_JSON_ENUM(HotspotType, unspecified, mediaLink, textBox, imageBox, videoBox, audio, externalLink, quiz, menu,
              settings)

enum class HotspotLabelShowType { show, notShow, onHover };
ORV_JSON_ENUM(HotspotLabelShowType, show, notShow, onHover)

enum class HotspotTriggerType { instant, gazeDelay };
ORV_JSON_ENUM(HotspotTriggerType, instant, gazeDelay)

enum class HotspotColorTheme { Light, Dark };
ORV_JSON_ENUM(HotspotColorTheme, Light, Dark)

enum class UILayoutMode { Grid, Horizontal, Vertical };
ORV_JSON_ENUM(UILayoutMode, Grid, Horizontal, Vertical)

// Keys of an element's content bag and of a hotspot's logic tables.
struct HotspotConstant {
  static constexpr const char* PARAM_HOTSPOT = "HotspotModel";
  static constexpr const char* PARAM_HOTSPOT_QUIZ = "HotspotQuizModel";
  static constexpr const char* PARAM_HOTSPOT_MENU = "MenuModel";
  static constexpr const char* PARAM_HOTSPOT_SETTING = "SettingModel";
  static constexpr const char* LOGIC_PARAM_CONDITION_SHOWIF = "showIf";
  static constexpr const char* LOGIC_PARAM_ACTION_ONACTIVATE = "onActivate";
};

struct HotspotData {
  using ConditionTable = OrderedMap<std::string, std::vector<LogicConditionTokenModel>>;
  using ActionTable = OrderedMap<std::string, std::vector<LogicActionModel>>;

  HotspotType type = HotspotType::unspecified;
  std::string label;
  HotspotLabelShowType labelShow = HotspotLabelShowType::show;
  int markerIconSourceId = 0;
  HotspotTriggerType markerTrigger = HotspotTriggerType::instant;
  bool autoplay = false;
  TargetSceneEntryModel sceneEntry;
  std::string webUrl;
  HotspotColorTheme colorTheme = HotspotColorTheme::Light;
  std::string textTitle;
  std::string textContent;
  AudioContentModel audioContent;
  VideoContentModel videoContent;
  int imgSourceId = 0;
  int contentSize = 0;  // server size units: x 0.1 m for mesh boxes, x 20 px for canvas boxes
  bool closeAfterPlay = false;
  bool pauseVideo = false;
  bool hideCloseButton = false;
  ConditionTable logicConditionDict;   // "showIf": all must hold for the hotspot to show
  ActionTable logicActionEventDict;    // "onActivate": run when the content is activated

  bool operator==(const HotspotData&) const = default;
};
ORV_JSON_OBJECT(HotspotData, type, label, labelShow, markerIconSourceId, markerTrigger, autoplay, sceneEntry, webUrl,
                colorTheme, textTitle, textContent, audioContent, videoContent, imgSourceId, contentSize,
                closeAfterPlay, pauseVideo, hideCloseButton, logicConditionDict, logicActionEventDict)

struct HotspotData_Quiz {
  // The look of the answers: the text style plus the backgrounds per state.
  struct AnswerStyle : TextContentModel {
    Engine::Color activeBackgroundColor{0, 0, 0, 0};
    Engine::Color rightBackgroundColor{0, 0, 0, 0};
    Engine::Color wrongBackgroundColor{0, 0, 0, 0};
    int defaultImageSourceId = 0;
    int activeImageSourceId = 0;
    int rightImageSourceId = 0;
    int wrongImageSourceId = 0;

    bool operator==(const AnswerStyle&) const = default;
  };

  struct AnswerContent {
    std::string text;
    bool isCorrect = false;
    std::optional<AudioContentModel> audioContent;  // a sound played for the answer

    bool operator==(const AnswerContent&) const = default;
  };

  UILayoutMode layout = UILayoutMode::Grid;
  int resolveTimeMs = 0;
  int showResultTimeMs = 0;
  bool shuffleAnswers = false;
  bool speechRecognition = false;
  std::string speechLanguage;
  TextContentModel questionText;
  int questionImageSourceId = 0;  // below 1: no image
  AnswerStyle answerStyle;
  std::vector<AnswerContent> answers;

  bool operator==(const HotspotData_Quiz&) const = default;
};
ORV_JSON_DERIVED(HotspotData_Quiz::AnswerStyle, TextContentModel, activeBackgroundColor, rightBackgroundColor,
                 wrongBackgroundColor, defaultImageSourceId, activeImageSourceId, rightImageSourceId,
                 wrongImageSourceId)
ORV_JSON_OBJECT(HotspotData_Quiz::AnswerContent, text, isCorrect, audioContent)
ORV_JSON_OBJECT(HotspotData_Quiz, layout, resolveTimeMs, showResultTimeMs, shuffleAnswers, speechRecognition,
                speechLanguage, questionText, questionImageSourceId, answerStyle, answers)

}  // namespace Orvanta
